/*
 * Resolves values that Apple project files write as build setting references by working through
 * the app target's configurations, Release first, and reading each referenced file's text at most
 * once through a per-instance cache. A Resolution keeps the Release value plus the defining line
 * of every configuration that resolves to that same value. Those places become BuildSettingLinks:
 * records() turns them into project-file line records and xcconfig records, and
 * editLinkedBuildSettings later follows them to write a new value back. On iOS,
 * loadIosXcodeProject reads the project first and resolveIosBuildSettings resolves afterwards; on
 * macOS, loadMacosRecords does both. Edits reach linked lines only, so links must exist before any
 * edit.
 */
#include "projects/apple_build_settings.h"

#include "fs/access/ios_info_plist.h"
#include "fs/access/line_settings_file.h"
#include "fs/access/macos_app_info.h"
#include "fs/access/macos_info_plist.h"
#include "fs/access/macos_xcode_project.h"
#include "fs/access/not_found_error.h"
#include "fs/access/text_file.h"
#include "fs/access/xcconfig_file.h"
#include "projects/platforms/ios_platform.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace lockstep {

// Only the opening "$(" or "${" is looked for, with no closing bracket checked, so "$(X" counts as
// a reference and a bare "$X" does not.
bool isBuildSettingReference(std::string_view text)
{
    return text.find("$(") != std::string_view::npos || text.find("${") != std::string_view::npos;
}

AppleBuildSettings::AppleBuildSettings(const std::string& directory, AppleProjectFiles platform,
                                       const xcode::ProjectStructure& structure, const xcode::Target* target)
    : _directory(directory)
    , _platform(platform)
{
    // With no target given, the app target is used. With no app target or no configuration, the
    // constructor returns early, _settings stays empty and hasApp() is false.
    const xcode::Target* app = target ? target : structure.appTarget();
    const xcode::BuildConfiguration* release = app ? app->releaseOrFirstConfiguration() : nullptr;
    if (!release)
        return;
    // The Release configuration goes first because resolve() treats index 0 of _configurations and
    // of _settings as Release.
    _configurations.push_back(release);
    for (const xcode::BuildConfiguration& c : app->configurations) {
        // Comparing addresses keeps Release from being added a second time.
        if (&c != release)
            _configurations.push_back(&c);
    }
    // Every file that a configuration's settings read goes through the text() cache. A file that
    // is not there yields nullopt rather than an error.
    const xcode::ReadProjectFile read = [this](const std::string& path) -> std::optional<std::string> {
        if (const std::shared_ptr<const std::string> content = text(path))
            return *content;
        return std::nullopt;
    };
    // _settings is built in _configurations' order, so index i of one always matches index i of
    // the other.
    for (const xcode::BuildConfiguration* c : _configurations)
        _settings.emplace_back(structure, *app, *c, platform.projectFile, platform.folder, read);
}

std::shared_ptr<const std::string> AppleBuildSettings::text(const std::string& path)
{
    // A cached miss is stored as a null pointer, so a missing file is looked up on disk only once.
    if (const auto it = _texts.find(path); it != _texts.end())
        return it->second;
    // Nothing for a file that is not there (a generated one, a build's).
    std::shared_ptr<const std::string> content;
    std::error_code ec;
    // When exists() itself fails, the file is still read, so that the read reports the problem
    // instead of the file quietly counting as absent.
    if (std::filesystem::exists(std::filesystem::path(_directory) / path, ec) || ec)
        content = std::make_shared<const std::string>(readTextFile(_directory, path));
    _texts.emplace(path, content);
    return content;
}

AppleBuildSettings::Resolution AppleBuildSettings::resolve(const TextOf& textOf, std::string_view where)
{
    Resolution out;
    // The empty check guards the [0] index: without an app there are no configurations.
    const std::optional<std::string> releaseText = _settings.empty() ? std::nullopt : textOf(*_configurations[0]);
    if (!releaseText)
        return out;
    // Only the Release resolution is given `where`, so only it can name that file in a read-only
    // reason.
    out.release = _settings.front().resolve(*releaseText, where);
    // With no single defining line (for example, a value built from several references), no places
    // are gathered and nothing from this value gets linked.
    if (!out.release.place)
        return out;
    out.places.push_back(*out.release.place);
    // A configuration joins only when it resolves to the same value at a place not already listed.
    // Example: Release gives "com.a" from line X, Debug gives "com.a.dev" and is skipped, and
    // Profile gives "com.a" from line X again and is not added twice.
    for (size_t i = 1; i < _settings.size(); ++i) {
        const std::optional<std::string> text = textOf(*_configurations[i]);
        if (!text)
            continue;
        const xcode::ResolvedSetting other = _settings[i].resolve(*text);
        if (other.place && other.value == out.release.value &&
            std::find(out.places.begin(), out.places.end(), *other.place) == out.places.end())
            out.places.push_back(*other.place);
    }
    return out;
}

AppleBuildSettings::Resolution AppleBuildSettings::resolve(const std::string& text, std::string_view where)
{
    // Every configuration is handed the same text, as an Info.plist value reads alike in all of
    // them.
    return resolve([&](const xcode::BuildConfiguration&) { return std::optional(text); }, where);
}

AppleBuildSettings::Records AppleBuildSettings::records(const std::vector<BuildSettingLink>& links)
{
    Records out;
    std::map<std::string, std::vector<XcconfigFile::Line>> xcconfigLines;
    for (const BuildSettingLink& l : links) {
        if (l.place.file == _platform.projectFile) {
            // This gives an iterator to the current element. It relies on `l` being a reference
            // into `links` itself, which the range-for guarantees.
            const auto earlier = links.begin() + (&l - links.data());
            // When an earlier link of another target names the same place, that earlier target
            // keeps the line and this link adds nothing.
            if (std::any_of(links.begin(), earlier, [&](const BuildSettingLink& other) {
                    return other.target != l.target && other.place == l.place;
                }))
                continue;
            // Project-file links are grouped by key and target: one record per line, with every
            // configuration id that sets it.
            auto line = std::find_if(out.projectLines.begin(), out.projectLines.end(),
                                     [&](const auto& p) { return p.key == l.place.key && p.target == l.target; });
            if (line == out.projectLines.end())
                line = out.projectLines.insert(out.projectLines.end(), {l.setting, l.place.key, {}, l.target});
            if (std::find(line->configurationIds.begin(), line->configurationIds.end(), l.place.configurationId) ==
                line->configurationIds.end())
                line->configurationIds.push_back(l.place.configurationId);
        } else {
            // A std::map keeps one line list per file, so each xcconfig file yields a single
            // record, and records come out in path order.
            std::vector<XcconfigFile::Line>& lines = xcconfigLines[l.place.file];
            const XcconfigFile::Line line{l.setting, l.place.key, l.place.occurrence};
            // Lines are told apart by key and occurrence, so repeated links to one line are
            // recorded once.
            if (std::none_of(lines.begin(), lines.end(), [&](const XcconfigFile::Line& other) {
                    return other.key == line.key && other.occurrence == line.occurrence;
                }))
                lines.push_back(line);
        }
    }
    for (auto& [path, lines] : xcconfigLines)
        out.xcconfigFiles.push_back(XcconfigFile::read(path, _platform.source, text(path), std::move(lines)));
    return out;
}

void editLinkedBuildSettings(const std::vector<BuildSettingLink>& links,
                             std::vector<std::shared_ptr<const XcconfigFile>>& xcconfigFiles,
                             std::string_view projectFile, Setting setting, const std::string& value,
                             const std::function<void(std::string_view key, std::string_view configurationId,
                                                      const std::string& value)>& editProjectLine)
{
    // Only links of the edited setting are written. A link whose line can no longer be found in
    // its record is skipped without error.
    for (const BuildSettingLink& l : links) {
        if (l.setting != setting)
            continue;
        if (l.place.file == projectFile) {
            // Project-file lines are written through the caller, which owns the project record.
            editProjectLine(l.place.key, l.place.configurationId, value);
            continue;
        }
        for (auto& xcconfig : xcconfigFiles) {
            if (xcconfig->path() != l.place.file)
                continue;
            if (const std::optional<size_t> index = xcconfig->indexOf(l.place.key, l.place.occurrence))
                xcconfig = xcconfig->edit(*index, value);
        }
    }
}

std::shared_ptr<const IosXcodeProject> loadIosXcodeProject(const std::string& directory)
{
    auto content = std::make_shared<const std::string>(readTextFile(directory, IosXcodeProject::filePath));
    try {
        // The plain read comes first; build settings are read only when it fails.
        return IosXcodeProject::fromPbxproj(content);
    } catch (const NotFoundError&) {
        const xcode::ProjectStructure structure = xcode::readProjectStructure(*content);
        const xcode::Target* app = structure.appTarget();
        const xcode::BuildConfiguration* release = app ? app->releaseOrFirstConfiguration() : nullptr;
        const xcode::BuildSetting* id = release ? release->setting("PRODUCT_BUNDLE_IDENTIFIER") : nullptr;
        // The original error is rethrown (`throw;`) unless the Release configuration's id is one
        // value written as a reference.
        if (!id || id->isList || !isBuildSettingReference(id->value))
            throw;
        AppleBuildSettings settings(directory, iosProjectFiles, structure);
        // Only the Release resolution is used here: its value and any read-only reason become the
        // project's id.
        const xcode::ResolvedSetting resolved = settings.resolve(id->value, IosXcodeProject::filePath).release;
        return IosXcodeProject::fromPbxproj(content, IosXcodeProject::filePath, SettingSource::ios,
                                            {resolved.value, resolved.readOnly});
    }
}

void resolveIosBuildSettings(const std::string& directory, IosFiles& files)
{
    if (!files.xcodeProject || !files.infoPlist)
        return;
    const IosInfoPlist& plist = *files.infoPlist;
    // The slots follow the plist's value order and plistSettings below: display name, visible
    // version, internal version. Versions the plist takes from the pubspec are left alone.
    const std::array<bool, 3> plistReferences = {
        isBuildSettingReference(plist.value(0).raw),
        isBuildSettingReference(plist.value(1).raw) && !plist.isVersionNameFromPubspec(),
        isBuildSettingReference(plist.value(2).raw) && !plist.isVersionNumberFromPubspec()};
    // The id is resolved again only when the project record reports that its id came from
    // resolution.
    const bool idReference = files.xcodeProject->isIdResolved();
    // With no reference anywhere, `files` is left exactly as loaded, with no links.
    if (!idReference && std::none_of(plistReferences.begin(), plistReferences.end(), [](bool b) { return b; }))
        return;
    AppleBuildSettings settings(directory, iosProjectFiles, files.xcodeProject->structure());
    if (!settings.hasApp())
        return;

    std::vector<BuildSettingLink> links;
    // These links carry no target name, unlike those that readAppleTargets makes.
    const auto link = [&](Setting setting, const AppleBuildSettings::Resolution& r) {
        for (const xcode::BuildSettingPlace& place : r.places)
            links.push_back({setting, place});
    };
    std::array<std::optional<IosInfoPlist::Resolved>, 3> shown;
    constexpr std::array<Setting, 3> plistSettings = {Setting::appName, Setting::visibleVersion,
                                                      Setting::internalVersion};
    for (size_t slot = 0; slot < 3; ++slot) {
        if (!plistReferences[slot])
            continue;
        const AppleBuildSettings::Resolution r = settings.resolve(plist.value(slot).raw, plist.path());
        // A display name built by Xcode from the target's name ($(PRODUCT_NAME))
        // stays as written: writing a name of its own in its place is the edit.
        const bool applies = slot != 0 || r.release.place || r.release.undefinedName;
        // A value from the pubspec is neither shown resolved nor linked, so it is never edited
        // here.
        if (r.release.fromPubspec || !applies)
            continue;
        shown[slot] = IosInfoPlist::Resolved{r.release.value, r.release.readOnly};
        link(plistSettings[slot], r);
    }
    if (idReference) {
        // Each configuration supplies its own id line, so a Debug id that differs from Release's
        // is not linked.
        link(Setting::applicationId, settings.resolve(
                                         [](const xcode::BuildConfiguration& c) -> std::optional<std::string> {
                                             const xcode::BuildSetting* id = c.setting("PRODUCT_BUNDLE_IDENTIFIER");
                                             if (!id || id->isList)
                                                 return std::nullopt;
                                             return id->value;
                                         },
                                         IosXcodeProject::filePath));
    }

    // Records are built from every link before any record in `files` is replaced.
    AppleBuildSettings::Records records = settings.records(links);
    files.infoPlist = plist.withResolved(shown);
    // The project record is swapped only when some link falls in the project file.
    if (!records.projectLines.empty())
        files.xcodeProject = files.xcodeProject->withBuildSettingLines(std::move(records.projectLines));
    for (auto& xcconfig : records.xcconfigFiles)
        files.xcconfigFiles.push_back(std::move(xcconfig));
    // The links are kept so that later edits know which lines to write.
    files.buildSettingLinks = std::move(links);
}

void editIosBuildSettings(IosFiles& files, Setting setting, const std::string& value)
{
    editLinkedBuildSettings(files.buildSettingLinks, files.xcconfigFiles, IosXcodeProject::filePath, setting, value,
                            [&](std::string_view key, std::string_view configurationId, const std::string& v) {
                                // Each write replaces files.xcodeProject. A key and configuration
                                // that the record no longer finds is skipped.
                                if (const std::optional<size_t> index =
                                        files.xcodeProject->buildSettingIndex(key, configurationId))
                                    files.xcodeProject = files.xcodeProject->editBuildSetting(*index, v);
                            });
}

}  // namespace lockstep

namespace lockstep {

namespace {

std::shared_ptr<const std::string> readShared(const std::string& directory, std::string_view path)
{
    // Each file's text is shared by pointer between the records built from it.
    return std::make_shared<const std::string>(readTextFile(std::filesystem::path(directory), path));
}

// Some line of the project file gives an id by reference: only then is its
// structure read here as well as by its record.
bool someIdRefersToSettings(std::string_view text)
{
    constexpr std::string_view key = "PRODUCT_BUNDLE_IDENTIFIER";
    // The text check runs on the raw project text before any parsing. Example:
    // `PRODUCT_BUNDLE_IDENTIFIER = "$(BASE).mac";` holds a '$' before its ';', so it returns true.
    for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + key.size())) {
        const size_t end = text.find_first_of(";\n", at);
        if (text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at).find('$') !=
            std::string_view::npos)
            return true;
    }
    return false;
}

std::optional<std::string> targetIdOf(const xcode::BuildConfiguration& c)
{
    // Missing or list-valued ids give nullopt, so they are never taken as references.
    const xcode::BuildSetting* id = c.setting("PRODUCT_BUNDLE_IDENTIFIER");
    if (!id || id->isList)
        return std::nullopt;
    return id->value;
}

}  // namespace

MacosRecords loadMacosRecords(const std::string& directory)
{
    MacosRecords out;
    // AppInfo.xcconfig is read unconditionally.
    out.appInfo = DescribedFile::read(MacosAppInfo::description(), readShared(directory, MacosAppInfo::filePath));
    // The property list is read when it is there; one that cannot be read may
    // hold the name the app shows, so it sets the platform aside.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(directory) / MacosInfoPlist::filePath, ec) || ec)
        out.infoPlist = MacosInfoPlist::fromXml(readShared(directory, MacosInfoPlist::filePath));
    const std::shared_ptr<const std::string> pbxproj = readShared(directory, MacosXcodeProject::filePath);
    const std::shared_ptr<const DescribedFile> readAppInfo = out.appInfo;  // as read: out.appInfo may be replaced
    const DescribedFile& appInfo = *readAppInfo;
    const std::string& appInfoId = appInfo.value(MacosAppInfo::bundleId).raw;

    // The references there are to resolve.
    std::array<bool, 3> plistReferences = {};
    if (const MacosInfoPlist* plist = out.infoPlist.get()) {
        // A display name that Xcode builds from PRODUCT_NAME is that name, not one of the list's own.
        const std::string& name = plist->value(MacosInfoPlist::displayName).raw;
        // The slots follow plistSettings below: display name, visible version, internal version. A
        // display name that is exactly the PRODUCT_NAME reference counts as no reference.
        plistReferences = {
            plist->refersToBuildSetting(MacosInfoPlist::displayName) && name != "$(PRODUCT_NAME)" &&
                name != "${PRODUCT_NAME}",
            plist->refersToBuildSetting(MacosInfoPlist::versionName) && !plist->isVersionNameFromPubspec(),
            plist->refersToBuildSetting(MacosInfoPlist::versionNumber) && !plist->isVersionNumberFromPubspec()};
    }
    const bool nameReference = isBuildSettingReference(appInfo.value(MacosAppInfo::productName).raw);
    const bool appInfoIdReference = isBuildSettingReference(appInfoId);
    bool targetIdReference = false;
    std::optional<xcode::ProjectStructure> structure;
    // The project structure is parsed here only when the raw text suggests a reference, and only
    // the Release configuration's id decides.
    if (someIdRefersToSettings(*pbxproj)) {
        structure = xcode::readProjectStructure(*pbxproj, MacosXcodeProject::filePath);
        const xcode::Target* app = structure->appTarget();
        const xcode::BuildConfiguration* release = app ? app->releaseOrFirstConfiguration() : nullptr;
        const std::optional<std::string> id = release ? targetIdOf(*release) : std::nullopt;
        targetIdReference = id && isBuildSettingReference(*id);
    }
    // With nothing to resolve, only the project record is built, from AppInfo's raw id. infoPlist
    // keeps its loaded value, and there are no xcconfig records or links.
    if (!nameReference && !appInfoIdReference && !targetIdReference &&
        std::none_of(plistReferences.begin(), plistReferences.end(), [](bool b) { return b; })) {
        out.xcodeProject = MacosXcodeProject::fromPbxproj(pbxproj, appInfoId);
        return out;
    }
    // A structure already parsed above is reused.
    if (!structure)
        structure = xcode::readProjectStructure(*pbxproj, MacosXcodeProject::filePath);
    AppleBuildSettings settings(directory, macosProjectFiles, *structure);

    // A value defined on another line of AppInfo.xcconfig is not linked: the
    // build settings file's record holds its two values alone.
    const auto definedInAppInfo = [](const AppleBuildSettings::Resolution& r) {
        return std::any_of(r.places.begin(), r.places.end(),
                           [](const xcode::BuildSettingPlace& p) { return p.file == MacosAppInfo::filePath; });
    };
    // A reason from resolution wins. Otherwise a value defined in AppInfo.xcconfig is read-only
    // and is named by the first place's key.
    const auto readOnlyOf = [&](const AppleBuildSettings::Resolution& r) -> std::optional<std::string> {
        if (r.release.readOnly)
            return r.release.readOnly;
        if (definedInAppInfo(r))
            return "set by " + r.places.front().key + " in " + std::string(MacosAppInfo::filePath);
        return std::nullopt;
    };
    std::vector<BuildSettingLink> links;
    // Settings defined in AppInfo.xcconfig get no links at all, so edits never write those lines.
    const auto link = [&](Setting setting, const AppleBuildSettings::Resolution& r) {
        if (definedInAppInfo(r))
            return;
        for (const xcode::BuildSettingPlace& place : r.places)
            links.push_back({setting, place});
    };

    // The project record reads the tests' ids against this id, which starts as AppInfo's raw text.
    std::optional<std::string> buildSettingsId = appInfoId;
    std::optional<IosXcodeProject::ResolvedId> resolvedId;
    // The else-if means a target id reference wins, and AppInfo's id is resolved only when the
    // target's id is not a reference.
    if (targetIdReference) {
        const AppleBuildSettings::Resolution r = settings.resolve(targetIdOf, MacosXcodeProject::filePath);
        resolvedId = IosXcodeProject::ResolvedId{r.release.value, readOnlyOf(r)};
        link(Setting::applicationId, r);
    } else if (appInfoIdReference) {
        const AppleBuildSettings::Resolution r = settings.resolve(appInfoId, MacosAppInfo::filePath);
        // Each withResolved returns a new record, so out.appInfo is replaced while `appInfo` still
        // points at the record as first read.
        out.appInfo = out.appInfo->withResolved(MacosAppInfo::bundleId, r.release.value, readOnlyOf(r));
        // The tests' ids that extend the resolved one follow it.
        buildSettingsId = r.release.undefinedName ? std::nullopt : std::optional(r.release.value);
        link(Setting::applicationId, r);
    }
    if (nameReference) {
        const AppleBuildSettings::Resolution r =
            settings.resolve(appInfo.value(MacosAppInfo::productName).raw, MacosAppInfo::filePath);
        out.appInfo = out.appInfo->withResolved(MacosAppInfo::productName, r.release.value, readOnlyOf(r));
        link(Setting::appName, r);
    }
    std::array<std::optional<IosInfoPlist::Resolved>, 3> shown;
    constexpr std::array<Setting, 3> plistSettings = {Setting::appName, Setting::visibleVersion,
                                                      Setting::internalVersion};
    for (size_t slot = 0; slot < 3; ++slot) {
        if (!plistReferences[slot])
            continue;
        const AppleBuildSettings::Resolution r =
            settings.resolve(out.infoPlist->value(slot).raw, MacosInfoPlist::filePath);
        // A display name built of other text and references is no name of the list's own.
        const bool applies = slot != 0 || r.release.place || r.release.undefinedName;
        if (r.release.fromPubspec || !applies)
            continue;
        shown[slot] = IosInfoPlist::Resolved{r.release.value, readOnlyOf(r)};
        link(plistSettings[slot], r);
    }
    if (out.infoPlist)
        out.infoPlist = out.infoPlist->withResolved(shown);

    AppleBuildSettings::Records records = settings.records(links);
    // The project record is built after every resolution; resolvedId is set only when the target's
    // id was a reference.
    out.xcodeProject = MacosXcodeProject::fromPbxproj(pbxproj, buildSettingsId, resolvedId);
    if (!records.projectLines.empty())
        out.xcodeProject = out.xcodeProject->withBuildSettingLines(std::move(records.projectLines));
    // These records replace any xcconfig list in `out`; the early return above leaves it empty.
    out.xcconfigFiles = std::move(records.xcconfigFiles);
    out.links = std::move(links);
    return out;
}

void editMacosBuildSettings(const std::vector<BuildSettingLink>& links,
                            std::vector<std::shared_ptr<const XcconfigFile>>& xcconfigFiles,
                            std::shared_ptr<const MacosXcodeProject>& xcodeProject, Setting setting,
                            const std::string& value)
{
    editLinkedBuildSettings(links, xcconfigFiles, MacosXcodeProject::filePath, setting, value,
                            [&](std::string_view key, std::string_view configurationId, const std::string& v) {
                                // The caller's project pointer is replaced on each write; lines
                                // the record cannot find are skipped.
                                if (const std::optional<size_t> index =
                                        xcodeProject->buildSettingIndex(key, configurationId))
                                    xcodeProject = xcodeProject->editBuildSetting(*index, v);
                            });
}

}  // namespace lockstep
