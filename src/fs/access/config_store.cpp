#include "fs/access/config_store.h"

#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/text_file.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lockstep {

namespace {

template <typename Record>
std::shared_ptr<const Record> load(const std::filesystem::path& projectDir,
                                   std::shared_ptr<const Record> (*factory)(std::shared_ptr<const std::string>),
                                   std::string_view path = Record::filePath)
{
    return factory(std::make_shared<const std::string>(readTextFile(projectDir, path)));
}

// False only when the file is known to be missing: one whose existence cannot
// be told is read, so that the read says why it failed.
bool mayExist(const std::filesystem::path& file)
{
    std::error_code ec;
    return std::filesystem::exists(file, ec) || ec;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names)
{
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
}

// Why the app module has no build script Lockstep can read, and what the user
// can do: the module may hold only per-flavour copies of it.
std::string missingScriptMessage(const std::filesystem::path& projectDir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> others;
    for (fs::directory_iterator it(projectDir / "android/app", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("build.gradle"))
            others.push_back(name);
    }
    std::sort(others.begin(), others.end());
    std::string message = "android/app has no build.gradle or build.gradle.kts";
    if (!others.empty())
        message += "; found " + listed(others) +
                   ". Lockstep edits the module's own script: name the one your builds use build.gradle.kts "
                   "(or build.gradle for Groovy)";
    return message;
}

}  // namespace

ConfigStore::ConfigStore(std::filesystem::path projectDir) : _projectDir(std::move(projectDir))
{}

std::shared_ptr<const PubspecYaml> ConfigStore::loadPubspecYaml() const
{
    return load<PubspecYaml>(_projectDir, &PubspecYaml::fromYaml);
}

std::shared_ptr<const AppBuildGradle> ConfigStore::loadAppBuildGradle() const
{
    // The Kotlin script, or else the Groovy one of older projects.
    if (mayExist(_projectDir / AppBuildGradle::filePath))
        return load<AppBuildGradle>(_projectDir, &AppBuildGradle::fromKts);
    if (mayExist(_projectDir / AppBuildGradle::groovyFilePath))
        return load<AppBuildGradle>(_projectDir, &AppBuildGradle::fromGroovy, AppBuildGradle::groovyFilePath);
    throw Error(missingScriptMessage(_projectDir));
}

std::shared_ptr<const IosInfoPlist> ConfigStore::loadIosInfoPlist() const
{
    return loadIosInfoPlist(IosInfoPlist::filePath);
}

std::shared_ptr<const IosInfoPlist> ConfigStore::loadIosInfoPlist(std::string_view path) const
{
    return IosInfoPlist::fromXml(std::make_shared<const std::string>(readTextFile(_projectDir, path)), path);
}

std::shared_ptr<const IosXcodeProject> ConfigStore::loadIosXcodeProject() const
{
    return load<IosXcodeProject>(_projectDir, &IosXcodeProject::fromPbxproj);
}

std::shared_ptr<const AndroidManifest> ConfigStore::loadAndroidManifest() const
{
    return load<AndroidManifest>(_projectDir, &AndroidManifest::fromXml);
}

}  // namespace lockstep
