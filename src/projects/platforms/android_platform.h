#pragma once

#include "fs/access/android_flavours.h"
#include "fs/access/android_string_resources.h"
#include "fs/icons/launcher_icon_resolution.h"
#include "projects/platforms/platform_unit.h"

namespace lockstep {

class AndroidManifest;
class AppBuildGradle;
class StringResource;

// The Android app module's settings: the manifest's label (or the string
// resource it names), the build script's id and versions, its flavours, and
// the launcher icon as devices resolve it.
class AndroidFiles final : public FilesOf<SupportedPlatform::android> {
public:
    std::shared_ptr<PlatformFiles> copy() const override { return std::make_shared<AndroidFiles>(*this); }
    std::shared_ptr<const AndroidManifest> manifest;
    std::shared_ptr<const AppBuildGradle> buildScript;
    // When the module has no script of its own but one per flavour
    // (build.gradle.dev.kts, build.gradle.prod.kts): buildScript is the first
    // of them, these the others. Each edit goes to all of them; a value that
    // differs between them is read-only.
    std::vector<std::shared_ptr<const AppBuildGradle>> otherScripts;
    // The string resource that holds the app's name when the manifest's
    // label refers to one that a file of res/values defines; the label is
    // shown and edited there, and the manifest keeps its reference.
    std::shared_ptr<const StringResource> labelString;
    // The product flavours and build types, as read; shared by every edit. A
    // flavour's own id that extends the default id follows it when a save
    // writes a new one.
    std::shared_ptr<const std::vector<AndroidFlavour>> flavours;
    std::shared_ptr<const AndroidIconResolution> icon;
    std::optional<ImageReference> image;

    std::vector<const SettingsRecord*> records() const override;
    std::optional<PlatformValue> value(Setting setting) const override;
    std::shared_ptr<const PlatformFiles> with(Setting setting, const std::string& value) const override;
    // A build script's text with the flavour ids that extended the old
    // default id on the new one, and the flavour names (resValue) that were
    // the old default name on the new one, checked to read back so; the
    // flavours whose id or name stays are told in `messages`.
    // The flavours' values edited one by one are written last: each wins
    // over the value its flavour followed.
    std::string completedText(const SettingsRecord& record, std::string text,
                              std::vector<std::string>& messages) const override;
    // A value of a flavour or build type, written where it states it.
    std::shared_ptr<const PlatformFiles> withFlavourValue(const std::string& flavour, FlavourValue value,
                                                          const std::string& text) const override;
    bool completes(const SettingsRecord& record) const override;
    // The app's name as read and as it is to be, while a rename is pending
    // where the label's string is defined (the build script's resValue or a
    // string resource): the flavours whose own name was the old one follow.
    std::optional<std::pair<std::string, std::string>> pendingRename() const;

private:
    // The text with the flavours' ids and names that follow the default ones.
    std::string followingText(const AppBuildGradle& script, std::string text,
                              const std::vector<AndroidFlavour>& flavours, CommentSyntax syntax,
                              const std::string& name, std::vector<std::string>& messages) const;
    std::optional<ImageReference> iconImage() const override { return image; }
};

class AndroidPlatform final : public UnitOf<AndroidFiles> {
public:
    std::shared_ptr<const PlatformFiles> load(const std::string& projectDir) const override;
    std::vector<std::string> watchedFiles() const override;
};

}  // namespace lockstep
