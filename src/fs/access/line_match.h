#pragma once

#include "fs/access/ecma_regex.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// The line rewrite shared by every settings file: the first match of the
// pattern in the line is replaced by group 1, the new value and group 3; the
// text of the line before and after the match stays unchanged.
std::string replaceValue(std::string_view line, const EcmaRegex::Match& match, std::string_view value);

// Finds one value: group 2 of the first line in which the pattern is found.
// Made fresh for one load.
class SingleLineMatch {
public:
    explicit SingleLineMatch(const EcmaRegex& pattern) : _pattern(&pattern) {}

    // Throws lockstep::Error "called tryLine when satisfied" once satisfied.
    bool tryLine(std::string_view line);

    const EcmaRegex& pattern() const { return *_pattern; }
    const std::optional<std::string>& value() const { return _value; }
    bool satisfied() const { return _satisfied; }

private:
    const EcmaRegex* _pattern;
    std::optional<std::string> _value;
    bool _satisfied = false;
};

// Rewrites one value on the first line in which the pattern is found.
// Made fresh for one save.
class SingleLineUpdate {
public:
    SingleLineUpdate(const EcmaRegex& pattern, std::string value) : _pattern(&pattern), _value(std::move(value)) {}

    // The rewritten line, or nothing when the pattern is not found in it.
    std::optional<std::string> tryReplace(std::string_view line);

    const std::string& value() const { return _value; }
    bool satisfied() const { return _satisfied; }

private:
    const EcmaRegex* _pattern;
    std::string _value;
    bool _satisfied = false;
};

// Scans the lines from first to last: each line feeds at most one matcher, the
// first one in the given order that is not yet satisfied and whose pattern is
// found in it.
void scanLines(const std::vector<std::string_view>& lines, std::vector<SingleLineMatch>& matchers);

// Rewrites the text: each line is decided by the first update in the given
// order that is not yet satisfied and finds its pattern in it; other lines
// stay unchanged. So each update rewrites the first line its pattern finds.
std::string rewriteWithUpdates(std::string_view text, std::vector<SingleLineUpdate>& updates);

}  // namespace lockstep
