/*
 * Lists and checks the files a loaded project depends on. settingsFiles names every file a save
 * may write, then the watched files of each platform that failed to load. filesChangedOnDisk
 * compares each file's current bytes with those kept when the project was read, then loads each
 * failed platform again to see whether its failure reason has changed.
 */
#include "projects/disk_changes.h"

#include "fs/access/settings_record.h"
#include "fs/access/text_file.h"

namespace lockstep {

std::vector<std::string> settingsFiles(const ValidProject& project)
{
    std::vector<std::string> names;
    for (const SettingsRecord* file : project.settingsFiles())
        names.emplace_back(file->path());
    for (const PlatformFailure& failure : project.unreadablePlatforms()) {
        for (std::string& file : platformUnit(failure.platform).watchedFiles())
            names.push_back(std::move(file));
    }
    return names;
}

std::vector<std::string> filesChangedOnDisk(const ValidProject& project)
{
    std::vector<std::string> changed;
    for (const SettingsRecord* file : project.settingsFiles()) {
        const std::string name(file->path());
        try {
            if (readFile(project.directory(), name) != *file->fileBytes())
                changed.push_back(name);
        } catch (const std::exception&) {
            changed.push_back(name);
        }
    }
    // A platform that could not be read counts as changed once it reads, or
    // fails for another reason: the user mended or broke it further.
    for (const PlatformFailure& failure : project.unreadablePlatforms()) {
        std::string reason;
        try {
            platformUnit(failure.platform).load(project.directory());
        } catch (const std::exception& error) {
            reason = error.what();
        }
        // An empty reason means the platform now loads. Any reason other than the recorded one,
        // success included, reports that platform's first watched file as changed.
        if (reason != failure.reason)
            changed.push_back(platformUnit(failure.platform).watchedFiles().front());
    }
    return changed;
}

}  // namespace lockstep
