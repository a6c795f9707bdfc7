#pragma once

#include "fs/access/value_problem.h"
#include "platform.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

class DescribedFile;
class MacosInfoPlist;
class MacosXcodeProject;
class SettingsRecord;

// The settings files of the desktop and web platforms a project has: each
// platform's records are present exactly when the platform was read.
struct DesktopFiles {
    std::shared_ptr<const DescribedFile> macosAppInfo;
    // Present only when the property list holds a display name of the app's own.
    std::shared_ptr<const MacosInfoPlist> macosInfoPlist;
    std::shared_ptr<const MacosXcodeProject> macosXcodeProject;
    std::shared_ptr<const DescribedFile> webManifest;
    std::shared_ptr<const DescribedFile> webIndexHtml;
    std::shared_ptr<const DescribedFile> windowsRunnerRc;
    std::shared_ptr<const DescribedFile> windowsMainCpp;
    std::shared_ptr<const DescribedFile> linuxCmakeLists;
    std::shared_ptr<const DescribedFile> linuxApplication;

    // The records that hold a value, in the order of the form and of a save.
    std::vector<const SettingsRecord*> records() const;
};

// A platform whose folder is there but whose files could not be read.
struct PlatformFailure {
    SupportedPlatform platform;
    std::string reason;  // "cannot read windows/runner/Runner.rc: No such file or directory"
};

// The web folder holds the app's own page (one that links its manifest), not
// a site of another kind.
bool isAppWebFolder(const std::string& projectDir);

// Reads the files of one of macos, web, windows and linuxDesktop into `files`.
// Throws lockstep::Error naming the file and what it lacks; `files` is then
// left as it was.
void loadDesktopPlatform(const std::string& projectDir, SupportedPlatform platform, DesktopFiles& files);

// The files a platform's settings are read from, relative to the project
// folder (for Linux, both places the window's source is kept).
std::vector<std::string> desktopPlatformFiles(SupportedPlatform platform);

// Where a platform's current icon is, relative to the project folder, and
// whether that file is there.
struct DesktopIconFile {
    std::string path;  // "windows/runner/resources/app_icon.ico"
    bool exists = false;
};

// The file of the platform's current icon, as the platform's own files name
// it: macOS the largest image the icon set's Contents.json lists, the web the
// largest icon the manifest lists (one that is not maskable first; favicon.png
// when none of them is there), Windows the .ico that Runner.rc names (it holds
// every size). The largest that exists; when none does, the file that was
// expected. Nothing for Linux, whose template has no icon. The manifest and
// Runner.rc are taken from `read` where it holds them, else read from disk.
std::optional<DesktopIconFile> desktopIconFile(const std::string& projectDir, SupportedPlatform platform,
                                               const DesktopFiles* read = nullptr);

// The name the platform shows, and where: PRODUCT_NAME (or the macOS
// property list's display name of its own), the manifest's name, ProductName,
// the window title. Nothing for a platform not read.
std::optional<std::string> desktopAppName(const DesktopFiles& files, SupportedPlatform platform);
// The key of that name in its file.
std::string desktopAppNameKey(const DesktopFiles& files, SupportedPlatform platform);
// The app id: macOS's effective one (the Runner target's own, else the build
// settings file's) and Linux's APPLICATION_ID. Nothing for the web and Windows.
std::optional<std::string> desktopApplicationId(const DesktopFiles& files, SupportedPlatform platform);
std::string desktopApplicationIdKey(SupportedPlatform platform);
// The platform has an app id at all.
bool hasApplicationId(SupportedPlatform platform);

// The files with a new name on the platform: the name's own line, and every
// line that repeats the old name (a line with a name of its own keeps it).
DesktopFiles withDesktopAppName(DesktopFiles files, SupportedPlatform platform, const std::string& name);
DesktopFiles withDesktopApplicationId(DesktopFiles files, SupportedPlatform platform, const std::string& id);

}  // namespace lockstep
