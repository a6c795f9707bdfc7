/*
 * Reads and edits the Windows runner's settings: the resource script's product name and any
 * literal version, the title main.cpp repeats, and the .ico the script names. load reads Runner.rc
 * and main.cpp, then resolves the icon from the script content it already loaded. with returns an
 * edited copy that changes the name in both files together.
 */
#include "projects/platforms/windows_platform.h"

#include "fs/access/windows_files.h"
#include "fs/icons/desktop_icon_plan.h"
#include "projects/platforms/platform_records.h"

namespace lockstep {

std::vector<const SettingsRecord*> WindowsFiles::records() const
{
    return presentRecords({runnerRc.get(), mainCpp.get()});
}

std::optional<PlatformValue> WindowsFiles::value(Setting setting) const
{
    if (setting == Setting::appName)
        return foundValue(runnerRc.get(), WindowsRunnerRc::productName, "ProductName");
    if (setting == Setting::visibleVersion) {
        // A visible version is reported only when the script writes it as a literal;
        // internalVersion never has a value here.
        const std::optional<std::string> literal = WindowsRunnerRc::literalVersion(runnerRc->content());
        if (!literal)
            return std::nullopt;
        // The one literal fills both value fields and is tied to the script's ProductVersion key.
        return PlatformValue{*literal,
                             *literal,
                             "written as a literal in " + std::string(WindowsRunnerRc::filePath),
                             false,
                             std::string(WindowsRunnerRc::filePath),
                             "ProductVersion"};
    }
    return std::nullopt;
}

std::shared_ptr<const PlatformFiles> WindowsFiles::with(Setting setting, const std::string& value) const
{
    auto files = std::make_shared<WindowsFiles>(*this);
    if (setting == Setting::appName) {
        // Taken from the unedited script before it is replaced, so the copies of the old name in
        // main.cpp can be found.
        const std::string old = runnerRc->value(WindowsRunnerRc::productName).loaded;
        files->runnerRc = withNameAndRepeats(*runnerRc, WindowsRunnerRc::productName, value);
        files->mainCpp = mainCpp->edit(changes(*mainCpp, value, repeats(old)));
    }
    return files;
}

std::shared_ptr<const PlatformFiles> WindowsPlatform::load(const std::string& projectDir) const
{
    auto files = std::make_shared<WindowsFiles>();
    files->runnerRc = withDetail([&] { return loadDescribed(projectDir, WindowsRunnerRc::description()); });
    files->mainCpp = withDetail([&] { return loadDescribed(projectDir, WindowsMainCpp::description()); });
    files->icon = windowsIconFile(projectDir, files->runnerRc->content());
    return files;
}

DesktopIconFile windowsIconFile(const std::filesystem::path& projectDir, const std::optional<std::string>& runnerRc)
{
    // Each step falls back to the default runner icon path: no script, no icon named in it, or a
    // name that windowsIconPath cannot map.
    const std::optional<std::string> script = runnerRc ? runnerRc : readOptional(projectDir, WindowsRunnerRc::filePath);
    const std::optional<std::string> named = script ? windowsIconNamed(*script) : std::nullopt;
    const std::optional<std::string> path = named ? windowsIconPath(*named) : std::nullopt;
    return *firstIconFound(projectDir, {path.value_or("windows/runner/resources/app_icon.ico")});
}

std::vector<std::string> WindowsPlatform::watchedFiles() const
{
    return {std::string(WindowsRunnerRc::filePath), std::string(WindowsMainCpp::filePath)};
}

}  // namespace lockstep
