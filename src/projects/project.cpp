/*
 * Opens project folders and answers what the form needs from them. projectFromDir first finishes
 * or undoes an interrupted save, then tries ValidProject::fromDir and turns any failure into an
 * InvalidProject that keeps the reason. fromDir finds the platform folders, loads each platform's
 * files, then the pubspec and the icon generator settings. A ValidProject never changes after
 * construction; its accessors search the platform files in load order and return shared empties
 * for an absent platform. problems, hasEdits and the version checks combine every platform's
 * records with the pubspec.
 */
#include "projects/project.h"

#include "error.h"
#include "fs/access/adaptive_icon_xml.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/config_store.h"
#include "fs/access/not_found_error.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/settings_record.h"
#include "projects/platforms/android_platform.h"
#include "projects/platforms/ios_platform.h"
#include "projects/save.h"
#include "projects/version_reach.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace lockstep {

namespace {

// The elements of a path split at "/": empty elements are dropped, and an
// absolute path yields "/" as its first element.
std::vector<std::string> pathElements(const std::string& path)
{
    // Example: "/a//b/" gives "/", "a", "b", since the empty pieces between and after slashes are
    // skipped; "" gives no elements.
    std::vector<std::string> elements;
    if (path.starts_with('/'))
        elements.emplace_back("/");
    size_t start = 0;
    // The loop also runs when start equals the size, so the piece after the last slash is read;
    // start then passes the end and the loop stops.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            elements.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return elements;
}

bool isBlank(const std::string& text)
{
    // An empty string counts as blank; each char is passed as unsigned char so isspace never sees
    // a negative value.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

std::string validName(const std::string& directory)
{
    const std::vector<std::string> elements = pathElements(directory);
    // "/" names itself as its only element, and an empty directory string has no elements and is
    // returned as it is.
    return elements.empty() ? directory : elements.back();
}

std::string invalidName(const std::string& path)
{
    const std::vector<std::string> elements = pathElements(path);
    // The search runs from the end, so "/proj/  " gives "proj"; an absolute path always has the
    // non-blank "/" to fall back on.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!isBlank(*it))
            return *it;
    }
    // A relative path with nothing but blanks still gets an entry: its name
    // is the path as given.
    return path;
}

// The units of the platforms whose folders are in `directory`.
std::vector<const PlatformUnit*> platformsIn(const std::string& directory)
{
    std::error_code ec;
    // With ec clear the path is missing or not a directory, and the reason falls back to the
    // not_a_directory message.
    if (!std::filesystem::is_directory(directory, ec))
        throw Error("cannot open " + directory + ": " +
                    (ec ? ec.message() : std::make_error_code(std::errc::not_a_directory).message()));
    std::vector<const PlatformUnit*> found;
    // Units stay in platformUnits() order, which becomes the order of the loaded platforms.
    for (const auto& unit : platformUnits()) {
        if (unit->isIn(directory))
            found.push_back(unit.get());
    }
    return found;
}

}  // namespace

// _name is built from the _path member, which is declared first and so already set; the path
// parameter has been moved from by then.
InvalidProject::InvalidProject(std::string path, std::string reason, std::optional<SaveRecovery> interruptedSave)
    : Project(std::move(interruptedSave))
    , _path(std::move(path))
    , _name(invalidName(_path))
    , _reason(std::move(reason))
{}

// For the same reason _name reads _fields, which holds the moved-in fields, and _supported follows
// the platforms one for one in their order.
ValidProject::ValidProject(Fields fields, std::optional<SaveRecovery> interruptedSave)
    : Project(std::move(interruptedSave))
    , _fields(std::move(fields))
    , _name(validName(_fields.directory))
{
    for (const auto& files : _fields.platforms)
        _supported.push_back(files->platform());
}

// The adaptive layers the icon generator's settings declare, as the choices a
// replacement starts from, so that it gives what the project declared: the
// first declaration of each decides, an image only when its file is there.
IconVariantChoices declaredIconVariants(const std::string& directory, const std::vector<IconSettings>& settings)
{
    IconVariantChoices choices;
    std::set<IconSettingRole> declared;
    for (const IconSettings& file : settings) {
        for (const IconSettings::Value& value : file.values) {
            std::optional<std::string>* choice = nullptr;
            const IconSettingRole role = iconSettingRole(value.key);
            switch (role) {
            case IconSettingRole::foreground: choice = &choices.foreground; break;
            case IconSettingRole::background: choice = &choices.background; break;
            case IconSettingRole::monochrome: choice = &choices.monochrome; break;
            default: break;
            }
            // A role counts as declared even when its value is then rejected, so a bad first
            // declaration still blocks later ones for that role.
            if (!choice || !declared.insert(role).second)
                continue;
            if (value.colour) {
                // A colour must be seven characters that parseColor accepts, and it is
                // upper-cased, so "#1a2b3c" becomes "#1A2B3C"; a bad colour leaves the choice
                // empty and is not tried as an image.
                if (value.value.size() == 7 && parseColor(value.value)) {
                    std::string colour = value.value;
                    std::transform(colour.begin(), colour.end(), colour.begin(),
                                   [](unsigned char c) { return std::toupper(c); });
                    *choice = colour;
                }
                continue;
            }
            // Image values are relative to the project folder and normalised: "assets/../icon.png"
            // in "proj" gives "proj/icon.png".
            const std::filesystem::path image = std::filesystem::path(directory) / value.value;
            std::error_code ec;
            if (std::filesystem::is_regular_file(image, ec))
                *choice = image.lexically_normal().string();
        }
    }
    return choices;
}

namespace {}  // namespace

std::shared_ptr<const ValidProject> ValidProject::fromDir(const std::string& directory)
{
    // The recovery runs before the folder is read, so the load sees the files as finished or
    // undone.
    return fromDir(directory, recoverInterruptedSave(directory));
}

std::shared_ptr<const ValidProject> ValidProject::fromDir(const std::string& directory,
                                                          std::optional<SaveRecovery> interruptedSave)
{
    const std::vector<const PlatformUnit*> units = platformsIn(directory);
    // A folder with no platform folders fails here, before any platform file is read.
    if (units.empty())
        throw Error("No supported platforms");

    Fields fields;
    fields.directory = directory;
    // A platform that cannot be read is set aside with its reason; the
    // others open and stay editable.
    for (const PlatformUnit* unit : units) {
        try {
            fields.platforms.push_back(unit->load(directory));
        } catch (const std::exception& error) {
            fields.unreadablePlatforms.push_back({unit->platform(), error.what()});
        }
    }
    // The project fails only when every platform failed, and it reports the first unit's reason.
    if (fields.platforms.empty())
        throw Error(fields.unreadablePlatforms.front().reason);
    // Nothing here catches a failure of the pubspec load, so such a failure fails the whole
    // project.
    fields.pubspecYaml = ConfigStore{std::filesystem::path(directory)}.loadPubspecYaml();
    std::vector<std::string> flavours;
    for (const auto& files : fields.platforms) {
        if (const auto* android = dynamic_cast<const AndroidFiles*>(files.get()); android && android->flavours) {
            for (const AndroidFlavour& flavour : *android->flavours) {
                // Only Android entries of kind flavour are collected; they go to findIconSettings
                // together with the pubspec's content.
                if (flavour.kind == AndroidFlavour::Kind::flavour)
                    flavours.push_back(flavour.name);
            }
        }
    }
    fields.iconSettings = findIconSettings(directory, fields.pubspecYaml->content(), flavours);
    fields.iconVariants = declaredIconVariants(directory, fields.iconSettings);
    return std::make_shared<const ValidProject>(std::move(fields), std::move(interruptedSave));
}

const std::string& folderOf(const Project& project)
{
    // A Project is one of the two final kinds, so anything that is not valid is cast as invalid.
    if (const auto* valid = dynamic_cast<const ValidProject*>(&project))
        return valid->directory();
    return static_cast<const InvalidProject&>(project).path();
}

ProjectPtr projectFromDir(const std::string& directory)
{
    // The save is recovered once, outside the try, so its outcome also reaches an InvalidProject;
    // fromDir takes a copy, which leaves the local intact for each handler. A NotFoundError is
    // caught before the generic handler, so its detail() is used rather than what().
    std::optional<SaveRecovery> interruptedSave = recoverInterruptedSave(directory);
    try {
        return ValidProject::fromDir(directory, interruptedSave);
    } catch (const NotFoundError& error) {
        // Names the file and what was not found in it.
        return std::make_shared<const InvalidProject>(directory, error.detail(), std::move(interruptedSave));
    } catch (const std::exception& error) {
        return std::make_shared<const InvalidProject>(directory, error.what(), std::move(interruptedSave));
    } catch (...) {
        // Anything else that is thrown still yields an entry.
        return std::make_shared<const InvalidProject>(directory, "unknown error", std::move(interruptedSave));
    }
}

const PlatformFiles* ValidProject::files(SupportedPlatform platform) const
{
    // Linear search: the first files with a matching platform are returned, and null when none
    // match.
    for (const auto& files : _fields.platforms) {
        if (files->platform() == platform)
            return files.get();
    }
    return nullptr;
}

namespace {

// A record of a platform's files, or null without the platform.
template <typename Files, typename Record>
const std::shared_ptr<const Record>& recordOf(const Files* files, std::shared_ptr<const Record> Files::*member)
{
    // The static empty pointer lets the function return a reference even when the platform is
    // absent.
    static const std::shared_ptr<const Record> none;
    return files ? files->*member : none;
}

}  // namespace

const std::shared_ptr<const AndroidManifest>& ValidProject::androidManifest() const
{
    return recordOf(filesOf<AndroidFiles>(), &AndroidFiles::manifest);
}

const std::shared_ptr<const AppBuildGradle>& ValidProject::appBuildGradle() const
{
    return recordOf(filesOf<AndroidFiles>(), &AndroidFiles::buildScript);
}

const std::shared_ptr<const IosInfoPlist>& ValidProject::iosInfoPlist() const
{
    return recordOf(filesOf<IosFiles>(), &IosFiles::infoPlist);
}

const std::shared_ptr<const IosXcodeProject>& ValidProject::iosXcodeProject() const
{
    return recordOf(filesOf<IosFiles>(), &IosFiles::xcodeProject);
}

const std::shared_ptr<const AndroidIconResolution>& ValidProject::androidIcon() const
{
    return recordOf(filesOf<AndroidFiles>(), &AndroidFiles::icon);
}

const std::shared_ptr<const IosIconSet>& ValidProject::iosIconSet() const
{
    return recordOf(filesOf<IosFiles>(), &IosFiles::iconSet);
}

const std::vector<AndroidFlavour>& ValidProject::androidFlavours() const
{
    // Static empties let these return references when the platform or its list is absent.
    static const std::vector<AndroidFlavour> none;
    const AndroidFiles* android = filesOf<AndroidFiles>();
    return android && android->flavours ? *android->flavours : none;
}

const std::vector<IosConfiguration>& ValidProject::iosConfigurations() const
{
    static const std::vector<IosConfiguration> none;
    const IosFiles* ios = filesOf<IosFiles>();
    return ios && ios->configurations ? *ios->configurations : none;
}

std::vector<const SettingsRecord*> ValidProject::settingsFiles() const
{
    std::vector<const SettingsRecord*> records;
    for (const auto& files : _fields.platforms) {
        for (const SettingsRecord* record : files->allRecords())
            records.push_back(record);
    }
    // The pubspec comes last, after every platform's records in load order.
    if (pubspecYaml())
        records.push_back(pubspecYaml().get());
    return records;
}

std::optional<ImageReference> ValidProject::iconImage(SupportedPlatform platform) const
{
    const PlatformFiles* platformFiles = files(platform);
    if (!platformFiles)
        return std::nullopt;
    // The platform's own image comes first; otherwise a single icon file counts only when it
    // exists, and it is joined to the project directory.
    if (std::optional<ImageReference> image = platformFiles->iconImage())
        return image;
    const std::optional<DesktopIconFile> icon = platformFiles->iconFile();
    if (!icon || !icon->exists)
        return std::nullopt;
    return ImageReference{std::filesystem::path(directory()) / icon->path};
}

std::optional<DesktopIconFile> ValidProject::desktopIcon(SupportedPlatform platform) const
{
    const PlatformFiles* platformFiles = files(platform);
    return platformFiles ? platformFiles->iconFile() : std::nullopt;
}

bool ValidProject::hasEdits() const
{
    const std::vector<const SettingsRecord*> files = settingsFiles();
    const auto& platforms = _fields.platforms;
    // There is something to save when a replacement icon is chosen, any settings record is
    // modified, or any platform has a pending flavour edit.
    return replacementIconPath().has_value() ||
           std::any_of(files.begin(), files.end(), [](const SettingsRecord* file) { return file->isModified(); }) ||
           std::any_of(platforms.begin(), platforms.end(), [](const auto& p) { return !p->flavourEdits.empty(); });
}

namespace {

// Every platform that carries versions of its own takes the setting from the
// pubspec, and the phones are both there: with one of them absent, the form
// shows each platform's value, the absent one empty.
bool everyVersionFromPubspec(const ValidProject& project, Setting setting)
{
    for (const PlatformFacts& facts : platforms()) {
        const PlatformFiles* files = project.files(facts.platform);
        // Platforms without versions are skipped, and so is an absent desktop platform; an absent
        // phone platform gives no value and so yields false. Example: Android reading its version
        // from the pubspec while iOS is absent gives false.
        if (!facts.hasVersions || (!files && !facts.isMobile))
            continue;
        const std::optional<PlatformValue> version = files ? files->value(setting) : std::nullopt;
        // A desktop platform whose files hold no version (macOS without its property list) has none to show.
        if (!version && !facts.isMobile)
            continue;
        // Any version a platform writes in its own files makes the answer false.
        if (!version || !version->fromPubspec)
            return false;
    }
    return true;
}

}  // namespace

bool ValidProject::isVisibleVersionFromPubspec() const
{
    return everyVersionFromPubspec(*this, Setting::visibleVersion);
}

bool ValidProject::isInternalVersionFromPubspec() const
{
    return everyVersionFromPubspec(*this, Setting::internalVersion);
}

std::optional<ImageReference> ValidProject::replacementPreviewImage() const
{
    if (!replacementIconPath())
        return std::nullopt;
    return ImageReference{*replacementIconPath()};
}

std::vector<ValueProblem> ValidProject::problems() const
{
    std::vector<ValueProblem> all;
    // Collected in settingsFiles order, so problems follow the form: platform records first, then
    // the pubspec.
    for (const SettingsRecord* file : settingsFiles()) {
        std::vector<ValueProblem> found = file->problems();
        all.insert(all.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    // A flavour's value that breaks its rule is pending, as typed, until it is mended.
    for (const auto& platform : _fields.platforms) {
        for (const PlatformFiles::FlavourValueEdit& edit : platform->flavourEdits) {
            // Flavour edit problems follow the file problems, in platform order.
            if (edit.problem)
                all.push_back(*edit.problem);
        }
    }
    // A build number that Android's versionCode takes over must be one
    // Android accepts, which the pubspec alone does not require.
    const PubspecYaml& pubspec = *pubspecYaml();
    // The pubspec is dereferenced without a check, since Fields keeps it always present. A
    // build-number problem already found in the pubspec is not doubled by the Android rule.
    const bool numberRefused = std::any_of(all.begin(), all.end(), [](const ValueProblem& problem) {
        return problem.source == SettingSource::pubspec && problem.setting == Setting::internalVersion;
    });
    // Checked only for a new, changed, non-empty number that the Android build script takes from
    // the pubspec; a number unchanged from disk is not flagged.
    if (pubspec.newVersionNumber() && pubspec.versionNumber() != pubspec.loadedVersionNumber() &&
        !pubspec.versionNumber().empty() && !numberRefused && appBuildGradle() &&
        appBuildGradle()->isVersionCodeFromPubspec()) {
        if (std::optional<std::string> broken = androidVersionCodeRule(pubspec.versionNumber()))
            all.push_back(ValueProblem{Setting::internalVersion, SettingSource::pubspec,
                                       std::string(PubspecYaml::filePath), "version", pubspec.versionNumber(),
                                       *broken + ": Android's versionCode takes it"});
    }
    return all;
}

}  // namespace lockstep
