#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// A block-style YAML mapping as far as settings files need it: keys with a
// scalar value or a nested mapping, each with the byte offsets of its value
// in the text, so that a value can be rewritten in place and every other
// byte kept. Sequences, flow collections, anchors and multi-line scalars are
// passed over: their keys are listed with no value.
struct YamlEntry {
    std::string key;
    size_t keyOffset = 0;
    // The scalar as written (quotes included) and where it stands; none for a
    // nested mapping or a value this reader passes over.
    std::optional<std::string> raw;
    size_t valueOffset = 0;
    std::optional<std::string> value;  // the scalar decoded: quotes taken off, escapes read
    char quote = 0;                    // the quote around it, if any
    std::vector<YamlEntry> children;   // a nested mapping's entries

    // The entry at `path` ("web/image_path"), or null.
    const YamlEntry* find(std::string_view path) const;
};

// The top-level mapping of `text`, entries in the order written. A line that
// is no key of a mapping at its indentation ends nothing and is passed over.
std::vector<YamlEntry> scanYamlMapping(std::string_view text);

// The top-level entry named `key`, or null.
const YamlEntry* findYamlEntry(const std::vector<YamlEntry>& entries, std::string_view key);

}  // namespace lockstep
