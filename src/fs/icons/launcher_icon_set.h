#pragma once

#include "platform.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// Writes the launcher icon set of `platforms` into the project at
// `projectDir`, made from the image at `sourceImagePath`, in two steps, the
// second begun only once every write of the first has ended:
//
// android: the source is read and decoded; five "ic_launcher.png" images of
//   48 to 192 px, alpha kept, are written into
//   android/app/src/main/res/mipmap-{mdpi,hdpi,xhdpi,xxhdpi,xxxhdpi}/
//   (folders created), and alongside them every android:icon attribute of
//   android/app/src/main/AndroidManifest.xml is set to "@mipmap/ic_launcher".
// ios: the source is read again (and decoded again if its bytes changed; if
//   it cannot be decoded now, and android came first, the ios step writes
//   nothing and ends without error); transparency is flattened onto white;
//   twenty-one "Icon-App-*.png" images are written into
//   ios/Runner/Assets.xcassets/AppIcon.appiconset/, which must exist, and
//   alongside them the app icon name of every base configuration in
//   ios/Runner.xcodeproj/project.pbxproj is set to AppIcon; Contents.json is
//   written last (folders created), once all of those have succeeded.
//
// A project that lacks a platform is given only the platforms it has: nothing
// of a platform missing from `platforms` is read, created or written.
//
// Every file is replaced atomically. Within a step every write is tried;
// the first failure (images in table order, then the project file edit) ends
// the generation with lockstep::Error once all of the step's writes have
// ended. Files written before it stay written. The source is read and checked
// before anything is written, so a missing, unreadable or undecodable source,
// one over 16384 px on a side or one too large to decode leaves the project as
// it was. Runs on the calling thread, with helper threads for encoding on the
// machine's other cores and for waiting on the disk; independent of the
// working directory and of any earlier run. Needs no Qt application object.
void generateLauncherIconSet(const std::filesystem::path& projectDir,
                             const std::filesystem::path& sourceImagePath,
                             const std::set<SupportedPlatform>& platforms = {SupportedPlatform::ios,
                                                                             SupportedPlatform::android});

// The files that generateLauncherIconSet writes for `platforms`, relative to
// the project folder, in the order of the generation (android first, the
// manifest after its images; ios images, the Xcode project, Contents.json).
std::vector<std::string> launcherIconSetFiles(const std::set<SupportedPlatform>& platforms = {
                                                  SupportedPlatform::ios, SupportedPlatform::android});

// The manifest text with every android:icon="..." attribute, on every line
// that holds one, replaced by android:icon="@mipmap/ic_launcher". Lines are
// split at "\n" only, so line ends and a final newline are kept byte for byte.
std::string rewriteManifestLauncherIcon(std::string_view manifest);

// The Xcode project text with every ASSETCATALOG...APPICON_NAME line that
// follows a line naming a base configuration ("/* Release.xcconfig */;")
// inside the XCBuildConfiguration section set to "= AppIcon;". The text comes
// back with "\n" line ends ("\r\n" and a lone "\r" end a line too) and one
// final "\n", even when no line changed.
std::string rewriteXcodeAppIconName(std::string_view projectFile);

// The icon catalogue description written as Contents.json: compact JSON, no
// final newline.
std::string appIconContentsJson();

}  // namespace lockstep
