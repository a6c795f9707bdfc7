#pragma once

#include "fs/access/ios_configurations.h"
#include "fs/access/xcode_build_settings.h"
#include "fs/icons/launcher_icon_resolution.h"
#include "projects/apple_targets.h"
#include "projects/platforms/platform_unit.h"

namespace lockstep {

class IosInfoPlist;
class IosXcodeProject;
class XcconfigFile;

// The iOS app's settings: the property list's name and versions, the Xcode
// project's bundle id, the build settings files those refer to, the
// configurations of flavours, and the icon set the Release configuration builds.
class IosFiles final : public FilesOf<SupportedPlatform::ios> {
public:
    std::shared_ptr<PlatformFiles> copy() const override { return std::make_shared<IosFiles>(*this); }
    std::shared_ptr<const IosInfoPlist> infoPlist;
    // When the app has no ios/Runner/Info.plist but one per build
    // configuration: infoPlist is the Release configuration's, these are the
    // others'. An edit goes to each that held the same value.
    std::vector<std::shared_ptr<const IosInfoPlist>> configurationPlists;
    std::shared_ptr<const IosXcodeProject> xcodeProject;
    // The app target's configurations of flavours, as read; shared by every edit.
    std::shared_ptr<const std::vector<IosConfiguration>> configurations;
    // The .xcconfig files that define a value iOS gives by reference, and
    // where each such value is defined (there, or in the Xcode project).
    std::vector<std::shared_ptr<const XcconfigFile>> xcconfigFiles;
    std::vector<BuildSettingLink> buildSettingLinks;
    std::shared_ptr<const IosIconSet> iconSet;
    std::optional<ImageReference> image;
    // The app extensions, widgets, watch apps and App Clips the app embeds;
    // their build setting lines are held by xcodeProject and xcconfigFiles.
    AppleTargets targets;

    std::vector<const SettingsRecord*> records() const override;
    std::optional<PlatformValue> value(Setting setting) const override;
    std::shared_ptr<const PlatformFiles> with(Setting setting, const std::string& value) const override;
    std::vector<EmbeddedTarget> embeddedTargets() const override { return targets.shown(); }
    std::shared_ptr<const PlatformFiles> withTargetsVersion(Setting setting, const std::string& value) const override;
    std::optional<ImageReference> iconImage() const override { return image; }
    // The bundle id of a flavour's configurations, each on its own line of
    // the Xcode project; a suffix is written after the app's id.
    std::shared_ptr<const PlatformFiles> withFlavourValue(const std::string& flavour, FlavourValue value,
                                                          const std::string& text) const override;
    bool completes(const SettingsRecord& record) const override;
    std::string completedText(const SettingsRecord& record, std::string text,
                              std::vector<std::string>& messages) const override;
};

// The configuration is one of the flavour's: Debug-dev, Release-dev,
// Profile-dev, or dev itself (the flavour's name in any case).
bool isConfigurationOf(std::string_view configuration, std::string_view flavour);

class IosPlatform final : public UnitOf<IosFiles> {
public:
    std::shared_ptr<const PlatformFiles> load(const std::string& projectDir) const override;
    std::vector<std::string> watchedFiles() const override;
};

}  // namespace lockstep
