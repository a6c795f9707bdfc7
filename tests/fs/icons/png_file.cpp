/*
 * Reads a test PNG in two ways. libpng's simplified API decodes the pixels and rejects bad
 * signatures, CRCs or data. The header bytes and IDAT bodies are then read directly for the bit
 * depth, colour type, interlace method and each row's filter byte.
 */
#include "png_file.h"

#include <libdeflate.h>
#include <png.h>

#include <cstring>
#include <stdexcept>

namespace lockstep::test {

namespace {

// The 4-byte big-endian number at `at`; at() throws past the end.
uint32_t bigEndian(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

}  // namespace

PngFile readPng(const std::string& bytes)
{
    PngFile png;

    // Pixels and validity (signature, CRCs, the zlib stream, every row) through libpng.
    png_image image;
    // The simplified API wants png_image zeroed and its version set before begin_read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error(image.message);
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    png.channels = static_cast<int>(PNG_IMAGE_SAMPLE_CHANNELS(image.format));
    // PNG_IMAGE_SIZE uses the format begin_read chose; the row stride of 0 given below means
    // packed rows.
    png.samples.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.samples.data(), 0, nullptr))
        throw std::runtime_error(image.message);

    // The header's fields and the rows' filter bytes, from the chunks themselves.
    png.bitDepth = static_cast<uint8_t>(bytes.at(24));
    // IHDR's body starts at 16, after the 8-byte signature and its own length and type: width and
    // height take 16 to 23, then come bit depth at 24, colour type at 25 and interlace at 28.
    png.colourType = static_cast<uint8_t>(bytes.at(25));
    png.interlace = static_cast<uint8_t>(bytes.at(28));
    std::string zlib;
    // Concatenates the bodies of all IDAT chunks, in order, into one zlib stream.
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = bigEndian(bytes, at);
        if (bytes.compare(at + 4, 4, "IDAT") == 0)
            zlib.append(bytes, at + 8, length);
        at += 12 + length;
    }
    // One filter byte then width × channels samples, a layout that holds for 8-bit, non-interlaced
    // data; e.g. a 300-pixel RGBA row is 1201 bytes.
    const size_t rowBytes = static_cast<size_t>(png.width) * static_cast<size_t>(png.channels) + 1;
    std::vector<uint8_t> filtered(rowBytes * static_cast<size_t>(png.height));
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    // With no actual-size pointer, libdeflate succeeds only if the output fills the buffer
    // exactly, so data longer or shorter than height rows throws.
    const libdeflate_result result =
        libdeflate_zlib_decompress(inflater, zlib.data(), zlib.size(), filtered.data(), filtered.size(), nullptr);
    libdeflate_free_decompressor(inflater);
    if (result != LIBDEFLATE_SUCCESS)
        throw std::runtime_error("the image data do not inflate to the rows");
    for (size_t y = 0; y < static_cast<size_t>(png.height); ++y)
        png.rowFilters.push_back(filtered[y * rowBytes]);
    return png;
}

}  // namespace lockstep::test
