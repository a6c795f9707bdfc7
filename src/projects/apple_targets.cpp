/*
 * Reads the embedded targets of an Apple project (extensions, watch apps) and resolves each one's
 * id, versions, display name and watch companion id through that target's own build settings.
 * readAppleTargets fills one AppleTargets: a value set per target, property list records shared by
 * path in `plists` (which values index through `plist`), and links tagged with the target's name.
 * The edit methods then write a new app id, name or version either into the shared property list
 * record or, through editLinkedBuildSettings, along that target's links. setAside marks values in
 * a file that cannot be written as read-only and drops every link into that file.
 */
#include "projects/apple_targets.h"

#include "error.h"
#include "fs/access/macos_info_plist.h"
#include "fs/access/text_file.h"
#include "fs/access/xcconfig_file.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace lockstep {

namespace {

constexpr std::string_view bundleIdKey = "PRODUCT_BUNDLE_IDENTIFIER";
// The build settings a generated property list takes these keys from.
constexpr std::string_view displayNameKey = "INFOPLIST_KEY_CFBundleDisplayName";
// linksOf tells a companion id's link from a plain id's by this key.
constexpr std::string_view companionIdKey = "INFOPLIST_KEY_WKCompanionAppBundleIdentifier";

bool isDottedExtension(std::string_view id, std::string_view base)
{
    // The id must carry the base, a dot, and at least one more character. Example with base
    // "com.a": "com.a.widget" passes, while "com.ab" and "com.a." fail.
    return id.size() > base.size() + 1 && id.starts_with(base) && id[base.size()] == '.';
}

PlatformValue shownValue(const AppleTargetValue& v)
{
    PlatformValue out{v.shown(), v.loaded, v.readOnly, v.fromPubspec, v.file, v.key};
    // A value never found is shown as absent.
    out.absent = !v.found;
    return out;
}

// The links of one target and one setting, as the app's own are edited. A
// companion id's line is an id's too: it is told apart by its key.
std::vector<BuildSettingLink> linksOf(const std::vector<BuildSettingLink>& links, const std::string& target,
                                      Setting setting, bool companion = false)
{
    std::vector<BuildSettingLink> out;
    for (const BuildSettingLink& l : links) {
        // Comparing the key test with `companion` picks only companion lines when true and only
        // non-companion lines when false.
        if (l.target == target && l.setting == setting && (l.place.key == companionIdKey) == companion)
            out.push_back(l);
    }
    return out;
}

struct VersionKeys {
    Setting setting;
    size_t plistSlot;
    std::string_view plistKey;
    std::string_view buildSetting;  // what a generated property list takes it from
};
// Each version pairs its Setting with its plist slot, plist key and the build setting a generated
// list takes it from.
constexpr std::array<VersionKeys, 2> versionKeys = {{
    {Setting::visibleVersion, MacosInfoPlist::versionName, "CFBundleShortVersionString", "MARKETING_VERSION"},
    {Setting::internalVersion, MacosInfoPlist::versionNumber, "CFBundleVersion", "CURRENT_PROJECT_VERSION"},
}};

// Reads one target's values; its property list joins `out.plists` when a
// version is a literal there.
AppleTarget readTarget(const std::string& directory, AppleProjectFiles platform,
                       const xcode::ProjectStructure& structure, const xcode::Target& target,
                       const std::vector<std::string>& appPlists, AppleTargets& out)
{
    AppleTarget read{target.name, target.productType, {}, {}, {}};
    // Settings are resolved against this target's configurations, not the app's.
    AppleBuildSettings settings(directory, platform, structure, &target);
    const std::string projectFile(platform.projectFile);
    const auto link = [&](Setting setting, const AppleBuildSettings::Resolution& r) {
        for (const xcode::BuildSettingPlace& place : r.places)
            out.links.push_back({setting, place, target.name});
    };

    // The id, wherever the target's build settings define it.
    const AppleBuildSettings::Resolution id = settings.resolve("$(PRODUCT_BUNDLE_IDENTIFIER)", projectFile);
    read.id.found = !id.release.undefinedName && !id.release.value.empty();
    read.id.loaded = read.id.found ? id.release.value : "";
    read.id.readOnly = id.release.readOnly;
    // With no single defining line, file and key fall back to the project file and
    // PRODUCT_BUNDLE_IDENTIFIER.
    read.id.file = id.release.place ? id.release.place->file : projectFile;
    read.id.key = id.release.place ? id.release.place->key : std::string(bundleIdKey);
    // A literal of the project file's own id lines is the app record's to write.
    const bool ownIdLine =
        id.release.place && id.release.place->file == projectFile && id.release.place->key == bundleIdKey;
    if (id.release.place && !ownIdLine)
        link(Setting::applicationId, id);

    // The versions: the property list's literal or reference, or for a list
    // that Xcode generates, the build settings it takes them from.
    const std::vector<std::string> plists = infoPlistFiles(target, platform.folder);
    std::shared_ptr<const MacosInfoPlist> plist;
    std::optional<std::string> plistError;
    const std::string plistPath = plists.empty() ? std::string() : plists.front();
    if (!plistPath.empty()) {
        std::error_code ec;
        // A list that the app also uses is not read; its versions become read-only with this
        // reason.
        if (std::find(appPlists.begin(), appPlists.end(), plistPath) != appPlists.end())
            plistError = "its property list " + plistPath + " is the app's";
        else if (std::filesystem::exists(std::filesystem::path(directory) / plistPath, ec) || ec) {
            try {
                plist = MacosInfoPlist::fromXml(
                    std::make_shared<const std::string>(readTextFile(std::filesystem::path(directory), plistPath)),
                    plistPath, platform.source);
            } catch (const Error& error) {
                // A list that cannot be read makes this target's versions read-only rather than
                // failing the whole read.
                plistError = error.what();
            }
        }
    }
    // The list counts as generated only when the setting resolves to exactly "YES".
    const bool generated = settings.resolve("$(GENERATE_INFOPLIST_FILE)", projectFile).release.value == "YES";
    std::optional<size_t> plistIndex;
    // Targets that share a list share its record.
    const auto plistRecord = [&]() {
        if (!plistIndex) {
            const auto same = std::find_if(out.plists.begin(), out.plists.end(),
                                           [&](const auto& p) { return p->path() == plistPath; });
            plistIndex = static_cast<size_t>(same - out.plists.begin());
            if (same == out.plists.end())
                out.plists.push_back(plist);
        }
        return plistIndex;
    };
    for (const VersionKeys& keys : versionKeys) {
        AppleTargetValue& v = keys.setting == Setting::visibleVersion ? read.versionName : read.versionNumber;
        v.file = plistPath;
        v.key = keys.plistKey;
        // With a list error, both versions are found but read-only and carry the error text.
        if (plistError) {
            v.found = true;
            v.readOnly = plistError;
            continue;
        }
        std::string text;
        if (plist && plist->value(keys.plistSlot).isFound())
            text = plist->value(keys.plistSlot).raw;
        else if (generated || plistPath.empty())
            text = "$(" + std::string(keys.buildSetting) + ")";
        else
            continue;  // the bundle carries none
        // A literal can only come from the list, since the text written above is always a
        // reference, so `plist` is non-null here.
        if (!isBuildSettingReference(text)) {
            v.found = true;
            v.loaded = plist->value(keys.plistSlot).loaded;
            v.plist = plistRecord();
            continue;
        }
        const AppleBuildSettings::Resolution r = settings.resolve(text, plistPath.empty() ? projectFile : plistPath);
        // The value is skipped only when it names an undefined setting and there is no list.
        if (r.release.undefinedName && text.starts_with("$(") && !plist)
            continue;  // no list and no build setting: none
        v.found = true;
        v.loaded = r.release.value;
        // The Flutter build name and number references count as pubspec values even when
        // resolution does not mark them.
        v.fromPubspec = r.release.fromPubspec || text == "$(FLUTTER_BUILD_NAME)" || text == "$(FLUTTER_BUILD_NUMBER)";
        if (v.fromPubspec)
            continue;
        v.readOnly = r.release.readOnly;
        // Only a value with one defining line is linked and pointed at that line. A value built
        // from several parts is read-only with its text as the reason.
        if (r.release.place) {
            v.file = r.release.place->file;
            v.key = r.release.place->key;
            link(keys.setting, r);
        } else if (!v.readOnly) {
            v.readOnly = "built from " + text;
        }
    }

    // The name the device shows and a watch app's companion id are the
    // target's only as literals: the list's own, or the line a reference
    // resolves to. A name built of other names is none of its own.
    const auto readLiteral = [&](AppleTargetValue& v, Setting setting, size_t slot, std::string_view plistKey,
                                 std::string_view generatedKey) {
        if (plistError)
            return;
        std::string text;
        if (plist && plist->value(slot).isFound())
            text = plist->value(slot).raw;
        else if (generated || plistPath.empty())
            text = "$(" + std::string(generatedKey) + ")";
        else
            return;
        v.file = plistPath;
        v.key = plistKey;
        if (!isBuildSettingReference(text)) {
            v.found = true;
            v.loaded = plist->value(slot).loaded;
            v.plist = plistRecord();
            return;
        }
        const AppleBuildSettings::Resolution r = settings.resolve(text, plistPath.empty() ? projectFile : plistPath);
        // A reference that is undefined or has no single line leaves the value not found.
        if (!r.release.place || r.release.undefinedName)
            return;
        v.found = true;
        v.loaded = r.release.value;
        v.readOnly = r.release.readOnly;
        v.file = r.release.place->file;
        v.key = r.release.place->key;
        // A companion id given by another name is the app's id as that name
        // says it: it stays, and only its own line is written.
        if (setting == Setting::applicationId && v.key != generatedKey) {
            // An earlier read-only reason is kept.
            if (!v.readOnly)
                v.readOnly = "given by " + text;
            return;
        }
        link(setting, r);
    };
    // The display name is linked as appName, like the app's own name.
    readLiteral(read.displayName, Setting::appName, MacosInfoPlist::displayName, "CFBundleDisplayName", displayNameKey);
    readLiteral(read.companionId, Setting::applicationId, MacosInfoPlist::companionId, "WKCompanionAppBundleIdentifier",
                companionIdKey);
    return read;
}

}  // namespace

// Everything after the "com.apple.product-type." prefix is matched; prefix matches also take in
// variants such as "app-extension.messages". On-demand apps must match exactly.
bool isEmbeddedProductType(std::string_view type)
{
    constexpr std::string_view prefix = "com.apple.product-type.";
    if (!type.starts_with(prefix))
        return false;
    type.remove_prefix(prefix.size());
    return type.starts_with("app-extension") || type.starts_with("extensionkit-extension") ||
           type.starts_with("watchkit2-extension") || type.starts_with("watchkit-extension") ||
           type.starts_with("application.watchapp") || type == "application.on-demand-install-capable";
}

std::vector<EmbeddedTarget> AppleTargets::shown() const
{
    std::vector<EmbeddedTarget> out;
    // Each target's five values are converted in the order EmbeddedTarget lists them.
    for (const AppleTarget& t : targets)
        out.push_back({t.name, t.productType, shownValue(t.id), shownValue(t.versionName), shownValue(t.versionNumber),
                       shownValue(t.displayName), shownValue(t.companionId)});
    return out;
}

void AppleTargets::setAside(std::string_view file)
{
    for (AppleTarget& t : targets) {
        for (AppleTargetValue* v : {&t.id, &t.versionName, &t.versionNumber, &t.displayName, &t.companionId}) {
            // Values from the pubspec, held in a list record, or already read-only keep their
            // state; the rest become read-only, naming their key and file.
            if (v->file == file && !v->fromPubspec && !v->plist && !v->readOnly)
                v->readOnly = "set by " + v->key + " in " + std::string(file);
        }
    }
    // Every link into the file is dropped, so later edits no longer write it.
    std::erase_if(links, [&](const BuildSettingLink& l) { return l.place.file == file; });
}

void AppleTargets::editVersion(Setting setting, const std::string& value,
                               std::vector<std::shared_ptr<const XcconfigFile>>& xcconfigFiles,
                               std::string_view projectFile, const EditProjectLine& editProjectLine)
{
    for (AppleTarget& t : targets) {
        AppleTargetValue& v = setting == Setting::visibleVersion ? t.versionName : t.versionNumber;
        if (!v.writable())
            continue;
        // `pending` records the new value even when it is written through links that no longer
        // find their line.
        v.pending = value;
        if (v.plist) {
            // A list shared by several targets is edited once per target that holds it. Each edit
            // replaces the shared record in `plists`.
            auto& plist = plists[*v.plist];
            plist = plist->edit(setting == Setting::visibleVersion ? MacosInfoPlist::Changes{.versionName = value}
                                                                   : MacosInfoPlist::Changes{.versionNumber = value});
            continue;
        }
        // Only this target's own version links are followed.
        editLinkedBuildSettings(linksOf(links, t.name, setting), xcconfigFiles, projectFile, setting, value,
                                editProjectLine);
    }
}

void AppleTargets::editIds(const std::string& loadedAppId, const std::string& newAppId,
                           std::vector<std::shared_ptr<const XcconfigFile>>& xcconfigFiles,
                           std::string_view projectFile, const EditProjectLine& editProjectLine)
{
    for (AppleTarget& t : targets) {
        // Only ids that extend the loaded app id with a dot are renamed, and read-only ids are
        // left as they are.
        if (!t.id.found || t.id.readOnly || !isDottedExtension(t.id.loaded, loadedAppId))
            continue;
        // The suffix keeps its dot. Example: loaded "com.a", target "com.a.widget" and new "org.b"
        // give "org.b.widget".
        const std::string id = newAppId + t.id.loaded.substr(loadedAppId.size());
        t.id.pending = id;
        editLinkedBuildSettings(linksOf(links, t.name, Setting::applicationId), xcconfigFiles, projectFile,
                                Setting::applicationId, id, editProjectLine);
    }
    // A watch app names the iOS app it belongs to.
    for (AppleTarget& t : targets) {
        // The companion id must equal the loaded app id exactly, and it becomes the new app id
        // exactly.
        if (!t.companionId.writable() || t.companionId.loaded != loadedAppId)
            continue;
        t.companionId.pending = newAppId;
        if (t.companionId.plist) {
            auto& plist = plists[*t.companionId.plist];
            plist = plist->edit(MacosInfoPlist::Changes{.companionId = newAppId});
            continue;
        }
        editLinkedBuildSettings(linksOf(links, t.name, Setting::applicationId, true), xcconfigFiles, projectFile,
                                Setting::applicationId, newAppId, editProjectLine);
    }
}

void AppleTargets::editNames(const std::string& oldName, const std::string& newName,
                             std::vector<std::shared_ptr<const XcconfigFile>>& xcconfigFiles,
                             std::string_view projectFile, const EditProjectLine& editProjectLine)
{
    for (AppleTarget& t : targets) {
        // Only names that show exactly the old app name follow it; a target with a name of its own
        // keeps it.
        if (!t.displayName.writable() || t.displayName.shown() != oldName)
            continue;
        t.displayName.pending = newName;
        if (t.displayName.plist) {
            auto& plist = plists[*t.displayName.plist];
            plist = plist->edit(MacosInfoPlist::Changes{.displayName = newName});
            continue;
        }
        editLinkedBuildSettings(linksOf(links, t.name, Setting::appName), xcconfigFiles, projectFile, Setting::appName,
                                newName, editProjectLine);
    }
}

AppleTargets readAppleTargets(const std::string& directory, AppleProjectFiles platform,
                              const xcode::ProjectStructure& structure)
{
    AppleTargets out;
    const xcode::Target* app = structure.appTarget();
    const std::vector<std::string> appPlists = app ? infoPlistFiles(*app, platform.folder) : std::vector<std::string>{};
    for (const xcode::Target& target : structure.targets) {
        // The app target, non-embedded product types and targets with no configuration are
        // skipped.
        if (&target == app || !isEmbeddedProductType(target.productType) || target.configurations.empty())
            continue;
        // `out` is passed in so that readTarget can append links and shared list records before
        // its target is added.
        out.targets.push_back(readTarget(directory, platform, structure, target, appPlists, out));
    }
    return out;
}

}  // namespace lockstep
