/*
 * Tests the PNG writing path against simpler routes. PngEncoder splits an image's rows into
 * separately compressed pieces, and the joined file must read back through libpng and Qt to the
 * original samples. BoxResizeBatch resizes one source to several targets in bands, and each result
 * must equal Image::resized after any withoutAlpha. makePngFiles runs jobs on threads, and each
 * file must equal the direct encodePng of that job's image for 1, 2 or 5 threads. A last test
 * checks which failure makePngFiles throws and that later jobs still run.
 */
#include "error.h"
#include "fs/icons/box_resize_batch.h"
#include "fs/icons/image.h"
#include "fs/icons/png_encoder.h"
#include "fs/icons/png_jobs.h"
#include "png_file.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lockstep {
namespace {

using test::readPng;

// Samples that deflate neither to nothing nor not at all: smooth ramps with
// a little noise, as a picture has.
Image picture(int width, int height, int channels, uint32_t seed = 1)
{
    std::vector<uint8_t> samples(static_cast<size_t>(width) * static_cast<size_t>(height) *
                                 static_cast<size_t>(channels));
    uint32_t state = seed;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                state = state * 1103515245u + 12345u;
                // Alpha (channel 3, or channel 1 of grey and alpha) ramps by 7 across and 3 down;
                // other channels by 1 and 2, offset 40 a channel. E.g. x = 10, y = 5, c = 1 of RGB
                // gives (10 + 10 + 40) mod 256 = 60, plus noise of 0 to 4, wrapping in the uint8_t
                // cast.
                const int ramp =
                    c == 3 || (channels == 2 && c == 1) ? (x * 7 + y * 3) % 256 : (x + 2 * y + 40 * c) % 256;
                samples[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                            static_cast<size_t>(channels) +
                        static_cast<size_t>(c)] = static_cast<uint8_t>(ramp + static_cast<int>((state >> 16) % 5));
            }
        }
    }
    return Image(width, height, channels, std::move(samples));
}

// Samples that do not deflate at all: the compressor stores them.
Image noise(int width, int height, int channels)
{
    std::vector<uint8_t> samples(static_cast<size_t>(width) * static_cast<size_t>(height) *
                                 static_cast<size_t>(channels));
    uint32_t state = 99;
    for (uint8_t& sample : samples) {
        // Another linear congruential step; only its top byte is kept.
        state = state * 1664525u + 1013904223u;
        sample = static_cast<uint8_t>(state >> 24);
    }
    return Image(width, height, channels, std::move(samples));
}

std::string encodeInPieces(const Image& image, size_t pieces)
{
    PngEncoder encoder(image, pieces);
    // Out of order, as threads may finish them.
    for (size_t i = encoder.pieces(); i-- > 0;)
        encoder.compressPiece(i);
    return encoder.file();
}

// What Qt's reader makes of a PNG file, as packed 8-bit samples.
std::vector<uint8_t> readWithQt(const std::string& bytes, int channels)
{
    const QImage read =
        QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG");
    // An empty result makes the comparison fail instead of reading a null image.
    if (read.isNull())
        return {};
    const QImage::Format formats[] = {QImage::Format_Grayscale8, QImage::Format_Invalid, QImage::Format_RGB888,
                                      QImage::Format_RGBA8888};
    const QImage converted = read.convertToFormat(formats[channels - 1]);
    std::vector<uint8_t> samples;
    const size_t rowBytes = static_cast<size_t>(read.width()) * static_cast<size_t>(channels);
    for (int y = 0; y < converted.height(); ++y)
        samples.insert(samples.end(), converted.constScanLine(y), converted.constScanLine(y) + rowBytes);
    return samples;
}

TEST(PngEncoder, PiecesCompressedApartMakeOneStreamThatReadersAccept)
{
    struct Case {
        const char* name;
        Image image;
        size_t pieces;
    };
    const Case cases[] = {
        {"rgba, 2 pieces", picture(300, 200, 4), 2},
        {"rgb, 3 pieces", picture(257, 131, 3, 7), 3},
        {"grey, a piece a row", picture(64, 9, 1, 3), 9},
        {"rgba, uneven pieces", picture(181, 173, 4, 5), 7},
        {"rgb large enough to be cut by size", picture(700, 700, 3, 9), 0},
        // Pieces of stored blocks, and of one short block of fixed codes.
        {"rgba noise, 3 pieces", noise(200, 150, 4), 3},
        {"grey, a piece of one pixel a row", picture(1, 12, 1), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = encodeInPieces(c.image, 1);
        const std::string cut = encodeInPieces(c.image, c.pieces);
        if (c.pieces == 0) {
            // Asked for 0 pieces, the encoder picks its own count, 2 for this 700 × 700 RGB image.
            EXPECT_EQ(PngEncoder(c.image).pieces(), 2u);
        }
        const test::PngFile png = readPng(cut);
        EXPECT_EQ(png.samples, c.image.samples());
        // Every row must carry filter type 4, Paeth.
        EXPECT_EQ(png.rowFilters, std::vector<uint8_t>(static_cast<size_t>(c.image.height()), 4));
        // readWithQt has no format for grey and alpha, so that layout skips the Qt check.
        if (c.image.channels() != 2) {
            EXPECT_EQ(readWithQt(cut, c.image.channels()), c.image.samples());
        }
        // Each piece starts without the history of the one before and has
        // tables and a sync point of its own: a little larger at most.
        const size_t pieces = PngEncoder(c.image, c.pieces).pieces();
        // Allows 1% over the whole file plus 32 bytes per extra piece; e.g. 100000 bytes in 3
        // pieces may grow to 100000 + 1000 + 64.
        EXPECT_LE(cut.size(), whole.size() + whole.size() / 100 + 32 * (pieces - 1));
        // Whoever compresses which piece, the same bytes.
        EXPECT_EQ(encodeInPieces(c.image, c.pieces), cut);
    }
    // A small image is one piece: what one compression of its rows gives.
    EXPECT_EQ(PngEncoder(picture(512, 511, 4)).pieces(), 1u);
}

TEST(BoxResizeBatch, GivesThePixelsOfTheDirectResize)
{
    const Image rgba = picture(97, 61, 4);
    const Image greyAlpha = picture(50, 80, 2, 4);
    const Image rgb = picture(64, 64, 3, 8);
    const Image evenRgba = picture(128, 64, 4, 5);
    const Image oddRgb = picture(45, 30, 3, 9);
    struct Case {
        const char* name;
        const Image* source;
        std::vector<BoxResizeBatch::Target> targets;
    };
    const Case cases[] = {
        {"rgba, uneven boxes, flattened and not",
         &rgba,
         {{20, 20, false}, {20, 20, true}, {61, 61, true}, {97, 13, false}, {1, 1, true}, {48, 60, false}}},
        // Boxes of a power of two pixels, whose means are taken by a shift.
        {"rgba, exact multiples", &evenRgba, {{32, 32, true}, {64, 16, false}, {2, 1, true}}},
        {"grey and alpha", &greyAlpha, {{29, 29, true}, {29, 29, false}, {50, 79, false}}},
        // Exact multiples, and flattening asked of a source without alpha.
        {"rgb", &rgb, {{32, 32, false}, {16, 16, true}, {63, 64, false}}},
        {"rgb, odd width", &oddRgb, {{20, 10, false}, {44, 29, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<const Image>(*c.source);
        // 1, 3 and 64 bands; 64 is more than some targets have rows.
        for (const size_t bands : {size_t{1}, size_t{3}, size_t{64}}) {
            SCOPED_TRACE(bands);
            BoxResizeBatch batch(source, c.targets, bands);
            // Bands run from last to first, so no band may rely on an earlier one having run.
            for (size_t band = batch.bands(); band-- > 0;)
                batch.runBand(band);
            for (size_t t = 0; t < c.targets.size(); ++t) {
                const BoxResizeBatch::Target target = c.targets[t];
                SCOPED_TRACE(std::to_string(target.width) + " x " + std::to_string(target.height));
                // A flattened target is the source laid over white first; for the RGB source, with
                // no alpha, that is asked too.
                const Image from = target.flatten ? c.source->withoutAlpha({255, 255, 255}) : *c.source;
                const Image expected = from.resized(target.width, target.height);
                const Image made = batch.take(t);
                EXPECT_EQ(made.channels(), expected.channels());
                EXPECT_EQ(made.samples(), expected.samples());
            }
        }
    }
}

TEST(MakePngFiles, GivesEveryJobTheFileOfItsOwnResizeWhateverTheThreads)
{
    auto large = std::make_shared<const Image>(picture(640, 640, 4));
    auto narrow = std::make_shared<const Image>(picture(40, 30, 4, 2));
    auto tile = [](const Image& image) { return image.resized(8, 8); };
    const std::vector<PngJob> jobs{
        {.source = large, .size = 640, .flatten = true},  // the source itself, laid over white
        {.source = large, .size = 100},
        {.source = large, .size = 100, .flatten = true},
        {.source = large, .size = 100},  // asked twice
        {.source = large, .size = 33, .finish = tile},
        {.source = narrow, .size = 60, .flatten = true},  // widened: no box
        {.make = [] { return picture(3, 3, 1); }},
    };
    const std::vector<std::string> expected{
        large->withoutAlpha({255, 255, 255}).encodePng(),
        large->resized(100, 100).encodePng(),
        large->withoutAlpha({255, 255, 255}).resized(100, 100).encodePng(),
        large->resized(100, 100).encodePng(),
        large->resized(33, 33).resized(8, 8).encodePng(),
        narrow->withoutAlpha({255, 255, 255}).resized(60, 60).encodePng(),
        picture(3, 3, 1).encodePng(),
    };
    for (const unsigned threads : {1u, 2u, 5u}) {
        SCOPED_TRACE(threads);
        const std::vector<std::string> files = makePngFiles(jobs, threads);
        ASSERT_EQ(files.size(), expected.size());
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_TRUE(files[i] == expected[i]) << "job " << i;
    }
}

TEST(MakePngFiles, ThrowsTheFailureOfTheFirstJobThatFailedAfterAllEnded)
{
    auto source = std::make_shared<const Image>(picture(64, 64, 3));
    // Counts runs of the fourth job, whose make succeeds.
    int made = 0;
    const std::vector<PngJob> jobs{
        {.source = source, .size = 32},
        {.make = []() -> Image { throw Error("cannot make the second"); }},
        {.source = source, .size = 16, .finish = [](const Image&) -> Image { throw Error("cannot finish the third"); }},
        {.make =
             [&made] {
                 ++made;
                 return picture(2, 2, 1);
             }},
    };
    try {
        // Two threads, so the failing second and third jobs may run at the same time.
        makePngFiles(jobs, 2);
        FAIL() << "no failure";
    } catch (const Error& error) {
        // The second job's error is thrown, not the third's, though both fail.
        EXPECT_STREQ(error.what(), "cannot make the second");
    }
    // The fourth job still ran, exactly once, so failures do not stop later jobs before the throw.
    EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace lockstep
