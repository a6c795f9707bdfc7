#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lockstep {

// An app icon set's Contents.json: the image entries it lists, read with a
// small JSON scanner that keeps each entry's place in the text, so that an
// edit adds what is missing and leaves every other byte as it was.

struct IconSetEntry {
    std::string size;      // "20x20", "83.5x83.5"; "" when missing
    std::string idiom;     // "iphone", "ipad", "ios-marketing", "universal", "mac", "watch", ...
    std::string scale;     // "2x"; "" when missing (a universal entry is then 1x)
    std::string platform;  // "ios", "watchos", ... or ""
    std::optional<std::string> filename;
    std::string appearance;  // the luminosity appearance: "" (any), "dark" or "tinted"
    size_t begin = 0;        // offsets of the entry object's braces in the text
    size_t end = 0;          // just past its '}'

    // The edge in pixels, size x scale rounded; none when the size or scale
    // cannot be read or the entry is not square.
    std::optional<int> pixels() const;
};

struct IconSetContents {
    bool valid = false;  // a JSON object with an "images" array
    std::vector<IconSetEntry> entries;
    size_t imagesEnd = 0;  // offset of the "images" array's ']'
};

IconSetContents readIconSetContents(std::string_view json);

// The text with "filename" : NAME added as the first member of `entry`, in
// the spacing and indentation of the entry's own members.
std::string addIconSetFilename(std::string_view json, const IconSetEntry& entry, std::string_view filename);

// The text with a new entry of `members` (string values, in order) at the end
// of the "images" array, laid out as the last entry is.
std::string appendIconSetEntry(std::string_view json, const IconSetContents& contents,
                               const std::vector<std::pair<std::string, std::string>>& members);

// `value` as a JSON string literal, quotes included.
std::string jsonLiteral(std::string_view value);

}  // namespace lockstep
