/*
 * Resolves iOS values written as build setting references through the app target's build settings,
 * and writes edits back to the lines that define them. A load reads the project file once and,
 * when no literal bundle id is found, falls back to resolving a referenced one.
 * resolveIosBuildSettings then resolves the Info.plist's display name and versions and the bundle
 * id in every configuration, records each defining line as a link, and adds the records holding
 * those lines to the files. editIosBuildSettings follows those stored links, so it has nothing to
 * edit until a resolve has run. Within one call, every configuration shares one cache of .xcconfig
 * texts.
 */
#include "projects/ios_build_settings.h"

#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/not_found_error.h"
#include "fs/access/text_file.h"
#include "fs/access/xcconfig_file.h"
#include "fs/access/xcode_build_settings.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

namespace lockstep {

namespace {

constexpr std::string_view sourceRoot = "ios";

// True for any text that holds a reference in either bracket form, wherever it sits:
// "$(MARKETING_VERSION)" and "1.$(BUILD)" both count, a plain "1.2.0" does not.
bool isReference(std::string_view text)
{
    return text.find("$(") != std::string_view::npos || text.find("${") != std::string_view::npos;
}

// The project's build settings files, each read once: its text is shared by
// the settings of every configuration and by the record that holds its lines.
class XcconfigTexts {
public:
    explicit XcconfigTexts(std::string directory) : _directory(std::move(directory)) {}

    // The lookup handed to the build settings resolver: a copy of the cached text, or nullopt when
    // the file is absent.
    std::optional<std::string> operator()(const std::string& path)
    {
        if (const std::shared_ptr<const std::string> text = shared(path))
            return *text;
        return std::nullopt;
    }

    // Nothing for a file that is not there (a generated one, a build's).
    std::shared_ptr<const std::string> shared(const std::string& path)
    {
        // Absent files are cached too, as a null pointer, so a missing file is checked on disk
        // only once per cache.
        if (const auto it = _texts.find(path); it != _texts.end())
            return it->second;
        std::shared_ptr<const std::string> text;
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::path(_directory) / path;
        // A failed existence check still reads the file, so the read reports the error instead of
        // the file being treated as absent.
        if (std::filesystem::exists(file, ec) || ec)
            text = std::make_shared<const std::string>(readTextFile(_directory, path));
        _texts.emplace(path, text);
        return text;
    }

private:
    std::string _directory;
    std::map<std::string, std::shared_ptr<const std::string>> _texts;
};

struct Resolution {
    xcode::ResolvedSetting release;
    std::vector<xcode::BuildSettingPlace> places;  // the Release's, then the other configurations' alike
};

}  // namespace

// The pbxproj text is read once and shared by both attempts to build the record.
std::shared_ptr<const IosXcodeProject> loadIosXcodeProject(const std::string& directory)
{
    auto content = std::make_shared<const std::string>(readTextFile(directory, IosXcodeProject::filePath));
    try {
        return IosXcodeProject::fromPbxproj(content);
    } catch (const NotFoundError&) {
        // No literal id was found, so the Release (or first) configuration's id is looked up and
        // resolved when it is a single reference.
        const xcode::ProjectStructure structure = xcode::readProjectStructure(*content);
        const xcode::Target* app = structure.appTarget();
        const xcode::BuildConfiguration* release = app ? app->releaseOrFirstConfiguration() : nullptr;
        const xcode::BuildSetting* id = release ? release->setting("PRODUCT_BUNDLE_IDENTIFIER") : nullptr;
        // The bare throw rethrows the original NotFoundError, so an id that is missing, a list, or
        // literal keeps the first attempt's message.
        if (!id || id->isList || !isReference(id->value))
            throw;
        XcconfigTexts texts(directory);
        // std::ref passes the cache itself, so the resolver's reads fill this one map and not a
        // copy of it.
        const xcode::BuildSettings settings(structure, *app, *release, IosXcodeProject::filePath, sourceRoot,
                                            std::ref(texts));
        const xcode::ResolvedSetting resolved = settings.resolve(id->value, IosXcodeProject::filePath);
        return IosXcodeProject::fromPbxproj(content, IosXcodeProject::filePath, SettingSource::ios,
                                            {resolved.value, resolved.readOnly});
    }
}

void resolveIosBuildSettings(const std::string& directory, IosFiles& files)
{
    // There is nothing to resolve without both records, or without an app target that has a
    // configuration.
    if (!files.xcodeProject || !files.infoPlist)
        return;
    const xcode::ProjectStructure& structure = files.xcodeProject->structure();
    const xcode::Target* app = structure.appTarget();
    const xcode::BuildConfiguration* release = app ? app->releaseOrFirstConfiguration() : nullptr;
    if (!release)
        return;
    const IosInfoPlist& plist = *files.infoPlist;
    // Slots 0, 1 and 2 are the display name, the visible version and the internal version,
    // matching plistSettings below. A version the pubspec supplies is left to it, even when it is
    // written as a reference.
    const std::array<bool, 3> plistReferences = {
        isReference(plist.value(0).raw), isReference(plist.value(1).raw) && !plist.isVersionNameFromPubspec(),
        isReference(plist.value(2).raw) && !plist.isVersionNumberFromPubspec()};
    const bool idReference = files.xcodeProject->isIdResolved();
    // Returns before any .xcconfig file is read when no value is a reference.
    if (!idReference && std::none_of(plistReferences.begin(), plistReferences.end(), [](bool b) { return b; }))
        return;

    XcconfigTexts texts(directory);
    // Release comes first, so index 0 is the value every other configuration is compared with. The
    // id order below is built the same way, so the indices line up.
    std::vector<xcode::BuildSettings> settings;  // the Release configuration's first
    settings.emplace_back(structure, *app, *release, IosXcodeProject::filePath, sourceRoot, std::ref(texts));
    for (const xcode::BuildConfiguration& c : app->configurations) {
        if (&c != release)
            settings.emplace_back(structure, *app, c, IosXcodeProject::filePath, sourceRoot, std::ref(texts));
    }
    // The text each configuration resolves for a value: the id each sets, or the Info.plist's.
    const auto resolution = [&](const std::function<std::optional<std::string>(size_t)>& textOf,
                                std::string_view where) {
        // Only values whose Release resolution lands on a defining line are linked. Another
        // configuration joins only when it resolves to the same value at a place not yet listed.
        // Example: Debug and Release both take MARKETING_VERSION = 1.2.0 from one .xcconfig line,
        // so one place is kept. A Profile that resolves to 1.3.0 is left out, and an edit never
        // changes it.
        Resolution out;
        out.release = settings.front().resolve(*textOf(0), where);
        if (!out.release.place)
            return out;
        out.places.push_back(*out.release.place);
        for (size_t i = 1; i < settings.size(); ++i) {
            const std::optional<std::string> text = textOf(i);
            // A configuration that offers no text for this value is skipped.
            if (!text)
                continue;
            const xcode::ResolvedSetting other = settings[i].resolve(*text);
            if (other.place && other.value == out.release.value &&
                std::find(out.places.begin(), out.places.end(), *other.place) == out.places.end())
                out.places.push_back(*other.place);
        }
        return out;
    };

    std::vector<IosBuildSettingLink> links;
    const auto link = [&](Setting setting, const Resolution& r) {
        for (const xcode::BuildSettingPlace& place : r.places)
            links.push_back({setting, place});
    };
    std::array<std::optional<IosInfoPlist::Resolved>, 3> shown;
    constexpr std::array<Setting, 3> plistSettings = {Setting::appName, Setting::visibleVersion,
                                                      Setting::internalVersion};
    for (size_t slot = 0; slot < 3; ++slot) {
        if (!plistReferences[slot])
            continue;
        const std::string raw = plist.value(slot).raw;
        // The Info.plist is one file for all configurations, so every configuration resolves the
        // same raw text.
        const Resolution r = resolution([&](size_t) { return std::optional(raw); }, plist.path());
        // A display name built by Xcode from the target's name ($(PRODUCT_NAME))
        // stays as written: writing a name of its own in its place is the edit.
        const bool applies = slot != 0 || r.release.place || r.release.undefinedName;
        // Values taken from the pubspec, and display names that resolve to no line and name
        // nothing undefined, are neither shown resolved nor linked.
        if (r.release.fromPubspec || !applies)
            continue;
        shown[slot] = IosInfoPlist::Resolved{r.release.value, r.release.readOnly};
        link(plistSettings[slot], r);
    }
    if (idReference) {
        std::vector<const xcode::BuildConfiguration*> order = {release};
        for (const xcode::BuildConfiguration& c : app->configurations) {
            if (&c != release)
                order.push_back(&c);
        }
        link(Setting::applicationId, resolution(
                                         [&](size_t i) -> std::optional<std::string> {
                                             const xcode::BuildSetting* id =
                                                 order[i]->setting("PRODUCT_BUNDLE_IDENTIFIER");
                                             // A configuration with no id, or with a list value,
                                             // offers no text and is skipped by the resolution.
                                             if (!id || id->isList)
                                                 return std::nullopt;
                                             return id->value;
                                         },
                                         IosXcodeProject::filePath));
    }

    // The lines the links name, in the records that hold them.
    std::vector<IosXcodeProject::BuildSettingLine> projectLines;
    std::map<std::string, std::vector<XcconfigFile::Line>> xcconfigLines;
    // Links are grouped by file. Project-file places are grouped by key, and each configuration id
    // is gathered once. An .xcconfig place is grouped by key and occurrence, so one line named by
    // several links is listed once.
    for (const IosBuildSettingLink& l : links) {
        if (l.place.file == IosXcodeProject::filePath) {
            auto line = std::find_if(projectLines.begin(), projectLines.end(),
                                     [&](const auto& p) { return p.key == l.place.key; });
            if (line == projectLines.end())
                line = projectLines.insert(projectLines.end(), {l.setting, l.place.key, {}});
            if (std::find(line->configurationIds.begin(), line->configurationIds.end(), l.place.configurationId) ==
                line->configurationIds.end())
                line->configurationIds.push_back(l.place.configurationId);
        } else {
            std::vector<XcconfigFile::Line>& lines = xcconfigLines[l.place.file];
            const XcconfigFile::Line line{l.setting, l.place.key, l.place.occurrence};
            if (std::none_of(lines.begin(), lines.end(), [&](const XcconfigFile::Line& other) {
                    return other.key == line.key && other.occurrence == line.occurrence;
                }))
                lines.push_back(line);
        }
    }
    // The Info.plist record is always replaced, taking the resolved values gathered in shown.
    files.infoPlist = plist.withResolved(shown);
    if (!projectLines.empty())
        files.xcodeProject = files.xcodeProject->withBuildSettingLines(std::move(projectLines));
    for (auto& [path, lines] : xcconfigLines)
        files.xcconfigFiles.push_back(
            XcconfigFile::read(path, SettingSource::ios, texts.shared(path), std::move(lines)));
    files.buildSettingLinks = std::move(links);
}

// Records are immutable. Each edit returns a new record that replaces the old pointer, so several
// links into one file apply one after another. A link whose line can no longer be found is
// skipped.
void editIosBuildSettings(IosFiles& files, Setting setting, const std::string& value)
{
    for (const IosBuildSettingLink& l : files.buildSettingLinks) {
        if (l.setting != setting)
            continue;
        if (l.place.file == IosXcodeProject::filePath) {
            if (const std::optional<size_t> index =
                    files.xcodeProject->buildSettingIndex(l.place.key, l.place.configurationId))
                files.xcodeProject = files.xcodeProject->editBuildSetting(*index, value);
            continue;
        }
        for (auto& xcconfig : files.xcconfigFiles) {
            if (xcconfig->path() != l.place.file)
                continue;
            if (const std::optional<size_t> index = xcconfig->indexOf(l.place.key, l.place.occurrence))
                xcconfig = xcconfig->edit(*index, value);
        }
    }
}

}  // namespace lockstep
