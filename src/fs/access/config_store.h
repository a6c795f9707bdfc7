#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace lockstep {

class PubspecYaml;
class AppBuildGradle;
class IosInfoPlist;
class IosXcodeProject;
class AndroidManifest;

// The settings files of one project folder. Keeps no cache and no record.
// Loads are synchronous and touch the disk: callers run them off the
// UI thread. Every failure throws lockstep::Error: a file that cannot be read
// ("cannot read ios/Runner/Info.plist: No such file or directory") or a value
// not found (the record's own text). A save writes the records' updated
// texts through writeFileAtomically (projects/save.cpp), after its checks.
class ConfigStore {
public:
    explicit ConfigStore(std::filesystem::path projectDir);

    const std::filesystem::path& projectDir() const { return _projectDir; }

    std::shared_ptr<const PubspecYaml> loadPubspecYaml() const;
    // android/app/build.gradle.kts, or android/app/build.gradle when that is missing.
    std::shared_ptr<const AppBuildGradle> loadAppBuildGradle() const;
    // The module's script as loadAppBuildGradle reads it; or, when the module
    // has none, the scripts of its flavours (build.gradle.dev.kts, Groovy's
    // build.gradle.dev), by file name. Their values are as they read: see
    // sharedScriptValues for the values they have in common.
    std::vector<std::shared_ptr<const AppBuildGradle>> loadAppBuildGradles() const;
    std::shared_ptr<const IosInfoPlist> loadIosInfoPlist() const;
    // A property list a build configuration names (ios/Runner/Info-Release.plist).
    std::shared_ptr<const IosInfoPlist> loadIosInfoPlist(std::string_view path) const;
    std::shared_ptr<const IosXcodeProject> loadIosXcodeProject() const;
    std::shared_ptr<const AndroidManifest> loadAndroidManifest() const;

private:
    std::filesystem::path _projectDir;
};

}  // namespace lockstep
