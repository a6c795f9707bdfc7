#pragma once

#include "fs/icons/image.h"
#include "fs/icons/launcher_icon_plan.h"
#include "fs/icons/png_jobs.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lockstep {

// Where a plan of the web and Windows icons goes: images to make (made
// later with every other image of the plan, on one pool of work), .ico files
// of one PNG frame per edge (the frames made the same way, from the main
// image), and what the user should know.
struct IconPlanSink {
    std::function<void(std::string path, PngJob job)> addImage;
    std::function<void(std::string path, std::vector<int> edges)> addIco;
    std::function<void(std::string message)> message;
};

// The web app's icons: every icon the manifest lists that exists or has one
// of the usual names, at its size (a maskable one with the image inside the
// central 80 % circle, over the manifest's background_color); favicon.png at
// its own size; the page's apple-touch-icon (opaque, as home screens show
// it). A listed icon whose path leaves the web folder is reported, not written.
void planWebIcons(const std::filesystem::path& projectDir, const std::shared_ptr<const Image>& main,
                  const IconPlanSink& sink);

// The Windows app's icon: the .ico file that Runner.rc names, with the sizes
// it held and at least 16, 32, 48 and 256, every frame a PNG.
void planWindowsIcon(const std::filesystem::path& projectDir, const IconPlanSink& sink);

// An entry of a web manifest's "icons" array: its src, the first of its
// sizes (0 when none can be read), and whether its purpose is maskable.
struct WebManifestIcon {
    std::string src;
    int pixels = 0;
    bool maskable = false;
};

// The entries of the manifest's "icons" array, in the manifest's order.
std::vector<WebManifestIcon> webManifestIcons(std::string_view manifest);

// The project-relative path of a src that the web folder's page or manifest
// names ("web/icons/Icon-192.png"); nothing for one that leaves the folder or
// names another site.
std::optional<std::string> webIconPath(std::string_view src);

// The .ico file that the Windows resource script names, as written there
// ("resources\\app_icon.ico"); nothing when it names none.
std::optional<std::string> windowsIconNamed(std::string_view runnerRc);

// That name as a project-relative path ("windows/runner/resources/app_icon.ico");
// nothing for a name that leaves the project.
std::optional<std::string> windowsIconPath(std::string_view named);

// The edges of the images an .ico file holds (256 for the 0 that stands for
// it); empty when the bytes are no icon file.
std::vector<int> icoSizes(std::string_view bytes);

// An .ico file of PNG frames, each given with its edge in pixels.
std::string encodeIco(const std::vector<std::pair<int, std::string>>& pngFrames);

}  // namespace lockstep
