/*
 * Tests Image: decoding files by their content, resizing, flattening alpha over a background, and
 * encoding PNG. Test inputs are made with Qt's encoders in memory or written by hand. Decoding
 * failures are read back as their error text, and encoded PNGs are checked through test::readPng,
 * which exposes header fields, row filters and samples.
 */
#include "fs/icons/image.h"

#include "error.h"
#include "icon_test_support.h"
#include "png_file.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// No Qt application object is made here, on purpose: decoding must work
// without one, as it does in the command line and on worker threads.

namespace lockstep {
namespace {

using test::readPng;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Encodes into an in-memory buffer, so no temporary file is needed.
std::string encodeWithQt(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        throw std::runtime_error(writer.errorString().toStdString());
    return bytes.toStdString();
}

// Returns the error text, or "(decoded)" when no error comes, so a test can compare one string in
// both outcomes.
std::string decodeFailure(std::string_view bytes, std::string_view name)
{
    try {
        Image::decode(bytes, name);
    } catch (const Error& error) {
        return error.what();
    }
    return "(decoded)";
}

// A GIF of two 1 x 1 frames, red then blue.
const std::string twoFrameGif("GIF89a\x01\x00\x01\x00\x80\x00\x00"  // screen 1 x 1, two colours
                              "\xff\x00\x00\x00\x00\xff"            // red, blue
                              "\x21\xf9\x04\x04\x0a\x00\x00\x00"    // frame delay
                              "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00"  // colour 0
                              "\x21\xf9\x04\x04\x0a\x00\x00\x00"
                              "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4c\x01\x00"  // colour 1
                              "\x3b",
                              59);

// The JPEG with an Exif block that says "turn a quarter clockwise to show".
std::string withOrientationSix(const std::string& jpeg)
{
    const std::string exif("\xff\xe1\x00\x22"
                           "Exif\x00\x00"
                           "MM\x00\x2a\x00\x00\x00\x08"
                           "\x00\x01"
                           "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                           "\x00\x00\x00\x00",
                           36);
    // The Exif segment goes right after the JPEG's two-byte start-of-image marker, ahead of
    // everything Qt wrote.
    return jpeg.substr(0, 2) + exif + jpeg.substr(2);
}

QImage filled(int width, int height, QImage::Format format, QColor colour)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

std::vector<uint8_t> samplesOf(const Image& image)
{
    return image.samples();
}

TEST(ImageDecode, RecognisesFormatsByContentAndKeepsTheirChannels)
{
    const QImage opaque = filled(3, 2, QImage::Format_RGB32, QColor(200, 30, 90));
    const QImage translucent = filled(3, 2, QImage::Format_ARGB32, QColor(200, 30, 90, 128));
    const QImage grey = filled(3, 2, QImage::Format_Grayscale8, QColor(77, 77, 77));
    struct Case {
        const char* name;
        std::string bytes;
        int width;
        int channels;
        std::vector<uint8_t> firstPixel;
        int tolerance;
    };
    // Channels follow the source: grey gives 1, opaque colour 3, colour with alpha 4, and the
    // GIF's first frame 3. Lossy JPEG at quality 100 is allowed 3 levels of error per channel;
    // every other format must match exactly.
    const Case cases[] = {
        {"png rgb", encodeWithQt(opaque, "png"), 3, 3, {200, 30, 90}, 0},
        {"png rgba", encodeWithQt(translucent, "png"), 3, 4, {200, 30, 90, 128}, 0},
        {"png grey", encodeWithQt(grey, "png"), 3, 1, {77}, 0},
        {"bmp", encodeWithQt(opaque, "bmp"), 3, 3, {200, 30, 90}, 0},
        {"jpeg", encodeWithQt(opaque, "jpeg", 100), 3, 3, {200, 30, 90}, 3},
        {"gif, first frame", twoFrameGif, 1, 3, {255, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name says nothing of the format: the content does.
        const Image image = Image::decode(c.bytes, "icon.dat");
        // ASSERT, not EXPECT, so that a wrong channel count stops the case before pixel() is read
        // past its channels.
        ASSERT_EQ(image.channels(), c.channels);
        EXPECT_EQ(image.width(), c.width);
        for (size_t i = 0; i < c.firstPixel.size(); ++i)
            EXPECT_NEAR(image.pixel(0, 0)[i], c.firstPixel[i], c.tolerance) << "channel " << i;
    }
}

TEST(ImageDecode, ReadsBackEveryPixelOfWhatItEncodes)
{
    for (const int channels : {1, 3, 4}) {
        SCOPED_TRACE(channels);
        // 37 x 23 are odd sizes, so rows whose byte length is not a round number are covered too.
        std::vector<uint8_t> samples(static_cast<size_t>(37 * 23 * channels));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<uint8_t>(i * 131 + i / 7);
        const Image image(37, 23, channels, samples);
        const Image decoded = Image::decode(image.encodePng(), "round trip");
        EXPECT_EQ(decoded.channels(), channels);
        EXPECT_EQ(decoded.width(), 37);
        EXPECT_EQ(decoded.samples(), samples);
    }
}

TEST(ImageDecode, AppliesTheRecordedOrientation)
{
    // 16 x 8, red on the left, blue on the right; shown turned a quarter
    // clockwise it is 8 x 16, red on top.
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            image.setPixelColor(x, y, QColor(0, 0, 255));
    const Image turned = Image::decode(withOrientationSix(encodeWithQt(image, "jpeg", 100)), "turned.jpg");
    ASSERT_EQ(turned.width(), 8);
    ASSERT_EQ(turned.height(), 16);
    // Samples are taken at column 4, away from the middle seam, where JPEG blurs red into blue.
    EXPECT_GT(turned.pixel(4, 3)[0], 200);
    EXPECT_LT(turned.pixel(4, 3)[2], 60);
    EXPECT_LT(turned.pixel(4, 12)[0], 60);
    EXPECT_GT(turned.pixel(4, 12)[2], 200);
}

TEST(ImageDecode, RefusesWhatItCannotOrShouldNotDecodeNamingTheSource)
{
    EXPECT_EQ(decodeFailure("just some notes\n", "/home/me/notes.txt"),
              "cannot decode /home/me/notes.txt: not an image in a known format");
    // 20000 is over the 16384-pixel limit on a side.
    EXPECT_EQ(decodeFailure(test::blankPng(20000, 1), "/home/me/wide.png"),
              "cannot decode /home/me/wide.png: the image is 20000 x 1 pixels, more than 16384 on a side");
    // 16000 x 16000 fits the side limit, but as RGBA needs a gigabyte.
    EXPECT_THAT(decodeFailure(test::blankPng(16000, 16000), "/home/me/bomb.png"),
                StartsWith("cannot decode /home/me/bomb.png: the image is 16000 x 16000 pixels, more than the "));
    const std::string png = encodeWithQt(filled(64, 64, QImage::Format_RGB32, QColor(1, 2, 3)), "png");
    // The PNG cut at 60 bytes stops inside its data; only the prefix naming the source is checked,
    // whatever the decoder says.
    EXPECT_THAT(decodeFailure(png.substr(0, 60), "/home/me/cut.png"), StartsWith("cannot decode /home/me/cut.png: "));
}

TEST(ImageDecode, ReportsAFileThatCannotBeRead)
{
    try {
        Image::decodeFile("/nonexistent/icon.png");
        FAIL() << "decoded a missing file";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "cannot read /nonexistent/icon.png: No such file or directory");
    }
}

TEST(ImageResize, AveragesBoxesWhenNotWidening)
{
    const Image grey(4, 2, 1, {0, 10, 20, 30, 40, 50, 60, 70});
    // Each output pixel averages a 2 x 2 box: (0 + 10 + 40 + 50) / 4 = 25 and (20 + 30 + 60 + 70)
    // / 4 = 45.
    EXPECT_EQ(samplesOf(grey.resized(2, 1)), (std::vector<uint8_t>{25, 45}));
    // Three columns onto two: the first takes column 0, the second columns 1 and 2.
    const Image row(3, 1, 1, {0, 100, 201});
    // (100 + 201) / 2 = 150.5, rounded to 151, so halves round up.
    EXPECT_EQ(samplesOf(row.resized(2, 1)), (std::vector<uint8_t>{0, 151}));
    // The width decides: as wide, but taller, is still box averaging (rows repeat).
    EXPECT_EQ(samplesOf(Image(2, 1, 1, {0, 255}).resized(2, 3)), (std::vector<uint8_t>{0, 255, 0, 255, 0, 255}));
    // Channels are averaged each on their own.
    EXPECT_EQ(samplesOf(Image(2, 1, 2, {0, 255, 100, 0}).resized(1, 1)), (std::vector<uint8_t>{50, 128}));
    // Boxes too tall for 16-bit row sums, and too large for 32-bit box sums.
    std::vector<uint8_t> column(600, 255);
    std::fill(column.begin(), column.begin() + 300, 0);
    // 300 × 255 = 76500 is over 65535; the average 76500 / 600 = 127.5 rounds to 128.
    EXPECT_EQ(samplesOf(Image(1, 600, 1, column).resized(1, 1)), (std::vector<uint8_t>{128}));
    const Image white(4200, 4200, 1, std::vector<uint8_t>(4200 * 4200, 255));
    // 4200 × 4200 × 255 = 4,498,200,000 is over 2^32, so a 32-bit sum would wrap.
    EXPECT_EQ(samplesOf(white.resized(1, 1)), (std::vector<uint8_t>{255}));
}

TEST(ImageResize, InterpolatesBilinearlyWhenWidening)
{
    // Pixel centres are aligned: output x = 1 maps to source 0.25, giving 0.25 × 200 = 50, and x =
    // 2 to 0.75, giving 150. Outside points clamp to the edge pixels.
    EXPECT_EQ(samplesOf(Image(2, 1, 1, {0, 200}).resized(4, 1)), (std::vector<uint8_t>{0, 50, 150, 200}));
    // Both directions widen here, so columns repeat and rows interpolate as in the line before.
    EXPECT_EQ(samplesOf(Image(1, 2, 1, {0, 200}).resized(2, 4)),
              (std::vector<uint8_t>{0, 0, 50, 50, 150, 150, 200, 200}));
}

TEST(ImageResize, CopiesASourceOfTheTargetSize)
{
    const Image source(2, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Same size in and out: the samples come back unchanged.
    EXPECT_EQ(samplesOf(source.resized(2, 2)), source.samples());
}

TEST(ImageWithoutAlpha, LaysPixelsOverTheBackground)
{
    const Image rgba(5, 1, 4,
                     {
                         200, 10,  10, 0,    // fully transparent: the background
                         0,   0,   0,  128,  // half-transparent black
                         200, 100, 0,  64,   // a quarter opaque
                         10,  20,  30, 255,  // opaque: kept
                         0,   0,   0,  1,    // almost transparent black
                     });
    // Each channel is (c × a + bg × (255 − a)) / 255, truncated; e.g. the quarter-opaque red is
    // (200 × 64 + 255 × 191) / 255 = 241.2, giving 241.
    const Image white = rgba.withoutAlpha({255, 255, 255});
    EXPECT_EQ(white.channels(), 3);
    EXPECT_EQ(samplesOf(white),
              (std::vector<uint8_t>{255, 255, 255, 127, 127, 127, 241, 216, 191, 10, 20, 30, 254, 254, 254}));
    // Truncation shows here: half-transparent black over blue 100 gives 100 × 127 / 255 = 49.8,
    // giving 49.
    EXPECT_EQ(samplesOf(rgba.withoutAlpha({0, 0, 100})),
              (std::vector<uint8_t>{0, 0, 100, 0, 0, 49, 50, 25, 74, 10, 20, 30, 0, 0, 99}));

    const Image greyAlpha(2, 1, 2, {0, 128, 99, 0});
    // Over a grey background a grey image stays one channel: 255 × 127 / 255 = 127, and the
    // transparent pixel becomes 255.
    EXPECT_EQ(samplesOf(greyAlpha.withoutAlpha({255, 255, 255})), (std::vector<uint8_t>{127, 255}));
    // Over a coloured background the grey result widens to three channels.
    EXPECT_EQ(samplesOf(greyAlpha.withoutAlpha({255, 0, 0})), (std::vector<uint8_t>{127, 0, 0, 255, 0, 0}));
}

TEST(ImageEncodePng, WritesWhatLibpngReadsBackWithPaethRowsAndNoInterlace)
{
    struct Case {
        int channels;
        int colourType;
    };
    // PNG colour types 0, 4, 2 and 6 are grey, grey with alpha, RGB and RGBA, matching 1 to 4
    // channels.
    for (const Case c : {Case{1, 0}, Case{2, 4}, Case{3, 2}, Case{4, 6}}) {
        SCOPED_TRACE(c.channels);
        std::vector<uint8_t> samples(static_cast<size_t>(5 * 3 * c.channels));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<uint8_t>(i * 37 + 11);
        const Image image(5, 3, c.channels, samples);

        const test::PngFile png = readPng(image.encodePng());
        EXPECT_EQ(png.width, 5);
        EXPECT_EQ(png.height, 3);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.colourType, c.colourType);
        EXPECT_EQ(png.interlace, 0);
        // Filter type 4 is Paeth; each of the 3 rows must use it.
        EXPECT_EQ(png.rowFilters, (std::vector<uint8_t>{4, 4, 4}));
        EXPECT_EQ(png.samples, samples);
    }
}

}  // namespace
}  // namespace lockstep
