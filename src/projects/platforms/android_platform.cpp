#include "projects/platforms/android_platform.h"

#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/config_store.h"
#include "fs/access/not_found_error.h"
#include "fs/access/string_resource.h"
#include "fs/access/value_escaping.h"
#include "fs/icons/icon_store.h"
#include "projects/platforms/platform_records.h"

namespace lockstep {

std::vector<const SettingsRecord*> AndroidFiles::records() const
{
    return presentRecords({manifest.get(), labelString.get(), buildScript.get()});
}

std::optional<PlatformValue> AndroidFiles::value(Setting setting) const
{
    switch (setting) {
    case Setting::appName: {
        // A label that names a string resource is the string's text; a label
        // that cannot be edited says why in the manifest.
        PlatformValue name = labelString ? recordValue(*labelString, 0, "name")
                                         : recordValue(*manifest, 0, "android:label");
        name.readOnly = manifest->readOnlyReason(0);
        return name;
    }
    case Setting::applicationId: {
        PlatformValue appId = recordValue(*buildScript, AppBuildGradle::appIdIndex, "applicationId");
        appId.absent = !buildScript->hasDefaultAppId();
        return appId;
    }
    case Setting::visibleVersion: {
        PlatformValue version = recordValue(*buildScript, AppBuildGradle::versionNameIndex, "versionName");
        version.fromPubspec = buildScript->isVersionNameFromPubspec();
        return version;
    }
    case Setting::internalVersion: {
        PlatformValue version = recordValue(*buildScript, AppBuildGradle::versionCodeIndex, "versionCode");
        version.fromPubspec = buildScript->isVersionCodeFromPubspec();
        return version;
    }
    }
    return std::nullopt;
}

std::shared_ptr<const PlatformFiles> AndroidFiles::with(Setting setting, const std::string& value) const
{
    auto files = std::make_shared<AndroidFiles>(*this);
    switch (setting) {
    // A label that refers to a string is renamed in the string: the reference
    // and every translation stay.
    case Setting::appName:
        if (labelString)
            files->labelString = labelString->edit(value);
        else
            files->manifest = manifest->edit(value);
        break;
    case Setting::applicationId: files->buildScript = buildScript->edit({.appId = value}); break;
    case Setting::visibleVersion: files->buildScript = buildScript->edit({.versionName = value}); break;
    case Setting::internalVersion: files->buildScript = buildScript->edit({.versionCode = value}); break;
    }
    return files;
}

std::string AndroidFiles::completedText(const SettingsRecord& record, std::string text,
                                       std::vector<std::string>& messages) const
{
    if (&record != buildScript.get())
        return text;
    const AppBuildGradle& script = *buildScript;
    const std::vector<AndroidFlavour>& flavours = *this->flavours;
    if (!script.newAppId() || flavours.empty())
        return text;
    const std::string& oldId = script.loadedAppId();
    const std::string& newId = script.appId();
    const CommentSyntax syntax =
        script.language() == AppBuildGradle::Language::kotlin ? CommentSyntax::kotlin : CommentSyntax::groovy;
    std::vector<AndroidFlavour> unrelated;
    std::string followed = withFlavourIdsFollowing(flavours, text, script.path(), oldId, newId, &unrelated, syntax);
    const std::vector<AndroidFlavour> before = readAndroidFlavours(text, syntax);
    const std::vector<AndroidFlavour> after = readAndroidFlavours(followed, syntax);
    for (size_t i = 0; i < flavours.size() && i < before.size(); ++i) {
        const std::optional<std::string>& own = flavours[i].applicationId;
        if (!own || before[i].applicationId != own)
            continue;
        const std::string expected = extendsId(*own, oldId) ? newId + own->substr(oldId.size()) : *own;
        if (i >= after.size() || after[i].applicationId != expected)
            throw Error("cannot write applicationId \"" + expected + "\" of the flavour " + flavours[i].name + " to " +
                        std::string(script.path()) + ": it would not read back");
    }
    for (const AndroidFlavour& flavour : unrelated)
        messages.push_back("The flavour " + flavour.name + " keeps its application id " + *flavour.applicationId +
                               ": it does not extend " + oldId + ".");
    return followed;
}

std::shared_ptr<const PlatformFiles> AndroidPlatform::load(const std::string& directory) const
{
    if (isMissing(std::filesystem::path(directory) / "android/app"))
        throw Error("android has no app folder: Lockstep edits the app module, android/app, and its build.gradle or "
                    "build.gradle.kts");
    const ConfigStore store{std::filesystem::path(directory)};
    auto files = std::make_shared<AndroidFiles>();
    files->manifest = withDetail([&] { return store.loadAndroidManifest(); });
    files->buildScript = withDetail([&] { return store.loadAppBuildGradle(); });
    const AppBuildGradle& script = *files->buildScript;
    files->flavours = std::make_shared<const std::vector<AndroidFlavour>>(readAndroidFlavours(
        script.content(),
        script.language() == AppBuildGradle::Language::kotlin ? CommentSyntax::kotlin : CommentSyntax::groovy));
    // A label that names a string resource is the string's text.
    if (const std::optional<std::string> name = stringResourceName(decodeXmlText(files->manifest->value(0).raw))) {
        AndroidLabelString label = findLabelString(directory, *name, script.content(), script.path());
        if (label.readOnlyReason)
            files->manifest = files->manifest->withReadOnlyLabel(std::move(*label.readOnlyReason));
        files->labelString = std::move(label.resource);
        files->labelTranslations = std::move(label.translations);
    }
    files->icon = std::make_shared<const AndroidIconResolution>(resolveAndroidIcon(directory));
    if (std::optional<std::filesystem::path> image = IconStore{std::filesystem::path(directory)}.androidIconImage())
        files->image = ImageReference{*image};
    // Icons only in the source sets of flavours are shown from there.
    else if (files->icon->icon && files->icon->icon->legacy())
        files->image = ImageReference{std::filesystem::path(directory) / *files->icon->icon->legacy()};
    return files;
}

std::vector<std::string> AndroidPlatform::watchedFiles() const
{
    return {std::string(AndroidManifest::filePath), std::string(AppBuildGradle::filePath),
            std::string(AppBuildGradle::groovyFilePath), std::string(androidResourcesDir) + "/values/strings.xml"};
}

}  // namespace lockstep
