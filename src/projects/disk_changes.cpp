#include "projects/disk_changes.h"

#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/text_file.h"

namespace lockstep {

namespace {

struct ReadFile {
    std::string file;
    const std::string* content;
};

std::vector<ReadFile> readFiles(const ValidProject& project)
{
    std::vector<ReadFile> files;
    const auto add = [&](const auto& record) {
        if (record)
            files.push_back({std::string(record->path()), &record->content()});
    };
    add(project.pubspecYaml());
    add(project.androidManifest());
    add(project.appBuildGradle());
    add(project.iosInfoPlist());
    add(project.iosXcodeProject());
    return files;
}

}  // namespace

std::vector<std::string> settingsFiles(const ValidProject& project)
{
    std::vector<std::string> names;
    for (const ReadFile& file : readFiles(project))
        names.push_back(file.file);
    return names;
}

std::vector<std::string> filesChangedOnDisk(const ValidProject& project)
{
    std::vector<std::string> changed;
    for (const ReadFile& file : readFiles(project)) {
        try {
            if (readFile(project.directory(), file.file) != *file.content)
                changed.push_back(file.file);
        } catch (const std::exception&) {
            changed.push_back(file.file);
        }
    }
    return changed;
}

}  // namespace lockstep
