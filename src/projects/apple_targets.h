#pragma once

#include "fs/access/xcode_build_settings.h"
#include "projects/apple_build_settings.h"
#include "projects/platforms/platform_unit.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

class MacosInfoPlist;
class XcconfigFile;

// A target of a product type that ships inside the app: app extensions
// (widgets, share, messages), watch apps and their extensions, App Clips,
// ExtensionKit extensions. Test bundles, frameworks and other apps are not.
bool isEmbeddedProductType(std::string_view productType);

// One value of an embedded target: where it lives and how it reads.
struct AppleTargetValue {
    std::string loaded;                   // resolved
    std::optional<std::string> pending;   // set by an edit
    std::string file;                     // where it is written, relative to the project folder
    std::string key;                      // its key there
    bool found = false;                   // the target gives one
    bool fromPubspec = false;             // $(FLUTTER_BUILD_NAME), $(FLUTTER_BUILD_NUMBER)
    std::optional<size_t> plist;          // a literal of the property list of that index
    std::optional<std::string> readOnly;  // why it cannot be written, when it cannot
    const std::string& shown() const { return pending ? *pending : loaded; }
    bool writable() const { return found && !fromPubspec && !readOnly; }
};

// An embedded target as a load reads it. Its display name and a watch
// app's companion id are found only where they are literals: in its
// property list, or on the build setting line a reference resolves to.
struct AppleTarget {
    std::string name;
    std::string productType;
    AppleTargetValue id;
    AppleTargetValue versionName;
    AppleTargetValue versionNumber;
    AppleTargetValue displayName;
    AppleTargetValue companionId;  // WKCompanionAppBundleIdentifier: the iOS app's id
};

// The embedded targets of an Apple platform's app and the records their
// values live in: their own property lists (a literal version), and the
// build setting lines their versions and ids resolve to (`links`, each
// naming its target), which join the app's lines in the platform's project
// and .xcconfig records. Copied with the platform's files on each edit.
struct AppleTargets {
    std::vector<AppleTarget> targets;
    std::vector<std::shared_ptr<const MacosInfoPlist>> plists;
    std::vector<BuildSettingLink> links;

    // The values whose line is in `file`, which another record holds
    // whole, are shown read-only, and their lines left out.
    void setAside(std::string_view file);

    // As the platform shows them.
    std::vector<EmbeddedTarget> shown() const;

    // Writes `value` as every target's own version or build number
    // (`setting`), where it can be written: the property list's literal, or
    // the build setting line it resolves to. `editProjectLine(key,
    // configurationId, value)` writes a line of the project file.
    using EditProjectLine =
        std::function<void(std::string_view key, std::string_view configurationId, const std::string& value)>;
    void editVersion(Setting setting, const std::string& value,
                     std::vector<std::shared_ptr<const XcconfigFile>>& xcconfigFiles, std::string_view projectFile,
                     const EditProjectLine& editProjectLine);
    // The app's id read as `loadedAppId` becomes `newAppId`: the targets
    // whose id is it followed by "." and a suffix keep the suffix. The
    // project file's literal ids are written by the app's record; an id
    // resolved to a line of its own is written here. A companion id that
    // was the old id becomes the new one.
    void editIds(const std::string& loadedAppId, const std::string& newAppId,
                 std::vector<std::shared_ptr<const XcconfigFile>>& xcconfigFiles, std::string_view projectFile,
                 const EditProjectLine& editProjectLine);
    // The app's name shown as `oldName` becomes `newName`: each target whose
    // display name is the old name takes the new one; the others keep theirs.
    void editNames(const std::string& oldName, const std::string& newName,
                   std::vector<std::shared_ptr<const XcconfigFile>>& xcconfigFiles, std::string_view projectFile,
                   const EditProjectLine& editProjectLine);
};

// The writer of a project file line for editVersion and editIds, on the
// platform's files being edited (IosFiles, MacosFiles).
template <typename Files>
AppleTargets::EditProjectLine projectLineEditor(Files& files)
{
    return [&files](std::string_view key, std::string_view configurationId, const std::string& v) {
        if (const std::optional<size_t> index = files.xcodeProject->buildSettingIndex(key, configurationId))
            files.xcodeProject = files.xcodeProject->editBuildSetting(*index, v);
    };
}

// Reads the embedded targets of the project file's structure. A target
// whose property list cannot be read is listed with that reason on its
// versions; nothing here sets the platform aside.
AppleTargets readAppleTargets(const std::string& directory, AppleProjectFiles platform,
                              const xcode::ProjectStructure& structure);

// The records of the app's build setting lines (`appLinks`) and the
// targets' together, one per file: the project file's lines set on
// `xcodeProject` (an IosXcodeProject or a MacosXcodeProject), the build
// settings files' in `xcconfigFiles`. Nothing changes without target lines.
template <typename Project>
void joinTargetLines(const std::string& directory, AppleProjectFiles platform, const xcode::ProjectStructure& structure,
                     const std::vector<BuildSettingLink>& appLinks, const std::vector<BuildSettingLink>& targetLinks,
                     std::shared_ptr<const Project>& xcodeProject,
                     std::vector<std::shared_ptr<const XcconfigFile>>& xcconfigFiles)
{
    if (targetLinks.empty())
        return;
    std::vector<BuildSettingLink> all = appLinks;
    all.insert(all.end(), targetLinks.begin(), targetLinks.end());
    AppleBuildSettings settings(directory, platform, structure);
    AppleBuildSettings::Records records = settings.records(all);
    xcodeProject = xcodeProject->withBuildSettingLines(std::move(records.projectLines));
    xcconfigFiles = std::move(records.xcconfigFiles);
}

}  // namespace lockstep
