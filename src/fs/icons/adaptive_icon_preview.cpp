/*
 * Draws Android adaptive launcher icons as images for previews. Each layer is rendered onto a
 * square canvas one and a half times the requested size, standing for the 108 dp layer, the layers
 * are laid over one another bottom up, and shown crops the middle 72 dp, scales it to the
 * requested size and applies the launcher mask. In composeAdaptiveIcon a layer that throws
 * lockstep::Error while drawing is left out and the rest still drawn; composeReplacementPreview
 * builds its layers from the chosen image files and gives none when any of them cannot be read.
 */
#include "fs/icons/adaptive_icon_preview.h"

#include "error.h"
#include "fs/access/text_file.h"
#include "fs/icons/vector_drawable.h"

#include <algorithm>
#include <cmath>

namespace lockstep {

namespace {

// inked takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7 of these values.
constexpr uint32_t themedInk = 0xff1f3a5fu;
constexpr uint32_t themedPaper = 0xffd6e4f5u;

// The part of the canvas a layer drawn in by `inset` covers, or none when nothing is left.
std::optional<int> innerSide(int canvas, double inset)
{
    // The inset is a fraction of each side: a canvas of 162 with inset 0.25 leaves 81, and an
    // inset of 0.5 or more leaves nothing.
    const int inner = static_cast<int>(std::lround(canvas * (1.0 - 2.0 * inset)));
    return inner > 0 ? std::optional(std::min(inner, canvas)) : std::nullopt;
}

// A layer at `canvas` pixels (108 dp), or none when it cannot be drawn.
std::optional<Image> layerImage(const std::filesystem::path& projectDir, const AndroidIconLayer& layer, int canvas)
{
    switch (layer.kind) {
    // A colour layer fills the whole canvas; its inset is not applied.
    case AndroidIconLayer::Kind::color: return solidImage(canvas, canvas, *layer.color);
    case AndroidIconLayer::Kind::bitmap: {
        const std::optional<int> inner = innerSide(canvas, layer.inset);
        if (!inner)
            return std::nullopt;
        try {
            const Image source = Image::decodeFile(projectDir / *layer.file);
            // Without an inset the bitmap is stretched to the canvas; otherwise it is centred in
            // the inner square.
            return *inner == canvas ? toRgba(source.resized(canvas, canvas)) : centredOnCanvas(source, canvas, *inner);
        } catch (const Error&) {
            return std::nullopt;
        }
    }
    case AndroidIconLayer::Kind::vector: {
        const std::optional<int> inner = innerSide(canvas, layer.inset);
        if (!inner)
            return std::nullopt;
        try {
            // The vector is drawn at the inner size itself rather than scaled afterwards.
            return centredOnCanvas(vectorLayerImage(projectDir, layer, *inner), canvas, *inner);
        } catch (const Error&) {
            return std::nullopt;
        }
    }
    case AndroidIconLayer::Kind::none:
    // Empty and unrecognised layers give no image, so their part of the icon stays transparent.
    case AndroidIconLayer::Kind::unknown: break;
    }
    return std::nullopt;
}

// The middle 72 dp of the 108 dp layers, scaled to `size` and masked.
Image shown(const Image& layers, int size, LauncherMask mask)
{
    const int canvas = layers.width();
    // With a canvas of 162 the viewport is 108, cropped from offset 27 on both axes.
    const int viewport = canvas * 72 / 108;
    const Image middle = cropped(layers, (canvas - viewport) / 2, (canvas - viewport) / 2, viewport);
    // canvasFor makes most sizes match: 108 gives a canvas of 162 and a viewport of 108; 73 gives
    // 109 and 72, so it is resized.
    return masked(middle.width() == size ? middle : middle.resized(size, size), mask);
}

// The shape of `image` (its alpha) in ink.
Image inked(const Image& image, uint32_t ink)
{
    const Image rgba = toRgba(image);
    std::vector<uint8_t> samples = rgba.samples();
    // Only red, green and blue are replaced; each pixel keeps its alpha, which carries the shape.
    for (size_t i = 0; i < samples.size(); i += 4) {
        samples[i] = static_cast<uint8_t>(ink >> 16);
        samples[i + 1] = static_cast<uint8_t>(ink >> 8);
        samples[i + 2] = static_cast<uint8_t>(ink);
    }
    return Image(rgba.width(), rgba.height(), 4, std::move(samples));
}

int canvasFor(int size)
{
    // Layers drawn at 108/72 of the shown size, so the middle is shown 1:1.
    return size * 3 / 2;
}

}  // namespace

Image vectorLayerImage(const std::filesystem::path& projectDir, const AndroidIconLayer& layer, int side)
{
    // The drawable is read relative to the project folder and drawn with the layer's colours; the
    // file name goes into any error.
    return renderVectorDrawable(readFile(projectDir, *layer.file), side, side, layer.colors, *layer.file);
}

uint32_t defaultAdaptiveBackground(const Image& image)
{
    return uniformBorderColor(image).value_or(0xffffffffu);
}

std::optional<Image> composeAdaptiveIcon(const std::filesystem::path& projectDir, const AndroidAdaptiveIcon& icon,
                                         int size, LauncherMask mask, bool monochromeOnly)
{
    const int canvas = canvasFor(size);
    // Only a missing monochrome layer gives none; one that cannot be drawn leaves the plain paper
    // showing.
    if (monochromeOnly) {
        if (icon.monochrome.kind == AndroidIconLayer::Kind::none)
            return std::nullopt;
        Image layers = solidImage(canvas, canvas, themedPaper);
        if (std::optional<Image> shape = layerImage(projectDir, icon.monochrome, canvas))
            layers = composedOver(layers, inked(*shape, themedInk));
        return shown(layers, size, mask);
    }
    // Transparent base, then background, then foreground: the order decides which layer covers the
    // other.
    Image layers = solidImage(canvas, canvas, 0);
    if (std::optional<Image> background = layerImage(projectDir, icon.background, canvas))
        layers = composedOver(layers, *background);
    if (std::optional<Image> foreground = layerImage(projectDir, icon.foreground, canvas))
        layers = composedOver(layers, *foreground);
    return shown(layers, size, mask);
}

std::optional<Image> composeReplacementPreview(const LauncherIconChoice& choice, int size, LauncherMask mask,
                                               bool monochromeOnly)
{
    const int canvas = canvasFor(size);
    // The foreground fills exactly the shown 72 dp: a size of 108 gives a canvas of 162 and an
    // inner side of 108.
    const int inner = canvas * 72 / 108;
    try {
        if (monochromeOnly) {
            if (!choice.monochromeImage)
                return std::nullopt;
            const Image shape = centredOnCanvas(Image::decodeFile(*choice.monochromeImage), canvas, inner);
            return shown(composedOver(solidImage(canvas, canvas, themedPaper), inked(shape, themedInk)), size, mask);
        }
        const Image main = Image::decodeFile(choice.image);
        // A background image is stretched over the canvas; otherwise the chosen colour, else one
        // derived from the main image, fills it.
        Image layers =
            choice.backgroundImage
                ? toRgba(Image::decodeFile(*choice.backgroundImage).resized(canvas, canvas))
                : solidImage(canvas, canvas, choice.backgroundColor.value_or(defaultAdaptiveBackground(main)));
        layers = composedOver(layers, centredOnCanvas(main, canvas, inner));
        return shown(layers, size, mask);
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace lockstep
