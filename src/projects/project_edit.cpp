#include "projects/project_edit.h"

#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/value_rules.h"
#include "projects/ios_build_settings.h"

#include <algorithm>
#include <array>

namespace lockstep {

namespace {

bool onAndroid(EditTarget target)
{
    return isTargeted(target, SupportedPlatform::android);
}
bool onIos(EditTarget target)
{
    return isTargeted(target, SupportedPlatform::ios);
}

// The desktop and web platforms the edit is for, of those the project has.
template <typename Apply>
void forDesktopPlatforms(ValidProject::Fields& fields, EditTarget target, Apply apply)
{
    for (const SupportedPlatform platform : fields.supportedPlatforms) {
        if (platform != SupportedPlatform::ios && platform != SupportedPlatform::android &&
            isTargeted(target, platform))
            fields.desktop = apply(std::move(fields.desktop), platform);
    }
}

// Remembers that the setting was edited for every platform the project has.
void markEveryPlatform(ValidProject::Fields& fields, EditTarget target, Setting setting)
{
    if (target == EditTarget::both && std::find(fields.editedOnEveryPlatform.begin(),
                                                fields.editedOnEveryPlatform.end(),
                                                setting) == fields.editedOnEveryPlatform.end())
        fields.editedOnEveryPlatform.push_back(setting);
}

// An edit of the app's property list, made also in each other
// configuration's list for the values it held alike.
void editPlists(ValidProject::Fields& fields, const IosInfoPlist::Changes& changes)
{
    if (!fields.iosInfoPlist)
        return;
    const IosInfoPlist& main = *fields.iosInfoPlist;
    for (auto& other : fields.iosConfigurationPlists) {
        const auto alike = [&](const std::optional<std::string>& change, const std::string& mine,
                               const std::string& theirs) { return change && mine == theirs ? change : std::nullopt; };
        other = other->edit(
            {.displayName = alike(changes.displayName, main.loadedDisplayName(), other->loadedDisplayName()),
             .versionName = alike(changes.versionName, main.loadedVersionName(), other->loadedVersionName()),
             .versionNumber = alike(changes.versionNumber, main.loadedVersionNumber(), other->loadedVersionNumber())});
    }
    // A value the list gives by reference is written where its build setting is defined.
    const std::array<bool, 3> resolved = {main.isResolved(0), main.isResolved(1), main.isResolved(2)};
    fields.iosInfoPlist = main.edit(changes);
    const std::array<std::pair<Setting, const std::optional<std::string>*>, 3> byReference = {
        {{Setting::appName, &changes.displayName},
         {Setting::visibleVersion, &changes.versionName},
         {Setting::internalVersion, &changes.versionNumber}}};
    for (size_t slot = 0; slot < byReference.size(); ++slot) {
        if (resolved[slot] && *byReference[slot].second)
            editIosBuildSettings(fields, byReference[slot].first, **byReference[slot].second);
    }
}

// The derivations: each copies the old project's fields (records are shared,
// not copied) and changes only the ones it names.
ValidProject::Fields withNewAppName(ValidProject::Fields fields, const AppNameEdit& edit)
{
    // A label that refers to a string is renamed in the string: the reference
    // and every translation stay.
    if (onAndroid(edit.target) && fields.androidLabelString)
        fields.androidLabelString = fields.androidLabelString->edit(edit.appName);
    else if (onAndroid(edit.target) && fields.androidManifest)
        fields.androidManifest = fields.androidManifest->edit(edit.appName);
    if (onIos(edit.target))
        editPlists(fields, {.displayName = edit.appName});
    forDesktopPlatforms(fields, edit.target, [&](DesktopFiles files, SupportedPlatform platform) {
        return withDesktopAppName(std::move(files), platform, edit.appName);
    });
    markEveryPlatform(fields, edit.target, Setting::appName);
    return fields;
}

ValidProject::Fields withNewApplicationId(ValidProject::Fields fields, const ApplicationIdEdit& edit)
{
    if (onAndroid(edit.target) && fields.appBuildGradle)
        fields.appBuildGradle = fields.appBuildGradle->edit({.appId = edit.applicationId});
    if (onIos(edit.target) && fields.iosXcodeProject) {
        fields.iosXcodeProject = fields.iosXcodeProject->edit(edit.applicationId);
        editIosBuildSettings(fields, Setting::applicationId, edit.applicationId);
    }
    forDesktopPlatforms(fields, edit.target, [&](DesktopFiles files, SupportedPlatform platform) {
        return withDesktopApplicationId(std::move(files), platform, edit.applicationId);
    });
    markEveryPlatform(fields, edit.target, Setting::applicationId);
    return fields;
}

ValidProject::Fields withNewPubspecValues(ValidProject::Fields fields, const PubspecEdit& edit)
{
    const PubspecYaml& pubspec = *fields.pubspecYaml;
    fields.pubspecYaml = pubspec.edit(edit.versionNumber.value_or(pubspec.versionNumber()),
                                      edit.versionName.value_or(pubspec.versionName()));
    return fields;
}

ValidProject::Fields withNewAndroidVersionValues(ValidProject::Fields fields, const AppBuildGradleEdit& edit)
{
    if (fields.appBuildGradle)
        fields.appBuildGradle =
            fields.appBuildGradle->edit({.versionCode = edit.versionCode, .versionName = edit.versionName});
    return fields;
}

ValidProject::Fields withNewIosVersionValues(ValidProject::Fields fields, const IosInfoPlistEdit& edit)
{
    editPlists(fields, {.versionName = edit.versionName, .versionNumber = edit.versionNumber});
    return fields;
}

ValidProject::Fields withReplacementIconPath(ValidProject::Fields fields, const AppIconEdit& edit)
{
    fields.replacementIconPath = edit.iconPath;
    return fields;
}

ValidProject::Fields withIconVariant(ValidProject::Fields fields, const AppIconVariantEdit& edit)
{
    IconVariantChoices& choices = fields.iconVariants;
    switch (edit.variant) {
    case IconVariant::background: choices.background = edit.value; break;
    case IconVariant::monochrome: choices.monochrome = edit.value; break;
    case IconVariant::dark: choices.dark = edit.value; break;
    case IconVariant::tinted: choices.tinted = edit.value; break;
    }
    return fields;
}

struct Derive {
    const ValidProject::Fields& fields;
    ValidProject::Fields operator()(const AppNameEdit& e) const { return withNewAppName(fields, e); }
    ValidProject::Fields operator()(const ApplicationIdEdit& e) const { return withNewApplicationId(fields, e); }
    ValidProject::Fields operator()(const AppIconEdit& e) const { return withReplacementIconPath(fields, e); }
    ValidProject::Fields operator()(const AppIconVariantEdit& e) const { return withIconVariant(fields, e); }
    ValidProject::Fields operator()(const PubspecEdit& e) const { return withNewPubspecValues(fields, e); }
    ValidProject::Fields operator()(const AppBuildGradleEdit& e) const
    {
        return withNewAndroidVersionValues(fields, e);
    }
    ValidProject::Fields operator()(const IosInfoPlistEdit& e) const { return withNewIosVersionValues(fields, e); }
};

}  // namespace

EditTarget editTargetOf(SupportedPlatform platform)
{
    switch (platform) {
    case SupportedPlatform::ios: return EditTarget::ios;
    case SupportedPlatform::android: return EditTarget::android;
    case SupportedPlatform::macos: return EditTarget::macos;
    case SupportedPlatform::web: return EditTarget::web;
    case SupportedPlatform::windows: return EditTarget::windows;
    case SupportedPlatform::linuxDesktop: return EditTarget::linuxDesktop;
    }
    return EditTarget::both;
}

bool isTargeted(EditTarget target, SupportedPlatform platform)
{
    return target == EditTarget::both || target == editTargetOf(platform);
}

std::shared_ptr<const ValidProject> applyEdit(const ValidProject& project, const ProjectEdit& edit)
{
    // A value is searched and matched in the files' texts, which hold UTF-8
    // only: other bytes are refused before they reach one.
    const auto checkText = [](const char* what, const std::optional<std::string>& text) {
        if (!text)
            return;
        if (const std::optional<size_t> at = invalidUtf8Offset(*text))
            throw Error(std::string("the ") + what + " \"" + echoedValue(*text) + "\" is not valid UTF-8 text (byte " +
                        std::to_string(*at) + ")");
    };
    std::visit(
        [&]<typename Edit>(const Edit& e) {
            if constexpr (std::is_same_v<Edit, AppNameEdit>)
                checkText("name", e.appName);
            else if constexpr (std::is_same_v<Edit, ApplicationIdEdit>)
                checkText("application id", e.applicationId);
            else if constexpr (std::is_same_v<Edit, PubspecEdit> || std::is_same_v<Edit, IosInfoPlistEdit>) {
                checkText("version name", e.versionName);
                checkText("version number", e.versionNumber);
            } else if constexpr (std::is_same_v<Edit, AppBuildGradleEdit>) {
                checkText("version name", e.versionName);
                checkText("version code", e.versionCode);
            }
        },
        edit);
    return std::make_shared<const ValidProject>(std::visit(Derive{project.fields()}, edit));
}

}  // namespace lockstep
