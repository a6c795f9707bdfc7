#pragma once

#include "projects/platforms/platform_unit.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

class DescribedFile;

// The Windows app: the resource script's names (and a version it writes as a
// literal), the window title in main.cpp, and the .ico the script names.
class WindowsFiles final : public FilesOf<SupportedPlatform::windows> {
public:
    std::shared_ptr<PlatformFiles> copy() const override { return std::make_shared<WindowsFiles>(*this); }
    std::shared_ptr<const DescribedFile> runnerRc;
    std::shared_ptr<const DescribedFile> mainCpp;
    std::optional<DesktopIconFile> icon;

    std::vector<const SettingsRecord*> records() const override;
    // Its version only where the script writes one of its own, read-only:
    // otherwise builds take the pubspec's.
    std::optional<PlatformValue> value(Setting setting) const override;
    std::shared_ptr<const PlatformFiles> with(Setting setting, const std::string& value) const override;
    std::optional<DesktopIconFile> iconFile() const override { return icon; }
};

// The .ico that Runner.rc (read from disk when not given) names: it holds every size.
DesktopIconFile windowsIconFile(const std::filesystem::path& projectDir,
                                const std::optional<std::string>& runnerRc = std::nullopt);

class WindowsPlatform final : public UnitOf<WindowsFiles> {
public:
    std::shared_ptr<const PlatformFiles> load(const std::string& projectDir) const override;
    std::vector<std::string> watchedFiles() const override;
};

}  // namespace lockstep
