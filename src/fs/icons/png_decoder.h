#pragma once

#include "fs/icons/image.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace lockstep {

// The PNG files that icon sources nearly always are, decoded with a fast
// inflate straight into the buffer the image keeps: 8-bit grey, RGB or RGBA,
// not interlaced, with no palette and no transparency or orientation chunk.
// The samples are those of the general decode. Returns nothing for any other
// file, and for any file that is not sound throughout (a checksum that does
// not match, data that do not inflate to the rows exactly, a chunk out of
// place), or whose image would take more than `largestImage` bytes at four
// bytes a pixel: the general decode then reads it, or says what is wrong.
std::optional<Image> decodePlainPng(std::string_view bytes, size_t largestImage);

}  // namespace lockstep
