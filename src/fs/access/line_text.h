#pragma once

#include <cstddef>
#include <array>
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


// The reason given for a value that would not read back when no plainer rule
// explains it: what a later load would show instead, or that it would find none.
inline std::string readBackReason(const std::string* readBack)
{
    return readBack ? "would read back as \"" + *readBack + "\"" : "would not be found in the file again";
}


// When an updated text would not load again at all, which settings are to
// blame: the changed ones whose value breaks a rule of its own; failing that,
// every changed one; failing that (nothing changed), every one.
template <size_t N>
std::array<bool, N> settingsToBlame(const std::array<bool, N>& changed, const std::array<bool, N>& breaksRule)
{
    std::array<bool, N> blame{};
    bool any = false;
    for (size_t i = 0; i < N; ++i) {
        blame[i] = changed[i] && breaksRule[i];
        any = any || blame[i];
    }
    if (any)
        return blame;
    for (size_t i = 0; i < N; ++i) {
        blame[i] = changed[i];
        any = any || blame[i];
    }
    if (any)
        return blame;
    blame.fill(true);
    return blame;
}

}  // namespace lockstep
