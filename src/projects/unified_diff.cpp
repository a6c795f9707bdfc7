/*
 * Produces a unified diff of two texts. changes finds the differing stretches: line by line when
 * both texts have the same number of lines, or else as one block between their common beginning
 * and end. unifiedDiff groups stretches whose three-line contexts touch into hunks and writes each
 * hunk's header, then its context, removed and added lines. Identical texts give an empty string.
 */
#include "projects/unified_diff.h"

#include "fs/access/text_file.h"

#include <algorithm>
#include <vector>

namespace lockstep {

namespace {

constexpr size_t context = 3;

struct Change {
    size_t firstBefore, countBefore;  // lines removed
    size_t firstAfter, countAfter;    // lines added
};

// With equal counts, each run of differing lines at the same index becomes one change of equal
// size, and the loop then steps past the run's end, which is an equal line or the end of the text:
// a=[x,y,z], b=[x,q,z] gives {1,1,1,1}.
std::vector<Change> changes(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b)
{
    std::vector<Change> found;
    if (a.size() == b.size()) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == b[i])
                continue;
            size_t end = i;
            while (end < a.size() && a[end] != b[end])
                ++end;
            found.push_back({i, end - i, i, end - i});
            i = end;
        }
        return found;
    }
    size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    size_t suffix = 0;
    // The suffix stops before it reaches the prefix in either text, so no line is counted twice:
    // a=[x,y,z], b=[x,z] gives prefix 1, suffix 1 and the change {1,1,1,0}.
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    found.push_back({prefix, a.size() - prefix - suffix, prefix, b.size() - prefix - suffix});
    return found;
}

std::string range(size_t first, size_t count)
{
    // Line numbers count from 1; an empty range names the line before it.
    const size_t start = count == 0 ? first : first + 1;
    // A count of 1 is written alone: first 4 gives "5" with count 1, "4,0" with count 0 and "5,3"
    // with count 3.
    return std::to_string(start) + (count == 1 ? "" : "," + std::to_string(count));
}

}  // namespace

std::string unifiedDiff(std::string_view path, std::string_view before, std::string_view after)
{
    const std::vector<std::string_view> a = splitLines(before);
    const std::vector<std::string_view> b = splitLines(after);
    const std::vector<Change> all = changes(a, b);
    if (all.empty())
        return {};

    std::string out;
    out.append("--- a/").append(path).append("\n+++ b/").append(path).append("\n");
    size_t i = 0;
    while (i < all.size()) {
        // Changes whose context touches are one hunk.
        size_t j = i;
        // A following change joins when it starts within 2 * context lines of where this one ends,
        // so their contexts meet: a change ending at index 3 merges with one starting at 9.
        while (j + 1 < all.size() && all[j + 1].firstBefore <= all[j].firstBefore + all[j].countBefore + 2 * context)
            ++j;
        // The old-to-new offset is taken from the hunk's first change; it is zero with equal line
        // counts, and unequal counts give only one change.
        const long shift = static_cast<long>(all[i].firstAfter) - static_cast<long>(all[i].firstBefore);
        const size_t startBefore = all[i].firstBefore - std::min(all[i].firstBefore, context);
        const size_t endBefore = std::min(a.size(), all[j].firstBefore + all[j].countBefore + context);
        const size_t endAfter = std::min(b.size(), all[j].firstAfter + all[j].countAfter + context);
        const size_t startAfter = static_cast<size_t>(static_cast<long>(startBefore) + shift);
        out.append("@@ -")
            .append(range(startBefore, endBefore - startBefore))
            .append(" +")
            .append(range(startAfter, endAfter - startAfter))
            .append(" @@\n");
        size_t line = startBefore;
        // For each change, the unchanged lines before it come from `a`, then its removed and its
        // added lines; line then jumps past the removed ones.
        for (size_t k = i; k <= j; ++k) {
            for (; line < all[k].firstBefore; ++line)
                out.append(" ").append(a[line]).append("\n");
            for (size_t n = 0; n < all[k].countBefore; ++n)
                out.append("-").append(a[all[k].firstBefore + n]).append("\n");
            for (size_t n = 0; n < all[k].countAfter; ++n)
                out.append("+").append(b[all[k].firstAfter + n]).append("\n");
            line = all[k].firstBefore + all[k].countBefore;
        }
        for (; line < endBefore; ++line)
            out.append(" ").append(a[line]).append("\n");
        i = j + 1;
    }
    return out;
}

}  // namespace lockstep
