#pragma once

#include "fs/access/xcode_build_settings.h"
#include "projects/apple_targets.h"
#include "projects/platforms/platform_unit.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

class DescribedFile;
class MacosInfoPlist;
class MacosXcodeProject;
class XcconfigFile;

// The macOS app: the build settings file's product name and id, the
// property list's display name when it holds one of its own and its
// versions, the Xcode project's id and product, and the icon set. A value
// given as a build setting reference is shown as the build resolves it and
// written where it is defined (projects/apple_build_settings).
class MacosFiles final : public FilesOf<SupportedPlatform::macos> {
public:
    std::shared_ptr<PlatformFiles> copy() const override { return std::make_shared<MacosFiles>(*this); }
    std::shared_ptr<const DescribedFile> appInfo;
    // Present when the property list is there.
    std::shared_ptr<const MacosInfoPlist> infoPlist;
    std::shared_ptr<const MacosXcodeProject> xcodeProject;
    // The .xcconfig files that define a value macOS gives by reference, and
    // where each such value is defined (there, or in the Xcode project).
    std::vector<std::shared_ptr<const XcconfigFile>> xcconfigFiles;
    std::vector<BuildSettingLink> buildSettingLinks;
    std::optional<DesktopIconFile> icon;
    // The app extensions and widgets the app embeds; their build setting
    // lines are held by xcodeProject and xcconfigFiles.
    AppleTargets targets;

    std::vector<const SettingsRecord*> records() const override;
    std::optional<PlatformValue> value(Setting setting) const override;
    std::shared_ptr<const PlatformFiles> with(Setting setting, const std::string& value) const override;
    std::vector<EmbeddedTarget> embeddedTargets() const override { return targets.shown(); }
    std::shared_ptr<const PlatformFiles> withTargetsVersion(Setting setting, const std::string& value) const override;
    std::optional<DesktopIconFile> iconFile() const override { return icon; }
};

// The image of the icon bundle macos/Runner/AppIcon.icon when it shows one;
// else the largest image the icon set's Contents.json lists that is there (the
// template's names for a set that lists none), the largest listed when none is.
DesktopIconFile macosIconFile(const std::filesystem::path& projectDir);

class MacosPlatform final : public UnitOf<MacosFiles> {
public:
    std::shared_ptr<const PlatformFiles> load(const std::string& projectDir) const override;
    std::vector<std::string> watchedFiles() const override;
};

}  // namespace lockstep
