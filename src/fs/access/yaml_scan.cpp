/*
 * Reads block-style YAML mappings line by line, without a full parser. linesOf keeps only the
 * lines that can hold an entry, with each one's offset in the text and its indentation; mappingAt
 * walks them recursively, one call per mapping, all calls advancing one shared cursor into the
 * lines, while keyOf and scalarAt split a line into key and value. Every offset an entry stores is
 * into the whole text, so a value can be rewritten by replacing raw's bytes at valueOffset.
 */
#include "fs/access/yaml_scan.h"

#include <algorithm>

namespace lockstep {

namespace {

struct Line {
    size_t start = 0;  // offset of its first byte
    std::string_view text;
    size_t indent = 0;
};

std::vector<Line> linesOf(std::string_view text)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // The carriage return of a CRLF line is cut off the text, while start still counts the
        // original bytes.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only spaces count as indentation.
        const size_t indent = line.find_first_not_of(' ');
        // Blank lines and comment lines hold no entry.
        if (indent != std::string_view::npos && line[indent] != '#')
            lines.push_back({start, line, indent});
        // After the last line end equals the size, so start passes it and the loop stops.
        start = end + 1;
    }
    return lines;
}

// The scalar that starts at `text`: its raw form (to the closing quote, or to
// a comment or the end of the line), decoded.
struct Scalar {
    // raw is the scalar as written, quotes included; value is decoded; quote is 0 for a plain
    // scalar.
    std::string raw;
    std::string value;
    char quote = 0;
};

std::optional<Scalar> scalarAt(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const char first = text.front();
    if (first == '"' || first == '\'') {
        std::string value;
        for (size_t i = 1; i < text.size(); ++i) {
            const char c = text[i];
            // In single quotes a doubled quote stands for one: 'it''s' gives the value it's and a
            // raw of all seven bytes.
            if (first == '\'' && c == '\'') {
                if (i + 1 < text.size() && text[i + 1] == '\'') {
                    value += '\'';
                    ++i;
                    continue;
                }
                return Scalar{std::string(text.substr(0, i + 1)), value, first};
            }
            // In double quotes \n and \t become newline and tab, and any other escaped character
            // is kept as itself, so \" gives ".
            if (first == '"' && c == '\\' && i + 1 < text.size()) {
                const char escaped = text[++i];
                value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                continue;
            }
            if (first == '"' && c == '"')
                return Scalar{std::string(text.substr(0, i + 1)), value, first};
            value += c;
        }
        return std::nullopt;  // the quote runs on: a multi-line scalar
    }
    // Block scalars, flow collections, anchors, aliases and tags are passed over.
    if (first == '|' || first == '>' || first == '[' || first == '{' || first == '&' || first == '*' || first == '!' ||
        first == '-')
        return std::nullopt;
    size_t end = text.size();
    // A plain scalar ends at a '#' that follows a space or tab, so "blue # sky" gives "blue" while
    // "a#b" stays whole.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#' && i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t')) {
            end = i;
            break;
        }
    }
    std::string_view raw = text.substr(0, end);
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t'))
        raw.remove_suffix(1);
    return Scalar{std::string(raw), std::string(raw), 0};
}

// The key of a line "key: value" or "key:", and where its value starts.
std::optional<std::pair<std::string, size_t>> keyOf(std::string_view line, size_t indent)
{
    const std::string_view rest = line.substr(indent);
    // A sequence item is never a key.
    if (rest.starts_with("- "))
        return std::nullopt;
    size_t colon = std::string_view::npos;
    // A quoted key's colon must follow its closing quote at once; the quotes are removed later,
    // escapes are not decoded.
    if (rest.front() == '"' || rest.front() == '\'') {
        const size_t close = rest.find(rest.front(), 1);
        if (close != std::string_view::npos && close + 1 < rest.size() && rest[close + 1] == ':')
            colon = close + 1;
    } else {
        for (size_t i = 0; i < rest.size(); ++i) {
            // A plain key's colon must be followed by a blank or the end of the line, so "a:b: c"
            // gives the key "a:b"; a '#' before any such colon means no key.
            if (rest[i] == ':' && (i + 1 == rest.size() || rest[i + 1] == ' ' || rest[i + 1] == '\t')) {
                colon = i;
                break;
            }
            if (rest[i] == '#')
                break;
        }
    }
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    std::string key(rest.substr(0, colon));
    if (key.front() == '"' || key.front() == '\'')
        key = key.substr(1, key.size() - 2);
    // Where the value starts in the line: for "name: app" at indent 0 the colon is at 4 and the
    // value at 6.
    size_t value = indent + colon + 1;
    while (value < line.size() && (line[value] == ' ' || line[value] == '\t'))
        ++value;
    return std::pair{key, value};
}

// The entries of the mapping whose lines start at `next` and stand at
// `indent`; stops at the first line indented less.
std::vector<YamlEntry> mappingAt(const std::vector<Line>& lines, size_t& next, size_t indent)
{
    std::vector<YamlEntry> entries;
    while (next < lines.size() && lines[next].indent >= indent) {
        const Line& line = lines[next];
        if (line.indent > indent) {
            ++next;  // the continuation of something passed over
            continue;
        }
        ++next;
        const auto key = keyOf(line.text, line.indent);
        // A line with no key is consumed and dropped.
        if (!key)
            continue;
        YamlEntry entry{.key = key->first, .keyOffset = line.start + line.indent};
        const std::string_view rest = line.text.substr(key->second);
        // "key:" with nothing or only a comment after it opens a nested mapping at the next line's
        // deeper indentation; a sequence under the key is consumed and leaves it with no children.
        if (rest.empty() || rest.front() == '#') {
            if (next < lines.size() && lines[next].indent > indent)
                entry.children = mappingAt(lines, next, lines[next].indent);
        } else if (const std::optional<Scalar> scalar = scalarAt(rest)) {
            entry.raw = scalar->raw;
            entry.value = scalar->value;
            entry.quote = scalar->quote;
            entry.valueOffset = line.start + key->second;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

const YamlEntry* YamlEntry::find(std::string_view path) const
{
    // Splits at the first slash: "web/image_path" finds web among the children, then image_path
    // among its own.
    const size_t slash = path.find('/');
    const YamlEntry* child = findYamlEntry(children, path.substr(0, slash));
    if (!child || slash == std::string_view::npos)
        return child;
    return child->find(path.substr(slash + 1));
}

std::vector<YamlEntry> scanYamlMapping(std::string_view text)
{
    const std::vector<Line> lines = linesOf(text);
    size_t next = 0;
    std::vector<YamlEntry> entries;
    while (next < lines.size()) {
        // Each round takes the current line's indentation, so a later line indented less than the
        // first starts a new round, and both rounds' entries are joined at the top level.
        std::vector<YamlEntry> found = mappingAt(lines, next, lines[next].indent);
        entries.insert(entries.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return entries;
}

const YamlEntry* findYamlEntry(const std::vector<YamlEntry>& entries, std::string_view key)
{
    // The first entry of that key; a duplicate key written later is never found.
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const YamlEntry& e) { return e.key == key; });
    return found == entries.end() ? nullptr : &*found;
}

}  // namespace lockstep
