/*
 * Opens a folder named on the command line as a project and reports an interrupted save on the
 * error stream. A trailing "." or ".." is resolved to the folder's absolute path. Also formats
 * load errors and unreadable platforms for the commands.
 */
#include "cli/open_folder.h"

#include "cli/json.h"

#include <filesystem>
#include <ostream>

namespace lockstep::cli {

namespace {

ProjectPtr openPath(const std::string& folder)
{
    namespace fs = std::filesystem;
    fs::path path(folder);
    // A trailing separator leaves an empty filename, so "app/" is checked as "app". The string as
    // given is still what gets opened.
    if (!path.has_filename())
        path = path.parent_path();
    if (path.filename() != "." && path.filename() != "..")
        return projectFromDir(folder);
    std::error_code error;
    fs::path absolute = fs::absolute(path, error).lexically_normal();
    if (error)
        return projectFromDir(folder);
    // Normalising "/home/u/app/." leaves "/home/u/app/", and the empty filename is dropped here.
    // The root "/" has no relative path, so it is kept.
    if (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path();
    return projectFromDir(absolute.string());
}

}  // namespace

ProjectPtr openFolder(const std::string& folder, std::ostream& err)
{
    ProjectPtr project = openPath(folder);
    if (const std::optional<SaveRecovery>& recovery = project->interruptedSave())
        err << folder << ": " << recovery->message << "\n";
    return project;
}

void printLoadError(std::ostream& err, const InvalidProject& project)
{
    err << "Error loading " << project.path() << "\n  " << project.reason() << "\n";
}

std::string unreadablePlatformsJson(const ValidProject& project)
{
    std::string out = "[";
    for (const PlatformFailure& failure : project.unreadablePlatforms())
        out += (out.size() > 1 ? ", " : "") + std::string("{\"platform\": ") +
               jsonString(platformName(failure.platform)) + ", \"error\": " + jsonString(failure.reason) + "}";
    return out + "]";
}

}  // namespace lockstep::cli
