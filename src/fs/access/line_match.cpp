/*
 * Finds and rewrites one value per pattern across the lines of a text: a matcher records group 2
 * of the first line its pattern hits, and an update splices a new value over group 2 of such a
 * line. Both set a satisfied flag on their first hit, and the two scans below skip satisfied ones,
 * so each takes a single line.
 */
#include "fs/access/line_match.h"

#include "error.h"
#include "fs/access/text_file.h"

namespace lockstep {

std::string replaceValue(std::string_view line, const EcmaRegex::Match& match, std::string_view value)
{
    std::string out;
    out.reserve(line.size() + value.size());
    // Group 2 gives way to the value, and any text of the match outside groups 1 and 3 is dropped;
    // the text before and after the match is copied unchanged.
    out.append(line.substr(0, match.start()));
    out.append(match.group(line, 1));
    out.append(value);
    out.append(match.group(line, 3));
    out.append(line.substr(match.end()));
    return out;
}

bool SingleLineMatch::tryLine(std::string_view line)
{
    // A second call would overwrite the value already found; scanLines checks satisfied() first,
    // so it never throws there.
    if (_satisfied)
        throw Error("called tryLine when satisfied");
    const std::optional<EcmaRegex::Match> match = _pattern->search(line);
    if (!match)
        return false;
    _value = std::string(match->group(line, 2));
    _satisfied = true;
    return true;
}

std::optional<std::string> SingleLineUpdate::tryReplace(std::string_view line)
{
    const std::optional<EcmaRegex::Match> match = _pattern->search(line);
    if (!match)
        return std::nullopt;
    _satisfied = true;
    return replaceValue(line, *match, _value);
}

void scanLines(const std::vector<std::string_view>& lines, std::vector<SingleLineMatch>& matchers)
{
    for (std::string_view line : lines) {
        for (SingleLineMatch& matcher : matchers) {
            // The break keeps one line from feeding two matchers, while a matcher whose pattern
            // misses lets the line go on to the next.
            if (!matcher.satisfied() && matcher.tryLine(line))
                break;
        }
    }
}

std::string rewriteWithUpdates(std::string_view text, std::vector<SingleLineUpdate>& updates)
{
    return rewriteLines(text, [&](std::string_view line) -> std::optional<std::string> {
        for (SingleLineUpdate& update : updates) {
            // A satisfied update is skipped, so a later line holding its pattern again stays as it
            // is.
            if (update.satisfied())
                continue;
            if (std::optional<std::string> rewritten = update.tryReplace(line))
                return rewritten;
        }
        return std::nullopt;
    });
}

}  // namespace lockstep
