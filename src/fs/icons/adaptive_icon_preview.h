#pragma once

#include "fs/icons/image.h"
#include "fs/icons/image_ops.h"
#include "fs/icons/launcher_icon_plan.h"
#include "fs/icons/launcher_icon_resolution.h"

#include <filesystem>
#include <optional>

namespace lockstep {

// Launcher icons drawn as a device draws them, for previews and for checking
// a replacement: an adaptive icon is its background under its foreground
// (each 108 dp, an inset drawn in), of which the middle 72 dp are shown
// under the launcher's mask. Layers that cannot be drawn (unreadable files,
// malformed vector drawables) leave their part transparent.

// The adaptive icon at `size` x `size` pixels, masked. `monochromeOnly`
// draws the themed variant instead: the monochrome layer's shape in one
// colour over a plain background, as a themed launcher does; none when the
// icon has no monochrome layer.
std::optional<Image> composeAdaptiveIcon(const std::filesystem::path& projectDir, const AndroidAdaptiveIcon& icon,
                                         int size, LauncherMask mask, bool monochromeOnly = false);

// What a replacement made from `choice` will show, without writing anything:
// the adaptive icon (foreground in the middle 72 dp over the chosen or
// derived background), or its themed variant from the monochrome image.
std::optional<Image> composeReplacementPreview(const LauncherIconChoice& choice, int size, LauncherMask mask,
                                               bool monochromeOnly = false);

// A vector drawable layer (Kind::vector) drawn at side x side pixels, its
// inset not applied. Throws lockstep::Error naming the file when it cannot be
// read or drawn.
Image vectorLayerImage(const std::filesystem::path& projectDir, const AndroidIconLayer& layer, int side);

// The background colour a replacement takes when none is chosen: the
// image's border colour when its outer pixels are one opaque colour, else white.
uint32_t defaultAdaptiveBackground(const Image& image);

}  // namespace lockstep
