/*
 * Free functions that build and reshape images for launcher icons: filling, widening to RGBA,
 * centring on a canvas, masking to a circle or rounded square with smoothed edges, greying,
 * reading a uniform border colour, compositing and cropping. Every function except greyscale
 * passes its input through toRgba first, so what it returns has four channels with straight alpha.
 * Each returns a new Image and keeps no state, so calls can come in any order.
 */
#include "fs/icons/image_ops.h"

#include "error.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lockstep {

// `argb` packs alpha in the top byte, then red, green, blue; samples are stored RGBA, so
// 0x80FF0000 gives 255, 0, 0, 128 per pixel. A zero size makes the Image constructor throw.
Image solidImage(int width, int height, uint32_t argb)
{
    std::vector<uint8_t> samples(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < samples.size(); i += 4) {
        samples[i] = static_cast<uint8_t>(argb >> 16);
        samples[i + 1] = static_cast<uint8_t>(argb >> 8);
        samples[i + 2] = static_cast<uint8_t>(argb);
        samples[i + 3] = static_cast<uint8_t>(argb >> 24);
    }
    return Image(width, height, 4, std::move(samples));
}

// Grey is copied into all three colour channels; alpha comes from the second channel of
// grey-and-alpha, else is 255.
Image toRgba(const Image& image)
{
    if (image.channels() == 4)
        return image;
    const size_t pixels = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
    std::vector<uint8_t> out(pixels * 4);
    const std::vector<uint8_t>& in = image.samples();
    const int c = image.channels();
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = in.data() + i * static_cast<size_t>(c);
        uint8_t* q = out.data() + i * 4;
        if (c <= 2) {
            q[0] = q[1] = q[2] = p[0];
            q[3] = c == 2 ? p[1] : 255;
        } else {
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            q[3] = 255;
        }
    }
    return Image(image.width(), image.height(), 4, std::move(out));
}

// Expects inner between 1 and canvas. The image is scaled to inner x inner (aspect not kept) and
// its top-left put at (canvas - inner) / 2 on a transparent canvas: canvas 1024, inner 823 gives
// offset 100, leaving the odd pixel of margin on the right and bottom.
Image centredOnCanvas(const Image& image, int canvas, int inner)
{
    const Image scaled =
        toRgba(image.width() == inner && image.height() == inner ? image : image.resized(inner, inner));
    std::vector<uint8_t> out(static_cast<size_t>(canvas) * static_cast<size_t>(canvas) * 4, 0);
    const int offset = (canvas - inner) / 2;
    const size_t rowBytes = static_cast<size_t>(inner) * 4;
    for (int y = 0; y < inner; ++y) {
        const uint8_t* from = scaled.samples().data() + static_cast<size_t>(y) * rowBytes;
        uint8_t* to = out.data() +
                      (static_cast<size_t>(y + offset) * static_cast<size_t>(canvas) + static_cast<size_t>(offset)) * 4;
        std::copy(from, from + rowBytes, to);
    }
    return Image(canvas, canvas, 4, std::move(out));
}

namespace {

// How much of the pixel (x, y) lies inside the shape, in 1/16ths, sampled on
// a 4 x 4 grid.
template <typename Inside>
int coverage(int x, int y, const Inside& inside)
{
    int covered = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            // Sample points sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in each direction,
            // so the result runs from 0 to 16.
            if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0))
                ++covered;
        }
    }
    return covered;
}

// Scales each pixel's alpha by its coverage / 16, truncated: alpha 255 at coverage 8 becomes 127.
// Fully covered pixels keep their alpha unchanged.
template <typename Inside>
Image withCoverage(const Image& image, const Inside& inside)
{
    Image rgba = toRgba(image);
    std::vector<uint8_t> out = rgba.samples();
    for (int y = 0; y < rgba.height(); ++y) {
        for (int x = 0; x < rgba.width(); ++x) {
            const int covered = coverage(x, y, inside);
            if (covered == 16)
                continue;
            uint8_t& alpha =
                out[(static_cast<size_t>(y) * static_cast<size_t>(rgba.width()) + static_cast<size_t>(x)) * 4 + 3];
            alpha = static_cast<uint8_t>(alpha * covered / 16);
        }
    }
    return Image(rgba.width(), rgba.height(), 4, std::move(out));
}

}  // namespace

Image maskedToCircle(const Image& image)
{
    return masked(image, LauncherMask::circle);
}

Image masked(const Image& image, LauncherMask mask, double cornerFraction)
{
    const double w = image.width();
    const double h = image.height();
    switch (mask) {
    case LauncherMask::none: return toRgba(image);
    case LauncherMask::circle: {
        // The circle's radius is half the shorter side, centred on the image centre, so a
        // non-square image keeps transparent bands on its longer sides.
        const double r = std::min(w, h) / 2.0;
        return withCoverage(image, [&](double px, double py) {
            const double dx = px - w / 2.0;
            const double dy = py - h / 2.0;
            return dx * dx + dy * dy <= r * r;
        });
    }
    case LauncherMask::roundedSquare: {
        // Clamping the point into the rectangle inset by r gives the nearest corner centre; inside
        // the straight edges dx and dy are 0 and the point counts as inside.
        const double r = std::min(w, h) * cornerFraction;
        return withCoverage(image, [&](double px, double py) {
            const double cx = std::clamp(px, r, w - r);
            const double cy = std::clamp(py, r, h - r);
            const double dx = px - cx;
            const double dy = py - cy;
            return dx * dx + dy * dy <= r * r;
        });
    }
    }
    // Reached only for a mask value outside the enumeration; the image is then unmasked.
    return toRgba(image);
}

Image greyscale(const Image& image)
{
    // One- and two-channel images are already grey and come back unchanged.
    if (image.channels() <= 2)
        return image;
    const size_t pixels = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
    const int c = image.channels();
    std::vector<uint8_t> out(image.samples());
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = out.data() + i * static_cast<size_t>(c);
        // Luma with weights 0.299, 0.587, 0.114, rounded: pure red (255, 0, 0) gives 76. Alpha is
        // left as it was.
        const int y = (299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000;
        p[0] = p[1] = p[2] = static_cast<uint8_t>(y);
    }
    return Image(image.width(), image.height(), c, std::move(out));
}

std::optional<uint32_t> uniformBorderColor(const Image& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    const Image rgba = toRgba(image);
    const uint8_t* first = rgba.pixel(0, 0);
    auto same = [&](int x, int y) {
        const uint8_t* p = rgba.pixel(x, y);
        return p[0] == first[0] && p[1] == first[1] && p[2] == first[2] && p[3] == first[3];
    };
    // A border that is not fully opaque never counts as uniform.
    if (first[3] != 255)
        return std::nullopt;
    for (int x = 0; x < rgba.width(); ++x) {
        if (!same(x, 0) || !same(x, rgba.height() - 1))
            return std::nullopt;
    }
    for (int y = 0; y < rgba.height(); ++y) {
        if (!same(0, y) || !same(rgba.width() - 1, y))
            return std::nullopt;
    }
    // The colour comes back as 0xAARRGGBB with alpha always ff.
    return 0xff000000u | uint32_t(first[0]) << 16 | uint32_t(first[1]) << 8 | uint32_t(first[2]);
}

Image composedOver(const Image& bottom, const Image& top)
{
    if (bottom.width() != top.width() || bottom.height() != top.height())
        throw Error("cannot compose images of different sizes");
    const Image b = toRgba(bottom);
    const Image t = toRgba(top);
    std::vector<uint8_t> out(b.samples().size());
    for (size_t i = 0; i < out.size(); i += 4) {
        const int ta = t.samples()[i + 3];
        const int ba = b.samples()[i + 3];
        // Source-over with straight alpha: a top alpha of 128 over an opaque bottom gives 128 *
        // 255 + 255 * 127 = 65025, which is alpha 255.
        const int outA255 = ta * 255 + ba * (255 - ta);  // alpha scaled by 255
        out[i + 3] = static_cast<uint8_t>((outA255 + 127) / 255);
        for (size_t k = 0; k < 3; ++k) {
            if (outA255 == 0) {
                out[i + k] = 0;
                continue;
            }
            // Dividing by the combined alpha turns the weighted sum back into a straight colour;
            // where both pixels are fully transparent the colour is set to 0 instead.
            const int value =
                (t.samples()[i + k] * ta * 255 + b.samples()[i + k] * ba * (255 - ta) + outA255 / 2) / outA255;
            out[i + k] = static_cast<uint8_t>(std::clamp(value, 0, 255));
        }
    }
    return Image(b.width(), b.height(), 4, std::move(out));
}

// x and y may be negative or reach past the edges: any part of the size x size square outside the
// source stays transparent black.
Image cropped(const Image& image, int x, int y, int size)
{
    const Image rgba = toRgba(image);
    std::vector<uint8_t> out(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            const int sx = x + col;
            const int sy = y + row;
            if (sx < 0 || sy < 0 || sx >= rgba.width() || sy >= rgba.height())
                continue;
            std::copy_n(rgba.pixel(sx, sy), 4,
                        out.data() +
                            (static_cast<size_t>(row) * static_cast<size_t>(size) + static_cast<size_t>(col)) * 4);
        }
    }
    return Image(size, size, 4, std::move(out));
}

}  // namespace lockstep
