#pragma once

#include "fs/access/android_flavours.h"
#include "fs/access/android_string_resources.h"
#include "fs/access/ios_configurations.h"
#include "fs/access/save_journal.h"
#include "fs/access/value_problem.h"
#include "fs/access/xcode_build_settings.h"
#include "fs/icons/launcher_icon_resolution.h"
#include "platform.h"
#include "projects/desktop_platforms.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

class AndroidManifest;
class AppBuildGradle;
class IosInfoPlist;
class IosXcodeProject;
class PubspecYaml;
class SettingsRecord;
class XcconfigFile;

// An iOS value written as a build setting reference, and the line that
// defines it: a new value of the setting is written there.
struct IosBuildSettingLink {
    Setting setting;
    xcode::BuildSettingPlace place;
};

// Names an image file on disk. Nothing is decoded while a project loads: a
// view decodes the file when it first shows it.
struct ImageReference {
    std::filesystem::path file;
    double scale = 1.0;
};

// What the user chose beside a replacement icon for the variants devices
// show: each is an image path, and the background may be a colour
// ("#RRGGBB") instead. They take effect with a replacement icon.
struct IconVariantChoices {
    std::optional<std::string> background;
    std::optional<std::string> monochrome;
    std::optional<std::string> dark;
    std::optional<std::string> tinted;
    bool operator==(const IconVariantChoices&) const = default;
};

// One entry of the project list: a ValidProject or an InvalidProject.
// Immutable; held by shared_ptr<const Project>.
class Project {
public:
    virtual ~Project() = default;
    // The sidebar label.
    virtual const std::string& name() const = 0;
    // What became of a save of the folder that was cut short, found when it
    // was opened: finished or undone, or why neither could be done (then
    // `resolved` is false, and the record stands). None when there was none.
    const std::optional<SaveRecovery>& interruptedSave() const { return _interruptedSave; }

protected:
    Project() = default;
    explicit Project(std::optional<SaveRecovery> interruptedSave) : _interruptedSave(std::move(interruptedSave)) {}

private:
    std::optional<SaveRecovery> _interruptedSave;
};

using ProjectPtr = std::shared_ptr<const Project>;

// A folder that could not be opened as a project, with the reason why.
class InvalidProject final : public Project {
public:
    InvalidProject(std::string path, std::string reason, std::optional<SaveRecovery> interruptedSave = std::nullopt);

    // The folder's path exactly as it was passed in.
    const std::string& path() const { return _path; }
    // The last element of the path that is not blank.
    const std::string& name() const override { return _name; }
    // What went wrong first, e.g. "No supported platforms".
    const std::string& reason() const { return _reason; }

private:
    std::string _path;
    std::string _name;
    std::string _reason;
};

class ValidProject final : public Project {
public:
    // The fields a project is built from; `name` is derived from `directory`.
    struct Fields {
        std::string directory;
        // The platforms read, in the order ios, android, macos, web, windows,
        // linux; never empty.
        std::vector<SupportedPlatform> supportedPlatforms;
        std::shared_ptr<const AndroidManifest> androidManifest;  // present exactly when android was found
        std::shared_ptr<const IosInfoPlist> iosInfoPlist;        // present exactly when ios was found
        std::shared_ptr<const AppBuildGradle> appBuildGradle;    // present exactly when android was found
        std::shared_ptr<const IosXcodeProject> iosXcodeProject;  // present exactly when ios was found
        std::shared_ptr<const PubspecYaml> pubspecYaml;          // always present
        // The string resource that holds the app's name when the manifest's
        // label refers to one that a file of res/values defines; the label is
        // shown and edited there, and the manifest keeps its reference.
        std::shared_ptr<const StringResource> androidLabelString;
        std::vector<StringTranslation> androidLabelTranslations;  // of that string, in res/values-*
        // When the app has no ios/Runner/Info.plist but one per build
        // configuration: iosInfoPlist is the Release configuration's, these
        // are the others'. An edit goes to each that held the same value.
        std::vector<std::shared_ptr<const IosInfoPlist>> iosConfigurationPlists;
        // The build script's product flavours and build types, and the iOS app
        // target's configurations of flavours, as read. Shared: an edit copies
        // the pointers. A flavour's own id that extends the default id follows
        // it when a save writes a new one.
        std::shared_ptr<const std::vector<AndroidFlavour>> androidFlavours;
        std::shared_ptr<const std::vector<IosConfiguration>> iosConfigurations;
        // The .xcconfig files that define a value iOS gives by reference, and
        // where each such value is defined (there, or in the Xcode project).
        std::vector<std::shared_ptr<const XcconfigFile>> iosXcconfigFiles;
        std::vector<IosBuildSettingLink> iosBuildSettingLinks;
        std::optional<ImageReference> iosIconImage;
        std::optional<ImageReference> androidIconImage;
        std::optional<std::string> replacementIconPath;
        IconVariantChoices iconVariants;
        // The launcher icons as devices resolve them; read when the project opens.
        std::shared_ptr<const AndroidIconResolution> androidIcon;  // present exactly when android was found
        std::shared_ptr<const IosIconSet> iosIconSet;              // present exactly when ios was found
        DesktopFiles desktop;  // the records of macos, web, windows and linux, for those read
        // Desktop and web platforms whose folder is there but whose files
        // could not be read, with the reason; the others open all the same.
        std::vector<PlatformFailure> unreadablePlatforms;
        // The settings an edit was made for on every platform at once: a save
        // of a new value for them refuses while a platform is unreadable,
        // which would go on showing the old one.
        std::vector<Setting> editedOnEveryPlatform;
        // Where each desktop and web platform keeps its current icon, found or not.
        std::vector<std::pair<SupportedPlatform, DesktopIconFile>> desktopIcons;
    };

    explicit ValidProject(Fields fields, std::optional<SaveRecovery> interruptedSave = std::nullopt);

    // Loads the folder, once a save of it that was cut short is finished or
    // undone; throws lockstep::Error with the first failure met.
    static std::shared_ptr<const ValidProject> fromDir(const std::string& directory);
    // Loads the folder as it stands, saying what became of a save cut short.
    static std::shared_ptr<const ValidProject> fromDir(const std::string& directory,
                                                       std::optional<SaveRecovery> interruptedSave);

    const std::string& directory() const { return _fields.directory; }
    const std::string& name() const override { return _name; }
    const std::vector<SupportedPlatform>& supportedPlatforms() const { return _fields.supportedPlatforms; }
    bool supports(SupportedPlatform platform) const;
    const std::shared_ptr<const AndroidManifest>& androidManifest() const { return _fields.androidManifest; }
    const std::shared_ptr<const IosInfoPlist>& iosInfoPlist() const { return _fields.iosInfoPlist; }
    const std::shared_ptr<const AppBuildGradle>& appBuildGradle() const { return _fields.appBuildGradle; }
    const std::shared_ptr<const IosXcodeProject>& iosXcodeProject() const { return _fields.iosXcodeProject; }
    const std::shared_ptr<const PubspecYaml>& pubspecYaml() const { return _fields.pubspecYaml; }
    const std::shared_ptr<const StringResource>& androidLabelString() const { return _fields.androidLabelString; }
    const std::vector<std::shared_ptr<const IosInfoPlist>>& iosConfigurationPlists() const
    {
        return _fields.iosConfigurationPlists;
    }
    const std::vector<StringTranslation>& androidLabelTranslations() const { return _fields.androidLabelTranslations; }
    // Never null.
    const std::vector<AndroidFlavour>& androidFlavours() const;
    const std::vector<IosConfiguration>& iosConfigurations() const;
    const std::optional<ImageReference>& iosIconImage() const { return _fields.iosIconImage; }
    const std::optional<ImageReference>& androidIconImage() const { return _fields.androidIconImage; }
    const std::optional<std::string>& replacementIconPath() const { return _fields.replacementIconPath; }
    const IconVariantChoices& iconVariants() const { return _fields.iconVariants; }
    const std::shared_ptr<const AndroidIconResolution>& androidIcon() const { return _fields.androidIcon; }
    const std::shared_ptr<const IosIconSet>& iosIconSet() const { return _fields.iosIconSet; }
    const DesktopFiles& desktop() const { return _fields.desktop; }
    const std::vector<PlatformFailure>& unreadablePlatforms() const { return _fields.unreadablePlatforms; }
    // The platform's current icon, where its file is there.
    std::optional<ImageReference> iconImage(SupportedPlatform platform) const;
    // Where a desktop or web platform keeps its current icon, there or not;
    // nothing for the others and for Linux.
    std::optional<DesktopIconFile> desktopIcon(SupportedPlatform platform) const;
    const Fields& fields() const { return _fields; }
    // The settings files the project holds, in the order of the form and of a save.
    std::vector<const SettingsRecord*> settingsFiles() const;

    // The project has something to save.
    bool hasEdits() const;
    // Both platforms take the visible (internal) version from the pubspec, as read from disk.
    bool isVisibleVersionFromPubspec() const;
    bool isInternalVersionFromPubspec() const;
    std::optional<ImageReference> replacementPreviewImage() const;
    // Pending values that cannot be written, in the order of the form. Cheap
    // enough to ask on every keystroke.
    std::vector<ValueProblem> problems() const;

private:
    Fields _fields;
    std::string _name;
};

// The folder a project was opened from: a valid project's directory, an
// invalid one's path as given.
const std::string& folderOf(const Project& project);

// Opens a folder as a project, once a save of it that was cut short is
// finished or undone. Never fails: whatever goes wrong gives an
// InvalidProject that keeps the reason.
ProjectPtr projectFromDir(const std::string& directory);

}  // namespace lockstep
