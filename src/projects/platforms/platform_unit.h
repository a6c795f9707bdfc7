#pragma once

#include "fs/access/android_flavours.h"
#include "fs/access/value_problem.h"
#include "platform.h"
#include "projects/platforms/localized_names.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

class IconPlanWork;
class SettingsRecord;

// Names an image file on disk. Nothing is decoded while a project loads: a
// view decodes the file when it first shows it.
struct ImageReference {
    std::filesystem::path file;
    double scale = 1.0;
};

// Where a desktop or web platform keeps its current icon, relative to the
// project folder, and whether that file is there.
struct DesktopIconFile {
    std::string path;  // "windows/runner/resources/app_icon.ico"
    bool exists = false;
};

// One value as a platform shows it.
struct PlatformValue {
    std::string shown;   // the pending value when there is one, else the value read
    std::string loaded;  // as read
    // Why it cannot be edited, when it cannot: it is then shown as written.
    std::optional<std::string> readOnly = std::nullopt;
    // A version that builds take from the pubspec ("$(FLUTTER_BUILD_NAME)").
    bool fromPubspec = false;
    std::string file = {};  // where it is written, relative to the project folder
    std::string key = {};   // its key there: "android:label", "CFBundleVersion"
    // The platform carries the setting but holds no value of it of its own:
    // Android ids given only per flavour. It is then shown by its reason alone.
    bool absent = false;
    bool changed() const { return shown != loaded; }
};

// A target the app carries inside it (an Apple app extension, widget, watch
// app or App Clip), as its platform shows it: each value where it lives.
struct EmbeddedTarget {
    std::string name;         // "ShareExtension"
    std::string productType;  // "com.apple.product-type.app-extension"
    PlatformValue id;
    // `absent` when the target gives none; `fromPubspec` when it takes the pubspec's.
    PlatformValue versionName;
    PlatformValue versionNumber;
    // What the device shows, `absent` unless a literal gives it.
    PlatformValue displayName;
    // A watch app's WKCompanionAppBundleIdentifier, `absent` when it has none;
    // `readOnly` when it is a reference.
    PlatformValue companionId;
};

// One platform's settings files as read, with the pending values edits gave
// them, and its current icon. Immutable: an edit gives new files that share
// every record the edit did not change.
class PlatformFiles : public std::enable_shared_from_this<PlatformFiles> {
public:
    virtual ~PlatformFiles() = default;
    virtual SupportedPlatform platform() const = 0;
    // The records that hold a value, in the order of the form and of a save.
    virtual std::vector<const SettingsRecord*> records() const = 0;
    // The setting's value; none for a setting the platform does not carry.
    virtual std::optional<PlatformValue> value(Setting setting) const = 0;
    // The files with a new value of `setting`, written where the platform
    // keeps it and in the lines that repeated the old one; the same records
    // for a setting it does not carry.
    virtual std::shared_ptr<const PlatformFiles> with(Setting setting, const std::string& value) const = 0;
    // The text a save writes for one of its records, given the record's
    // updated text: where other lines must follow a new value (the Android
    // flavours' ids a new default id). What the user is to know of lines
    // that do not follow goes to `messages`. Throws lockstep::Error when the
    // text would not read back.
    virtual std::string completedText(const SettingsRecord&, std::string text, std::vector<std::string>&) const
    {
        return text;
    }
    // The targets embedded in its app, in the project's order.
    virtual std::vector<EmbeddedTarget> embeddedTargets() const { return {}; }
    // The files with each embedded target's own value of a version setting
    // (visibleVersion, internalVersion) set to `value`, where the target
    // keeps one that can be written; the same files when it has none.
    virtual std::shared_ptr<const PlatformFiles> withTargetsVersion(Setting, const std::string&) const
    {
        return shared_from_this();
    }
    // The image of its current icon, when that file is there.
    virtual std::optional<ImageReference> iconImage() const { return std::nullopt; }
    // Where it keeps its icon, there or not, for a platform whose icon is one file.
    virtual std::optional<DesktopIconFile> iconFile() const { return std::nullopt; }

    // The app's name in other languages and in the store listings kept in
    // the project. A new name reaches those that had the old one.
    LocalizedNames names;
    // Every record a save may write: records(), then the names' files.
    std::vector<const SettingsRecord*> allRecords() const;
    // The files with the name at `index` of `names` set to `text`.
    std::shared_ptr<const PlatformFiles> withLocalizedName(size_t index, const std::string& text) const;
    // with(Setting::appName, name), and every language and listing that
    // showed the name shown until now on the new one.
    std::shared_ptr<const PlatformFiles> withName(const std::string& name) const;
    // When the name changes: the languages and listings that keep theirs,
    // because they were not the old name, as messages of a save.
    std::vector<std::string> namesKept() const;

    // A value a flavour (an Android flavour or build type, the iOS
    // configurations of a flavour) is to build with, pending until a save.
    struct FlavourValueEdit {
        std::string flavour;
        FlavourValue value = FlavourValue::applicationId;
        std::string text;
        // Why the text cannot be written, when it breaks the value's rule: it
        // stays pending, as the form shows it, and a save refuses it.
        std::optional<ValueProblem> problem = std::nullopt;
    };
    // In the order given; a later one of the same flavour and value replaces the earlier.
    std::vector<FlavourValueEdit> flavourEdits;
    // The pending value of that flavour, if there is one.
    const std::string* pendingFlavourValue(std::string_view flavour, FlavourValue value) const;
    // The files with that value of the flavour pending. Throws lockstep::Error
    // saying why when the platform has no such flavour or the flavour states
    // no such value where it can be written; a `text` that breaks the value's
    // rule is pending with its problem.
    virtual std::shared_ptr<const PlatformFiles> withFlavourValue(const std::string& flavour, FlavourValue value,
                                                                  const std::string& text) const;
    // A save writes the record for a pending value that completedText()
    // writes in it, though none of the record's own values changed.
    virtual bool completes(const SettingsRecord&) const { return false; }

    // A copy of the files, which an edit changes before sharing it.
    virtual std::shared_ptr<PlatformFiles> copy() const = 0;
};

// The files of the built-in platform `P`: its class derives from this.
template <SupportedPlatform P>
class FilesOf : public PlatformFiles {
public:
    static constexpr SupportedPlatform id = P;
    SupportedPlatform platform() const final { return P; }
};

// A platform as the code knows it: its row of facts, how its files are read
// and watched, and how a replacement icon reaches it.
class PlatformUnit {
public:
    virtual ~PlatformUnit() = default;
    virtual const PlatformFacts& facts() const = 0;
    SupportedPlatform platform() const { return facts().platform; }
    // The project targets the platform: its folder is there (an entry of the
    // project folder, links followed).
    virtual bool isIn(const std::filesystem::path& projectDir) const;
    // Reads its files and current icon. Throws lockstep::Error whose message
    // names the file and what it lacks ("cannot read windows/runner/Runner.rc:
    // No such file or directory"), so that the platform is set aside with it.
    virtual std::shared_ptr<const PlatformFiles> load(const std::string& projectDir) const = 0;
    // The files its settings are read from, relative to the project folder:
    // the first is the one named when the platform changes on disk.
    virtual std::vector<std::string> watchedFiles() const = 0;
    // Adds its launcher icons of a replacement to `work`; nothing for a
    // platform that keeps no icon in the project.
    virtual void planIcons(IconPlanWork& work) const;
};

// The unit of a built-in platform whose files are `Files`.
template <typename Files>
class UnitOf : public PlatformUnit {
public:
    const PlatformFacts& facts() const final { return platformFacts(Files::id); }
};

// The units of every known platform, in the order of platforms().
const std::vector<std::shared_ptr<const PlatformUnit>>& platformUnits();
const PlatformUnit& platformUnit(SupportedPlatform platform);
// Adds a platform: its facts and its unit. To be called at start-up, before
// any project is opened.
void addPlatformUnit(std::shared_ptr<const PlatformUnit> unit);

}  // namespace lockstep
