#include "fs/icons/png_decoder.h"

#include "large_pages.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace lockstep {

namespace {

uint32_t bigEndian(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool isChunkName(const uint8_t* type)
{
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = type[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

bool named(const uint8_t* type, const char (&name)[5])
{
    return std::memcmp(type, name, 4) == 0;
}

// Calls `step` with each channel index 0 .. Bpp - 1 as a constant, so that
// per-channel values stay in registers.
template <size_t Bpp, typename Step>
inline void forEachChannel(Step&& step)
{
    [&]<size_t... C>(std::index_sequence<C...>)
    {
        (step(std::integral_constant<size_t, C>{}), ...);
    }
    (std::make_index_sequence<Bpp>{});
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// The rows of a file are filtered byte by byte against the pixel to the left
// (`Bpp` bytes back) and the row above; undone in place: the filtered row y,
// which follows its filter byte at y * (rowBytes + 1), becomes the samples of
// row y at y * rowBytes. Every byte is read before the samples written in
// front of it reach it, so one buffer holds both. The pixel to the left is
// kept in registers: read back from memory, each pixel would wait on the
// store of the one before.
template <size_t Bpp>
bool unfilterRows(uint8_t* buffer, size_t rowBytes, size_t height)
{
    const size_t width = rowBytes / Bpp;
    const std::vector<uint8_t> zeros(rowBytes, 0);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* in = buffer + y * (rowBytes + 1) + 1;
        const uint8_t filter = in[-1];
        uint8_t* out = buffer + y * rowBytes;
        const uint8_t* up = y == 0 ? zeros.data() : out - rowBytes;
        uint32_t left[Bpp] = {};
        uint32_t aboveLeft[Bpp] = {};
        switch (filter) {
        case 0:  // none
            std::memmove(out, in, rowBytes);
            break;
        case 1:  // sub: the pixel to the left
            for (size_t x = 0; x < width; ++x, in += Bpp, out += Bpp) {
                forEachChannel<Bpp>([&](size_t c) {
                    left[c] = (in[c] + left[c]) & 0xff;
                    out[c] = static_cast<uint8_t>(left[c]);
                });
            }
            break;
        case 2:  // up: the pixel above
            for (size_t i = 0; i < rowBytes; ++i)
                out[i] = static_cast<uint8_t>(in[i] + up[i]);
            break;
        case 3:  // the mean of left and up
            for (size_t x = 0; x < width; ++x, in += Bpp, out += Bpp, up += Bpp) {
                forEachChannel<Bpp>([&](size_t c) {
                    left[c] = (in[c] + ((left[c] + up[c]) >> 1)) & 0xff;
                    out[c] = static_cast<uint8_t>(left[c]);
                });
            }
            break;
        case 4:  // Paeth: left, up or upper left, whichever is nearest to left + up - upper left
            for (size_t x = 0; x < width; ++x, in += Bpp, out += Bpp, up += Bpp) {
                forEachChannel<Bpp>([&](size_t c) {
                    const int a = static_cast<int>(left[c]);
                    const int b = up[c];
                    const int d = static_cast<int>(aboveLeft[c]);
                    const int toLeft = std::abs(b - d);
                    const int toAbove = std::abs(a - d);
                    const int toAboveLeft = std::abs(a + b - 2 * d);
                    const int predicted = toLeft <= toAbove && toLeft <= toAboveLeft ? a
                                          : toAbove <= toAboveLeft                   ? b
                                                                                     : d;
                    left[c] = (in[c] + static_cast<uint32_t>(predicted)) & 0xff;
                    aboveLeft[c] = static_cast<uint32_t>(b);
                    out[c] = static_cast<uint8_t>(left[c]);
                });
            }
            break;
        default: return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Image> decodePlainPng(std::string_view bytes, size_t largestImage)
{
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 8 || std::memcmp(data, signature, 8) != 0)
        return std::nullopt;

    // The chunks: the header first, the image data in a run of chunks, and
    // the end; any chunk's checksum that does not match sends the file to
    // the general decode, which says what is wrong.
    size_t width = 0;
    size_t height = 0;
    size_t channels = 0;
    struct Span {
        size_t at = 0;
        size_t length = 0;
    };
    std::vector<Span> dataChunks;
    size_t compressedSize = 0;
    bool dataEnded = false;
    for (size_t at = 8;;) {
        if (size - at < 12)
            return std::nullopt;
        const size_t length = bigEndian(data + at);
        if (length > 0x7fffffff || length > size - at - 12)
            return std::nullopt;
        const uint8_t* type = data + at + 4;
        const uint8_t* body = type + 4;
        if (!isChunkName(type) || libdeflate_crc32(0, type, length + 4) != bigEndian(body + length))
            return std::nullopt;
        at += 12 + length;
        if (channels == 0) {
            if (!named(type, "IHDR") || length != 13)
                return std::nullopt;
            width = bigEndian(body);
            height = bigEndian(body + 4);
            // 8 bits a sample; compression, filter method and interlace 0.
            if (body[8] != 8 || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return std::nullopt;
            channels = body[9] == 0 ? 1 : body[9] == 2 ? 3 : body[9] == 6 ? 4 : 0;
            if (channels == 0 || width == 0 || height == 0 || width > static_cast<size_t>(Image::maximumSide) ||
                height > static_cast<size_t>(Image::maximumSide) || width * height * 4 > largestImage)
                return std::nullopt;
            continue;
        }
        if (named(type, "IDAT")) {
            if (dataEnded)
                return std::nullopt;
            dataChunks.push_back({static_cast<size_t>(body - data), length});
            compressedSize += length;
            continue;
        }
        dataEnded = !dataChunks.empty();
        if (named(type, "IEND"))
            break;
        // Critical chunks (a palette, or any not known) and the ancillary
        // chunks that change what is shown: transparency of a colour, an
        // orientation. Others (text, resolution, colour descriptions) leave
        // the samples as they are.
        if ((type[0] & 0x20) == 0 || named(type, "tRNS") || named(type, "eXIf"))
            return std::nullopt;
    }
    if (dataChunks.empty())
        return std::nullopt;

    const size_t rowBytes = width * channels;
    const size_t filteredSize = (rowBytes + 1) * height;
    std::vector<uint8_t> samples;
    std::vector<uint8_t> joined;
    const uint8_t* compressed = data + dataChunks.front().at;
    try {
        samples.reserve(filteredSize);
        adviseLargePages(samples.data(), samples.capacity());
        samples.resize(filteredSize);
        if (dataChunks.size() > 1) {
            joined.reserve(compressedSize);
            adviseLargePages(joined.data(), joined.capacity());
            for (const Span chunk : dataChunks)
                joined.insert(joined.end(), data + chunk.at, data + chunk.at + chunk.length);
            compressed = joined.data();
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // the general decode says so
    }
    const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        return std::nullopt;
    size_t read = 0;
    size_t made = 0;
    if (libdeflate_zlib_decompress_ex(decompressor.get(), compressed, compressedSize, samples.data(), filteredSize,
                                      &read, &made) != LIBDEFLATE_SUCCESS ||
        read != compressedSize || made != filteredSize)
        return std::nullopt;
    joined = {};

    const bool unfiltered = channels == 1   ? unfilterRows<1>(samples.data(), rowBytes, height)
                            : channels == 3 ? unfilterRows<3>(samples.data(), rowBytes, height)
                                            : unfilterRows<4>(samples.data(), rowBytes, height);
    if (!unfiltered)
        return std::nullopt;
    samples.resize(rowBytes * height);
    return Image(static_cast<int>(width), static_cast<int>(height), static_cast<int>(channels), std::move(samples));
}

}  // namespace lockstep
