#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// An icon bundle's description (AppIcon.icon/icon.json beside the asset
// catalog of iOS and macOS, which systems that read it prefer to the icon
// set): the layers of its groups that show an image, and its fill, found
// with their places in the text so that an edit changes those values only.

struct IconBundleLayer {
    std::string imageName;  // a file of the bundle's Assets folder
    size_t nameBegin = 0;   // the "image-name" value's string literal
    size_t nameEnd = 0;
};

struct IconBundleJson {
    std::vector<IconBundleLayer> imageLayers;  // in the order of the groups and their layers
    bool hasFill = false;                      // the top-level "fill"
    size_t fillBegin = 0;
    size_t fillEnd = 0;
    size_t rootBegin = 0;
    size_t rootEnd = 0;
};

// Throws lockstep::Error saying what the text is not: JSON, an object with
// a "groups" array of objects with "layers" arrays.
IconBundleJson readIconBundleJson(std::string_view json);

// The file of the bundle `folder` (relative to the project folder) that its
// one image layer shows, when its description reads, the file is there and
// its name is not an SVG's; none otherwise.
std::optional<std::string> iconBundleImage(const std::string& projectDir, const std::string& folder);

// The text with the layer's image name replaced.
std::string withLayerImageName(std::string_view json, const IconBundleLayer& layer, std::string_view name);

// The text with the top-level fill a solid colour (0xAARRGGBB, as
// "srgb:r,g,b,a" of fractions), laid out as the other members are; added
// first when there is none.
std::string withSolidFill(std::string_view json, const IconBundleJson& bundle, uint32_t argb);

}  // namespace lockstep
