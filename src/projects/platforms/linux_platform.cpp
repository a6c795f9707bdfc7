/*
 * Reads and edits the Linux app's id, held in the build script's APPLICATION_ID, and its title,
 * held in the window's source as the header bar's title or the window's title. load picks the
 * window source's current or older path and requires one of the two titles to be found. value and
 * with both choose the title through titleIndex, so the title that is shown is the one that is
 * written.
 */
#include "projects/platforms/linux_platform.h"

#include "fs/access/linux_files.h"
#include "projects/platforms/platform_records.h"

namespace lockstep {

namespace {

// The Linux title is the header bar's where the window has one.
size_t titleIndex(const DescribedFile& application)
{
    // When a header bar title is found it wins, even if a window title is also set.
    return application.value(LinuxApplication::headerBarTitle).isFound() ? LinuxApplication::headerBarTitle
                                                                         : LinuxApplication::windowTitle;
}

}  // namespace

std::vector<const SettingsRecord*> LinuxFiles::records() const
{
    return presentRecords({cmakeLists.get(), application.get()});
}

std::optional<PlatformValue> LinuxFiles::value(Setting setting) const
{
    if (setting == Setting::appName) {
        // The label names whichever of the two calls holds the title shown.
        const size_t index = titleIndex(*application);
        return foundValue(application.get(), index,
                          index == LinuxApplication::windowTitle ? "window title" : "header bar title");
    }
    if (setting == Setting::applicationId)
        return foundValue(cmakeLists.get(), LinuxCmakeLists::applicationId, "APPLICATION_ID");
    return std::nullopt;
}

std::shared_ptr<const PlatformFiles> LinuxFiles::with(Setting setting, const std::string& value) const
{
    auto files = std::make_shared<LinuxFiles>(*this);
    if (setting == Setting::appName)
        files->application = withNameAndRepeats(*application, titleIndex(*application), value);
    else if (setting == Setting::applicationId)
        files->cmakeLists = cmakeLists->edit({value});
    return files;
}

std::shared_ptr<const PlatformFiles> LinuxPlatform::load(const std::string& projectDir) const
{
    auto files = std::make_shared<LinuxFiles>();
    files->cmakeLists = withDetail([&] { return loadDescribed(projectDir, LinuxCmakeLists::description()); });
    // Older projects keep the window's source beside the build script.
    std::error_code ec;
    // The older path is used only when the current one is reported absent without error and the
    // older one exists; an error from the first check keeps the current path.
    const bool older = !std::filesystem::exists(std::filesystem::path(projectDir) / LinuxApplication::filePath, ec) &&
                       !ec &&
                       std::filesystem::exists(std::filesystem::path(projectDir) / LinuxApplication::olderFilePath, ec);
    const FileDescription& description =
        LinuxApplication::description(older ? LinuxApplication::olderFilePath : LinuxApplication::filePath);
    files->application = withDetail([&] { return loadDescribed(projectDir, description); });
    // A source that sets neither title cannot be edited, so loading fails with the path that was
    // read.
    if (!files->application->value(LinuxApplication::headerBarTitle).isFound() &&
        !files->application->value(LinuxApplication::windowTitle).isFound())
        throw Error(std::string(description.path) + ": gtk_header_bar_set_title or gtk_window_set_title not found");
    return files;
}

std::vector<std::string> LinuxPlatform::watchedFiles() const
{
    // Both the current and the older path are watched, whichever of them was loaded.
    return {std::string(LinuxCmakeLists::filePath), std::string(LinuxApplication::filePath),
            std::string(LinuxApplication::olderFilePath)};
}

}  // namespace lockstep
