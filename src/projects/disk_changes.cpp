#include "projects/disk_changes.h"

#include "fs/access/settings_record.h"
#include "fs/access/text_file.h"

namespace lockstep {

std::vector<std::string> settingsFiles(const ValidProject& project)
{
    std::vector<std::string> names;
    for (const SettingsRecord* file : project.settingsFiles())
        names.emplace_back(file->path());
    return names;
}

std::vector<std::string> filesChangedOnDisk(const ValidProject& project)
{
    std::vector<std::string> changed;
    for (const SettingsRecord* file : project.settingsFiles()) {
        const std::string name(file->path());
        try {
            if (readFile(project.directory(), name) != file->content())
                changed.push_back(name);
        } catch (const std::exception&) {
            changed.push_back(name);
        }
    }
    return changed;
}

}  // namespace lockstep
