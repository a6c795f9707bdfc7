#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// An image of 8-bit samples, rows top to bottom, each row's pixels left to
// right with their channels interleaved and no padding between rows.
// Channels: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA; alpha is straight (not
// premultiplied). A value: every operation returns a new image, so one image
// can be read by several threads at once.
class Image {
public:
    struct Rgb {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
    };

    // The largest side that decode accepts.
    static constexpr int maximumSide = 16384;

    Image() = default;
    // `samples` holds width * height * channels bytes; throws lockstep::Error otherwise.
    Image(int width, int height, int channels, std::vector<uint8_t> samples);

    // An image file larger than this is refused unread: no icon source is
    // near it, and reading it whole would hold a save up for long.
    static constexpr size_t fileSizeLimit = size_t{64} << 20;

    // Reads the file at `path` and decodes it (see decode). Throws
    // "cannot read <path>: <reason>" when the file cannot be read or is
    // larger than fileSizeLimit.
    static Image decodeFile(const std::filesystem::path& path);

    // Decodes an image of any format that Qt's image reader knows, recognised
    // by its content, not by a name: BMP, GIF, JPEG and PNG at least. Takes
    // the first frame of an animation and applies the orientation that the
    // file records. Works on any thread and needs no Qt application object.
    // Grey sources give one channel, sources with transparency four (RGBA),
    // all others three (RGB); wider samples are reduced to 8 bits.
    // Refuses, before decoding the pixels, a source wider or taller than
    // maximumSide or one whose pixels the reader's allocation limit does not
    // allow. Every failure throws "cannot decode <sourceName>: <reason>".
    static Image decode(std::string_view bytes, std::string_view sourceName);

    // The checks of decodeFile that need no pixels: the file can be read, is
    // an image in a known format and is not too large to decode. Throws the
    // same errors. A file that passes can still fail to decode when it is
    // damaged after its header.
    static void checkFile(const std::filesystem::path& path);

    int width() const { return _width; }
    int height() const { return _height; }
    int channels() const { return _channels; }
    bool hasAlpha() const { return _channels == 2 || _channels == 4; }
    const std::vector<uint8_t>& samples() const { return _samples; }
    // The samples of the pixel at (x, y): channels() bytes.
    const uint8_t* pixel(int x, int y) const;

    // This image resized to width x height, made straight from this image.
    // The same size gives an unchanged copy. When this image's width is at
    // least the target width, each target pixel is the mean of the source
    // pixels that its area covers (box averaging); otherwise bilinear
    // interpolation. The aspect ratio is not kept. Deterministic: integer
    // arithmetic only.
    Image resized(int width, int height) const;

    // This image with its transparency laid over `background`: a pixel of
    // alpha 0 becomes the background; any other has each colour channel c set
    // to (a * c + (255 - a) * background) / 255, the remainder dropped. The
    // result has no alpha channel (grey and alpha gives grey, RGBA gives RGB;
    // a grey image over a background that is not grey gives RGB). An image
    // without alpha comes back unchanged.
    Image withoutAlpha(Rgb background) const;

    // The image as a PNG file: 8 bits per sample, the colour type of its
    // channels (grey, grey and alpha, RGB, RGBA), not interlaced, the Paeth
    // filter on every row, deflate at level 6. The same image always gives
    // the same bytes.
    std::string encodePng() const;

private:
    int _width = 0;
    int _height = 0;
    int _channels = 0;
    std::vector<uint8_t> _samples;
};

}  // namespace lockstep
