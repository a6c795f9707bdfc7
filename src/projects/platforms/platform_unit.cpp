#include "projects/platforms/platform_unit.h"

#include "fs/icons/launcher_icon_plan.h"
#include "projects/platforms/android_platform.h"
#include "projects/platforms/ios_platform.h"
#include "projects/platforms/linux_platform.h"
#include "projects/platforms/macos_platform.h"
#include "projects/platforms/platform_records.h"
#include "projects/platforms/web_platform.h"
#include "projects/platforms/windows_platform.h"

#include <algorithm>
#include <stdexcept>

namespace lockstep {

namespace {

std::vector<std::shared_ptr<const PlatformUnit>>& units()
{
    // In the order of the built-in rows of platforms().
    static std::vector<std::shared_ptr<const PlatformUnit>> known = {
        std::make_shared<AndroidPlatform>(), std::make_shared<IosPlatform>(),     std::make_shared<MacosPlatform>(),
        std::make_shared<WebPlatform>(),     std::make_shared<WindowsPlatform>(), std::make_shared<LinuxPlatform>(),
    };
    return known;
}

}  // namespace

bool PlatformUnit::isIn(const std::filesystem::path& projectDir) const
{
    std::error_code ec;
    // is_directory follows links; a broken link is not a folder.
    return std::filesystem::is_directory(projectDir / facts().folder, ec);
}

void PlatformUnit::planIcons(IconPlanWork& work) const
{
    if (facts().hasIcon)
        work.planIconsOf(platform());
}

const std::vector<std::shared_ptr<const PlatformUnit>>& platformUnits()
{
    return units();
}

const PlatformUnit& platformUnit(SupportedPlatform platform)
{
    for (const auto& unit : units()) {
        if (unit->platform() == platform)
            return *unit;
    }
    throw std::logic_error("no unit for the platform " + std::string(platformName(platform)));
}

void addPlatformUnit(std::shared_ptr<const PlatformUnit> unit)
{
    addPlatform(unit->facts());
    units().push_back(std::move(unit));
}

std::optional<DesktopIconFile> firstIconFound(const std::filesystem::path& projectDir,
                                              const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(projectDir / path, ec))
            return DesktopIconFile{path, true};
    }
    if (paths.empty())
        return std::nullopt;
    return DesktopIconFile{paths.front(), false};
}

std::optional<std::string> readOptional(const std::filesystem::path& projectDir, std::string_view path)
{
    try {
        return readFile(projectDir, path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace lockstep
