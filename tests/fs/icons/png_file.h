#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lockstep::test {

// A PNG file as libpng reads it, with what its header and its rows say.
struct PngFile {
    int width = 0;
    int height = 0;
    int colourType = -1;  // 0 grey, 2 RGB, 4 grey and alpha, 6 RGBA
    int bitDepth = 0;
    int interlace = -1;
    int channels = 0;
    std::vector<uint8_t> samples;     // as libpng decodes them, rows packed
    std::vector<uint8_t> rowFilters;  // the filter type byte of every row

    const uint8_t* pixel(int x, int y) const
    {
        return samples.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                                    static_cast<size_t>(channels);
    }
};

// Reads `bytes` with libpng; throws std::runtime_error with libpng's message
// when libpng refuses them.
PngFile readPng(const std::string& bytes);

}  // namespace lockstep::test
