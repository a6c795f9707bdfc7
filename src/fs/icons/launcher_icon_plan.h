#pragma once

#include "fs/access/icon_settings.h"
#include "fs/access/text_file.h"
#include "platform.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lockstep {

// What the user chose for a launcher icon replacement: the image, and the
// optional images and colour that adaptive, themed, dark and tinted icons
// are made from.
struct LauncherIconChoice {
    std::filesystem::path image;
    std::optional<uint32_t> backgroundColor;  // 0xAARRGGBB, for the adaptive background
    std::optional<std::filesystem::path> backgroundImage;
    // The adaptive foreground as a whole 108 dp layer, its own margins
    // included; without one the image is placed in the layer's middle.
    std::optional<std::filesystem::path> foregroundImage;
    std::optional<std::filesystem::path> monochromeImage;  // Android themed icon
    std::optional<std::filesystem::path> darkImage;        // iOS dark appearance
    std::optional<std::filesystem::path> tintedImage;      // iOS tinted appearance
};

// One file of a replacement: its whole new bytes. `before` is set for an
// edit of a file that exists (the text it was made from, which the file must
// still hold when it is written); images and new files have none and replace
// whatever stands at their path.
struct PlannedIconFile {
    std::string path;  // relative to the project folder, "/" separated
    std::string bytes;
    std::optional<std::string> before;
    // For a file replaced whole: what stood at its path when the plan was
    // made (none when nothing did), before its image was made. The save
    // replaces only that file.
    bool stamped = false;
    std::optional<FileStamp> found;
};

// Everything a replacement does, as a plain value: nothing has been written
// when it exists.
struct LauncherIconPlan {
    std::vector<PlannedIconFile> files;  // images first, then edits and new text files
    // Files that the new ones replace under another name: a NAME.webp beside
    // the new NAME.png would be the same Android resource twice.
    std::vector<std::string> removals;
    // What the user should know: variants made from the main image, elements
    // taken out, choices that had no place to go.
    std::vector<std::string> messages;
};

// What a replacement wrote and has to tell the user.
struct LauncherIconOutcome {
    std::vector<std::string> files;  // written or edited, in plan order
    std::vector<std::string> removals;
    std::vector<std::string> messages;
};
LauncherIconOutcome outcomeOf(const LauncherIconPlan& plan);

// Resolves what the project has for `platforms` (the manifest's icon and
// round icon, their adaptive definitions, layers and colours; the iOS icon
// set that the Release configuration builds and its Contents.json) and makes
// every file of the replacement in memory. The images are made on the
// machine's cores. Throws lockstep::Error when a chosen image cannot be read
// or decoded, when a file that must be edited (the manifest, the Xcode
// project) cannot be read, or when the iOS icon set's folder is missing.
// `pendingTexts` (relative path to text) are the new texts of settings files
// that the same save writes: edits of those files are made on top of them,
// with those texts as their `before`.
//
// With IconImages::named the plan is the same but for the images' bytes,
// which stay empty: what a review lists, without resizing and encoding every
// image only to throw it away.
enum class IconImages { made, named };

// What a platform's icon planning can add to a replacement: the icons of a
// built-in platform, as the layer knows them, or square images of the main
// image at paths of its own.
class IconPlanWork {
public:
    virtual ~IconPlanWork() = default;
    virtual void planIconsOf(SupportedPlatform platform) = 0;
    virtual void addSquareImage(const std::string& path, int edge) = 0;
    // The icon generator's settings follow the replacement: each image they
    // name is written with the image chosen for its part (as PNG, at that
    // image's own size; a path in another format gets a .png beside it, which
    // the setting then names), and the adaptive background is written as the
    // colour chosen. Throws lockstep::Error naming a path that leaves the
    // project, before anything is written.
    virtual void followIconSettings(const IconSettings& settings) = 0;
};

// The same for platforms that each plan their own icons through `planPlatforms`,
// in the order it calls.
LauncherIconPlan planLauncherIconSet(const std::filesystem::path& projectDir, const LauncherIconChoice& choice,
                                     const std::function<void(IconPlanWork&)>& planPlatforms,
                                     const std::map<std::string, std::string>& pendingTexts = {},
                                     IconImages images = IconImages::made);
LauncherIconPlan planLauncherIconSet(const std::filesystem::path& projectDir, const LauncherIconChoice& choice,
                                     const std::set<SupportedPlatform>& platforms,
                                     const std::map<std::string, std::string>& pendingTexts = {},
                                     IconImages images = IconImages::made);

// Writes a plan: each file atomically (folders created), after checking that
// each edited file still holds its `before` text; then the removals. Every
// write is tried; the first failure, in plan order, is thrown once all have
// ended, and what was written stays written.
void writeLauncherIconPlan(const std::filesystem::path& projectDir, const LauncherIconPlan& plan);

}  // namespace lockstep
