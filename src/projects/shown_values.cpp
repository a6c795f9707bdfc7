#include "projects/shown_values.h"

#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/line_settings_file.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/windows_files.h"

#include <utility>

namespace lockstep {

namespace {

std::optional<std::string> relativeIcon(const ValidProject& project, const std::optional<ImageReference>& image)
{
    if (!image)
        return std::nullopt;
    return image->file.lexically_relative(std::filesystem::path(project.directory())).generic_string();
}

// A record's shown value, or nothing when the project lacks the record.
template <typename Record, typename Getter>
std::optional<std::string> valueOf(const std::shared_ptr<const Record>& record, Getter getter)
{
    if (!record)
        return std::nullopt;
    return std::string(((*record).*getter)());
}

std::vector<ShownValues::Flavour> flavoursOf(const ValidProject& project)
{
    using Flavour = ShownValues::Flavour;
    std::vector<Flavour> flavours;
    if (const std::shared_ptr<const AppBuildGradle>& script = project.appBuildGradle()) {
        const bool byCode = script->appIdReadOnly().has_value();
        for (const AndroidFlavour& f : project.androidFlavours()) {
            Flavour shown{.platform = SupportedPlatform::android,
                          .kind = f.kind == AndroidFlavour::Kind::flavour ? Flavour::Kind::flavour
                                                                          : Flavour::Kind::buildType,
                          .name = f.name,
                          .ownId = f.applicationId.has_value(),
                          .applicationIdSuffix = f.applicationIdSuffix,
                          .versionNameSuffix = f.versionNameSuffix,
                          .appName = f.appName};
            // An id of its own that extends the default one follows a new default.
            if (f.applicationId && extendsId(*f.applicationId, script->loadedAppId()))
                shown.applicationId = script->appId() + f.applicationId->substr(script->loadedAppId().size());
            else if (f.applicationId || (!byCode && !f.idByCode))
                shown.applicationId = f.idWith(script->appId());
            flavours.push_back(std::move(shown));
        }
    }
    if (const std::shared_ptr<const IosXcodeProject>& xcode = project.iosXcodeProject()) {
        for (const IosConfiguration& c : project.iosConfigurations()) {
            flavours.push_back({.platform = SupportedPlatform::ios,
                                .kind = Flavour::Kind::configuration,
                                .name = c.name,
                                .applicationId = xcode->savedIdOf(c.bundleId)});
        }
    }
    return flavours;
}

}  // namespace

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
    const auto resolved = [](const std::optional<std::string>& name, const std::optional<std::string>& readOnly) {
        return name && !name->empty() && !readOnly && !name->starts_with("@string/") &&
               name->find("$(") == std::string::npos && name->find("${") == std::string::npos;
    };
    if (resolved(values.appName.android, values.appName.androidReadOnly))
        return values.appName.android;
    if (resolved(values.appName.ios, values.appName.iosReadOnly))
        return values.appName.ios;
    for (const SupportedPlatform platform : allPlatforms) {
        const bool mobile = platform == SupportedPlatform::android || platform == SupportedPlatform::ios;
        if (!mobile && resolved(values.appName.of(platform), std::nullopt))
            return values.appName.of(platform);
    }
    return std::nullopt;
}

const std::optional<std::string>& ShownValues::PerPlatform::of(SupportedPlatform platform) const
{
    switch (platform) {
    case SupportedPlatform::ios: return ios;
    case SupportedPlatform::android: return android;
    case SupportedPlatform::macos: return macos;
    case SupportedPlatform::web: return web;
    case SupportedPlatform::windows: return windows;
    case SupportedPlatform::linuxDesktop: return linuxDesktop;
    }
    return ios;
}

std::optional<std::string>& ShownValues::PerPlatform::of(SupportedPlatform platform)
{
    return const_cast<std::optional<std::string>&>(std::as_const(*this).of(platform));
}

ShownValues shownValues(const ValidProject& project)
{
    ShownValues values;
    values.appName = {project.androidLabelString() ? valueOf(project.androidLabelString(), &StringResource::text)
                                                   : valueOf(project.androidManifest(), &AndroidManifest::label),
                      valueOf(project.iosInfoPlist(), &IosInfoPlist::displayName)};
    if (project.androidManifest())
        values.appName.androidReadOnly = project.androidManifest()->readOnlyReason(0);
    if (project.iosInfoPlist())
        values.appName.iosReadOnly = project.iosInfoPlist()->readOnlyReason(0);
    values.appNameTranslations = project.androidLabelTranslations();

    values.applicationId = {valueOf(project.appBuildGradle(), &AppBuildGradle::appId),
                            valueOf(project.iosXcodeProject(), &IosXcodeProject::bundleId)};
    if (project.appBuildGradle()) {
        values.applicationId.androidReadOnly = project.appBuildGradle()->appIdReadOnly();
        // Ids given per flavour only: the reason lists them, there is no default one to show.
        if (!project.appBuildGradle()->hasDefaultAppId())
            values.applicationId.android.reset();
    }
    if (project.iosXcodeProject())
        values.applicationId.iosReadOnly = project.iosXcodeProject()->readOnlyReason(0);
    values.visibleVersion = {
        project.pubspecYaml()->versionName(), valueOf(project.appBuildGradle(), &AppBuildGradle::versionName),
        valueOf(project.iosInfoPlist(), &IosInfoPlist::versionName), project.isVisibleVersionFromPubspec()};
    values.internalVersion = {
        project.pubspecYaml()->versionNumber(), valueOf(project.appBuildGradle(), &AppBuildGradle::versionCode),
        valueOf(project.iosInfoPlist(), &IosInfoPlist::versionNumber), project.isInternalVersionFromPubspec()};
    if (const auto& gradle = project.appBuildGradle()) {
        values.visibleVersion.androidFromPubspec = gradle->isVersionNameFromPubspec();
        values.internalVersion.androidFromPubspec = gradle->isVersionCodeFromPubspec();
    }
    if (const auto& plist = project.iosInfoPlist()) {
        values.visibleVersion.iosFromPubspec = plist->isVersionNameFromPubspec();
        values.internalVersion.iosFromPubspec = plist->isVersionNumberFromPubspec();
        values.visibleVersion.iosReadOnly = plist->readOnlyReason(1);
        values.internalVersion.iosReadOnly = plist->readOnlyReason(2);
    }
    values.visibleVersion.pubspecHint = project.pubspecYaml()->hint();
    values.internalVersion.pubspecHint = project.pubspecYaml()->hint();
    values.flavours = flavoursOf(project);
    values.androidIcon = relativeIcon(project, project.androidIconImage());
    values.iosIcon = relativeIcon(project, project.iosIconImage());
    for (const SupportedPlatform platform : project.supportedPlatforms()) {
        if (platform == SupportedPlatform::ios || platform == SupportedPlatform::android)
            continue;
        values.appName.of(platform) = desktopAppName(project.desktop(), platform);
        values.applicationId.of(platform) = desktopApplicationId(project.desktop(), platform);
    }
    for (const SupportedPlatform platform : allPlatforms)
        values.icons.of(platform) = relativeIcon(project, project.iconImage(platform));
    if (const auto& runnerRc = project.desktop().windowsRunnerRc)
        values.windowsLiteralVersion = WindowsRunnerRc::literalVersion(runnerRc->content());
    return values;
}

}  // namespace lockstep
