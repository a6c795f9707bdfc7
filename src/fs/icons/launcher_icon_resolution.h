#pragma once

#include "fs/access/icon_set_contents.h"
#include "fs/access/launcher_icon_references.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

// What a project's launcher icons are, found as a device finds them.
// Resolving reads files but never fails: whatever cannot be read or made
// sense of is reported as absent or unknown, with the reason. Paths are
// relative to the project folder.

inline constexpr std::string_view androidResFolder = "android/app/src/main/res";
inline constexpr std::string_view androidSourceSets = "android/app/src";
inline constexpr std::string_view androidManifestFile = "android/app/src/main/AndroidManifest.xml";
inline constexpr std::string_view xcodeProjectFile = "ios/Runner.xcodeproj/project.pbxproj";
inline constexpr std::string_view iosAssetCatalog = "ios/Runner/Assets.xcassets";

// One layer of an adaptive icon.
struct AndroidIconLayer {
    enum class Kind { none, color, bitmap, vector, unknown };
    Kind kind = Kind::none;
    std::string reference;            // the drawable as the definition names it
    std::optional<uint32_t> color;    // 0xAARRGGBB, for a colour
    std::optional<std::string> file;  // the bitmap at the highest density, or the vector's XML
    double inset = 0.0;               // drawn in by this fraction of each side (an <inset>)
    std::map<std::string, uint32_t> colors;  // for a vector: the @color/NAME it names that the values define
    std::string reason;               // for unknown: why
};

struct AndroidAdaptiveIcon {
    std::string definition;  // the XML file a device of API 26+ in day mode takes
    AndroidIconLayer background;
    AndroidIconLayer foreground;
    AndroidIconLayer monochrome;
};

struct AndroidLauncherIcon {
    std::string reference;  // as the manifest writes it: "@mipmap/ic_launcher"
    std::optional<ResourceReference> resource;
    std::vector<std::string> bitmaps;      // the density bitmaps found, lowest density first
    std::vector<std::string> definitions;  // every adaptive definition of the name (night and day)
    std::optional<AndroidAdaptiveIcon> adaptive;
    std::string resFolder = std::string(androidResFolder);  // the source set's res folder it was found in

    // The bitmap a device of API 25 and below shows at the highest density.
    std::optional<std::string> legacy() const;
};

struct AndroidIconResolution {
    std::optional<AndroidLauncherIcon> icon;
    std::optional<AndroidLauncherIcon> round;
    std::string reason;  // when there is no icon: why
};

AndroidIconResolution resolveAndroidIcon(const std::filesystem::path& projectDir);
// The same for a named resource, as the manifest would name it ("@mipmap/ic_launcher"),
// in the resources of one source set.
AndroidLauncherIcon resolveAndroidResource(const std::filesystem::path& projectDir, std::string_view reference,
                                           std::string_view resFolder = androidResFolder);

// The res folders of the app module's source sets: main's first, then those
// of flavours and build types (android/app/src/NAME/res): release, then
// production (or prod), then the others in name order; test source sets are
// left out.
std::vector<std::string> androidResFolders(const std::filesystem::path& projectDir);
// Those of them that hold the resource `reference` names (a bitmap or an
// adaptive definition of it): the icon is shown from the first, and a
// replacement is written in each. A project whose icons live only in flavour
// source sets (src/dev/res, src/production/res) is resolved from there.
std::vector<std::string> androidResFoldersHolding(const std::filesystem::path& projectDir, std::string_view reference);

struct IosIconSet {
    std::string name;    // the set the Release configuration builds
    std::string folder;  // its folder, "ios/Runner/Assets.xcassets/NAME.appiconset"
    bool exists = false;
    bool contentsReadable = false;  // Contents.json read and understood
    std::vector<IconSetEntry> entries;
    std::string reason;  // why the set or its Contents.json is not there or not understood

    // The files of the App Store size (1024) for the plain, dark and tinted
    // appearances that exist in the folder.
    std::optional<std::string> primary;
    std::optional<std::string> dark;
    std::optional<std::string> tinted;
    std::vector<std::string> appearances() const;  // "dark", "tinted" as the entries hold them
};

// `structure` is the Xcode project's, when the caller has read it already;
// otherwise the project file is read here.
IosIconSet resolveIosIconSet(const std::filesystem::path& projectDir,
                             const xcode::ProjectStructure* structure = nullptr);

}  // namespace lockstep
