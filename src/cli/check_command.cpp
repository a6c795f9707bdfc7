#include "cli/commands.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "projects/project.h"
#include "projects/shown_values.h"

#include <ostream>

namespace lockstep::cli {

namespace {

constexpr const char* help =
    "Usage: lockstep check FOLDER...\n"
    "Prints one line per disagreement: the platforms name the app or its\n"
    "application id differently, or a platform's own version differs from the\n"
    "pubspec's. Versions a platform takes from the pubspec always agree.\n"
    "\n"
    "Exit status: 0 all agree, 1 a disagreement or a folder that failed to open.\n";

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The lines saying where the project disagrees with itself.
std::vector<std::string> disagreements(const ValidProject& project)
{
    std::vector<std::string> found;
    const ShownValues v = shownValues(project);
    auto comparePlatforms = [&](const char* what, const ShownValues::PerPlatform& values) {
        if (values.android && values.ios && *values.android != *values.ios)
            found.push_back(std::string(what) + " differs: android " + quoted(*values.android) + ", ios " +
                            quoted(*values.ios));
    };
    comparePlatforms("app name", v.appName);
    comparePlatforms("application id", v.applicationId);

    auto compareVersion = [&](const char* platform, const char* key, bool fromPubspec, const std::string& value,
                              const char* pubspecWhat, const std::string& pubspecValue) {
        if (!fromPubspec && value != pubspecValue)
            found.push_back(std::string(platform) + " " + key + " " + quoted(value) + " differs from the pubspec's " +
                            pubspecWhat + " " + quoted(pubspecValue));
    };
    const std::string& name = v.visibleVersion.pubspec;
    const std::string& number = v.internalVersion.pubspec;
    if (const auto& gradle = project.appBuildGradle()) {
        compareVersion("android", "versionName", gradle->isVersionNameFromPubspec(), gradle->versionName(),
                       "version name", name);
        compareVersion("android", "versionCode", gradle->isVersionCodeFromPubspec(), gradle->versionCode(),
                       "build number", number);
    }
    if (const auto& plist = project.iosInfoPlist()) {
        compareVersion("ios", "CFBundleShortVersionString", plist->isVersionNameFromPubspec(), plist->versionName(),
                       "version name", name);
        compareVersion("ios", "CFBundleVersion", plist->isVersionNumberFromPubspec(), plist->versionNumber(),
                       "build number", number);
    }
    return found;
}

}  // namespace

int checkCommand(const std::vector<std::string>& args, Streams io)
{
    std::vector<std::string> folders;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            io.out << help;
            return exitOk;
        }
        if (arg.starts_with("-"))
            return usageError(io, "check", "unknown option '" + arg + "'");
        folders.push_back(arg);
    }
    if (folders.empty())
        return usageError(io, "check", "no folder given");

    int status = exitOk;
    for (const std::string& folder : folders) {
        const ProjectPtr project = projectFromDir(folder);
        if (const auto* invalid = dynamic_cast<const InvalidProject*>(project.get())) {
            io.err << "Error loading " << folder << "\n  " << invalid->reason() << "\n";
            status = exitFailed;
            continue;
        }
        const std::vector<std::string> lines = disagreements(static_cast<const ValidProject&>(*project));
        for (const std::string& line : lines)
            io.out << folder << ": " << line << "\n";
        if (lines.empty())
            io.out << folder << ": in step\n";
        else
            status = exitFailed;
    }
    return status;
}

}  // namespace lockstep::cli
