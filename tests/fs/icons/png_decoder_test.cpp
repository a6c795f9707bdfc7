/*
 * Tests decodePlainPng against Qt's PNG reader and against Image::decode. Test files are written
 * by libpng from a Written description, with samples meant to reach every filter's arithmetic.
 * Other files are made by splitting a written file into chunks, changing them and joining them
 * with new CRCs, or by swapping its image data for hand-made filtered rows compressed with
 * libdeflate. The first test expects each plain case to be accepted and to match Qt. The second
 * expects every other case to be refused, and checks that Image::decode then succeeds exactly when
 * Qt does and otherwise fails with a message naming the file.
 */
#include "fs/icons/png_decoder.h"

#include "error.h"
#include "fs/icons/image.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lockstep {
namespace {

// Passed as the size limit when a case does not test it; the last lines of the second test show
// the limit is compared with the decoded bytes, 13 × 7 × 4 = 364 for the default file.
constexpr size_t noLimit = SIZE_MAX;

// How a test PNG is written by libpng.
struct Written {
    // The defaults give 13 RGBA pixels of 4 bytes, so 52 bytes a row and 364 in all.
    int width = 13;
    int height = 7;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    int filters = PNG_ALL_FILTERS;
    bool interlaced = false;
    bool transparentColour = false;  // a tRNS chunk
    bool descriptions = false;       // gamma, chromaticities, resolution, background, time, text
    size_t dataChunk = 8192;         // bytes of compressed data an IDAT holds at most
};

// libpng write callback: appends each block libpng emits to the std::string that writePng
// registers as the io pointer.
void appendTo(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// Flushing a string has nothing to do.
void flushNothing(png_structp)
{}

// Samples with every byte value in every filter's arithmetic: ramps, steps
// and noise, so that sums wrap and every Paeth choice is taken.
std::vector<uint8_t> samplesFor(const Written& w, size_t channels)
{
    // Only depths of 8 and 16 are asked for here, giving 1 or 2 bytes a sample.
    const size_t bytesPerSample = static_cast<size_t>(w.bitDepth) / 8;
    std::vector<uint8_t> samples(static_cast<size_t>(w.width) * static_cast<size_t>(w.height) * channels *
                                 bytesPerSample);
    // A linear congruential step; every third byte takes bits 16 and up of the state as noise.
    uint32_t state = 7;
    for (size_t i = 0; i < samples.size(); ++i) {
        state = state * 1103515245u + 12345u;
        // x is the byte's offset within its row, so the other bytes form a ramp of 37 a byte that
        // shifts by 11 every 97 bytes; e.g. i = 98 in a 52-byte row gives x = 46 and 46 × 37 + 1 ×
        // 11 = 1713, stored as 1713 mod 256 = 177.
        const size_t x = i % (static_cast<size_t>(w.width) * channels * bytesPerSample);
        samples[i] = static_cast<uint8_t>(i % 3 == 0 ? (state >> 16) : x * 37 + (i / 97) * 11);
    }
    // Palette indices must stay below the 4 colours that writePng puts in the PLTE chunk.
    if (w.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (uint8_t& s : samples)
            s &= 3;
    }
    return samples;
}

std::string writePng(const Written& w)
{
    std::string out;
    // With null error functions libpng reports failure by longjmp, which lands in the setjmp
    // below; that branch frees both structs and throws.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng cannot write the test image");
    }
    png_set_write_fn(png, &out, appendTo, flushNothing);
    // The compression buffer size bounds the bytes in each IDAT, so a small dataChunk spreads the
    // data over many chunks.
    png_set_compression_buffer_size(png, w.dataChunk);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w.width), static_cast<png_uint_32>(w.height), w.bitDepth,
                 w.colourType, w.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, w.filters);
    png_color palette[4] = {{0, 0, 0}, {200, 10, 10}, {10, 200, 10}, {10, 10, 200}};
    if (w.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 4);
    // For grey and RGB images tRNS names one colour; red and gray are both set to 7, so the key is
    // 7 whichever of the two colour types is used.
    png_color_16 transparent{};
    transparent.red = 7;
    transparent.gray = 7;
    if (w.transparentColour)
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    png_text text{};
    char key[] = "Comment";
    char value[] = "drawn for a test";
    png_time time{2026, 12, 17, 8, 0, 0};
    png_color_16 background{};
    background.red = 255;
    background.gray = 255;
    if (w.descriptions) {
        png_set_gAMA(png, info, 1.0);
        png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
        png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
        png_set_bKGD(png, info, &background);
        png_set_tIME(png, info, &time);
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = key;
        text.text = value;
        png_set_text(png, info, &text, 1);
    }
    // The header and every ancillary chunk set above are written before any row.
    png_write_info(png, info);
    // With Adam7, libpng takes the whole image once per pass and picks out each pass's pixels
    // itself, which is why the loop below writes every row 7 times.
    if (w.interlaced)
        png_set_interlace_handling(png);
    // A palette image has one index a pixel; for the other colour types libpng gives the channel
    // count.
    const size_t channels =
        w.colourType == PNG_COLOR_TYPE_PALETTE ? 1 : static_cast<size_t>(png_get_channels(png, info));
    const std::vector<uint8_t> samples = samplesFor(w, channels);
    // Bytes in one row, e.g. 52 for the default 13-pixel RGBA image.
    const size_t rowBytes = samples.size() / static_cast<size_t>(w.height);
    const int passes = w.interlaced ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < w.height; ++y)
            png_write_row(png, const_cast<png_bytep>(samples.data() + rowBytes * static_cast<size_t>(y)));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What Qt's reader makes of a PNG, in the layout of an image of `channels`.
std::vector<uint8_t> readWithQt(const std::string& bytes, int channels)
{
    // Qt decodes into its own format; the conversion below puts it in the layout Image uses, so
    // samples compare byte for byte.
    const QImage read =
        QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG");
    // Indexed by channels - 1: 1 grey, 3 RGB, 4 RGBA.
    const QImage::Format formats[] = {QImage::Format_Grayscale8, QImage::Format_Invalid, QImage::Format_RGB888,
                                      QImage::Format_RGBA8888};
    const QImage converted = read.convertToFormat(formats[channels - 1]);
    std::vector<uint8_t> samples;
    // Qt pads scan lines to 4 bytes, so only width × channels bytes of each are copied; e.g. 13
    // RGB pixels give 39 bytes of a 40-byte line.
    const size_t rowBytes = static_cast<size_t>(read.width()) * static_cast<size_t>(channels);
    for (int y = 0; y < converted.height(); ++y)
        samples.insert(samples.end(), converted.constScanLine(y), converted.constScanLine(y) + rowBytes);
    return samples;
}

// A PNG file as its chunks, to be damaged or reordered and put back
// together with checksums that match.
struct Chunk {
    // The four-letter chunk type; body excludes the length and CRC fields.
    std::string type;
    std::string body;
};

// Reads the 4-byte big-endian number at `at`; std::string::at throws if it runs past the end.
uint32_t bigEndian(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

// Walks the chunks after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, the
// body and a 4-byte CRC, so the next one starts 12 + length bytes on. The CRCs are dropped because
// joined writes new ones.
std::vector<Chunk> chunksOf(const std::string& png)
{
    std::vector<Chunk> chunks;
    for (size_t at = 8; at < png.size();) {
        const uint32_t length = bigEndian(png, at);
        chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

// Writes the signature, then for each chunk its length, type and body, followed by a CRC-32 over
// type and body as PNG requires, so changed chunks still pass their checksums.
std::string joined(const std::vector<Chunk>& chunks)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto appendBigEndian = [&](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<char>(value >> shift));
    };
    for (const Chunk& chunk : chunks) {
        appendBigEndian(static_cast<uint32_t>(chunk.body.size()));
        const std::string typed = chunk.type + chunk.body;
        png += typed;
        appendBigEndian(libdeflate_crc32(0, typed.data(), typed.size()));
    }
    return png;
}

// The file with its image data replaced by `filtered` rows, compressed whole.
std::string withRows(const std::string& png, const std::string& filtered, const std::string& after = {})
{
    // The supplied filtered rows become one zlib stream at compression level 6.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    std::string zlib(libdeflate_zlib_compress_bound(compressor, filtered.size()), '\0');
    zlib.resize(libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(), zlib.data(), zlib.size()));
    libdeflate_free_compressor(compressor);
    std::vector<Chunk> chunks;
    // Every non-IDAT chunk is kept in place. The first IDAT is replaced by a single one holding
    // the new stream followed by `after`, and any later IDAT is skipped because the chunk kept
    // just before it is an IDAT.
    for (const Chunk& chunk : chunksOf(png)) {
        if (chunk.type != "IDAT")
            chunks.push_back(chunk);
        else if (chunks.back().type != "IDAT")
            chunks.push_back({"IDAT", zlib + after});
    }
    return joined(chunks);
}

TEST(PlainPngDecode, ReadsTheSamplesQtsReaderReads)
{
    struct Case {
        const char* name;
        Written written;
        int channels;
    };
    // channels is what the decoded Image must report: 4 for RGBA, 3 for RGB, 1 for grey.
    const Case cases[] = {
        {"RGBA, every filter", {}, 4},
        {"RGB, every filter", {.colourType = PNG_COLOR_TYPE_RGB}, 3},
        {"grey, every filter", {.colourType = PNG_COLOR_TYPE_GRAY}, 1},
        {"RGBA, none", {.filters = PNG_FILTER_NONE}, 4},
        {"RGBA, sub", {.filters = PNG_FILTER_SUB}, 4},
        {"RGB, up", {.colourType = PNG_COLOR_TYPE_RGB, .filters = PNG_FILTER_UP}, 3},
        {"grey, average", {.colourType = PNG_COLOR_TYPE_GRAY, .filters = PNG_FILTER_AVG}, 1},
        {"RGB, average", {.colourType = PNG_COLOR_TYPE_RGB, .filters = PNG_FILTER_AVG}, 3},
        {"RGBA, Paeth", {.filters = PNG_FILTER_PAETH}, 4},
        {"RGB, Paeth", {.colourType = PNG_COLOR_TYPE_RGB, .filters = PNG_FILTER_PAETH}, 3},
        {"grey, Paeth", {.colourType = PNG_COLOR_TYPE_GRAY, .filters = PNG_FILTER_PAETH}, 1},
        {"one pixel", {.width = 1, .height = 1}, 4},
        {"one column", {.width = 1, .height = 40, .colourType = PNG_COLOR_TYPE_RGB}, 3},
        {"image data in chunks of 16 bytes", {.width = 64, .height = 30, .dataChunk = 16}, 4},
        {"descriptions and text around the data", {.descriptions = true}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = writePng(c.written);
        // noLimit keeps the size limit out of these cases, so only the file's form decides.
        const std::optional<Image> image = decodePlainPng(png, noLimit);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.written.width);
        EXPECT_EQ(image->height(), c.written.height);
        ASSERT_EQ(image->channels(), c.channels);
        // Qt's reading is the reference for the decoded samples.
        EXPECT_EQ(image->samples(), readWithQt(png, c.channels));
        // And the general decode gives the same image.
        EXPECT_EQ(Image::decode(png, "icon.png").samples(), image->samples());
    }
}

TEST(PlainPngDecode, LeavesEveryOtherFileToTheGeneralDecode)
{
    // The default 13 × 7 RGBA file, which the last lines show is accepted; each case below departs
    // from it or from writePng's defaults in one way.
    const std::string plain = writePng({});
    const std::vector<Chunk> chunks = chunksOf(plain);
    // Copies the chunks, lets a case change them, and joins them with new CRCs, so the change is
    // the only thing wrong.
    auto changed = [&](const std::function<void(std::vector<Chunk>&)>& change) {
        std::vector<Chunk> copy = chunks;
        change(copy);
        return joined(copy);
    };
    // Index of the first IDAT; plain is written by writePng and so has one.
    auto dataIndex = [](const std::vector<Chunk>& list) {
        size_t i = 0;
        while (list[i].type != "IDAT")
            ++i;
        return i;
    };
    // The rows of a 13 x 7 RGBA image, unfiltered (filter byte 0).
    std::string rows;
    for (int y = 0; y < 7; ++y)
        rows += std::string(1, '\0') + std::string(13 * 4, static_cast<char>(y * 30));
    std::string badFilter = rows;
    // Byte 53 is the second row's filter byte; PNG defines types 0 to 4, so 5 is unknown.
    badFilter[53] = 5;

    struct Case {
        const char* name;
        std::string bytes;
        bool qtDecodes;  // and so must Image::decode
    };
    // 'no end' drops the last 12 bytes, the IEND chunk, which has an empty body. 'rows missing'
    // lacks one 53-byte row. In 'rows too many' and 'data after the compressed rows' Qt still
    // decodes, but the plain decoder must refuse them.
    const Case cases[] = {
        {"palette", writePng({.colourType = PNG_COLOR_TYPE_PALETTE}), true},
        {"16 bits a sample", writePng({.bitDepth = 16}), true},
        {"interlaced", writePng({.interlaced = true}), true},
        {"grey and alpha", writePng({.colourType = PNG_COLOR_TYPE_GRAY_ALPHA}), true},
        {"RGB with a transparent colour", writePng({.colourType = PNG_COLOR_TYPE_RGB, .transparentColour = true}),
         true},
        {"an orientation", changed([&](auto& c) {
             c.insert(c.begin() + 1, {"eXIf", std::string("MM\0*\0\0\0\x08\0\0", 10)});
         }),
         true},
        {"an unknown critical chunk", changed([&](auto& c) {
             // An upper-case first letter marks a chunk as critical, and PNG requires readers to
             // refuse an unknown critical chunk.
             c.insert(c.begin() + 1, {"QUUX", "x"});
         }),
         false},
        {"image data split by another chunk", changed([&](auto& c) {
             // The first IDAT keeps its first 10 bytes and the rest goes into a second IDAT behind
             // a tEXt chunk; PNG requires the IDATs to be consecutive.
             const size_t i = dataIndex(c);
             const std::string body = c[i].body;
             c[i].body = body.substr(0, 10);
             c.insert(c.begin() + static_cast<std::ptrdiff_t>(i) + 1, {"tEXt", std::string("a\0b", 3)});
             c.insert(c.begin() + static_cast<std::ptrdiff_t>(i) + 2, {"IDAT", body.substr(10)});
         }),
         false},
        {"no end", plain.substr(0, plain.size() - 12), false},
        {"cut short in the image data", plain.substr(0, plain.size() / 2), false},
        {"a damaged checksum",
         [&] {
             std::string damaged = plain;
             damaged[damaged.size() - 13] ^= 1;  // the last byte of the image data's checksum
             return damaged;
         }(),
         false},
        {"a row of an unknown filter", withRows(plain, badFilter), false},
        {"rows missing", withRows(plain, rows.substr(0, rows.size() - 53)), false},
        {"rows too many", withRows(plain, rows + rows.substr(0, 53)), true},
        {"data after the compressed rows", withRows(plain, rows, "junk"), true},
    };
    // Every case must be refused by the plain decoder. Image::decode must then succeed exactly
    // where Qt does, and otherwise throw an Error whose message starts with the file name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decodePlainPng(c.bytes, noLimit));
        const bool qtDecodes =
            !QImage::fromData(reinterpret_cast<const uchar*>(c.bytes.data()), static_cast<int>(c.bytes.size()), "PNG")
                 .isNull();
        EXPECT_EQ(qtDecodes, c.qtDecodes);
        try {
            Image::decode(c.bytes, "icon.png");
            EXPECT_TRUE(c.qtDecodes) << "decoded";
        } catch (const Error& error) {
            EXPECT_FALSE(c.qtDecodes) << error.what();
            // rfind from position 0 only matches at the start, so this checks for a prefix.
            EXPECT_EQ(std::string(error.what()).rfind("cannot decode icon.png: ", 0), 0u) << error.what();
        }
    }
    // The unchanged file is taken; made over the size allowed, it is not.
    EXPECT_TRUE(decodePlainPng(plain, noLimit));
    // The limit is inclusive: 364 bytes of samples fit exactly in 364, and 363 refuses the file.
    EXPECT_TRUE(decodePlainPng(plain, 13 * 7 * 4));
    EXPECT_FALSE(decodePlainPng(plain, 13 * 7 * 4 - 1));
}

}  // namespace
}  // namespace lockstep
