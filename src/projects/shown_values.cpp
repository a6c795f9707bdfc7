/*
 * Gathers what each setting of a project currently shows, for display. shownValues walks every
 * platform's files for the four main settings, its localized names and its icon, then adds the
 * pubspec's version facts and the flavour list built by flavoursOf. flavoursOf lists Android
 * flavours and build types first, then iOS configurations, and lays pending edits over the values
 * read, so a pending new default id or app name carries into the flavours that followed the old
 * one. appDisplayName and flavourLine turn the gathered values into short text. The PerPlatform
 * helpers look up one platform and yield nothing where it has no entry.
 */
#include "projects/shown_values.h"

#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "projects/platforms/android_platform.h"
#include "projects/platforms/ios_platform.h"

#include <utility>

namespace lockstep {

namespace {

// Android entries come only from an app build.gradle and iOS entries only from an Xcode project,
// so a project with neither gives an empty list; within each platform the project's own order of
// flavours or configurations is kept.
std::vector<ShownValues::Flavour> flavoursOf(const ValidProject& project)
{
    using Flavour = ShownValues::Flavour;
    std::vector<Flavour> flavours;
    if (const std::shared_ptr<const AppBuildGradle>& script = project.appBuildGradle()) {
        // byCode is true when the default id itself is read-only, that is, appIdReadOnly holds a
        // reason; it keeps a flavour without an id of its own from being given a computed one
        // below.
        const bool byCode = script->appIdReadOnly().has_value();
        const AndroidFiles* android = project.filesOf<AndroidFiles>();
        // When set, rename pairs the old default app name with the pending new one; without
        // AndroidFiles there are no pending Android edits to apply at all.
        const auto rename = android ? android->pendingRename() : std::nullopt;
        for (const AndroidFlavour& f : project.androidFlavours()) {
            // The shown id is derived in order. An id of its own that starts with the loaded
            // default keeps its tail on the new default: loaded com.a, flavour com.a.beta and new
            // default com.b give com.b.beta. Any other id of its own, or a flavour whose id
            // nothing sets by code, takes idWith of the current default. Otherwise the id stays
            // empty and reads as set by code.
            Flavour shown{.platform = SupportedPlatform::android,
                          .kind = f.kind == AndroidFlavour::Kind::flavour ? Flavour::Kind::flavour
                                                                          : Flavour::Kind::buildType,
                          .name = f.name,
                          .ownId = f.applicationId.has_value(),
                          .applicationIdSuffix = f.applicationIdSuffix,
                          .versionNameSuffix = f.versionNameSuffix,
                          .appName = f.appName};
            // A name that was the default one follows a new default.
            if (f.appName && rename && *f.appName == rename->first)
                shown.appName = rename->second;
            // An id of its own that extends the default one follows a new default.
            if (f.applicationId && extendsId(*f.applicationId, script->loadedAppId()))
                shown.applicationId = script->appId() + f.applicationId->substr(script->loadedAppId().size());
            else if (f.applicationId || (!byCode && !f.idByCode))
                shown.applicationId = f.idWith(script->appId());
            // A value edited on its own wins over the one it followed.
            if (android) {
                // Pending edits to this flavour are applied after the following above, so a value
                // the user edited directly replaces one derived from a new default.
                if (const std::string* id = android->pendingFlavourValue(f.name, FlavourValue::applicationId))
                    shown.applicationId = *id;
                if (const std::string* suffix =
                        android->pendingFlavourValue(f.name, FlavourValue::applicationIdSuffix)) {
                    shown.applicationIdSuffix = *suffix;
                    // A new suffix also changes the shown id, but only for a flavour whose id is
                    // the default plus its suffix: default com.b with suffix .dev shows com.b.dev,
                    // while a flavour with an id of its own keeps it.
                    if (!f.applicationId && !f.idByCode && !byCode)
                        shown.applicationId = script->appId() + *suffix;
                }
                if (const std::string* suffix = android->pendingFlavourValue(f.name, FlavourValue::versionNameSuffix))
                    shown.versionNameSuffix = *suffix;
                if (const std::string* name = android->pendingFlavourValue(f.name, FlavourValue::appName))
                    shown.appName = *name;
            }
            // Each of the four values is checked separately, and the reason flavourValueRefusal
            // gives is kept so that value can be shown as written with the cause.
            for (const FlavourValue value : {FlavourValue::applicationId, FlavourValue::applicationIdSuffix,
                                             FlavourValue::versionNameSuffix, FlavourValue::appName}) {
                if (std::optional<std::string> refusal =
                        flavourValueRefusal(project.androidFlavours(), script->path(), f.name, value))
                    shown.readOnly.emplace(value, std::move(*refusal));
            }
            flavours.push_back(std::move(shown));
        }
    }
    if (const std::shared_ptr<const IosXcodeProject>& xcode = project.iosXcodeProject()) {
        const PlatformFiles* ios = project.files(SupportedPlatform::ios);
        // The configuration the app's id is read from is edited as the app's id.
        const xcode::Target* app = xcode->structure().appTarget();
        // The release configuration of the app target, or else its first, is the one the App ID
        // reads; it is null when no app target is found, and then no configuration is marked
        // read-only.
        const xcode::BuildConfiguration* own = app ? app->releaseOrFirstConfiguration() : nullptr;
        for (const IosConfiguration& c : project.iosConfigurations()) {
            // The saved bundle id is replaced by each pending edit belonging to this configuration
            // in turn, so the last matching edit in flavourEdits wins.
            std::optional<std::string> id = xcode->savedIdOf(c.bundleId);
            if (ios) {
                for (const PlatformFiles::FlavourValueEdit& edit : ios->flavourEdits) {
                    if (isConfigurationOf(c.name, edit.flavour))
                        id = edit.text;
                }
            }
            Flavour shown{.platform = SupportedPlatform::ios,
                          .kind = Flavour::Kind::configuration,
                          .name = c.name,
                          .applicationId = id};
            // Only the configuration matched by name to the app target's own one is refused,
            // because its id is edited through the App ID instead.
            if (own && own->name == c.name)
                shown.readOnly.emplace(FlavourValue::applicationId,
                                       "it gives the app's own bundle id: edit the App ID");
            flavours.push_back(std::move(shown));
        }
    }
    return flavours;
}

}  // namespace

// Returns the optional field matching `which`; the final nullopt covers a value outside the four
// enumerators, which the switch does not handle.
std::optional<std::string> ShownValues::Flavour::valueOf(FlavourValue which) const
{
    switch (which) {
    case FlavourValue::applicationId: return applicationId;
    case FlavourValue::applicationIdSuffix: return applicationIdSuffix;
    case FlavourValue::versionNameSuffix: return versionNameSuffix;
    case FlavourValue::appName: return appName;
    }
    return std::nullopt;
}

// The id falls back to "set by code" when none is known, and the id suffix is not listed: "release
// (build type): com.b, version suffix -rc, named Demo".
std::string flavourLine(const ShownValues::Flavour& flavour)
{
    std::string line = flavour.name;
    if (flavour.kind == ShownValues::Flavour::Kind::buildType)
        line += " (build type)";
    line += ": " + flavour.applicationId.value_or("set by code");
    if (flavour.versionNameSuffix)
        line += ", version suffix " + *flavour.versionNameSuffix;
    if (flavour.appName)
        line += ", named " + *flavour.appName;
    return line;
}

std::optional<std::string> appDisplayName(const ShownValues& values)
{
    // A name counts only when it is non-empty and editable and is not still a reference, whether
    // an Android string resource (@string/...) or a build variable ($(...) or ${...}).
    const auto resolved = [](const PlatformValue& name) {
        return !name.shown.empty() && !name.readOnly && !name.shown.starts_with("@string/") &&
               name.shown.find("$(") == std::string::npos && name.shown.find("${") == std::string::npos;
    };
    // A phone's name first, Android's before iOS's.
    for (const bool mobile : {true, false}) {
        // Two passes in allPlatforms() order: the first takes only mobile platforms and the second
        // only the others, so any usable mobile name beats every non-mobile one.
        for (const SupportedPlatform platform : allPlatforms()) {
            const PlatformValue* name = values.appName.find(platform);
            if (platformFacts(platform).isMobile == mobile && name && resolved(*name))
                return name->shown;
        }
    }
    return std::nullopt;
}

const PlatformValue* ShownValues::PerPlatform::find(SupportedPlatform platform) const
{
    const auto found = values.find(platform);
    // Null for a platform without an entry, which is how a platform the project lacks, or one that
    // does not carry the setting, reads.
    return found == values.end() ? nullptr : &found->second;
}

std::optional<std::string> ShownValues::PerPlatform::of(SupportedPlatform platform) const
{
    const PlatformValue* value = find(platform);
    // An entry marked absent counts as no value even though it is in the map.
    return value && !value->absent ? std::optional(value->shown) : std::nullopt;
}

std::optional<std::string> ShownValues::PerPlatform::readOnly(SupportedPlatform platform) const
{
    const PlatformValue* value = find(platform);
    return value ? value->readOnly : std::nullopt;
}

bool ShownValues::Version::fromPubspecOn(SupportedPlatform platform) const
{
    const PlatformValue* value = find(platform);
    // False both for a platform without an entry and for one whose value is not a pubspec
    // reference.
    return value && value->fromPubspec;
}

ShownValues shownValues(const ValidProject& project)
{
    ShownValues values;
    for (const auto& files : project.platformFiles()) {
        const SupportedPlatform platform = files->platform();
        // The last two pairs name their type because &values.visibleVersion is a Version*, and the
        // list needs the single element type pair<Setting, PerPlatform*>, which the first two
        // deduce already.
        for (const auto& [setting, shown] :
             {std::pair{Setting::appName, &values.appName}, std::pair{Setting::applicationId, &values.applicationId},
              std::pair<Setting, ShownValues::PerPlatform*>{Setting::visibleVersion, &values.visibleVersion},
              std::pair<Setting, ShownValues::PerPlatform*>{Setting::internalVersion, &values.internalVersion}}) {
            // A setting the platform does not carry yields nothing and gets no entry, so
            // PerPlatform::find returns null for it.
            if (std::optional<PlatformValue> value = files->value(setting))
                shown->values.emplace(platform, std::move(*value));
        }
        const LocalizedNames& names = files->names;
        // Names are read by index so that each file's kind and locale pair with names.value(i),
        // the value from that same file.
        for (size_t i = 0; i < names.files().size(); ++i)
            values.localizedNames.push_back({platform, names.files()[i].kind, names.files()[i].locale, names.value(i)});
        // The icon path is stored relative to the project folder with forward slashes, as
        // generic_string writes it on any system.
        if (const std::optional<ImageReference> icon = project.iconImage(platform))
            values.icons.values.emplace(
                platform, PlatformValue{.shown = icon->file.lexically_relative(project.directory()).generic_string()});
    }
    // The version facts come from the pubspec once, not per platform, and both versions share the
    // same hint text.
    const PubspecYaml& pubspec = *project.pubspecYaml();
    values.visibleVersion.pubspec = pubspec.versionName();
    values.internalVersion.pubspec = pubspec.versionNumber();
    values.visibleVersion.fromPubspec = project.isVisibleVersionFromPubspec();
    values.internalVersion.fromPubspec = project.isInternalVersionFromPubspec();
    values.visibleVersion.pubspecHint = pubspec.hint();
    values.internalVersion.pubspecHint = pubspec.hint();
    values.flavours = flavoursOf(project);
    return values;
}

}  // namespace lockstep
