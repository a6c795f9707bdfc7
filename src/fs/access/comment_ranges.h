#pragma once

#include "fs/access/ecma_regex.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace lockstep {

// How a kind of settings file writes text that holds no settings.
enum class CommentSyntax {
    none,
    kotlin,   // "//" to the line end, "/* */" nested; strings skipped
    groovy,   // "//" to the line end, "/* */"; strings skipped
    xml,      // "<!-- -->" outside tags; attribute values and CDATA skipped
    pbxproj,  // "/* */" and "//" to the line end; quoted strings skipped
    yaml,     // "#" after a blank or at a line start, outside quoted scalars; and the body of a
              // block scalar ("description: |" and the lines indented under it)
};

// The byte ranges of a text that hold no settings: what its syntax makes a
// comment, and the body of a YAML block scalar, which is text, not keys. A
// value found there is not the file's value, and a save never writes there.
class CommentRanges {
public:
    using Range = std::pair<size_t, size_t>;  // [begin, end)

    CommentRanges() = default;
    // Never fails: text that breaks off (a comment that does not end) runs to the end.
    static CommentRanges of(std::string_view text, CommentSyntax syntax);

    bool empty() const { return _ranges.empty(); }
    const std::vector<Range>& ranges() const { return _ranges; }
    // The first range that holds some byte of [begin, end), or nothing.
    std::optional<Range> firstOverlap(size_t begin, size_t end) const;
    bool overlaps(size_t begin, size_t end) const { return firstOverlap(begin, end).has_value(); }
    bool contains(size_t offset) const { return overlaps(offset, offset + 1); }
    // The ranges once the bytes [begin, end), which lie outside every range,
    // are replaced by `length` bytes that open or close no comment.
    CommentRanges afterSplice(size_t begin, size_t end, size_t length) const;
    // These ranges and `more` (stretches that hold other things' values, as a
    // build script's flavour blocks), joined.
    CommentRanges with(std::vector<Range> more) const;

private:
    std::vector<Range> _ranges;  // in increasing order, not overlapping
};

// The first match of `pattern` in `line`, a line of a text that begins at
// byte `lineStart` of it, whose text up to the end of group 2 (the key and
// the value) lies outside the text's comments; a match in a comment is passed
// over and the search goes on after it.
std::optional<EcmaRegex::Match> searchOutsideComments(const EcmaRegex& pattern, std::string_view line, size_t lineStart,
                                                      const CommentRanges& comments);

}  // namespace lockstep
