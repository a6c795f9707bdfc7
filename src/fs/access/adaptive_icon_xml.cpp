/*
 * Reads and edits Android adaptive-icon XML, inset drawables and color resource files as raw text,
 * using the element and attribute offsets that xml::elements reports. Readers walk those elements
 * into plain structs or maps. Writers never rebuild the XML: each one gathers Splices (an offset
 * range plus replacement text) and hands them to applySplices, so every byte outside the edited
 * ranges stays as it was. Layer lookups all go through rootElement and then layerElement, which
 * ignore files whose root is not adaptive-icon. parseColor and colorText convert between Android
 * color strings and packed ARGB values.
 */
#include "fs/access/adaptive_icon_xml.h"

#include "fs/access/value_escaping.h"
#include "fs/access/xml_scan.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace lockstep {

std::string_view adaptiveLayerName(AdaptiveLayer layer)
{
    switch (layer) {
    case AdaptiveLayer::background: return "background";
    case AdaptiveLayer::foreground: return "foreground";
    case AdaptiveLayer::monochrome: return "monochrome";
    }
    return "";
}

const AdaptiveIconLayer& AdaptiveIconDefinition::layer(AdaptiveLayer which) const
{
    switch (which) {
    case AdaptiveLayer::background: return background;
    case AdaptiveLayer::foreground: return foreground;
    case AdaptiveLayer::monochrome: break;
    }
    // Monochrome, and any value outside the three enumerators, resolve to the monochrome member.
    return monochrome;
}

namespace {

// Only space, tab, LF and CR are stripped, from both ends.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "16%" as 0.16; anything else (dimensions such as "12dp") as none.
std::optional<double> fraction(std::string_view value)
{
    value = trimmed(value);
    if (value.empty() || value.back() != '%')
        return std::nullopt;
    double number = 0;
    // The number is copied into a std::string because a string_view slice is not NUL-terminated as
    // sscanf needs.
    if (std::sscanf(std::string(value.substr(0, value.size() - 1)).c_str(), "%lf", &number) != 1)
        return std::nullopt;
    return number / 100.0;
}

// The first element at depth 0 in document order, or null when there is none.
const xml::Element* rootElement(const std::vector<xml::Element>& all)
{
    for (const xml::Element& e : all) {
        if (e.depth == 0)
            return &e;
    }
    return nullptr;
}

// Null unless the root is adaptive-icon; otherwise the first direct child whose name is the
// layer's name.
const xml::Element* layerElement(const std::vector<xml::Element>& all, AdaptiveLayer layer)
{
    const xml::Element* root = rootElement(all);
    if (!root || root->name != "adaptive-icon")
        return nullptr;
    for (const xml::Element* child : xml::children(all, *root)) {
        if (child->name == adaptiveLayerName(layer))
            return child;
    }
    return nullptr;
}

const xml::Element* firstChild(const std::vector<xml::Element>& all, const xml::Element& parent)
{
    const std::vector<const xml::Element*> kids = xml::children(all, parent);
    return kids.empty() ? nullptr : kids.front();
}

// Replaces text[begin, end) with text; begin == end makes it a pure insertion.
struct Splice {
    size_t begin;
    size_t end;
    std::string text;
};

// Splices are sorted by begin and must not overlap. Example: "abcdef" with {1,3,"X"} and {4,4,"Y"}
// copies "a", "X", skips to 3, copies "d", "Y", then "ef", giving "aXdYef".
std::string applySplices(std::string_view text, std::vector<Splice> splices)
{
    std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
    std::string out;
    size_t at = 0;
    for (const Splice& s : splices) {
        out.append(text.substr(at, s.begin - at));
        out.append(s.text);
        at = s.end;
    }
    out.append(text.substr(at));
    return out;
}

// The whitespace from the start of the line up to `pos`, when only
// whitespace stands there; else none.
std::optional<std::string_view> indentBefore(std::string_view text, size_t pos)
{
    // Walks back to just after the previous '\n' or to the start of the text. A tag at the very
    // start of a line yields an empty indent, which is still a value.
    size_t lineStart = pos;
    while (lineStart > 0 && text[lineStart - 1] != '\n')
        --lineStart;
    std::string_view indent = text.substr(lineStart, pos - lineStart);
    for (char c : indent) {
        if (c != ' ' && c != '\t')
            return std::nullopt;
    }
    return indent;
}

}  // namespace

// Per layer, a drawable attribute on the layer element wins; otherwise only the first child is
// looked at: an inset gives its drawable and fraction, a color its raw android:color.
AdaptiveIconDefinition readAdaptiveIcon(std::string_view xmlText)
{
    AdaptiveIconDefinition definition;
    const std::vector<xml::Element> all = xml::elements(xmlText);
    const xml::Element* root = rootElement(all);
    definition.isAdaptiveIcon = root && root->name == "adaptive-icon";
    for (AdaptiveLayer which : adaptiveLayers) {
        const xml::Element* element = layerElement(all, which);
        if (!element)
            continue;
        // layer() only has a const overload; the cast writes into the local, non-const definition.
        AdaptiveIconLayer& layer = const_cast<AdaptiveIconLayer&>(definition.layer(which));
        layer.present = true;
        if (const xml::Attribute* drawable = element->attribute("android:drawable")) {
            layer.drawable = decodeXmlText(drawable->value);
            continue;
        }
        const xml::Element* inner = firstChild(all, *element);
        if (!inner)
            continue;
        if (inner->name == "inset") {
            if (const xml::Attribute* drawable = inner->attribute("android:drawable"))
                layer.drawable = decodeXmlText(drawable->value);
            const xml::Attribute* inset = inner->attribute("android:inset");
            // A non-percentage inset such as "12dp", or no inset at all, reads as 0.
            layer.inlineInset = inset ? fraction(inset->value).value_or(0.0) : 0.0;
        } else if (inner->name == "color") {
            if (const xml::Attribute* color = inner->attribute("android:color"))
                layer.inlineColor = std::string(color->value);
        }
    }
    return definition;
}

// When the layer is missing, a new self-closing element is added before the root's end tag; a
// missing, foreign or self-closing root leaves the text unchanged.
std::string setAdaptiveIconLayer(std::string_view xmlText, AdaptiveLayer layer, std::string_view drawable)
{
    const std::vector<xml::Element> all = xml::elements(xmlText);
    const xml::Element* element = layerElement(all, layer);
    if (!element) {
        const xml::Element* root = rootElement(all);
        if (!root || root->name != "adaptive-icon" || root->selfClosing)
            return std::string(xmlText);
        // Searching back from the last byte of the root finds the "</" of its own end tag.
        const size_t closeTag = xmlText.rfind("</", root->end - 1);
        // Indented as the layers are, on a line of its own before the end tag.
        std::string indent = "    ";
        // Takes the indent of the last child that sits on its own line, else four spaces.
        for (const xml::Element* child : xml::children(all, *root)) {
            if (std::optional<std::string_view> found = indentBefore(xmlText, child->begin))
                indent = std::string(*found);
        }
        std::string added =
            "<" + std::string(adaptiveLayerName(layer)) + " android:drawable=\"" + std::string(drawable) + "\"/>";
        const std::optional<std::string_view> closeIndent = indentBefore(xmlText, closeTag);
        if (closeIndent) {
            const size_t lineStart = closeTag - closeIndent->size();
            // The byte two before the close tag's line start is '\r' when the previous line ended
            // in CRLF, so the new line reuses that ending.
            const bool crlf = lineStart >= 2 && xmlText[lineStart - 2] == '\r';
            return applySplices(xmlText, {{lineStart, lineStart, indent + added + (crlf ? "\r\n" : "\n")}});
        }
        // The end tag shares its line with other text, so the element goes in directly before "</"
        // with no newline.
        return applySplices(xmlText, {{closeTag, closeTag, added}});
    }
    std::vector<Splice> splices;
    if (const xml::Attribute* attribute = element->attribute("android:drawable")) {
        splices.push_back({attribute->valueBegin, attribute->valueEnd, std::string(drawable)});
    } else if (const xml::Element* inner = firstChild(all, *element); inner && inner->name == "inset") {
        if (const xml::Attribute* attribute = inner->attribute("android:drawable")) {
            splices.push_back({attribute->valueBegin, attribute->valueEnd, std::string(drawable)});
        } else {
            // An inset around an inline drawable: the inset takes our drawable instead.
            const size_t nameEnd = inner->begin + 1 + inner->name.size();
            splices.push_back({nameEnd, nameEnd, " android:drawable=\"" + std::string(drawable) + "\""});
            if (!inner->selfClosing) {
                const size_t tagEnd = inner->startTagEnd;
                // Replaces the start tag's '>' through the element's end with "/>", dropping the
                // inline content and end tag; e.g. <inset android:inset="16%"><shape/></inset>
                // becomes <inset android:drawable="@x" android:inset="0%"/>.
                splices.push_back({tagEnd - 1, inner->end, "/>"});
            }
        }
        // Every inset attribute on the inset is set to 0%, so no inset is kept around the new
        // drawable.
        for (const xml::Attribute& a : inner->attributes) {
            if (a.name == "android:inset" || a.name == "android:insetLeft" || a.name == "android:insetTop" ||
                a.name == "android:insetRight" || a.name == "android:insetBottom")
                splices.push_back({a.valueBegin, a.valueEnd, "0%"});
        }
    } else {
        // Some other inline drawable: the layer element takes the attribute,
        // and what it held goes.
        const size_t nameEnd = element->begin + 1 + element->name.size();
        splices.push_back({nameEnd, nameEnd, " android:drawable=\"" + std::string(drawable) + "\""});
        if (!element->selfClosing)
            splices.push_back({element->startTagEnd - 1, element->end, "/>"});
    }
    return applySplices(xmlText, splices);
}

// A missing layer returns the text unchanged.
std::string removeAdaptiveIconLayer(std::string_view xmlText, AdaptiveLayer layer)
{
    const std::vector<xml::Element> all = xml::elements(xmlText);
    const xml::Element* element = layerElement(all, layer);
    if (!element)
        return std::string(xmlText);
    size_t begin = element->begin;
    size_t end = element->end;
    // Whole-line removal happens only when nothing but spaces or tabs follow the element before LF
    // or CRLF; otherwise just the element's own span goes.
    if (std::optional<std::string_view> indent = indentBefore(xmlText, begin)) {
        // On a line of its own: the whole line goes.
        size_t after = end;
        while (after < xmlText.size() && (xmlText[after] == ' ' || xmlText[after] == '\t'))
            ++after;
        if (after < xmlText.size() && xmlText[after] == '\r' && after + 1 < xmlText.size() &&
            xmlText[after + 1] == '\n')
            after += 2;
        else if (after < xmlText.size() && xmlText[after] == '\n')
            after += 1;
        else
            after = end;
        if (after != end) {
            // Moves begin back over the indent to the line start, so "    <monochrome .../>\n"
            // vanishes entirely.
            begin -= indent->size();
            end = after;
        }
    }
    return applySplices(xmlText, {{begin, end, ""}});
}

// Empty when the text has no root element.
std::string drawableRootElement(std::string_view xmlText)
{
    const std::vector<xml::Element> all = xml::elements(xmlText);
    const xml::Element* root = rootElement(all);
    return root ? std::string(root->name) : std::string();
}

// Only the uniform android:inset is read; per-side insets are ignored.
std::optional<InsetDrawable> readInsetDrawable(std::string_view xmlText)
{
    const std::vector<xml::Element> all = xml::elements(xmlText);
    const xml::Element* root = rootElement(all);
    if (!root || root->name != "inset")
        return std::nullopt;
    InsetDrawable inset;
    if (const xml::Attribute* drawable = root->attribute("android:drawable"))
        inset.drawable = decodeXmlText(drawable->value);
    if (const xml::Attribute* amount = root->attribute("android:inset"))
        inset.inset = fraction(amount->value).value_or(0.0);
    return inset;
}

// Every non-self-closing color element with a name, at any depth; its value is the trimmed text
// between the start tag and its end tag. emplace keeps the first of duplicate names.
std::map<std::string, std::string> readColorResources(std::string_view xmlText)
{
    std::map<std::string, std::string> colors;
    for (const xml::Element& e : xml::elements(xmlText)) {
        if (e.name != "color" || e.selfClosing)
            continue;
        const xml::Attribute* name = e.attribute("name");
        const size_t close = xmlText.rfind("</", e.end - 1);
        // Skips elements whose end tag cannot be found after the start tag.
        if (!name || close == std::string_view::npos || close < e.startTagEnd)
            continue;
        colors.emplace(std::string(name->value),
                       std::string(trimmed(xmlText.substr(e.startTagEnd, close - e.startTagEnd))));
    }
    return colors;
}

// Rewrites every color element with this name; when none matches, no splices are made and the text
// returns unchanged.
std::string setColorResource(std::string_view xmlText, std::string_view name, std::string_view value)
{
    std::vector<Splice> splices;
    for (const xml::Element& e : xml::elements(xmlText)) {
        const xml::Attribute* attribute = e.attribute("name");
        if (e.name != "color" || e.selfClosing || !attribute || attribute->value != name)
            continue;
        const size_t close = xmlText.rfind("</", e.end - 1);
        if (close == std::string_view::npos || close < e.startTagEnd)
            continue;
        // The value keeps the whitespace around it.
        const std::string_view inner = xmlText.substr(e.startTagEnd, close - e.startTagEnd);
        const std::string_view core = trimmed(inner);
        // For "<color name="a">  #fff </color>" the core "#fff" is replaced and both spaces stay;
        // an empty body gets the value inserted right after the start tag.
        const size_t begin =
            core.empty() ? e.startTagEnd : e.startTagEnd + static_cast<size_t>(core.data() - inner.data());
        splices.push_back({begin, begin + core.size(), std::string(value)});
    }
    return applySplices(xmlText, splices);
}

// Accepts '#' followed by 3, 4, 6 or 8 hex digits of either case; anything else, including a bare
// '#', is none.
std::optional<uint32_t> parseColor(std::string_view value)
{
    value = trimmed(value);
    if (value.empty() || value[0] != '#')
        return std::nullopt;
    value.remove_prefix(1);
    uint32_t digits = 0;
    for (char c : value) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // More than eight digits wrap the unsigned accumulator, but such lengths are then rejected
        // by the switch.
        digits = digits * 16 + static_cast<uint32_t>(d);
    }
    // Multiplying a nibble by 17 doubles the digit: 0xA * 17 = 0xAA.
    auto expand = [](uint32_t nibble) { return nibble * 17; };
    switch (value.size()) {
    case 3:
        // #RGB gets an opaque alpha: "#f80" becomes 0xFFFF8800.
        return 0xff000000u | expand((digits >> 8) & 15) << 16 | expand((digits >> 4) & 15) << 8 | expand(digits & 15);
    case 4:
        // #ARGB expands each of its four nibbles.
        return expand((digits >> 12) & 15) << 24 | expand((digits >> 8) & 15) << 16 | expand((digits >> 4) & 15) << 8 |
               expand(digits & 15);
    // #RRGGBB gets an opaque alpha; #AARRGGBB is taken as it stands.
    case 6: return 0xff000000u | digits;
    case 8: return digits;
    default: return std::nullopt;
    }
}

// Opaque colors print as six uppercase digits, others as eight: 0xFFFF8800 gives "#FF8800",
// 0x80FF8800 gives "#80FF8800"; sixteen bytes hold '#', eight digits and the NUL.
std::string colorText(uint32_t argb)
{
    char buffer[16];
    if ((argb >> 24) == 0xff)
        std::snprintf(buffer, sizeof buffer, "#%06X", argb & 0xffffffu);
    else
        std::snprintf(buffer, sizeof buffer, "#%08X", argb);
    return buffer;
}

}  // namespace lockstep
