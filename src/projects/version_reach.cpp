#include "projects/version_reach.h"

#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/windows_files.h"
#include "projects/shown_values.h"

namespace lockstep {

namespace {

bool changes(const std::optional<std::string>& pending, const std::string& loaded)
{
    return pending && *pending != loaded;
}

}  // namespace

std::vector<std::string> versionsKeptByPlatforms(const ValidProject& project)
{
    std::vector<std::string> kept;
    const PubspecYaml& pubspec = *project.pubspecYaml();
    const bool newName = changes(pubspec.newVersionName(), pubspec.loadedVersionName());
    const bool newNumber = changes(pubspec.newVersionNumber(), pubspec.loadedVersionNumber());
    if (!newName && !newNumber)
        return kept;
    // A platform's own value that the same save sets, or that already equals
    // the new one, is in step.
    const auto keeps = [&](bool pubspecChanges, bool fromPubspec, bool ownChanges, const std::string& own,
                           const std::string& wanted) {
        return pubspecChanges && !fromPubspec && !ownChanges && own != wanted;
    };
    const auto say = [&](std::string_view platform, const char* what, const std::string& own, std::string_view file,
                         const char* key) {
        kept.push_back(std::string(platform) + " keeps " + what + " " + own + ": " + std::string(file) +
                       " holds its own (" + key + "), which the pubspec's does not reach");
    };
    if (const auto& script = project.appBuildGradle()) {
        if (keeps(newName, script->isVersionNameFromPubspec(),
                  changes(script->newVersionName(), script->loadedVersionName()), script->versionName(),
                  pubspec.versionName()))
            say("android", "version name", script->versionName(), script->path(), "versionName");
        if (keeps(newNumber, script->isVersionCodeFromPubspec(),
                  changes(script->newVersionCode(), script->loadedVersionCode()), script->versionCode(),
                  pubspec.versionNumber()))
            say("android", "build number", script->versionCode(), script->path(), "versionCode");
    }
    if (const auto& plist = project.iosInfoPlist()) {
        if (keeps(newName, plist->isVersionNameFromPubspec(),
                  changes(plist->newVersionName(), plist->loadedVersionName()), plist->versionName(),
                  pubspec.versionName()))
            say("ios", "version name", plist->versionName(), plist->path(), "CFBundleShortVersionString");
        if (keeps(newNumber, plist->isVersionNumberFromPubspec(),
                  changes(plist->newVersionNumber(), plist->loadedVersionNumber()), plist->versionNumber(),
                  pubspec.versionNumber()))
            say("ios", "build number", plist->versionNumber(), plist->path(), "CFBundleVersion");
    }
    if (const std::optional<std::string> windows = shownValues(project).windowsLiteralVersion;
        windows && keeps(newName, false, false, *windows, pubspec.versionName()))
        say("windows", "version name", *windows, WindowsRunnerRc::filePath, "ProductVersion");
    return kept;
}

}  // namespace lockstep
