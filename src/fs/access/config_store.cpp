/*
 * Finds a project's settings files, reads each file's whole text from disk, and hands it to its
 * record type's factory as a shared, immutable string. For the Android app module it takes the
 * Kotlin script, else the Groovy one, else the scripts of its flavours. When none of these
 * applies, it throws an error that names every build.gradle file it found. Only the project folder
 * is kept, so each load reads the disk again.
 */
#include "fs/access/config_store.h"

#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/text_file.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

namespace {

// Reads `path` under the project folder (the record's own filePath unless one is given) and passes
// the text to `factory`.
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
    // The error_code overload reports failure through `ec` rather than throwing, so a file whose
    // existence cannot be checked still counts as possibly there.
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

// The files of the app module whose names begin with build.gradle, by name.
std::vector<std::string> moduleScriptNames(const std::filesystem::path& projectDir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    // A folder that cannot be listed ends the loop without an error, leaving the names gathered so
    // far, perhaps none.
    for (fs::directory_iterator it(projectDir / "android/app", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("build.gradle"))
            names.push_back(name);
    }
    // Sorted so that flavour scripts load, and are listed in messages, in name order.
    std::sort(names.begin(), names.end());
    return names;
}

// The language of a flavour's script: build.gradle.<flavour>.kts is Kotlin,
// build.gradle.<flavour> Groovy, a flavour being a plain name. A copy kept
// aside (build.gradle.bak, build.gradle.orig) is none.
std::optional<AppBuildGradle::Language> flavourScriptLanguage(std::string_view name)
{
    static constexpr std::string_view prefix = "build.gradle.";
    // "build.gradle" itself lacks the trailing dot and is rejected here.
    if (!name.starts_with(prefix))
        return std::nullopt;
    std::string_view flavour = name.substr(prefix.size());
    const bool kotlin = flavour.ends_with(".kts");
    if (kotlin)
        flavour.remove_suffix(4);
    // "kts" is listed because "build.gradle.kts" leaves the flavour "kts" without a ".kts" suffix
    // to strip. "build.gradle.bak.kts" is also rejected, as "bak".
    static constexpr std::string_view setAside[] = {"bak", "orig", "old", "backup", "tmp", "swp", "kts"};
    if (flavour.empty() || (flavour.front() >= '0' && flavour.front() <= '9') ||
        std::find(std::begin(setAside), std::end(setAside), flavour) != std::end(setAside))
        return std::nullopt;
    for (const char c : flavour) {
        // A dot rejects names like "build.gradle.dev.bak", whose flavour would be "dev.bak".
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return std::nullopt;
    }
    return kotlin ? AppBuildGradle::Language::kotlin : AppBuildGradle::Language::groovy;
}

// Why the app module has no build script Lockstep can read.
std::string missingScriptMessage(const std::vector<std::string>& others)
{
    std::string message = "android/app has no build.gradle or build.gradle.kts";
    if (!others.empty())
        message += "; found " + listed(others) +
                   ". Lockstep edits the module's own script, or the scripts of its flavours "
                   "(build.gradle.<flavour>.kts): name the one your builds use build.gradle.kts "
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
    // Reached only when both files are known to be missing.
    throw Error(missingScriptMessage(moduleScriptNames(_projectDir)));
}

std::vector<std::shared_ptr<const AppBuildGradle>> ConfigStore::loadAppBuildGradles() const
{
    // A module script that may exist wins outright: any flavour scripts beside it are not read.
    if (mayExist(_projectDir / AppBuildGradle::filePath) || mayExist(_projectDir / AppBuildGradle::groovyFilePath))
        return {loadAppBuildGradle()};
    const std::vector<std::string> names = moduleScriptNames(_projectDir);
    std::vector<std::shared_ptr<const AppBuildGradle>> scripts;
    for (const std::string& name : names) {
        // Names that are not flavour scripts are skipped here but still appear in the error below.
        if (const std::optional<AppBuildGradle::Language> language = flavourScriptLanguage(name)) {
            const std::string path = "android/app/" + name;
            scripts.push_back(AppBuildGradle::read(
                *language, path, std::make_shared<const std::string>(readTextFile(_projectDir, path))));
        }
    }
    if (scripts.empty())
        throw Error(missingScriptMessage(names));
    return scripts;
}

std::shared_ptr<const IosInfoPlist> ConfigStore::loadIosInfoPlist() const
{
    return loadIosInfoPlist(IosInfoPlist::filePath);
}

std::shared_ptr<const IosInfoPlist> ConfigStore::loadIosInfoPlist(std::string_view path) const
{
    // The path is given both to the read and to the record's factory.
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
