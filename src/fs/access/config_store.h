#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace lockstep {

class PubspecYaml;
class AppBuildGradle;
class IosInfoPlist;
class IosXcodeProject;
class AndroidManifest;

// The settings files of one project folder. Keeps no cache and no record.
// Loads and saves are synchronous and touch the disk: callers run them off the
// UI thread. Every failure throws lockstep::Error: a file that cannot be read
// ("cannot read ios/Runner/Info.plist: No such file or directory"), a value
// not found (the record's own text), or a write that failed.
class ConfigStore {
public:
    explicit ConfigStore(std::filesystem::path projectDir);

    const std::filesystem::path& projectDir() const { return _projectDir; }

    std::shared_ptr<const PubspecYaml> loadPubspecYaml() const;
    // android/app/build.gradle.kts, or android/app/build.gradle when that is missing.
    std::shared_ptr<const AppBuildGradle> loadAppBuildGradle() const;
    std::shared_ptr<const IosInfoPlist> loadIosInfoPlist() const;
    // A property list a build configuration names (ios/Runner/Info-Release.plist).
    std::shared_ptr<const IosInfoPlist> loadIosInfoPlist(std::string_view path) const;
    std::shared_ptr<const IosXcodeProject> loadIosXcodeProject() const;
    std::shared_ptr<const AndroidManifest> loadAndroidManifest() const;

    // Each writes the record's updatedContent() atomically to the file the
    // record was read from (its path()) when the record is modified, and does
    // nothing otherwise. No check is made here; callers run the records'
    // readBackProblems first.
    void savePubspecYaml(const PubspecYaml& record) const;
    void saveAppBuildGradle(const AppBuildGradle& record) const;
    void saveIosInfoPlist(const IosInfoPlist& record) const;
    void saveIosXcodeProject(const IosXcodeProject& record) const;
    void saveAndroidManifest(const AndroidManifest& record) const;

private:
    std::filesystem::path _projectDir;
};

}  // namespace lockstep
