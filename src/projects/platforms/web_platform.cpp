/*
 * Reads and edits the web app's settings and finds its icon. load reads the manifest and
 * index.html, then picks the icon from the manifest content it already read. value reports only
 * the app name. with returns an edited copy in which the manifest's name and the page's copies of
 * the old name change together.
 */
#include "projects/platforms/web_platform.h"

#include "fs/access/web_files.h"
#include "fs/icons/desktop_icon_plan.h"
#include "projects/platforms/platform_records.h"

#include <algorithm>

namespace lockstep {

DesktopIconFile webIconFile(const std::filesystem::path& projectDir, const std::optional<std::string>& manifest)
{
    // A manifest that is neither given nor on disk is parsed as empty text.
    std::vector<WebManifestIcon> icons =
        webManifestIcons(manifest ? *manifest : readOptional(projectDir, WebManifest::filePath).value_or(""));
    // Descending stable sort on (not maskable, size): plain icons come before maskable ones,
    // larger before smaller, and ties keep manifest order. For example, 192 maskable, 512 plain
    // and 192 plain become 512 plain, 192 plain, 192 maskable.
    std::stable_sort(icons.begin(), icons.end(), [](const WebManifestIcon& a, const WebManifestIcon& b) {
        return std::pair(!a.maskable, a.pixels) > std::pair(!b.maskable, b.pixels);
    });
    std::vector<std::string> paths;
    for (const WebManifestIcon& icon : icons) {
        // Sources that webIconPath cannot map to a project path are dropped.
        if (const std::optional<std::string> path = webIconPath(icon.src))
            paths.push_back(*path);
    }
    const std::string favicon = "web/favicon.png";
    const std::optional<DesktopIconFile> listed = firstIconFound(projectDir, paths);
    if (listed && listed->exists)
        return *listed;
    const std::optional<DesktopIconFile> fallback = firstIconFound(projectDir, {favicon});
    // When no listed file is on disk, favicon.png is used if it exists; if it is missing too, the
    // listed candidate is returned even though it is absent.
    return listed && !fallback->exists ? *listed : *fallback;
}

std::vector<const SettingsRecord*> WebFiles::records() const
{
    return presentRecords({manifest.get(), indexHtml.get()});
}

std::optional<PlatformValue> WebFiles::value(Setting setting) const
{
    if (setting == Setting::appName)
        return foundValue(manifest.get(), WebManifest::name, "name");
    return std::nullopt;
}

std::shared_ptr<const PlatformFiles> WebFiles::with(Setting setting, const std::string& value) const
{
    auto files = std::make_shared<WebFiles>(*this);
    if (setting == Setting::appName) {
        // The old name is read from the unedited manifest so the page's repeats of it can be
        // found; any other setting returns an unchanged copy.
        const std::string old = manifest->value(WebManifest::name).loaded;
        files->manifest = withNameAndRepeats(*manifest, WebManifest::name, value);
        files->indexHtml = indexHtml->edit(changes(*indexHtml, value, repeats(old)));
    }
    return files;
}

bool WebPlatform::isIn(const std::filesystem::path& projectDir) const
{
    namespace fs = std::filesystem;
    const fs::path web = projectDir / "web";
    std::error_code ec;
    // A filesystem error makes either check false, so the folder counts as not a web app and
    // nothing throws.
    if (!fs::is_regular_file(web / "manifest.json", ec) || !fs::is_regular_file(web / "index.html", ec))
        return false;
    try {
        return WebIndexHtml::isAppPage(readFile(projectDir, WebIndexHtml::filePath));
    } catch (const std::exception&) {
        // A page that cannot be read is the app's all the same: its load says why.
        return true;
    }
}

std::shared_ptr<const PlatformFiles> WebPlatform::load(const std::string& projectDir) const
{
    auto files = std::make_shared<WebFiles>();
    files->manifest = withDetail([&] { return loadDescribed(projectDir, WebManifest::description()); });
    files->indexHtml = withDetail([&] { return loadDescribed(projectDir, WebIndexHtml::description()); });
    files->icon = webIconFile(projectDir, files->manifest->content());
    return files;
}

std::vector<std::string> WebPlatform::watchedFiles() const
{
    return {std::string(WebManifest::filePath), std::string(WebIndexHtml::filePath)};
}

}  // namespace lockstep
