#pragma once

#include "projects/platforms/platform_unit.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

class DescribedFile;

// The Linux app: the build script's APPLICATION_ID and the window's title
// (the header bar's where the window has one). Its template keeps no icon.
class LinuxFiles final : public FilesOf<SupportedPlatform::linuxDesktop> {
public:
    std::shared_ptr<PlatformFiles> copy() const override { return std::make_shared<LinuxFiles>(*this); }
    std::shared_ptr<const DescribedFile> cmakeLists;
    std::shared_ptr<const DescribedFile> application;

    std::vector<const SettingsRecord*> records() const override;
    std::optional<PlatformValue> value(Setting setting) const override;
    std::shared_ptr<const PlatformFiles> with(Setting setting, const std::string& value) const override;
};

class LinuxPlatform final : public UnitOf<LinuxFiles> {
public:
    std::shared_ptr<const PlatformFiles> load(const std::string& projectDir) const override;
    std::vector<std::string> watchedFiles() const override;
};

}  // namespace lockstep
