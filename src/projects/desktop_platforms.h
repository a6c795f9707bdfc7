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
class MacosXcodeProject;
class SettingsRecord;

// The settings files of the desktop and web platforms a project has: each
// platform's records are present exactly when the platform was read.
struct DesktopFiles {
    std::shared_ptr<const DescribedFile> macosAppInfo;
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

// The file of the platform's current icon, the largest of the usual ones
// that exists (the Windows icon file holds every size); nothing for Linux,
// whose template has none.
std::optional<std::filesystem::path> desktopIconFile(const std::string& projectDir, SupportedPlatform platform);

// The name the platform shows, and where: PRODUCT_NAME, the manifest's name,
// ProductName, the window title. Nothing for a platform not read.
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
