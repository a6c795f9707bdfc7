#pragma once

#include "fs/icons/launcher_icon_plan.h"
#include "platform.h"

#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

class EcmaRegex;

// The one place where Lockstep touches a project's launcher icons: which
// image files are the current icons, and their replacement from one image.
// Holds only the project folder; keeps no cache; immutable.
class IconStore {
public:
    explicit IconStore(std::filesystem::path projectDir);

    const std::filesystem::path& projectDir() const { return _projectDir; }

    // The current Android launcher icon at the highest density: the mipmap
    // that the manifest's first android:icon="@mipmap/NAME" names, as
    // projectDir/android/app/src/main/res/mipmap-xxxhdpi/NAME.png, or NAME.webp
    // when there is no NAME.png. None when the manifest is missing, names no
    // mipmap icon, or neither file exists. The file is not decoded here: a
    // WebP icon shows where Qt's image plugins read WebP. Throws
    // lockstep::Error when the manifest exists but cannot be read or is not UTF-8.
    std::optional<std::filesystem::path> androidIconImage() const;

    // projectDir/ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-1024x1024@1x.png
    // if that file exists; else the 1024 x 1024 image that the icon set's
    // Contents.json names (an "ios-marketing" entry first, then any entry of
    // size "1024x1024"), if it exists in the icon set's folder; else none. A
    // Contents.json that is missing or cannot be read or parsed gives none.
    std::optional<std::filesystem::path> iosIconImage() const;

    // Starts generateLauncherIconSet(projectDir, sourcePath, platforms) on a
    // worker thread of its own and returns at once. The caller waits on the
    // future: get() returns once the set is written, or rethrows the
    // generation's lockstep::Error unchanged (files written before the
    // failure stay written). The future must be waited on or kept until the
    // generation ends: destroying it waits. Needs no Qt application object.
    std::future<void> replaceIcon(std::filesystem::path sourcePath,
                                  std::set<SupportedPlatform> platforms = {SupportedPlatform::ios,
                                                                           SupportedPlatform::android}) const;

private:
    static constexpr std::string_view _androidManifestPath = "android/app/src/main/AndroidManifest.xml";
    static constexpr std::string_view _androidIconFolder = "android/app/src/main/res/mipmap-xxxhdpi";
    static constexpr std::string_view _iosIconFolder = "ios/Runner/Assets.xcassets/AppIcon.appiconset";
    static constexpr std::string_view _iosIconFileName = "Icon-App-1024x1024@1x.png";
    static constexpr std::string_view _iosIconSetContentsPath =
        "ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json";

    // The 1024 x 1024 image that the iOS icon set's Contents.json names.
    std::optional<std::filesystem::path> _iosIconNamedInContents() const;

    // android:icon="@mipmap/([a-zA-Z0-9_]+)", compiled at its first use and
    // shared by every icon store.
    static const EcmaRegex& _androidLauncherPattern();

    // projectDir/folder/fileName if that is an existing file (links followed);
    // the file is neither opened nor decoded.
    std::optional<std::filesystem::path> _imageFileAtPath(std::string_view folder, std::string_view fileName) const;

    std::filesystem::path _projectDir;
};

}  // namespace lockstep
