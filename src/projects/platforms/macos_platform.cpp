/*
 * Reads and edits the macOS app's settings: AppInfo.xcconfig, Info.plist, the Xcode project, the
 * .xcconfig files it refers to, the embedded targets and the icon. load() gathers these into a
 * MacosFiles, resolving the icon and linking the targets' lines to the records already read.
 * value() picks the record that shows each setting. with() copies the files and edits the copy,
 * carrying a new name, id or version into the targets and into the places where a build setting
 * reference is defined.
 */
#include "projects/platforms/macos_platform.h"

#include "fs/access/icon_bundle.h"
#include "fs/access/icon_set_contents.h"
#include "fs/access/macos_app_info.h"
#include "fs/access/macos_info_plist.h"
#include "fs/access/macos_xcode_project.h"
#include "fs/access/xcconfig_file.h"
#include "fs/access/xcode_project_structure.h"
#include "projects/apple_build_settings.h"
#include "projects/platforms/platform_records.h"

#include <algorithm>

namespace lockstep {

DesktopIconFile macosIconFile(const std::filesystem::path& projectDir)
{
    // The icon bundle, which newer systems show rather than the set.
    if (std::optional<std::string> bundle = iconBundleImage(projectDir.string(), "macos/Runner/AppIcon.icon"))
        return {*bundle, true};
    const std::string folder = "macos/Runner/Assets.xcassets/AppIcon.appiconset";
    std::vector<std::pair<int, std::string>> listed;
    // A missing or unreadable Contents.json leaves the list empty.
    if (const std::optional<std::string> json = readOptional(projectDir, folder + "/Contents.json")) {
        for (const IconSetEntry& entry : readIconSetContents(*json).entries) {
            const std::optional<int> pixels = entry.pixels();
            // Only a bare file name with a known size is kept, so every path stays inside the icon
            // set folder.
            if (pixels && entry.filename && !entry.filename->empty() &&
                entry.filename->find('/') == std::string::npos && entry.filename->find("..") == std::string::npos)
                listed.emplace_back(*pixels, folder + "/" + *entry.filename);
        }
    }
    if (listed.empty())
        listed = {{1024, folder + "/app_icon_1024.png"}, {512, folder + "/app_icon_512.png"}};
    // Largest first, and stable, so equal sizes keep their Contents.json order: sizes 16, 1024,
    // 512 become 1024, 512, 16.
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> paths;
    for (auto& [pixels, path] : listed)
        paths.push_back(std::move(path));
    // `listed` is never empty here, so this always holds a value: the first file that exists, else
    // the largest path with `exists` false.
    return *firstIconFound(projectDir, paths);
}

std::vector<const SettingsRecord*> MacosFiles::records() const
{
    // Fixed records first, then each .xcconfig file, then each target's property list, which is
    // the order of the form and of a save.
    std::vector<const SettingsRecord*> out = presentRecords({appInfo.get(), infoPlist.get(), xcodeProject.get()});
    for (const auto& xcconfig : xcconfigFiles)
        out.push_back(xcconfig.get());
    for (const auto& plist : targets.plists)
        out.push_back(plist.get());
    return out;
}

std::shared_ptr<const PlatformFiles> MacosFiles::withTargetsVersion(Setting setting, const std::string& value) const
{
    auto files = std::make_shared<MacosFiles>(*this);
    // The copy's xcconfig files and project are edited, so the records this object shares stay as
    // they were.
    files->targets.editVersion(setting, value, files->xcconfigFiles, MacosXcodeProject::filePath,
                               projectLineEditor(*files));
    return files;
}

std::optional<PlatformValue> MacosFiles::value(Setting setting) const
{
    switch (setting) {
    case Setting::appName:
        if (infoPlist && infoPlist->hasOwnDisplayName())
            return recordValue(*infoPlist, MacosInfoPlist::displayName, "CFBundleDisplayName");
        return foundValue(appInfo.get(), MacosAppInfo::productName, "PRODUCT_NAME");
    // The Runner target's own id, else the build settings file's.
    case Setting::applicationId:
        if (xcodeProject && xcodeProject->overridesBundleId())
            return foundValue(xcodeProject.get(), MacosXcodeProject::bundleId, "PRODUCT_BUNDLE_IDENTIFIER");
        return foundValue(appInfo.get(), MacosAppInfo::bundleId, "PRODUCT_BUNDLE_IDENTIFIER");
    // The property list's, as the build resolves it; $(FLUTTER_BUILD_*) the pubspec's.
    case Setting::visibleVersion:
    case Setting::internalVersion: {
        const bool name = setting == Setting::visibleVersion;
        std::optional<PlatformValue> version =
            foundValue(infoPlist.get(), name ? MacosInfoPlist::versionName : MacosInfoPlist::versionNumber,
                       name ? "CFBundleShortVersionString" : "CFBundleVersion");
        // A version is found only when `infoPlist` is there, since foundValue gives nothing for a
        // missing record, so the dereference is covered.
        if (version)
            version->fromPubspec =
                name ? infoPlist->isVersionNameFromPubspec() : infoPlist->isVersionNumberFromPubspec();
        return version;
    }
    }
    // Any other setting is not carried by macOS.
    return std::nullopt;
}

std::shared_ptr<const PlatformFiles> MacosFiles::with(Setting setting, const std::string& value) const
{
    auto files = std::make_shared<MacosFiles>(*this);
    // The targets are matched against this object's values, read before any edit, so they compare
    // with the old name.
    if (setting == Setting::appName) {
        // The targets that showed the app's name show the new one.
        if (const std::optional<PlatformValue> name = this->value(Setting::appName))
            files->targets.editNames(name->shown, value, files->xcconfigFiles, MacosXcodeProject::filePath,
                                     projectLineEditor(*files));
        const std::string oldProduct = appInfo->value(MacosAppInfo::productName).loaded;
        // A display name of the app's own is the name shown; PRODUCT_NAME
        // then repeats it only where it held the same name.
        std::string old = oldProduct;
        // For example, with display name "Shop" and PRODUCT_NAME "Runner", `old` becomes "Shop"
        // and the property list takes the new name.
        if (infoPlist && infoPlist->hasOwnDisplayName()) {
            old = infoPlist->value(MacosInfoPlist::displayName).loaded;
            files->infoPlist = infoPlist->edit(value);
        }
        // A name given by reference is written where its setting is defined.
        if ((infoPlist && infoPlist->isResolved(MacosInfoPlist::displayName)) || oldProduct == old)
            editMacosBuildSettings(buildSettingLinks, files->xcconfigFiles, files->xcodeProject, Setting::appName,
                                   value);
        // In that example "Runner" differs from "Shop", so PRODUCT_NAME and the Xcode product keep
        // "Runner"; without a display name of its own, `old` equals `oldProduct` and both follow.
        if (oldProduct != old)
            return files;
        files->appInfo = appInfo->edit({value, std::nullopt});
        // The bundle the Xcode project builds carries the name where it carried the old one.
        const SettingValue& product = xcodeProject->value(MacosXcodeProject::productName);
        // The project's product name is only rewritten where it held the old PRODUCT_NAME.
        if (product.isFound() && product.loaded == oldProduct)
            files->xcodeProject = xcodeProject->edit(std::nullopt, value);
    } else if (setting == Setting::applicationId) {
        // The old id is read from this object, before any edit, and the targets' ids are matched
        // on it as loaded.
        if (const std::optional<PlatformValue> id = this->value(Setting::applicationId))
            files->targets.editIds(id->loaded, value, files->xcconfigFiles, MacosXcodeProject::filePath,
                                   projectLineEditor(*files));
        files->appInfo = appInfo->edit({std::nullopt, value});
        // The Runner target's own lines, or the lines that held the build
        // settings file's id (the tests'), follow, each with its suffix.
        files->xcodeProject = xcodeProject->edit(value, std::nullopt);
        // This runs after the project edit, so it works on the copy that already carries the new
        // id.
        editMacosBuildSettings(buildSettingLinks, files->xcconfigFiles, files->xcodeProject, Setting::applicationId,
                               value);
    } else if (infoPlist) {
        // A version: the property list's own, or the line that defines its reference.
        files->infoPlist =
            infoPlist->edit(setting == Setting::visibleVersion ? MacosInfoPlist::Changes{.versionName = value}
                                                               : MacosInfoPlist::Changes{.versionNumber = value});
        // Only when the property list is there; without it a version changes nothing here but the
        // targets below.
        editMacosBuildSettings(buildSettingLinks, files->xcconfigFiles, files->xcodeProject, setting, value);
    }
    // The embedded targets carry the app's version.
    if (setting == Setting::visibleVersion || setting == Setting::internalVersion)
        files->targets.editVersion(setting, value, files->xcconfigFiles, MacosXcodeProject::filePath,
                                   projectLineEditor(*files));
    return files;
}

std::shared_ptr<const PlatformFiles> MacosPlatform::load(const std::string& projectDir) const
{
    auto files = std::make_shared<MacosFiles>();
    // A NotFoundError becomes an Error naming the file and key, so the platform is set aside with
    // that message.
    MacosRecords read = withDetail([&] { return loadMacosRecords(projectDir); });
    files->appInfo = std::move(read.appInfo);
    files->infoPlist = std::move(read.infoPlist);
    files->xcodeProject = std::move(read.xcodeProject);
    files->xcconfigFiles = std::move(read.xcconfigFiles);
    files->buildSettingLinks = std::move(read.links);
    files->icon = macosIconFile(projectDir);
    // The structure is read from the project just loaded, so `xcodeProject` must be set first.
    const xcode::ProjectStructure structure =
        xcode::readProjectStructure(files->xcodeProject->content(), MacosXcodeProject::filePath);
    files->targets = readAppleTargets(projectDir, macosProjectFiles, structure);
    // AppInfo.xcconfig's record holds the app's name and id alone.
    files->targets.setAside(MacosAppInfo::filePath);
    // This joins the targets' build setting lines to the records already loaded, so a later edit
    // of one reaches the other.
    joinTargetLines(projectDir, macosProjectFiles, structure, files->buildSettingLinks, files->targets.links,
                    files->xcodeProject, files->xcconfigFiles);
    // The translations under macos/Runner come first, then the project's store listings for macOS.
    files->names = localizedNamesOf(findAppleNameTranslations(projectDir, "macos/Runner", SupportedPlatform::macos),
                                    projectDir, SupportedPlatform::macos);
    return files;
}

std::vector<std::string> MacosPlatform::watchedFiles() const
{
    // AppInfo.xcconfig comes first, so it is the file named when the platform changes on disk.
    return {std::string(MacosAppInfo::filePath), std::string(MacosXcodeProject::filePath),
            std::string(MacosInfoPlist::filePath)};
}

}  // namespace lockstep
