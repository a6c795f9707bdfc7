#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lockstep {

// Line helpers for the records: lines are found by the byte offset at which
// they start, so a record can look at the line a value came from without
// splitting the whole file again.

// The line that starts at byte offset lineStart, without its "\n" (a "\r"
// stays part of it).
std::string_view lineAt(std::string_view text, size_t lineStart);

// Calls visit(lineStart, line) for every line that contains `literal`, from
// the first to the last, until visit returns false. Any match of a pattern
// that holds `literal` lies on such a line; a large file is thus scanned at
// the speed of a substring search.
void forEachLineContaining(std::string_view text, std::string_view literal,
                           const std::function<bool(size_t, std::string_view)>& visit);

// The text with whole lines replaced: each entry gives a line's start offset
// and its new text without "\n". Entries are in increasing order of offset,
// one per line at most. Every other byte comes back unchanged.
std::string replaceLines(std::string_view text, const std::vector<std::pair<size_t, std::string>>& replacements);

}  // namespace lockstep
