#pragma once

#include "projects/platforms/platform_unit.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

class DescribedFile;

// The web app: the manifest's name and the page's title and meta tags that
// repeat it; the manifest's icons and favicon.png.
class WebFiles final : public FilesOf<SupportedPlatform::web> {
public:
    std::shared_ptr<PlatformFiles> copy() const override { return std::make_shared<WebFiles>(*this); }
    std::shared_ptr<const DescribedFile> manifest;
    std::shared_ptr<const DescribedFile> indexHtml;
    std::optional<DesktopIconFile> icon;

    std::vector<const SettingsRecord*> records() const override;
    std::optional<PlatformValue> value(Setting setting) const override;
    std::shared_ptr<const PlatformFiles> with(Setting setting, const std::string& value) const override;
    std::optional<DesktopIconFile> iconFile() const override { return icon; }
};

// The largest icon the manifest lists (read from disk when not given), one
// that is not maskable first: its image sits inside a margin; favicon.png
// when none of them is there.
DesktopIconFile webIconFile(const std::filesystem::path& projectDir,
                            const std::optional<std::string>& manifest = std::nullopt);

class WebPlatform final : public UnitOf<WebFiles> {
public:
    // The web folder holds the app's own page (one that links its manifest),
    // not a site of another kind.
    bool isIn(const std::filesystem::path& projectDir) const override;
    std::shared_ptr<const PlatformFiles> load(const std::string& projectDir) const override;
    std::vector<std::string> watchedFiles() const override;
};

}  // namespace lockstep
