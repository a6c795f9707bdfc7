#pragma once

#include "fs/access/android_flavours.h"
#include "fs/access/android_string_resources.h"
#include "fs/access/icon_settings.h"
#include "fs/access/ios_configurations.h"
#include "fs/access/save_journal.h"
#include "fs/access/value_problem.h"
#include "fs/icons/launcher_icon_resolution.h"
#include "platform.h"
#include "projects/platforms/platform_unit.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

class AndroidFiles;
class AndroidManifest;
class AppBuildGradle;
class IosFiles;
class IosInfoPlist;
class IosXcodeProject;
class PubspecYaml;
class SettingsRecord;

// A platform whose folder is there but whose files could not be read.
struct PlatformFailure {
    SupportedPlatform platform;
    std::string reason;  // "cannot read windows/runner/Runner.rc: No such file or directory"
};

// What the user chose beside a replacement icon for the variants devices
// show: each is an image path, and the background may be a colour
// ("#RRGGBB") instead. They take effect with a replacement icon. A project
// opens with the adaptive layers its icon generator's settings declare.
struct IconVariantChoices {
    std::optional<std::string> foreground;  // the adaptive foreground as a whole layer
    std::optional<std::string> background;
    std::optional<std::string> monochrome;
    std::optional<std::string> dark;
    std::optional<std::string> tinted;
    bool operator==(const IconVariantChoices&) const = default;
};

// The adaptive layers the icon generator's settings declare, as the choices a
// replacement starts from, so that it gives what the project declared: the
// first declaration of each decides, an image only when its file is there.
IconVariantChoices declaredIconVariants(const std::string& directory, const std::vector<IconSettings>& settings);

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
        std::shared_ptr<const PubspecYaml> pubspecYaml;  // always present
        // The files of each platform read, in the order of platforms(); never empty.
        std::vector<std::shared_ptr<const PlatformFiles>> platforms;
        // Platforms whose folder is there but whose files could not be read,
        // with the reason; the others open all the same.
        std::vector<PlatformFailure> unreadablePlatforms;
        // The settings an edit was made for on every platform at once: a save
        // of a new value for them refuses while a platform is unreadable,
        // which would go on showing the old one.
        std::vector<Setting> editedOnEveryPlatform;
        std::optional<std::string> replacementIconPath;
        IconVariantChoices iconVariants;
        // An icon generator's settings the project keeps, wherever they are.
        std::vector<IconSettings> iconSettings;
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
    // The platforms read, in the order of platforms().
    const std::vector<SupportedPlatform>& supportedPlatforms() const { return _supported; }
    bool supports(SupportedPlatform platform) const { return files(platform) != nullptr; }
    // The files of a platform read; null for one the project lacks or could not read.
    const PlatformFiles* files(SupportedPlatform platform) const;
    template <typename Files>
    const Files* filesOf() const
    {
        return static_cast<const Files*>(files(Files::id));
    }
    const std::vector<std::shared_ptr<const PlatformFiles>>& platformFiles() const { return _fields.platforms; }
    const std::shared_ptr<const PubspecYaml>& pubspecYaml() const { return _fields.pubspecYaml; }
    const std::vector<PlatformFailure>& unreadablePlatforms() const { return _fields.unreadablePlatforms; }

    // The records of the Android and iOS files, for what only those platforms
    // have (flavours, configurations, adaptive icons); null without the platform.
    const std::shared_ptr<const AndroidManifest>& androidManifest() const;
    const std::shared_ptr<const AppBuildGradle>& appBuildGradle() const;
    const std::shared_ptr<const IosInfoPlist>& iosInfoPlist() const;
    const std::shared_ptr<const IosXcodeProject>& iosXcodeProject() const;
    // The launcher icons as devices resolve them; read when the project opens.
    const std::shared_ptr<const AndroidIconResolution>& androidIcon() const;
    const std::shared_ptr<const IosIconSet>& iosIconSet() const;
    // Never null.
    const std::vector<AndroidFlavour>& androidFlavours() const;
    const std::vector<IosConfiguration>& iosConfigurations() const;

    const std::optional<std::string>& replacementIconPath() const { return _fields.replacementIconPath; }
    const IconVariantChoices& iconVariants() const { return _fields.iconVariants; }
    const std::vector<IconSettings>& iconSettings() const { return _fields.iconSettings; }
    // The platform's current icon, where its file is there.
    std::optional<ImageReference> iconImage(SupportedPlatform platform) const;
    // Where a platform whose icon is one file keeps it, there or not.
    std::optional<DesktopIconFile> desktopIcon(SupportedPlatform platform) const;
    const Fields& fields() const { return _fields; }
    // The settings files the project holds, in the order of the form and of a save.
    std::vector<const SettingsRecord*> settingsFiles() const;

    // The project has something to save.
    bool hasEdits() const;
    // Every platform that carries versions takes the visible (internal) one
    // from the pubspec, as read from disk.
    bool isVisibleVersionFromPubspec() const;
    bool isInternalVersionFromPubspec() const;
    std::optional<ImageReference> replacementPreviewImage() const;
    // Pending values that cannot be written, in the order of the form. Cheap
    // enough to ask on every keystroke.
    std::vector<ValueProblem> problems() const;

private:
    Fields _fields;
    std::string _name;
    std::vector<SupportedPlatform> _supported;
};

// The folder a project was opened from: a valid project's directory, an
// invalid one's path as given.
const std::string& folderOf(const Project& project);

// Opens a folder as a project, once a save of it that was cut short is
// finished or undone. Never fails: whatever goes wrong gives an
// InvalidProject that keeps the reason.
ProjectPtr projectFromDir(const std::string& directory);

}  // namespace lockstep
