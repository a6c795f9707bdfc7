/*
 * Turns one user edit into a new ValidProject. applyEdit first checks that the edit's text values
 * are valid UTF-8, then visits the ProjectEdit variant with Derive, which hands a copy of the old
 * project's fields to the one with* function for that kind of edit. Each with* function changes
 * only its own fields. It replaces the shared pointer of each platform's files it touches with a
 * new PlatformFiles from that record's with* methods, and leaves the other records shared with the
 * old project. hasLocalizedName runs the same search as withLocalizedName, so it reports exactly
 * the names such an edit would reach.
 */
#include "projects/project_edit.h"

#include "error.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/value_rules.h"

#include <algorithm>
#include <filesystem>

namespace lockstep {

namespace {

// The platforms the edit is for, of those the project has, each given the new value.
void editPlatforms(ValidProject::Fields& fields, EditTarget target, Setting setting, const std::string& value)
{
    // The loop goes by reference, so the assignment swaps the pointer held in the copied fields
    // and leaves the old record, which the old project still shares, as it was.
    for (auto& files : fields.platforms) {
        // A platform the target names that the project lacks matches no entry, so the edit changes
        // nothing there.
        if (isTargeted(target, files->platform()))
            files = setting == Setting::appName ? files->withName(value) : files->with(setting, value);
    }
}

// Remembers that the setting was edited for every platform the project has.
void markEveryPlatform(ValidProject::Fields& fields, EditTarget target, Setting setting)
{
    // Only an edit with no target is recorded, and each setting at most once. An app name set for
    // Android and then for every platform is pushed once. planSave reads this list to refuse a
    // save that an unreadable platform would miss.
    if (!target && std::find(fields.editedOnEveryPlatform.begin(), fields.editedOnEveryPlatform.end(), setting) ==
                       fields.editedOnEveryPlatform.end())
        fields.editedOnEveryPlatform.push_back(setting);
}

// The derivations: each copies the old project's fields (records are shared,
// not copied) and changes only the ones it names.
ValidProject::Fields withNewAppName(ValidProject::Fields fields, const AppNameEdit& edit)
{
    editPlatforms(fields, edit.target, Setting::appName, edit.appName);
    markEveryPlatform(fields, edit.target, Setting::appName);
    return fields;
}

ValidProject::Fields withNewApplicationId(ValidProject::Fields fields, const ApplicationIdEdit& edit)
{
    editPlatforms(fields, edit.target, Setting::applicationId, edit.applicationId);
    markEveryPlatform(fields, edit.target, Setting::applicationId);
    return fields;
}

ValidProject::Fields withNewPubspecValues(ValidProject::Fields fields, const PubspecEdit& edit)
{
    const PubspecYaml& pubspec = *fields.pubspecYaml;
    // A value the edit leaves unset keeps the pubspec's current one. Both arguments are read from
    // the old pubspec before the pointer is replaced.
    fields.pubspecYaml = pubspec.edit(edit.versionNumber.value_or(pubspec.versionNumber()),
                                      edit.versionName.value_or(pubspec.versionName()));
    // The embedded targets of an app that builds with the pubspec's version follow it.
    for (auto& files : fields.platforms) {
        // Each setting is paired with a pointer to the edit's optional, so one loop body handles
        // both values and skips the one the edit does not set.
        for (const auto& [setting, value] : {std::pair{Setting::visibleVersion, &edit.versionName},
                                             std::pair{Setting::internalVersion, &edit.versionNumber}}) {
            const std::optional<PlatformValue> own = files->value(setting);
            // The targets move only when the edit sets that value and the platform has no version
            // of its own or takes it from the pubspec. A platform with its own fixed version keeps
            // its targets as they are.
            if (*value && (!own || own->fromPubspec))
                files = files->withTargetsVersion(setting, **value);
        }
    }
    return fields;
}

ValidProject::Fields withTargetsInStep(ValidProject::Fields fields, const TargetsInStepEdit& edit)
{
    const PubspecYaml& pubspec = *fields.pubspecYaml;
    for (auto& files : fields.platforms) {
        if (!isTargeted(edit.target, files->platform()))
            continue;
        for (const auto& [setting, pubspecValue] : {std::pair{Setting::visibleVersion, &pubspec.versionName()},
                                                    std::pair{Setting::internalVersion, &pubspec.versionNumber()}}) {
            const std::optional<PlatformValue> own = files->value(setting);
            // If a platform shows its own visible version "2.0" that does not come from the
            // pubspec, its targets get "2.0". Otherwise they get the pubspec's current version
            // name.
            files = files->withTargetsVersion(setting, own && !own->fromPubspec ? own->shown : *pubspecValue);
        }
    }
    return fields;
}

ValidProject::Fields withNewPlatformVersion(ValidProject::Fields fields, const PlatformVersionEdit& edit)
{
    // Either half may be absent. An edit with neither returns the fields unchanged, though
    // applyEdit still makes a new project from them.
    if (edit.versionName)
        editPlatforms(fields, edit.platform, Setting::visibleVersion, *edit.versionName);
    if (edit.versionNumber)
        editPlatforms(fields, edit.platform, Setting::internalVersion, *edit.versionNumber);
    return fields;
}

// The image the icon settings name as the source the icons are made from.
bool isDeclaredSource(const ValidProject::Fields& fields, const std::string& image)
{
    for (const IconSettings& settings : fields.iconSettings) {
        const IconSettings::Value* source = settings.mainImage();
        // The declared source is relative to the project directory. Both sides are normalised
        // lexically, without touching the disk, so "assets/./icon.png" and "assets/icon.png"
        // match.
        if (source && (std::filesystem::path(fields.directory) / source->value).lexically_normal() ==
                          std::filesystem::path(image).lexically_normal())
            return true;
    }
    return false;
}

ValidProject::Fields withReplacementIconPath(ValidProject::Fields fields, const AppIconEdit& edit)
{
    fields.replacementIconPath = edit.iconPath;
    // A declared foreground is the old icon's artwork: a new image puts it
    // on Android's adaptive icon too, unless the user chose a foreground of
    // their own, or the new image is the one the settings make icons from.
    const IconVariantChoices declared = declaredIconVariants(fields.directory, fields.iconSettings);
    // The foreground is cleared only while it still equals the declared one. One the user picked
    // survives a new icon.
    if (declared.foreground && fields.iconVariants.foreground == declared.foreground &&
        !isDeclaredSource(fields, edit.iconPath))
        fields.iconVariants.foreground.reset();
    return fields;
}

ValidProject::Fields withIconVariant(ValidProject::Fields fields, const AppIconVariantEdit& edit)
{
    IconVariantChoices& choices = fields.iconVariants;
    switch (edit.variant) {
    // A value of none clears the chosen variant. This holds for each case.
    case IconVariant::foreground: choices.foreground = edit.value; break;
    case IconVariant::background: choices.background = edit.value; break;
    case IconVariant::monochrome: choices.monochrome = edit.value; break;
    case IconVariant::dark: choices.dark = edit.value; break;
    case IconVariant::tinted: choices.tinted = edit.value; break;
    }
    return fields;
}

// Each name the edit is for, with the platform's files that hold it.
template <typename Files, typename Visit>
void forEachLocalizedName(Files& platforms, const LocalizedNameEdit& edit, Visit visit)
{
    for (auto& files : platforms) {
        if (!isTargeted(edit.target, files->platform()))
            continue;
        // Both kinds are tried in turn. A kind on the edit narrows the search to that one.
        for (const LocalizedNameKind kind : {LocalizedNameKind::translation, LocalizedNameKind::listing}) {
            if (edit.kind && *edit.kind != kind)
                continue;
            // A platform with no name of this kind in the locale is skipped, not given a new
            // entry.
            if (const std::optional<size_t> index = files->names.find(kind, edit.locale))
                visit(files, *index);
        }
    }
}

ValidProject::Fields withLocalizedName(ValidProject::Fields fields, const LocalizedNameEdit& edit)
{
    // The files pointer is taken by reference so the visitor can replace it in the copied fields.
    forEachLocalizedName(fields.platforms, edit, [&](std::shared_ptr<const PlatformFiles>& files, size_t index) {
        files = files->withLocalizedName(index, edit.appName);
    });
    return fields;
}

ValidProject::Fields withFlavourValue(ValidProject::Fields fields, const FlavourEdit& edit)
{
    // Unlike the other edits, a flavour edit for a platform the project lacks is an error rather
    // than a quiet no-op.
    bool found = false;
    for (auto& files : fields.platforms) {
        if (files->platform() == edit.platform) {
            files = files->withFlavourValue(edit.flavour, edit.value, edit.text);
            found = true;
        }
    }
    if (!found)
        throw Error("the project has no " + std::string(platformName(edit.platform)) + " files to set the flavour " +
                    edit.flavour + " in");
    return fields;
}

// Holds a reference to the old fields. Each call passes them by value, so each derivation works on
// its own copy.
struct Derive {
    const ValidProject::Fields& fields;
    ValidProject::Fields operator()(const AppNameEdit& e) const { return withNewAppName(fields, e); }
    ValidProject::Fields operator()(const ApplicationIdEdit& e) const { return withNewApplicationId(fields, e); }
    ValidProject::Fields operator()(const AppIconEdit& e) const { return withReplacementIconPath(fields, e); }
    ValidProject::Fields operator()(const AppIconVariantEdit& e) const { return withIconVariant(fields, e); }
    ValidProject::Fields operator()(const PubspecEdit& e) const { return withNewPubspecValues(fields, e); }
    ValidProject::Fields operator()(const PlatformVersionEdit& e) const { return withNewPlatformVersion(fields, e); }
    ValidProject::Fields operator()(const TargetsInStepEdit& e) const { return withTargetsInStep(fields, e); }
    ValidProject::Fields operator()(const LocalizedNameEdit& e) const { return withLocalizedName(fields, e); }
    ValidProject::Fields operator()(const FlavourEdit& e) const { return withFlavourValue(fields, e); }
};

}  // namespace

bool hasLocalizedName(const ValidProject& project, const LocalizedNameEdit& edit)
{
    bool found = false;
    // The visitor only notes a match, so the result is true exactly when withLocalizedName would
    // change some name.
    forEachLocalizedName(project.fields().platforms, edit, [&](const auto&, size_t) { found = true; });
    return found;
}

std::shared_ptr<const ValidProject> applyEdit(const ValidProject& project, const ProjectEdit& edit)
{
    // A value is searched and matched in the files' texts, which hold UTF-8
    // only: other bytes are refused before they reach one.
    const auto checkText = [](const char* what, const std::optional<std::string>& text) {
        if (!text)
            return;
        // The offset of the first invalid byte goes into the message so the user can find it.
        if (const std::optional<size_t> at = invalidUtf8Offset(*text))
            throw Error(std::string("the ") + what + " \"" + echoedValue(*text) + "\" is not valid UTF-8 text (byte " +
                        std::to_string(*at) + ")");
    };
    std::visit(
        [&]<typename Edit>(const Edit& e) {
            // Icon, icon variant and targets edits carry no text that is checked here and pass
            // straight through.
            if constexpr (std::is_same_v<Edit, AppNameEdit> || std::is_same_v<Edit, LocalizedNameEdit>)
                checkText("name", e.appName);
            else if constexpr (std::is_same_v<Edit, ApplicationIdEdit>)
                checkText("application id", e.applicationId);
            else if constexpr (std::is_same_v<Edit, FlavourEdit>)
                checkText("flavour's value", e.text);
            else if constexpr (std::is_same_v<Edit, PubspecEdit> || std::is_same_v<Edit, PlatformVersionEdit>) {
                checkText("version name", e.versionName);
                checkText("version number", e.versionNumber);
            }
        },
        edit);
    // Every check runs before the derivation, so a refused value yields no new project at all.
    return std::make_shared<const ValidProject>(std::visit(Derive{project.fields()}, edit));
}

}  // namespace lockstep
