/*
 * Reads, names and renames the settings of a project's macOS, web, Windows and Linux targets,
 * whose text files become records with values that can be edited. loadDesktopPlatform fills one
 * platform's records in a DesktopFiles. The name and id getters pick whose value counts.
 * withDesktopAppName and withDesktopApplicationId return a copy whose records carry the new value
 * wherever the old one was repeated. desktopIconFile finds the image a platform shows as its icon,
 * from records already read or from disk. For iOS and Android nothing is loaded, and no name, icon
 * or id is read.
 */
#include "projects/desktop_platforms.h"

#include "error.h"
#include "fs/access/icon_set_contents.h"
#include "fs/access/line_settings_file.h"
#include "fs/access/linux_files.h"
#include "fs/access/macos_app_info.h"
#include "fs/access/macos_info_plist.h"
#include "fs/access/macos_xcode_project.h"
#include "fs/access/not_found_error.h"
#include "fs/access/text_file.h"
#include "fs/access/web_files.h"
#include "fs/access/windows_files.h"
#include "fs/icons/desktop_icon_plan.h"

#include <algorithm>
#include <filesystem>

namespace lockstep {

namespace {

// Reads the file at `path`, relative to the project folder, into a shared string that the records
// built from it take.
std::shared_ptr<const std::string> readShared(const std::string& projectDir, std::string_view path)
{
    return std::make_shared<const std::string>(readTextFile(std::filesystem::path(projectDir), path));
}

// Reads the file that `description` names and builds its record by that description.
std::shared_ptr<const DescribedFile> load(const std::string& projectDir, const FileDescription& description)
{
    return DescribedFile::read(description, readShared(projectDir, description.path));
}

// A value of a record, when the record and the value are there.
std::optional<std::string> shownValue(const SettingsRecord* record, size_t index)
{
    // A null record (a platform not loaded) or a value whose line was not found gives no value
    // rather than an empty one.
    if (!record || !record->value(index).isFound())
        return std::nullopt;
    return record->value(index).shown();
}

// The Linux title is the header bar's where the window has one.
size_t linuxTitleIndex(const DescribedFile& application)
{
    // The window title is taken whenever no header bar title line was found, even when the window
    // title is not found either.
    return application.value(LinuxApplication::headerBarTitle).isFound() ? LinuxApplication::headerBarTitle
                                                                         : LinuxApplication::windowTitle;
}

// A change for each value of a record: `value` where `follows` says so.
template <typename Follows>
std::vector<std::optional<std::string>> changes(const SettingsRecord& record, const std::string& value, Follows follows)
{
    // One slot per value of the record, left nullopt for no change: a value whose line was not
    // found never takes the change, whatever `follows` says.
    std::vector<std::optional<std::string>> out(record.values().size());
    for (size_t i = 0; i < out.size(); ++i) {
        if (record.value(i).isFound() && follows(i, record.value(i)))
            out[i] = value;
    }
    return out;
}

// A line repeats the name when it held the very name read.
auto repeats(const std::string& loaded)
{
    // The name is captured by value, so the predicate stays valid after the record it came from is
    // replaced. Example: with "Demo" read, a line that read "Demo" follows, and one that read
    // "Demo app" does not.
    return [loaded](size_t, const SettingValue& value) { return value.loaded == loaded; };
}

// The record with `name` as its value `own`, and in every line that repeated
// the name `own` held.
template <typename Record>
std::shared_ptr<const Record> withNameAndRepeats(const Record& record, size_t own, const std::string& name)
{
    // A reference into `record`, used only during the edit while `record` is alive. Example:
    // values read as ["Demo", "Other", "Demo"], with own 0 and name "Shop", give the changes
    // ["Shop", nullopt, "Shop"].
    const std::string& old = record.value(own).loaded;
    return record.edit(
        changes(record, name, [&](size_t i, const SettingValue& v) { return i == own || v.loaded == old; }));
}

}  // namespace

// Collects the loaded records in a fixed order (macOS, web, Windows, Linux) and skips null ones.
// It is empty when no desktop platform is loaded.
std::vector<const SettingsRecord*> DesktopFiles::records() const
{
    std::vector<const SettingsRecord*> out;
    for (const SettingsRecord* record : std::initializer_list<const SettingsRecord*>{
             macosAppInfo.get(), macosInfoPlist.get(), macosXcodeProject.get(), webManifest.get(), webIndexHtml.get(),
             windowsRunnerRc.get(), windowsMainCpp.get(), linuxCmakeLists.get(), linuxApplication.get()}) {
        if (record)
            out.push_back(record);
    }
    return out;
}

bool isAppWebFolder(const std::string& projectDir)
{
    namespace fs = std::filesystem;
    const fs::path web = fs::path(projectDir) / "web";
    std::error_code ec;
    // Both files must be regular files. An error while checking counts as missing, as
    // is_regular_file returns false then.
    if (!fs::is_regular_file(web / "manifest.json", ec) || !fs::is_regular_file(web / "index.html", ec))
        return false;
    try {
        // Only an index page that isAppPage accepts makes the folder the app's web folder.
        return WebIndexHtml::isAppPage(readFile(projectDir, WebIndexHtml::filePath));
    } catch (const std::exception&) {
        // A page that cannot be read is the app's all the same: its load says why.
        return true;
    }
}

void loadDesktopPlatform(const std::string& projectDir, SupportedPlatform platform, DesktopFiles& files)
{
    // Works on a copy and assigns it only at the end, so when any read throws, `files` keeps the
    // records it had.
    DesktopFiles read = files;
    switch (platform) {
    case SupportedPlatform::macos: {
        read.macosAppInfo = load(projectDir, MacosAppInfo::description());
        // The property list is read when it is there; one that cannot be read
        // may hold the name the app shows, so it sets the platform aside.
        std::error_code ec;
        // `|| ec`: when existence cannot be told, the read is tried anyway, so its error is thrown
        // instead of the file counting as absent.
        if (std::filesystem::exists(std::filesystem::path(projectDir) / MacosInfoPlist::filePath, ec) || ec) {
            try {
                read.macosInfoPlist = MacosInfoPlist::fromXml(readShared(projectDir, MacosInfoPlist::filePath));
            } catch (const NotFoundError&) {
                // No name of its own: PRODUCT_NAME is the one shown.
            }
        }
        // The Xcode project is read with the bundle id that the build settings file loaded, so it
        // must come after macosAppInfo.
        read.macosXcodeProject =
            MacosXcodeProject::fromPbxproj(readShared(projectDir, MacosXcodeProject::filePath),
                                           read.macosAppInfo->value(MacosAppInfo::bundleId).loaded);
        break;
    }
    case SupportedPlatform::web:
        read.webManifest = load(projectDir, WebManifest::description());
        read.webIndexHtml = load(projectDir, WebIndexHtml::description());
        break;
    case SupportedPlatform::windows:
        read.windowsRunnerRc = load(projectDir, WindowsRunnerRc::description());
        read.windowsMainCpp = load(projectDir, WindowsMainCpp::description());
        break;
    case SupportedPlatform::linuxDesktop: {
        read.linuxCmakeLists = load(projectDir, LinuxCmakeLists::description());
        // Older projects keep the window's source beside the build script.
        std::error_code ec;
        // The older path is taken only when the current one is surely missing (no error while
        // checking) and the older one exists; otherwise the current path is loaded.
        const bool older =
            !std::filesystem::exists(std::filesystem::path(projectDir) / LinuxApplication::filePath, ec) && !ec &&
            std::filesystem::exists(std::filesystem::path(projectDir) / LinuxApplication::olderFilePath, ec);
        const FileDescription& description =
            LinuxApplication::description(older ? LinuxApplication::olderFilePath : LinuxApplication::filePath);
        read.linuxApplication = load(projectDir, description);
        // Without either title line there is no name to show or edit, so the platform fails with
        // NotFoundError and `files` stays unchanged.
        if (!read.linuxApplication->value(LinuxApplication::headerBarTitle).isFound() &&
            !read.linuxApplication->value(LinuxApplication::windowTitle).isFound())
            throw NotFoundError(std::string(description.path) + ": window title not found",
                                std::string(description.path) +
                                    ": gtk_header_bar_set_title or gtk_window_set_title not found");
        break;
    }
    case SupportedPlatform::ios:
    // No records for these here: `files` is given back its own copy, unchanged.
    case SupportedPlatform::android: break;
    }
    files = std::move(read);
}

std::vector<std::string> desktopPlatformFiles(SupportedPlatform platform)
{
    // The settings files each platform reads, relative to the project folder, including ones that
    // may be absent: the macOS property list and both Linux window source paths. Empty for iOS and
    // Android.
    switch (platform) {
    case SupportedPlatform::macos:
        return {std::string(MacosAppInfo::filePath), std::string(MacosXcodeProject::filePath),
                std::string(MacosInfoPlist::filePath)};
    case SupportedPlatform::web: return {std::string(WebManifest::filePath), std::string(WebIndexHtml::filePath)};
    case SupportedPlatform::windows:
        return {std::string(WindowsRunnerRc::filePath), std::string(WindowsMainCpp::filePath)};
    case SupportedPlatform::linuxDesktop:
        return {std::string(LinuxCmakeLists::filePath), std::string(LinuxApplication::filePath),
                std::string(LinuxApplication::olderFilePath)};
    case SupportedPlatform::ios:
    case SupportedPlatform::android: break;
    }
    return {};
}

std::optional<DesktopIconFile> desktopIconFile(const std::string& projectDir, SupportedPlatform platform,
                                               const DesktopFiles* read)
{
    const std::filesystem::path dir(projectDir);
    // Any error while checking a path counts as no file.
    const auto exists = [&](const std::string& path) {
        std::error_code ec;
        return std::filesystem::is_regular_file(dir / path, ec);
    };
    // The text of a settings file the project holds already, else read.
    const auto readOptional = [&](std::string_view path,
                                  const SettingsRecord* record = nullptr) -> std::optional<std::string> {
        // A record already read gives its text without a read from disk.
        if (record)
            return record->content();
        try {
            return readFile(dir, path);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    // The first that exists of `paths`, largest first; else the first of them.
    const auto firstFound = [&](const std::vector<std::string>& paths) -> std::optional<DesktopIconFile> {
        // Example: for ["a_1024.png", "a_512.png"] with only the second on disk, gives
        // {"a_512.png", true}; with neither, {"a_1024.png", false}; with no paths, nothing.
        for (const std::string& path : paths) {
            if (exists(path))
                return DesktopIconFile{path, true};
        }
        if (paths.empty())
            return std::nullopt;
        return DesktopIconFile{paths.front(), false};
    };

    switch (platform) {
    case SupportedPlatform::macos: {
        const std::string folder = "macos/Runner/Assets.xcassets/AppIcon.appiconset";
        std::vector<std::pair<int, std::string>> listed;
        if (const std::optional<std::string> json = readOptional(folder + "/Contents.json")) {
            for (const IconSetEntry& entry : readIconSetContents(*json).entries) {
                const std::optional<int> pixels = entry.pixels();
                // Only entries with a size and a bare file name are kept: a name with '/' or ".."
                // would point outside the icon set's folder.
                if (pixels && entry.filename && !entry.filename->empty() &&
                    entry.filename->find('/') == std::string::npos && entry.filename->find("..") == std::string::npos)
                    listed.emplace_back(*pixels, folder + "/" + *entry.filename);
            }
        }
        // A set that lists no image: the template's names.
        if (listed.empty())
            listed = {{1024, folder + "/app_icon_1024.png"}, {512, folder + "/app_icon_512.png"}};
        // Largest first. The sort is stable, so entries of one size keep the order Contents.json
        // lists them in. Example: sizes 16, 1024, 512 are tried as 1024, 512, 16.
        std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::string> paths;
        for (auto& [pixels, path] : listed)
            paths.push_back(std::move(path));
        return firstFound(paths);
    }
    case SupportedPlatform::web: {
        // Plain icons before maskable ones, whose image sits inside a margin;
        // each kind largest first.
        std::vector<WebManifestIcon> icons = webManifestIcons(
            readOptional(WebManifest::filePath, read ? read->webManifest.get() : nullptr).value_or(""));
        std::stable_sort(icons.begin(), icons.end(), [](const WebManifestIcon& a, const WebManifestIcon& b) {
            // The sort key is (not maskable, pixels), descending. Example: 192 maskable, 512 plain
            // and 192 plain sort as 512 plain, 192 plain, 192 maskable.
            return std::pair(!a.maskable, a.pixels) > std::pair(!b.maskable, b.pixels);
        });
        std::vector<std::string> paths;
        for (const WebManifestIcon& icon : icons) {
            // A src for which webIconPath gives no path is skipped.
            if (const std::optional<std::string> path = webIconPath(icon.src))
                paths.push_back(*path);
        }
        // favicon.png is the icon shown when no listed one is there.
        const std::string favicon = "web/favicon.png";
        const std::optional<DesktopIconFile> listed = firstFound(paths);
        // A listed icon wins when it exists, or when favicon.png is missing too; otherwise the
        // favicon on disk is chosen. With no usable listed icon, the favicon is returned along
        // with whether it exists.
        if (listed && (listed->exists || !exists(favicon)))
            return listed;
        return DesktopIconFile{favicon, exists(favicon)};
    }
    case SupportedPlatform::windows: {
        // The resource script comes from the loaded record, else from disk. A missing script, icon
        // entry or path leaves the template's default file.
        const std::optional<std::string> script =
            readOptional(WindowsRunnerRc::filePath, read ? read->windowsRunnerRc.get() : nullptr);
        const std::optional<std::string> named = script ? windowsIconNamed(*script) : std::nullopt;
        const std::optional<std::string> path = named ? windowsIconPath(*named) : std::nullopt;
        // With one path, firstFound always gives that path, flagged by whether it exists.
        return firstFound({path.value_or("windows/runner/resources/app_icon.ico")});
    }
    case SupportedPlatform::ios:
    case SupportedPlatform::android:
    // Linux has no icon file here.
    case SupportedPlatform::linuxDesktop: break;
    }
    return std::nullopt;
}

std::optional<std::string> desktopAppName(const DesktopFiles& files, SupportedPlatform platform)
{
    switch (platform) {
    case SupportedPlatform::macos:
        // With a property list loaded, its first value is the name shown; PRODUCT_NAME counts only
        // without one.
        if (files.macosInfoPlist)
            return files.macosInfoPlist->value(0).shown();
        return shownValue(files.macosAppInfo.get(), MacosAppInfo::productName);
    case SupportedPlatform::web: return shownValue(files.webManifest.get(), WebManifest::name);
    case SupportedPlatform::windows: return shownValue(files.windowsRunnerRc.get(), WindowsRunnerRc::productName);
    case SupportedPlatform::linuxDesktop:
        if (!files.linuxApplication)
            return std::nullopt;
        // The title line that linuxTitleIndex picks, the header bar's before the window's.
        return shownValue(files.linuxApplication.get(), linuxTitleIndex(*files.linuxApplication));
    case SupportedPlatform::ios:
    case SupportedPlatform::android: break;
    }
    return std::nullopt;
}

std::string desktopAppNameKey(const DesktopFiles& files, SupportedPlatform platform)
{
    switch (platform) {
    // Each key names the setting that desktopAppName reads from the same files. Linux says header
    // bar title also when the window source was not loaded.
    case SupportedPlatform::macos: return files.macosInfoPlist ? "CFBundleDisplayName" : "PRODUCT_NAME";
    case SupportedPlatform::web: return "name";
    case SupportedPlatform::windows: return "ProductName";
    case SupportedPlatform::linuxDesktop:
        return files.linuxApplication && linuxTitleIndex(*files.linuxApplication) == LinuxApplication::windowTitle
                   ? "window title"
                   : "header bar title";
    case SupportedPlatform::ios:
    case SupportedPlatform::android: break;
    }
    return {};
}

bool hasApplicationId(SupportedPlatform platform)
{
    // True for every platform except web and Windows, iOS and Android included.
    return platform != SupportedPlatform::web && platform != SupportedPlatform::windows;
}

std::optional<std::string> desktopApplicationId(const DesktopFiles& files, SupportedPlatform platform)
{
    switch (platform) {
    case SupportedPlatform::macos:
        // The Xcode project's bundle id counts only when it overrides the build settings file's.
        if (files.macosXcodeProject && files.macosXcodeProject->overridesBundleId())
            return shownValue(files.macosXcodeProject.get(), MacosXcodeProject::bundleId);
        return shownValue(files.macosAppInfo.get(), MacosAppInfo::bundleId);
    case SupportedPlatform::linuxDesktop:
        return shownValue(files.linuxCmakeLists.get(), LinuxCmakeLists::applicationId);
    // Web and Windows have no id, and iOS and Android have none read here.
    default: return std::nullopt;
    }
}

std::string desktopApplicationIdKey(SupportedPlatform platform)
{
    // Every platform but Linux gets the Xcode key, web and Windows included.
    return platform == SupportedPlatform::linuxDesktop ? "APPLICATION_ID" : "PRODUCT_BUNDLE_IDENTIFIER";
}

DesktopFiles withDesktopAppName(DesktopFiles files, SupportedPlatform platform, const std::string& name)
{
    // `files` is a copy. Each case first checks its platform's main record and returns the copy
    // unedited when that record is not loaded.
    switch (platform) {
    case SupportedPlatform::macos:
        if (!files.macosAppInfo)
            break;
        {
            const std::string oldProduct = files.macosAppInfo->value(MacosAppInfo::productName).loaded;
            // A display name of the app's own is the name shown; PRODUCT_NAME
            // then repeats it only where it held the same name.
            std::string old = oldProduct;
            // With a property list, the display name is the one the user sees, so `old` becomes it
            // and the list is edited to the new name.
            if (files.macosInfoPlist) {
                old = files.macosInfoPlist->value(0).loaded;
                files.macosInfoPlist = files.macosInfoPlist->edit(name);
            }
            // PRODUCT_NAME follows only when it held the same text as the display name. Example:
            // display name "My App" with PRODUCT_NAME "my_app" changes only the property list;
            // both "My App" changes both. Without a property list this always goes on.
            if (oldProduct != old)
                break;
            // Only the product name is set; the bundle id slot is nullopt and stays.
            files.macosAppInfo = files.macosAppInfo->edit({name, std::nullopt});
            // The bundle the Xcode project builds carries the name where it carried the old one.
            const SettingValue& product = files.macosXcodeProject->value(MacosXcodeProject::productName);
            // The Xcode project's product name changes only where it held the old PRODUCT_NAME, so
            // a name set apart there is kept.
            if (product.isFound() && product.loaded == oldProduct)
                files.macosXcodeProject = files.macosXcodeProject->edit(std::nullopt, name);
        }
        break;
    case SupportedPlatform::web:
        if (!files.webManifest)
            break;
        {
            // The old name is taken before the manifest is replaced, so it can be matched against
            // the page's lines.
            const std::string old = files.webManifest->value(WebManifest::name).loaded;
            files.webManifest = withNameAndRepeats(*files.webManifest, WebManifest::name, name);
            // Only the index.html lines that held the manifest's old name take the new one.
            files.webIndexHtml = files.webIndexHtml->edit(changes(*files.webIndexHtml, name, repeats(old)));
        }
        break;
    case SupportedPlatform::windows:
        if (!files.windowsRunnerRc)
            break;
        {
            // The old ProductName is read before the script is replaced, so it can be matched
            // against the main source's lines.
            const std::string old = files.windowsRunnerRc->value(WindowsRunnerRc::productName).loaded;
            files.windowsRunnerRc = withNameAndRepeats(*files.windowsRunnerRc, WindowsRunnerRc::productName, name);
            // Only the main source's lines that held the old ProductName take the new one.
            files.windowsMainCpp = files.windowsMainCpp->edit(changes(*files.windowsMainCpp, name, repeats(old)));
        }
        break;
    case SupportedPlatform::linuxDesktop:
        if (files.linuxApplication)
            files.linuxApplication =
                withNameAndRepeats(*files.linuxApplication, linuxTitleIndex(*files.linuxApplication), name);
        break;
    case SupportedPlatform::ios:
    case SupportedPlatform::android: break;
    }
    return files;
}

DesktopFiles withDesktopApplicationId(DesktopFiles files, SupportedPlatform platform, const std::string& id)
{
    if (platform == SupportedPlatform::macos && files.macosAppInfo) {
        // Only the bundle id slot is set; the product name slot is nullopt and stays.
        files.macosAppInfo = files.macosAppInfo->edit({std::nullopt, id});
        // The Runner target's own lines, or the lines that held the build
        // settings file's id (the tests'), follow, each with its suffix.
        files.macosXcodeProject = files.macosXcodeProject->edit(id, std::nullopt);
    }
    if (platform == SupportedPlatform::linuxDesktop && files.linuxCmakeLists)
        files.linuxCmakeLists = files.linuxCmakeLists->edit({id});
    return files;
}

}  // namespace lockstep
