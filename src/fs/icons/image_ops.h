#pragma once

#include "fs/icons/image.h"

#include <cstdint>
#include <optional>

namespace lockstep {

// Pixel work for launcher icons beyond the resize and flatten of Image: all
// results are RGBA (or, for greyscale, keep the source's alpha), made with
// integer arithmetic so the same input gives the same bytes.

// An RGBA image of one colour (0xAARRGGBB).
Image solidImage(int width, int height, uint32_t argb);

// The image as RGBA (grey widened, opaque sources given alpha 255).
Image toRgba(const Image& image);

// `image` resized to inner x inner and placed in the middle of a transparent
// canvas x canvas square.
Image centredOnCanvas(const Image& image, int canvas, int inner);

// The image with everything outside the largest circle it holds made
// transparent; the edge is smoothed by its covered area.
Image maskedToCircle(const Image& image);

// A launcher mask over the image's full square: a circle, or a rounded
// square whose corners have a radius of `cornerFraction` of the side.
enum class LauncherMask { none, circle, roundedSquare };
Image masked(const Image& image, LauncherMask mask, double cornerFraction = 0.2);

// Luminance (Rec. 601 weights) in every colour channel; alpha kept.
Image greyscale(const Image& image);

// The colour of the outer ring of pixels when every one of them is the same
// opaque colour, as 0xFFRRGGBB; none otherwise.
std::optional<uint32_t> uniformBorderColor(const Image& image);

// `top` drawn over `bottom` (straight alpha, source-over); both the same size.
Image composedOver(const Image& bottom, const Image& top);

// The square region of `image` that starts at (x, y) and is size pixels wide.
Image cropped(const Image& image, int x, int y, int size);

}  // namespace lockstep
