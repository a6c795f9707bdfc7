/*
 * Reads and edits the iOS app's settings across its property lists, the Xcode project, the
 * xcconfig files and the embedded targets, and each edit yields a new IosFiles copy. load builds
 * the whole set once: property lists, project, flavour configurations, icon, build setting links,
 * targets and translated names. with and withFlavourValue copy the files and edit the copy. A
 * value the property list gives by reference goes to its build setting, and the targets follow the
 * app's name, id and versions. A flavour's bundle id stays a pending edit until completedText
 * writes it into the project text and checks that it reads back.
 */
#include "projects/platforms/ios_platform.h"

#include "fs/access/config_store.h"
#include "fs/access/icon_bundle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/line_text.h"
#include "fs/access/macos_info_plist.h"
#include "fs/access/text_file.h"
#include "fs/access/value_rules.h"
#include "fs/access/xcconfig_file.h"
#include "fs/access/xcode_project_structure.h"
#include "fs/icons/icon_store.h"
#include "projects/apple_build_settings.h"
#include "projects/platforms/platform_records.h"

#include <algorithm>
#include <array>

namespace lockstep {

namespace {

// An edit of the app's property list, made also in each other
// configuration's list for the values it held alike.
void editPlists(IosFiles& files, const IosInfoPlist::Changes& changes)
{
    const IosInfoPlist& main = *files.infoPlist;
    for (auto& other : files.configurationPlists) {
        // Another configuration's list gets a change only where it held the same value as the main
        // list; e.g. main 1.0 and other 1.0 both become the new value, while an other list at
        // 1.0-beta keeps its own.
        const auto alike = [&](const std::optional<std::string>& change, const std::string& mine,
                               const std::string& theirs) { return change && mine == theirs ? change : std::nullopt; };
        other = other->edit(
            {.displayName = alike(changes.displayName, main.loadedDisplayName(), other->loadedDisplayName()),
             .versionName = alike(changes.versionName, main.loadedVersionName(), other->loadedVersionName()),
             .versionNumber = alike(changes.versionNumber, main.loadedVersionNumber(), other->loadedVersionNumber())});
    }
    // A value the list gives by reference is written where its build setting is defined.
    const std::array<bool, 3> resolved = {main.isResolved(0), main.isResolved(1), main.isResolved(2)};
    // The resolved flags were taken from the list as loaded, before this edit replaced it; slots
    // 0, 1 and 2 follow the order of byReference below.
    files.infoPlist = main.edit(changes);
    const std::array<std::pair<Setting, const std::optional<std::string>*>, 3> byReference = {
        {{Setting::appName, &changes.displayName},
         {Setting::visibleVersion, &changes.versionName},
         {Setting::internalVersion, &changes.versionNumber}}};
    // A setting goes on to its build setting only if it was given by reference and this edit
    // changes it; e.g. a versionName change with slot 1 resolved also writes visibleVersion's
    // build setting.
    for (size_t slot = 0; slot < byReference.size(); ++slot) {
        if (resolved[slot] && *byReference[slot].second)
            editIosBuildSettings(files, byReference[slot].first, **byReference[slot].second);
    }
}

// The Xcode project's bundle ids as written, when none is one Lockstep reads:
// a build setting set only from others ("$(APP_BUNDLE_ID)") says so and what
// the user can do.
std::string bundleIdNotFound(const std::string& directory, const NotFoundError& error)
{
    std::vector<std::string> references;
    // A project file that cannot be read leaves the list empty, so the loader's own error detail
    // is returned.
    try {
        const std::string text = readTextFile(directory, IosXcodeProject::filePath);
        forEachLineContaining(text, "PRODUCT_BUNDLE_IDENTIFIER", [&](size_t, std::string_view line) {
            // The '=' is searched for from the key onward; e.g. PRODUCT_BUNDLE_IDENTIFIER =
            // "$(APP_BUNDLE_ID)"; yields $(APP_BUNDLE_ID) once spaces, tabs and quotes are trimmed
            // from both ends.
            const size_t equals = line.find('=', line.find("PRODUCT_BUNDLE_IDENTIFIER"));
            const size_t end = line.find(';', equals);
            if (equals == std::string_view::npos || end == std::string_view::npos)
                return true;
            std::string value(line.substr(equals + 1, end - equals - 1));
            value.erase(0, value.find_first_not_of(" \t\""));
            value.erase(value.find_last_not_of(" \t\"") + 1);
            // Only values holding a '$' are kept, each once and in the order first seen; a literal
            // id adds nothing to the message.
            if (value.find('$') != std::string::npos &&
                std::find(references.begin(), references.end(), value) == references.end())
                references.push_back(value);
            return true;
        });
    } catch (const Error&) {
    }
    // With no reference found, the error is reported just as the loader gave it.
    if (references.empty())
        return error.detail();
    std::string list;
    for (size_t i = 0; i < references.size(); ++i)
        list += (i ? ", " : "") + references[i];
    return std::string(IosXcodeProject::filePath) +
           ": PRODUCT_BUNDLE_IDENTIFIER is set only from other build settings (" + list +
           "), which Lockstep does not follow: write the id itself in the Runner target's build settings to "
           "edit it here";
}

}  // namespace

std::vector<const SettingsRecord*> IosFiles::records() const
{
    // The main list comes first, then the other configurations' lists, the project if it was
    // loaded, the xcconfig files and the embedded targets' lists.
    std::vector<const SettingsRecord*> out = presentRecords({infoPlist.get()});
    for (const auto& plist : configurationPlists)
        out.push_back(plist.get());
    if (xcodeProject)
        out.push_back(xcodeProject.get());
    for (const auto& xcconfig : xcconfigFiles)
        out.push_back(xcconfig.get());
    for (const auto& plist : targets.plists)
        out.push_back(plist.get());
    return out;
}

std::optional<PlatformValue> IosFiles::value(Setting setting) const
{
    switch (setting) {
    case Setting::appName:
        // A display name taken from CFBundleName is labelled with that key, so the user is pointed
        // at the entry that actually holds it.
        return recordValue(*infoPlist, IosInfoPlist::displayNameIndex,
                           infoPlist->isDisplayNameFromBundleName() ? "CFBundleName" : "CFBundleDisplayName");
    case Setting::applicationId: return recordValue(*xcodeProject, 0, "PRODUCT_BUNDLE_IDENTIFIER");
    case Setting::visibleVersion: {
        PlatformValue version = recordValue(*infoPlist, IosInfoPlist::versionNameIndex, "CFBundleShortVersionString");
        // The pubspec flags mark a version the list takes from the Flutter build rather than
        // stating itself.
        version.fromPubspec = infoPlist->isVersionNameFromPubspec();
        return version;
    }
    case Setting::internalVersion: {
        PlatformValue version = recordValue(*infoPlist, IosInfoPlist::versionNumberIndex, "CFBundleVersion");
        version.fromPubspec = infoPlist->isVersionNumberFromPubspec();
        return version;
    }
    }
    // Any setting other than these four has no iOS value.
    return std::nullopt;
}

std::shared_ptr<const PlatformFiles> IosFiles::with(Setting setting, const std::string& value) const
{
    // The edit goes to a copy, so this object keeps its values as read, and the old values used
    // below come from it.
    auto files = std::make_shared<IosFiles>(*this);
    switch (setting) {
    case Setting::appName:
        // The targets that showed the app's name show the new one.
        if (const std::optional<PlatformValue> name = this->value(Setting::appName))
            files->targets.editNames(name->shown, value, files->xcconfigFiles, IosXcodeProject::filePath,
                                     projectLineEditor(*files));
        editPlists(*files, {.displayName = value});
        break;
    case Setting::applicationId:
        files->xcodeProject = xcodeProject->edit(value);
        editIosBuildSettings(*files, Setting::applicationId, value);
        // editIds gets the id as loaded, so that targets whose ids were built on the old id can be
        // matched.
        files->targets.editIds(xcodeProject->loadedBundleId(), value, files->xcconfigFiles, IosXcodeProject::filePath,
                               projectLineEditor(*files));
        break;
    case Setting::visibleVersion: editPlists(*files, {.versionName = value}); break;
    case Setting::internalVersion: editPlists(*files, {.versionNumber = value}); break;
    }
    // The embedded targets carry the app's version.
    if (setting == Setting::visibleVersion || setting == Setting::internalVersion)
        files->targets.editVersion(setting, value, files->xcconfigFiles, IosXcodeProject::filePath,
                                   projectLineEditor(*files));
    return files;
}

std::shared_ptr<const PlatformFiles> IosFiles::withTargetsVersion(Setting setting, const std::string& value) const
{
    // Only the embedded targets change; the app's own property lists keep their versions.
    auto files = std::make_shared<IosFiles>(*this);
    files->targets.editVersion(setting, value, files->xcconfigFiles, IosXcodeProject::filePath,
                               projectLineEditor(*files));
    return files;
}

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first, so std::equal never reads past b; each char is cast to unsigned
    // char because std::tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool isConfigurationOf(std::string_view configuration, std::string_view flavour)
{
    // e.g. for the flavour dev, the names dev, DEV, Release-Dev and Profile-dev match, but Debug
    // and Staging-dev do not.
    if (equalsIgnoringCase(configuration, flavour))
        return true;
    for (const std::string_view build : {"Debug-", "Release-", "Profile-"}) {
        if (configuration.starts_with(build) && equalsIgnoringCase(configuration.substr(build.size()), flavour))
            return true;
    }
    return false;
}

std::shared_ptr<const PlatformFiles> IosFiles::withFlavourValue(const std::string& flavour, FlavourValue value,
                                                                const std::string& text) const
{
    std::vector<std::string> names;
    std::vector<std::string> matching;
    // A missing configurations list counts as empty, which leads to the error below.
    for (const IosConfiguration& c : configurations ? *configurations : std::vector<IosConfiguration>{}) {
        names.push_back(c.name);
        if (isConfigurationOf(c.name, flavour))
            matching.push_back(c.name);
    }
    if (matching.empty()) {
        std::string list;
        for (const std::string& name : names)
            list += (list.empty() ? "" : ", ") + name;
        // The error lists every configuration name, or says that there are none.
        throw Error("no configuration of the flavour " + flavour + " in " + std::string(IosXcodeProject::filePath) +
                    (list.empty() ? ": its configurations build with the app's one id" : ": it has " + list));
    }
    // Only a whole id or a suffix can be set; a name or version suffix is refused.
    if (value != FlavourValue::applicationId && value != FlavourValue::applicationIdSuffix)
        throw Error("the iOS configurations of the flavour " + flavour + " keep no " +
                    (value == FlavourValue::appName ? "name" : "version suffix") + " of their own");
    // The configuration the app's id is read from is set as the app's id.
    const xcode::Target* app = xcodeProject->structure().appTarget();
    // With no app target, or no configuration to read, no configuration is refused by the check
    // below.
    const xcode::BuildConfiguration* release = app ? app->releaseOrFirstConfiguration() : nullptr;
    for (const std::string& name : matching) {
        if (release && release->name == name)
            throw Error("the configuration " + name + " gives the app's own bundle id in " +
                        std::string(IosXcodeProject::filePath) + ": set it as the app's id");
    }
    // A suffix is turned into a whole id; e.g. the app id com.example.app with the suffix .dev
    // gives com.example.app.dev, which is stored as an applicationId edit.
    const std::string id = value == FlavourValue::applicationId ? text : xcodeProject->bundleId() + text;
    auto files = std::make_shared<IosFiles>(*this);
    // Earlier edits of this flavour are dropped, so each flavour has at most one pending id.
    std::erase_if(files->flavourEdits, [&](const FlavourValueEdit& e) { return e.flavour == flavour; });
    files->flavourEdits.push_back({flavour, FlavourValue::applicationId, id});
    // An id that breaks the bundle id rule is still kept, with its problem attached, rather than
    // being refused here.
    if (const std::optional<std::string> broken = iosBundleIdRule(id))
        files->flavourEdits.back().problem = ValueProblem{Setting::applicationId,
                                                          SettingSource::ios,
                                                          std::string(IosXcodeProject::filePath),
                                                          "PRODUCT_BUNDLE_IDENTIFIER",
                                                          id,
                                                          *broken,
                                                          flavour};
    return files;
}

bool IosFiles::completes(const SettingsRecord& record) const
{
    // Only the project record needs completing, and only while flavour edits are pending; this
    // matches the guard at the start of completedText.
    return !flavourEdits.empty() && &record == xcodeProject.get();
}

std::string IosFiles::completedText(const SettingsRecord& record, std::string text, std::vector<std::string>&) const
{
    // Any other record, or a call with no pending edits, returns the text unchanged.
    if (flavourEdits.empty() || &record != xcodeProject.get())
        return text;
    const std::string path(record.path());
    // Each configuration's line is written from the last to the first, so
    // that the offsets of the earlier ones hold.
    struct Write {
        size_t begin, end;
        std::string configuration, id;
    };
    std::vector<Write> writes;
    // Offsets come from parsing the text given here, not the project as loaded, so they fit this
    // text.
    const xcode::ProjectStructure structure = xcode::readProjectStructure(text, path);
    const xcode::Target* app = structure.appTarget();
    for (const FlavourValueEdit& edit : flavourEdits) {
        for (const xcode::BuildConfiguration& c :
             app ? app->configurations : std::vector<xcode::BuildConfiguration>{}) {
            const xcode::BuildSetting* id = c.setting("PRODUCT_BUNDLE_IDENTIFIER");
            // Configurations of other flavours are skipped, as are those with no id or an id given
            // as a list; a flavour with Debug-dev and Release-dev gets one write for each.
            if (!isConfigurationOf(c.name, edit.flavour) || !id || id->isList)
                continue;
            writes.push_back({id->valueBegin, id->valueEnd, c.name, edit.text});
        }
    }
    std::sort(writes.begin(), writes.end(), [](const Write& a, const Write& b) { return a.begin > b.begin; });
    for (const Write& write : writes) {
        // Ids hold letters, digits, dots and hyphens, which the file takes bare;
        // one that stood in quotes keeps them.
        const bool quoted = text[write.begin] == '"';
        text.replace(write.begin, write.end - write.begin, quoted ? "\"" + write.id + "\"" : write.id);
    }
    // The text is parsed again, and every written configuration must give back exactly the id
    // written; otherwise the whole write fails and no text is returned.
    const xcode::ProjectStructure after = xcode::readProjectStructure(text, path);
    const xcode::Target* written = after.appTarget();
    for (const Write& write : writes) {
        const xcode::BuildConfiguration* c = written ? written->configuration(write.configuration) : nullptr;
        const xcode::BuildSetting* id = c ? c->setting("PRODUCT_BUNDLE_IDENTIFIER") : nullptr;
        if (!id || id->value != write.id)
            throw Error("cannot write PRODUCT_BUNDLE_IDENTIFIER \"" + write.id + "\" of the configuration " +
                        write.configuration + " to " + path + ": it would not read back");
    }
    return text;
}

std::shared_ptr<const PlatformFiles> IosPlatform::load(const std::string& directory) const
{
    const ConfigStore store{std::filesystem::path(directory)};
    auto files = std::make_shared<IosFiles>();
    // The shared Info.plist is loaded only if it exists; otherwise the per-configuration lists
    // below take its place.
    if (!isMissing(std::filesystem::path(directory) / IosInfoPlist::filePath))
        files->infoPlist = withDetail([&] { return store.loadIosInfoPlist(); });
    try {
        files->xcodeProject = loadIosXcodeProject(directory);
    } catch (const NotFoundError& error) {
        // A NotFoundError is rethrown with the references the project's PRODUCT_BUNDLE_IDENTIFIER
        // lines hold, when there are any.
        throw Error(bundleIdNotFound(directory, error));
    }
    const xcode::ProjectStructure& structure = files->xcodeProject->structure();
    if (!files->infoPlist) {
        // One property list per build configuration, named by the app target.
        const std::vector<std::string> plists = xcode::appInfoPlistFiles(structure);
        if (plists.empty())
            throw Error("cannot read ios/Runner/Info.plist: No such file or directory, and the Runner target's "
                        "configurations name no other INFOPLIST_FILE");
        // The first list named becomes the main one, and every later one is added as another
        // configuration's list.
        files->infoPlist = withDetail([&] { return store.loadIosInfoPlist(plists.front()); });
        for (size_t i = 1; i < plists.size(); ++i)
            files->configurationPlists.push_back(withDetail([&] { return store.loadIosInfoPlist(plists[i]); }));
    }
    // Held through a shared pointer, so every copy made by an edit shares this list.
    files->configurations = std::make_shared<const std::vector<IosConfiguration>>(flavourConfigurations(structure));
    // The project file is read once: the record's structure names the set.
    files->iconSet = std::make_shared<const IosIconSet>(resolveIosIconSet(directory, &structure));
    // The icon shown is the set the Release configuration builds, or the icon
    // bundle of its name that newer systems show instead; the default set's
    // image is looked for by name only when that set is it.
    if (std::optional<std::string> bundle = iconBundleImage(directory, "ios/Runner/" + files->iconSet->name + ".icon"))
        files->image = ImageReference{std::filesystem::path(directory) / *bundle};
    else if (files->iconSet->primary)
        files->image = ImageReference{std::filesystem::path(directory) / *files->iconSet->primary};
    else if (files->iconSet->name == "AppIcon") {
        // Only the default set name AppIcon falls back to the icon store's search for an image.
        if (std::optional<std::filesystem::path> image = IconStore{std::filesystem::path(directory)}.iosIconImage())
            files->image = ImageReference{*image};
    }
    // The build settings are resolved before the targets are read, and joinTargetLines gets the
    // project and the xcconfig files as they stand after that.
    resolveIosBuildSettings(directory, *files);
    const std::shared_ptr<const xcode::ProjectStructure> read = files->xcodeProject->sharedStructure();
    files->targets = readAppleTargets(directory, iosProjectFiles, *read);
    joinTargetLines(directory, iosProjectFiles, *read, files->buildSettingLinks, files->targets.links,
                    files->xcodeProject, files->xcconfigFiles);
    // Translations stand beside the app's property list.
    const std::string plist(files->infoPlist->path());
    // e.g. ios/Runner/Info.plist gives ios/Runner as the directory searched for name translations.
    files->names = localizedNamesOf(
        findAppleNameTranslations(directory, plist.substr(0, plist.rfind('/')), SupportedPlatform::ios), directory,
        SupportedPlatform::ios);
    return files;
}

std::vector<std::string> IosPlatform::watchedFiles() const
{
    // Only these two fixed paths are watched; per-configuration lists and xcconfig files are not
    // in this list.
    return {std::string(IosInfoPlist::filePath), std::string(IosXcodeProject::filePath)};
}

}  // namespace lockstep
