#include "fs/access/comment_ranges.h"

#include <algorithm>

namespace lockstep {

namespace {

using Range = CommentRanges::Range;

size_t lineEndFrom(std::string_view text, size_t at)
{
    const size_t end = text.find('\n', at);
    return end == std::string_view::npos ? text.size() : end;
}

// Just past the string that opens at `at` with `quote` (escapes skipped); a
// string that does not close on its line ends there, unless strings may run
// over lines (a project file's).
size_t pastQuoted(std::string_view text, size_t at, char quote, bool overLines = false)
{
    for (size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            ++i;
        else if (c == quote)
            return i + 1;
        else if (c == '\n' && !overLines)
            return i;
    }
    return text.size();
}

// Just past the end of a block comment opened at `at`; nested ones count in Kotlin.
size_t pastBlockComment(std::string_view text, size_t at, bool nested)
{
    int depth = 0;
    for (size_t i = at; i + 1 < text.size(); ++i) {
        if (text[i] == '/' && text[i + 1] == '*' && (nested || depth == 0)) {
            ++depth;
            ++i;
        } else if (text[i] == '*' && text[i + 1] == '/') {
            ++i;
            if (--depth == 0)
                return i + 1;
        }
    }
    return text.size();
}

// Build scripts and project files: line and block comments, outside strings.
std::vector<Range> cLikeComments(std::string_view text, CommentSyntax syntax)
{
    std::vector<Range> ranges;
    const bool nested = syntax == CommentSyntax::kotlin;
    const bool script = syntax == CommentSyntax::kotlin || syntax == CommentSyntax::groovy;
    size_t at = 0;
    size_t lastEnd = 0;  // where the last comment or string ended
    while (at < text.size()) {
        const size_t next = text.find_first_of(script ? "/\"'" : "/\"", at);
        if (next == std::string_view::npos)
            break;
        const char c = text[next];
        if (c == '/') {
            const char after = next + 1 < text.size() ? text[next + 1] : 0;
            // In a project file "//" inside a bare word ("a//b") is part of it.
            const bool wordGoesOn = syntax == CommentSyntax::pbxproj && next > 0 && next != lastEnd &&
                                    std::string_view(" \t\r\n;{}(),=\"").find(text[next - 1]) == std::string_view::npos;
            if (after == '/' && !wordGoesOn) {
                const size_t end = lineEndFrom(text, next);
                ranges.emplace_back(next, end);
                at = lastEnd = end;
            } else if (after == '*') {
                const size_t end = pastBlockComment(text, next, nested);
                ranges.emplace_back(next, end);
                at = lastEnd = end;
            } else {
                at = next + 1;
            }
            continue;
        }
        // A triple-quoted string may run over lines.
        if (script && text.compare(next, 3, std::string(3, c)) == 0) {
            const size_t close = text.find(std::string(3, c), next + 3);
            at = lastEnd = close == std::string_view::npos ? text.size() : close + 3;
            continue;
        }
        at = lastEnd = pastQuoted(text, next, c, !script);
    }
    return ranges;
}

std::vector<Range> xmlComments(std::string_view text)
{
    std::vector<Range> ranges;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        if (text.compare(at, 4, "<!--") == 0) {
            const size_t close = text.find("-->", at + 4);
            const size_t end = close == std::string_view::npos ? text.size() : close + 3;
            ranges.emplace_back(at, end);
            at = end;
        } else if (text.compare(at, 9, "<![CDATA[") == 0) {
            const size_t close = text.find("]]>", at + 9);
            at = close == std::string_view::npos ? text.size() : close + 3;
        } else {
            // A tag: its attribute values may hold any text but a quote of their own.
            size_t i = at + 1;
            while (i < text.size() && text[i] != '>' && text[i] != '<') {
                if (text[i] == '"' || text[i] == '\'') {
                    const size_t close = text.find(text[i], i + 1);
                    i = close == std::string_view::npos ? text.size() : close + 1;
                } else {
                    ++i;
                }
            }
            at = i;
        }
    }
    return ranges;
}

size_t indentOf(std::string_view line)
{
    const size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? line.size() : first;
}

bool isBlankLine(std::string_view line)
{
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The column at which a line's node stands: past its indentation and the
// dashes of sequence entries ("- - key: |").
size_t nodeColumn(std::string_view line)
{
    size_t at = indentOf(line);
    while (at + 1 < line.size() && line[at] == '-' && (line[at + 1] == ' ' || line[at + 1] == '\t')) {
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string_view::npos)
            return line.size();
    }
    return at;
}

// The explicit indentation a block scalar header gives ("|2", ">-1"), 0 when
// it gives none; nothing when `token` is no block scalar header.
std::optional<size_t> blockScalarHeader(std::string_view token)
{
    if (token.empty() || (token.front() != '|' && token.front() != '>') || token.size() > 3)
        return std::nullopt;
    size_t indentation = 0;
    for (const char c : token.substr(1)) {
        if (c >= '1' && c <= '9')
            indentation = static_cast<size_t>(c - '0');
        else if (c != '+' && c != '-')
            return std::nullopt;
    }
    return indentation;
}

// YAML: "#" comments outside quoted scalars, and block scalar bodies.
std::vector<Range> yamlComments(std::string_view text)
{
    std::vector<Range> ranges;
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        const size_t lineEnd = lineEndFrom(text, lineStart);
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        // The line's comment, if any: a quote opens a scalar only where a value begins.
        size_t commentAt = std::string_view::npos;
        size_t contentEnd = line.size();
        char lastSignificant = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                commentAt = i;
                contentEnd = i;
                break;
            }
            if ((c == '"' || c == '\'') &&
                (lastSignificant == 0 || lastSignificant == ':' || lastSignificant == '-' || lastSignificant == '[' ||
                 lastSignificant == '{' || lastSignificant == ',' || lastSignificant == '?') &&
                (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t' || line[i - 1] == '[' || line[i - 1] == '{' ||
                 line[i - 1] == ',')) {
                // A quoted scalar on one line; one running over lines is left unread.
                size_t j = i + 1;
                while (j < line.size()) {
                    if (c == '"' && line[j] == '\\') {
                        j += 2;
                        continue;
                    }
                    if (line[j] == c) {
                        if (c == '\'' && j + 1 < line.size() && line[j + 1] == '\'') {
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    ++j;
                }
                i = std::min(j, line.size());
                lastSignificant = c;
                continue;
            }
            if (c != ' ' && c != '\t' && c != '\r')
                lastSignificant = c;
        }
        if (commentAt != std::string_view::npos)
            ranges.emplace_back(lineStart + commentAt, lineEnd);
        // A block scalar header ends the line's content: the lines under it are its text.
        std::string_view content = line.substr(0, contentEnd);
        while (!content.empty() && (content.back() == ' ' || content.back() == '\t' || content.back() == '\r'))
            content.remove_suffix(1);
        const size_t tokenStart = content.find_last_of(" \t");
        const std::string_view token = tokenStart == std::string_view::npos ? content : content.substr(tokenStart + 1);
        std::string_view before =
            tokenStart == std::string_view::npos ? std::string_view() : content.substr(0, tokenStart);
        while (!before.empty() && (before.back() == ' ' || before.back() == '\t'))
            before.remove_suffix(1);
        const std::optional<size_t> header = blockScalarHeader(token);
        const bool afterKeyOrDash = before.empty() || before.back() == ':' ||
                                    (before.back() == '-' && (before.size() == 1 || before[before.size() - 2] == ' ' ||
                                                              before[before.size() - 2] == '\t'));
        lineStart = lineEnd + 1;
        if (!header || !afterKeyOrDash)
            continue;
        // The body: the lines more indented than the node, at the indentation of
        // its first line that is not blank (or the header's), blank lines within.
        const size_t column = nodeColumn(line);
        size_t bodyIndent = *header ? column + *header : 0;
        size_t bodyEnd = std::string_view::npos;
        while (lineStart <= text.size()) {
            const size_t end = lineEndFrom(text, lineStart);
            const std::string_view bodyLine = text.substr(lineStart, end - lineStart);
            if (!isBlankLine(bodyLine)) {
                const size_t indent = indentOf(bodyLine);
                if (bodyIndent == 0)
                    bodyIndent = std::max(indent, column + 1);
                if (indent < bodyIndent)
                    break;
                bodyEnd = end;
            }
            lineStart = end + 1;
        }
        if (bodyEnd != std::string_view::npos)
            ranges.emplace_back(lineEnd + 1, bodyEnd);
        // Go on at the first line after the body's last line that is not blank.
        lineStart = bodyEnd == std::string_view::npos ? lineEnd + 1 : bodyEnd + 1;
    }
    return ranges;
}

}  // namespace

CommentRanges CommentRanges::of(std::string_view text, CommentSyntax syntax)
{
    CommentRanges comments;
    switch (syntax) {
    case CommentSyntax::none: break;
    case CommentSyntax::kotlin:
    case CommentSyntax::groovy:
    case CommentSyntax::pbxproj: comments._ranges = cLikeComments(text, syntax); break;
    case CommentSyntax::xml: comments._ranges = xmlComments(text); break;
    case CommentSyntax::yaml: comments._ranges = yamlComments(text); break;
    }
    return comments;
}

std::optional<CommentRanges::Range> CommentRanges::firstOverlap(size_t begin, size_t end) const
{
    // The first range that ends after `begin`.
    const auto it = std::upper_bound(_ranges.begin(), _ranges.end(), begin,
                                     [](size_t offset, const Range& range) { return offset < range.second; });
    if (it == _ranges.end() || it->first >= std::max(end, begin + 1))
        return std::nullopt;
    return *it;
}

CommentRanges CommentRanges::with(std::vector<Range> more) const
{
    more.insert(more.end(), _ranges.begin(), _ranges.end());
    std::sort(more.begin(), more.end());
    CommentRanges joined;
    for (const Range& range : more) {
        if (range.first >= range.second)
            continue;
        if (!joined._ranges.empty() && range.first <= joined._ranges.back().second)
            joined._ranges.back().second = std::max(joined._ranges.back().second, range.second);
        else
            joined._ranges.push_back(range);
    }
    return joined;
}

CommentRanges CommentRanges::afterSplice(size_t begin, size_t end, size_t length) const
{
    CommentRanges spliced;
    spliced._ranges.reserve(_ranges.size());
    for (const auto& [first, last] : _ranges) {
        if (last <= begin)
            spliced._ranges.emplace_back(first, last);
        else
            spliced._ranges.emplace_back(first - end + begin + length, last - end + begin + length);
    }
    return spliced;
}

std::optional<EcmaRegex::Match> searchOutsideComments(const EcmaRegex& pattern, std::string_view line, size_t lineStart,
                                                      const CommentRanges& comments)
{
    size_t from = 0;
    while (from <= line.size()) {
        std::optional<EcmaRegex::Match> match = pattern.search(line, from);
        if (!match || comments.empty())
            return match;
        const size_t valueEnd = match->groups.size() > 2 && match->groups[2].second != EcmaRegex::Match::unset
                                    ? match->groups[2].second
                                    : match->end();
        const std::optional<CommentRanges::Range> comment =
            comments.firstOverlap(lineStart + match->start(), lineStart + valueEnd);
        if (!comment)
            return match;
        // Go on past the comment when the match began in it, else one byte on.
        from = comment->first <= lineStart + match->start() ? comment->second - lineStart : match->start() + 1;
        from = std::max(from, match->start() + 1);
    }
    return std::nullopt;
}

}  // namespace lockstep
