#pragma once

#include <string>
#include <string_view>

namespace lockstep {

// A unified diff of two texts with three lines of context, under the headers
// "--- a/<path>" and "+++ b/<path>". Lockstep's rewrites keep the number of
// lines, so lines are paired one to one; when the counts differ, the part
// between the common beginning and end is shown as one change.
std::string unifiedDiff(std::string_view path, std::string_view before, std::string_view after);

}  // namespace lockstep
