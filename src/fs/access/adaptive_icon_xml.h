#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lockstep {

// The Android resource XML that an adaptive launcher icon is made of: the
// <adaptive-icon> definition with its layers, drawables that wrap another
// (<inset>), and colour lists (values*/ files). Reading never throws; edits
// splice values and leave every other byte as it was.

enum class AdaptiveLayer { background, foreground, monochrome };
constexpr std::array<AdaptiveLayer, 3> adaptiveLayers{AdaptiveLayer::background, AdaptiveLayer::foreground,
                                                      AdaptiveLayer::monochrome};
std::string_view adaptiveLayerName(AdaptiveLayer layer);  // "background", ...

// An <inset> drawable: what it wraps and how far it is drawn in, as a
// fraction of each side (android:inset="16%"; dimensions are not fractions
// and count as none).
struct InsetDrawable {
    std::string drawable;  // the android:drawable value, "" when it wraps an inline child
    double inset = 0.0;
};

struct AdaptiveIconLayer {
    bool present = false;
    // The layer's drawable: the android:drawable value of the layer element,
    // or of an <inset> written inside it. Empty when the layer holds some
    // other inline drawable.
    std::string drawable;
    std::optional<double> inlineInset;       // set when the layer wraps its drawable in an inline <inset>
    std::optional<std::string> inlineColor;  // a layer given as <color android:color="#..."/> inline
};

struct AdaptiveIconDefinition {
    bool isAdaptiveIcon = false;  // the root element is <adaptive-icon>
    AdaptiveIconLayer background;
    AdaptiveIconLayer foreground;
    AdaptiveIconLayer monochrome;

    const AdaptiveIconLayer& layer(AdaptiveLayer which) const;
};

AdaptiveIconDefinition readAdaptiveIcon(std::string_view xml);

// The definition with `layer` set to draw `drawable`: the layer's
// android:drawable value is replaced, or that of the <inset> inside it, whose
// insets are then set to "0%" so they do not shrink the new drawable. A layer
// the definition lacks is added before </adaptive-icon> on a line of its own,
// indented as the other layers are. Every other byte stays.
std::string setAdaptiveIconLayer(std::string_view xml, AdaptiveLayer layer, std::string_view drawable);

// The definition without `layer`'s element (and the indentation and line
// end it stood on, when it had a line of its own).
std::string removeAdaptiveIconLayer(std::string_view xml, AdaptiveLayer layer);

// The root element of a drawable file: "vector", "inset", "bitmap", ...
std::string drawableRootElement(std::string_view xml);
std::optional<InsetDrawable> readInsetDrawable(std::string_view xml);

// <color name="...">VALUE</color> of a values file, by name, values trimmed.
std::map<std::string, std::string> readColorResources(std::string_view xml);
// The values file with the value of colour `name` set to `value`; unchanged
// when it defines no such colour.
std::string setColorResource(std::string_view xml, std::string_view name, std::string_view value);

// "#RGB", "#ARGB", "#RRGGBB" or "#AARRGGBB" as 0xAARRGGBB.
std::optional<uint32_t> parseColor(std::string_view value);
// "#RRGGBB", or "#AARRGGBB" when not opaque.
std::string colorText(uint32_t argb);

}  // namespace lockstep
