#pragma once

#include "fs/access/launcher_icon_references.h"
#include "fs/icons/launcher_icon_plan.h"
#include "platform.h"

#include <filesystem>
#include <set>
#include <string>

namespace lockstep {

// Replaces the launcher icons of `platforms` in the project at `projectDir`
// with ones made from `choice`, so that every device shows the new icon:
// planLauncherIconSet, then writeLauncherIconPlan. Returns what was written
// and the plan's messages for the user.
//
// android: the manifest's icon (a mipmap with an adaptive definition keeps
//   its name; any other icon becomes @mipmap/ic_launcher) gets legacy
//   bitmaps of 48 to 192 px; its adaptive definitions get a foreground layer
//   NAME_foreground (the image in the middle 72 dp of 108 dp), a background
//   (the chosen colour or image, else the image's border colour or white)
//   and a monochrome layer from the chosen image, else none; a round icon
//   of its own gets round bitmaps and the same layers.
// ios: the icon set that the Release configuration builds gets every image
//   its Contents.json lists, at size x scale, into the file it names;
//   Contents.json changes only where an entry needed a file name or the App
//   Store icon was missing. A set without a readable Contents.json gets the
//   twenty-one template images and a new Contents.json.
//
// Needs no Qt application object; independent of the working directory.
LauncherIconOutcome generateLauncherIconSet(const std::filesystem::path& projectDir, const LauncherIconChoice& choice,
                                            const std::set<SupportedPlatform>& platforms = {
                                                SupportedPlatform::ios, SupportedPlatform::android});

// The same with nothing chosen but the image.
void generateLauncherIconSet(const std::filesystem::path& projectDir, const std::filesystem::path& sourceImagePath,
                             const std::set<SupportedPlatform>& platforms = {SupportedPlatform::ios,
                                                                             SupportedPlatform::android});

// The icon catalogue description written for a set without a readable
// Contents.json: compact JSON, no final newline.
std::string appIconContentsJson();
// The same for a macOS set: the "mac" sizes 16 to 512 at 1x and 2x, named
// app_icon_PIXELS.png (one file serves two entries of the same pixels).
std::string macAppIconContentsJson();

}  // namespace lockstep
