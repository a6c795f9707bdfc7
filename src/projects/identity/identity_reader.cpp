/*
 * Reads an identity file, written in YAML or JSON, into an IdentityDocument in two stages. First
 * the text becomes a tree of Node values that keep the line and column of every key and value.
 * Then DocumentReader walks that tree, checking each key against those its place allows and each
 * value against its rules. Text whose first non-whitespace character is '{' goes through the JSON
 * scanner. Any other text goes to a small YAML reader that takes only block mappings of plain or
 * quoted text. Every fault throws lockstep::Error with FILE:LINE:COLUMN, so reading stops at the
 * first one.
 */
#include "projects/identity/identity_reader.h"

#include "error.h"
#include "fs/access/adaptive_icon_xml.h"
#include "fs/access/json_scan.h"
#include "fs/access/text_file.h"
#include "fs/access/value_rules.h"
#include "projects/identity/identity_keys.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace lockstep {

namespace {

namespace keys = identity_keys;

// A value of the file before its keys are known: text, a mapping, nothing
// after its key, or (in JSON) a value of another type.
struct Node {
    // empty stands for a key with nothing after it and for JSON null alike;
    // DocumentReader::members reads it as a mapping with no members.
    enum class Kind { text, mapping, empty, other } kind = Kind::empty;
    std::string text;
    std::string typeName;  // of another type: "a number", "a list"
    TextPosition at;
    struct Member;
    std::vector<Member> members;
};
struct Node::Member {
    std::string key;
    TextPosition at;
    Node value;
};

// Reading fails with the file, the line and the column.
struct Failure {
    const std::string& file;
    // Every failure ends here, and [[noreturn]] lets a function such as quoted or escape end on a
    // call to it instead of a return.
    [[noreturn]] void at(const TextPosition& position, const std::string& message) const
    {
        throw Error(file + ":" + std::to_string(position.line) + ":" + std::to_string(position.column) + ": " +
                    message);
    }
};

// ---- YAML: the block mappings of plain or quoted text an identity file holds

struct Line {
    size_t number = 0;
    size_t indent = 0;
    std::string_view content;  // from its first character that is not a space
};

class YamlReader {
public:
    // Keeps only the lines that carry keys. Blank and comment lines are dropped, a "---" marker
    // before any content is skipped, and a "..." at column 1 ends the document. Line numbers count
    // every physical line, so positions match the file.
    YamlReader(std::string_view text, const Failure& fail) : _fail(fail)
    {
        size_t number = 0;
        bool started = false;
        for (std::string_view line : splitLines(text)) {
            ++number;
            // Strips the carriage return of a CRLF ending so it does not end up in values.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // Only spaces count as indentation, and a tab where content would start is refused.
            const size_t indent = line.find_first_not_of(' ');
            if (indent == std::string_view::npos)
                continue;
            if (line[indent] == '\t')
                _fail.at({number, indent + 1}, "a tab indents this line; YAML indents with spaces");
            const std::string_view content = line.substr(indent);
            if (content.front() == '#')
                continue;
            // A "---" after content is not skipped; it fails later as a line with no colon.
            if (!started && indent == 0 && (content == "---" || content.starts_with("--- #")))
                continue;
            started = true;
            if (indent == 0 && (content == "..." || content.starts_with("... #")))
                break;
            _lines.push_back({number, indent, content});
        }
    }

    // An empty document gives an empty mapping at 1:1. The top mapping takes the first line's
    // indent and returns at the first line indented less, so any line left over is shallower than
    // the first key.
    Node document()
    {
        if (_lines.empty())
            return Node{.kind = Node::Kind::mapping, .at = {1, 1}};
        Node top = mapping(_lines.front().indent);
        if (_next < _lines.size())
            _fail.at({_lines[_next].number, _lines[_next].indent + 1},
                     "this line is indented less than the first key, which no mapping can hold");
        return top;
    }

private:
    // Reads sibling entries at exactly `indent` until a shallower line. A key with no value on its
    // line takes the deeper lines below it as a nested mapping, recursing with their indent, while
    // a deeper line after a key that has a value is refused. Example: "icon:" at indent 0 followed
    // by "source: a.png" at 2 gives icon a mapping holding source. A repeated key fails, naming
    // the line of the first one.
    Node mapping(size_t indent)
    {
        Node node{.kind = Node::Kind::mapping, .at = {_lines[_next].number, _lines[_next].indent + 1}};
        while (_next < _lines.size() && _lines[_next].indent >= indent) {
            const Line& line = _lines[_next];
            if (line.indent > indent)
                _fail.at({line.number, line.indent + 1},
                         "this line is indented more than the key before it, which holds a value already");
            Node::Member member = entry(line);
            for (const Node::Member& earlier : node.members) {
                if (earlier.key == member.key)
                    _fail.at(member.at, "'" + member.key + "' is given twice (first on line " +
                                            std::to_string(earlier.at.line) + ")");
            }
            ++_next;
            // Only the next line decides nesting: "name:" followed by a line at the same or a
            // lower indent keeps an empty value.
            if (member.value.kind == Node::Kind::empty && _next < _lines.size() && _lines[_next].indent > indent)
                member.value = mapping(_lines[_next].indent);
            node.members.push_back(std::move(member));
        }
        return node;
    }

    // One line's key, and its value when it stands on the line.
    Node::Member entry(const Line& line)
    {
        // Parses the key, either quoted or plain up to the first colon followed by a space or the
        // line's end. Then comes the value: nothing or a comment leaves it empty, a quote starts
        // quoted text, and otherwise the rest is plain text with any " #" comment and trailing
        // spaces cut.
        const std::string_view text = line.content;
        const auto column = [&](size_t offset) { return TextPosition{line.number, line.indent + offset + 1}; };
        if (text == "-" || text.starts_with("- "))
            _fail.at(column(0), "a list item: an identity file holds keys and values, one a line");
        Node::Member member{.at = column(0)};
        size_t at = 0;
        if (text.front() == '"' || text.front() == '\'') {
            member.key = quoted(text, at, column);
        } else {
            checkPlainStart(text, column(0));
            // Passes over colons followed by another character, so "a:b: x" has the key "a:b"; a
            // colon at the very end of the line ends the key.
            size_t colon = 0;
            while ((colon = text.find(':', colon)) != std::string_view::npos && colon + 1 < text.size() &&
                   text[colon + 1] != ' ')
                ++colon;
            if (colon == std::string_view::npos)
                _fail.at(column(0), "expected a key and a colon (KEY: VALUE)");
            member.key = std::string(text.substr(0, colon));
            // Spaces before the colon are trimmed, so "name  : x" has the key "name".
            while (!member.key.empty() && member.key.back() == ' ')
                member.key.pop_back();
            at = colon;
        }
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (at >= text.size() || text[at] != ':')
            _fail.at(column(at), "expected a colon after the key '" + member.key + "'");
        ++at;
        while (at < text.size() && text[at] == ' ')
            ++at;
        member.value.at = column(at);
        // A '#' straight after the colon's spaces starts a comment, so a value such as a #RRGGBB
        // colour must be quoted.
        if (at >= text.size() || text[at] == '#')
            return member;  // a mapping may follow on the lines below
        member.value.kind = Node::Kind::text;
        if (text[at] == '"' || text[at] == '\'') {
            member.value.text = quoted(text, at, column);
            while (at < text.size() && text[at] == ' ')
                ++at;
            if (at < text.size() && text[at] != '#')
                _fail.at(column(at), "unexpected text after the quoted value");
            return member;
        }
        checkPlainStart(text.substr(at), column(at));
        std::string_view plain = text.substr(at);
        // Only " #" starts a comment inside a plain value; "a#b" keeps its '#'.
        if (const size_t comment = plain.find(" #"); comment != std::string_view::npos)
            plain = plain.substr(0, comment);
        while (!plain.empty() && plain.back() == ' ')
            plain.remove_suffix(1);
        // Refuses text that YAML would read as a nested mapping, such as "a: b: c".
        if (const size_t colon = plain.find(": "); colon != std::string_view::npos || plain.ends_with(":"))
            _fail.at(column(at), "a plain value cannot hold ': ' or end with ':'; put it in quotes");
        member.value.text = std::string(plain);
        return member;
    }

    // These characters open YAML forms this reader does not parse, so text starting with one is
    // refused instead of being read as a plain string.
    void checkPlainStart(std::string_view text, const TextPosition& at) const
    {
        if (text.starts_with("- "))
            _fail.at(at, "a list item: an identity file holds keys and values, one a line");
        if (std::string_view("[{&*!|>%@`").find(text.front()) != std::string_view::npos)
            _fail.at(at, "'" + std::string(1, text.front()) +
                             "' starts a YAML form an identity file does not take (lists, flow collections, anchors, "
                             "aliases, tags, block scalars): write plain or quoted text, one key a line");
    }

    // The quoted text that starts at `at`, which is left just past its closing quote.
    std::string quoted(std::string_view text, size_t& at, const std::function<TextPosition(size_t)>& column) const
    {
        const char quote = text[at];
        const size_t start = at;
        std::string value;
        for (++at; at < text.size(); ++at) {
            const char c = text[at];
            if (quote == '\'' && c == '\'') {
                if (at + 1 < text.size() && text[at + 1] == '\'') {
                    value += '\'';
                    ++at;
                    continue;
                }
                ++at;
                return value;
            }
            if (quote == '"' && c == '"') {
                ++at;
                return value;
            }
            if (quote == '"' && c == '\\') {
                if (++at >= text.size())
                    break;
                value += escape(text, at, column);
                continue;
            }
            value += c;
        }
        _fail.at(column(start), "the quoted text does not end on its line");
    }

    // The character of the escape whose letter stands at `at` (left on its last character).
    std::string escape(std::string_view text, size_t& at, const std::function<TextPosition(size_t)>& column) const
    {
        switch (text[at]) {
        case '"': return "\"";
        case '\\': return "\\";
        case '/': return "/";
        case 'n': return "\n";
        case 't': return "\t";
        case 'r': return "\r";
        case '0': return std::string(1, '\0');
        case ' ': return " ";
        case 'x':
        case 'u':
        case 'U': {
            const size_t digits = text[at] == 'x' ? 2 : text[at] == 'u' ? 4 : 8;
            uint32_t code = 0;
            for (size_t i = 1; i <= digits; ++i) {
                if (at + i >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at + i])))
                    _fail.at(column(at - 1), "a \\" + std::string(1, text[at]) + " escape takes " +
                                                 std::to_string(digits) + " hexadecimal digits");
                // stoi on a single hex digit gives its value, so the code grows one digit at a
                // time; the isxdigit check before it keeps stoi from throwing.
                code = code * 16 + static_cast<uint32_t>(std::stoi(std::string(1, text[at + i]), nullptr, 16));
            }
            at += digits;
            // Values above 0x10FFFF and the surrogates D800 to DFFF are no characters, and UTF-8
            // has no encoding for them.
            if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                _fail.at(column(at - digits - 1), "the escape names no character");
            return utf8(code);
        }
        default: break;
        }
        // Errors point at the backslash, one column before the escape's letter.
        _fail.at(column(at - 1), "unknown escape '\\" + std::string(1, text[at]) + "'");
    }

    // Writes a code point as 1 to 4 UTF-8 bytes by range: below 0x80 one byte, below 0x800 two,
    // below 0x10000 three, otherwise four.
    static std::string utf8(uint32_t code)
    {
        std::string out;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        return out;
    }

    const Failure& _fail;
    std::vector<Line> _lines;
    // Index of the line being read; mapping and entry only ever move it forward.
    size_t _next = 0;
};

// ---- JSON, through the scanner that keeps each value's place

TextPosition positionOf(std::string_view text, size_t offset)
{
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const size_t lineStart = before.rfind('\n');
    return {static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1,
            offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1};
}

// Where the key of a member stands, found back from its value: the colon, then the key's closing quote.
size_t keyOffset(std::string_view text, size_t valueBegin)
{
    size_t at = valueBegin;
    while (at > 0 && text[at - 1] != ':')
        --at;
    while (at > 0 && text[at - 1] != '"')
        --at;
    if (at == 0)
        return valueBegin;
    size_t open = at - 1;
    while (open > 0) {
        --open;
        if (text[open] == '"' && (open == 0 || text[open - 1] != '\\'))
            return open;
    }
    return valueBegin;
}

// Maps scanner values to Nodes. Strings become text, objects become mappings with repeated keys
// refused, and null becomes empty like a bare YAML key. Numbers, lists and booleans become other
// with a type name for messages; only a number keeps its raw text, which format reads.
Node fromJson(std::string_view text, const JsonValue& value, const Failure& fail)
{
    Node node{.at = positionOf(text, value.begin)};
    switch (value.kind) {
    case JsonValue::Kind::string:
        node.kind = Node::Kind::text;
        node.text = value.text;
        break;
    case JsonValue::Kind::object:
        node.kind = Node::Kind::mapping;
        for (const JsonMember& member : value.members) {
            const TextPosition keyAt = positionOf(text, keyOffset(text, member.value.begin));
            for (const Node::Member& earlier : node.members) {
                if (earlier.key == member.name)
                    fail.at(keyAt, "'" + member.name + "' is given twice (first on line " +
                                       std::to_string(earlier.at.line) + ")");
            }
            node.members.push_back({member.name, keyAt, fromJson(text, member.value, fail)});
        }
        break;
    case JsonValue::Kind::number:
        node.kind = Node::Kind::other;
        node.typeName = "a number";
        node.text = std::string(text.substr(value.begin, value.end - value.begin));
        break;
    case JsonValue::Kind::array:
        node.kind = Node::Kind::other;
        node.typeName = "a list";
        break;
    case JsonValue::Kind::boolean:
        node.kind = Node::Kind::other;
        node.typeName = "true or false";
        break;
    case JsonValue::Kind::null: node.kind = Node::Kind::empty; break;
    }
    return node;
}

// ---- The keys of the document, their types and rules

std::string joined(const std::vector<std::string_view>& words)
{
    std::string out;
    for (const std::string_view word : words)
        out += (out.empty() ? "" : ", ") + std::string(word);
    return out;
}

// Checks the tree against the keys and rules of an identity file and builds the document. Each
// helper takes a dotted path such as names.android for its messages.
class DocumentReader {
public:
    DocumentReader(const Failure& fail, const std::filesystem::path& folder) : _fail(fail), _folder(folder) {}

    // members has already refused any top-level key outside `known`, so the last else can only be
    // icon. format is checked but stored nowhere.
    IdentityDocument read(const Node& top)
    {
        IdentityDocument d;
        const std::vector<std::string_view> known = {keys::format,       keys::name,     keys::names,    keys::id,
                                                     keys::ids,          keys::version,  keys::build,    keys::versions,
                                                     keys::translations, keys::listings, keys::flavours, keys::targets,
                                                     keys::icon};
        for (const Node::Member& m : members(top, "the file", known)) {
            const std::string& k = m.key;
            if (k == keys::format)
                format(m.value);
            else if (k == keys::name)
                d.name = name(m.value, k);
            else if (k == keys::names)
                d.names = perPlatform<IdentityDocument::Text>(
                    m.value, k,
                    [&](const Node& v, const std::string& path, SupportedPlatform) { return name(v, path); });
            else if (k == keys::id)
                d.id = text(m.value, k);
            else if (k == keys::ids)
                d.ids = perPlatform<IdentityDocument::Text>(
                    m.value, k, [&](const Node& v, const std::string& path, SupportedPlatform p) {
                        return platformId(v, path, p);
                    });
            else if (k == keys::version)
                d.version = text(m.value, k);
            else if (k == keys::build)
                d.build = text(m.value, k);
            else if (k == keys::versions)
                d.versions = perPlatform<IdentityDocument::OwnVersion>(
                    m.value, k, [&](const Node& v, const std::string& path, SupportedPlatform p) {
                        if (!platformFacts(p).hasVersions)
                            _fail.at(v.at, std::string(platformFacts(p).title) + " keeps no version of its own");
                        IdentityDocument::OwnVersion own;
                        for (const Node::Member& o : members(v, path, {keys::version, keys::build}))
                            (o.key == keys::version ? own.version : own.build) = text(o.value, path + "." + o.key);
                        return own;
                    });
            else if (k == keys::translations || k == keys::listings)
                (k == keys::translations ? d.translations : d.listings) = perPlatform<IdentityDocument::Named>(
                    m.value, k, [&](const Node& v, const std::string& path, SupportedPlatform) {
                        IdentityDocument::Named named;
                        for (const Node::Member& o : members(v, path, {}))
                            named[o.key] = name(o.value, path + "." + o.key);
                        return named;
                    });
            else if (k == keys::flavours)
                d.flavours = perPlatform<std::map<std::string, IdentityDocument::Flavour>>(
                    m.value, k, [&](const Node& v, const std::string& path, SupportedPlatform p) {
                        std::map<std::string, IdentityDocument::Flavour> flavours;
                        for (const Node::Member& o : members(v, path, {}))
                            flavours[o.key] = flavour(o, path + "." + o.key, p);
                        return flavours;
                    });
            else if (k == keys::targets)
                d.targets = perPlatform<std::map<std::string, IdentityDocument::Target>>(
                    m.value, k, [&](const Node& v, const std::string& path, SupportedPlatform p) {
                        std::map<std::string, IdentityDocument::Target> targets;
                        for (const Node::Member& o : members(v, path, {}))
                            targets[o.key] = target(o, path + "." + o.key, p);
                        return targets;
                    });
            else
                d.icon = icon(m);
        }
        return d;
    }

private:
    // The members of a mapping, each key one of `known` (any key when none are given).
    const std::vector<Node::Member>& members(const Node& node, const std::string& path,
                                             const std::vector<std::string_view>& known) const
    {
        static const std::vector<Node::Member> none;
        if (node.kind == Node::Kind::empty)
            return none;
        if (node.kind != Node::Kind::mapping)
            _fail.at(node.at, path + " takes keys under it, not " + typeOf(node));
        for (const Node::Member& m : node.members) {
            if (!known.empty() && std::find(known.begin(), known.end(), m.key) == known.end())
                _fail.at(m.at, "unknown key '" + m.key + "' in " + path + " (it takes " + joined(known) + ")");
        }
        return node.members;
    }

    static std::string typeOf(const Node& node)
    {
        switch (node.kind) {
        case Node::Kind::text: return "a value (\"" + node.text + "\")";
        case Node::Kind::mapping: return "keys under it";
        case Node::Kind::empty: return "nothing";
        case Node::Kind::other: return node.typeName;
        }
        return "nothing";
    }

    template <typename Value, typename Read>
    std::map<SupportedPlatform, Value> perPlatform(const Node& node, const std::string& path, Read read) const
    {
        std::vector<std::string_view> folders;
        for (const PlatformFacts& facts : platforms())
            folders.push_back(facts.folder);
        std::map<SupportedPlatform, Value> values;
        for (const Node::Member& m : members(node, path, {})) {
            const auto facts = std::find_if(platforms().begin(), platforms().end(),
                                            [&](const PlatformFacts& f) { return f.folder == m.key; });
            if (facts == platforms().end())
                _fail.at(m.at, "unknown platform '" + m.key + "' in " + path + " (the platforms are " +
                                   joined(folders) + ")");
            values.emplace(facts->platform, read(m.value, path + "." + m.key, facts->platform));
        }
        return values;
    }

    // Every value passes through here: it must be text that is not empty, and appNameRule is
    // applied to ids, versions and image paths as well as to names.
    IdentityDocument::Text text(const Node& node, const std::string& path) const
    {
        if (node.kind != Node::Kind::text)
            _fail.at(node.at, path + " takes text, not " + typeOf(node));
        if (node.text.empty())
            _fail.at(node.at, path + " cannot be empty");
        if (const std::optional<std::string> rule = appNameRule(node.text))
            _fail.at(node.at, path + " " + *rule);
        return {node.text, node.at};
    }

    IdentityDocument::Text name(const Node& node, const std::string& path) const { return text(node, path); }

    // After the text checks, the platform must have an id at all, and the value must pass
    // platformIdRule.
    IdentityDocument::Text platformId(const Node& node, const std::string& path, SupportedPlatform platform) const
    {
        IdentityDocument::Text id = text(node, path);
        if (!platformFacts(platform).hasId)
            _fail.at(node.at, std::string(platformFacts(platform).title) + " has no application id");
        if (const std::optional<std::string> rule = platformIdRule(platform, id.value))
            _fail.at(node.at, path + " \"" + echoedValue(id.value) + "\": " + *rule);
        return id;
    }

    // Takes the format as a JSON number or as text, compared as a string with
    // IdentityDocument::format. So 1 and "1" pass, while 1.0 and 01 fail.
    void format(const Node& node) const
    {
        const std::string value = node.kind == Node::Kind::other && node.typeName == "a number" ? node.text
                                  : node.kind == Node::Kind::text                               ? node.text
                                                                                                : std::string();
        if (value.empty())
            _fail.at(node.at, "format takes a number, not " + typeOf(node));
        if (value != std::to_string(IdentityDocument::format))
            _fail.at(node.at, "format " + echoedValue(value) + " is not one this Lockstep reads (it reads format " +
                                  std::to_string(IdentityDocument::format) + ")");
    }

    // Flavours exist only on android and ios. Android takes id, id-suffix, name and
    // version-suffix, ios only an id, and the flavour's position is that of its key.
    IdentityDocument::Flavour flavour(const Node::Member& m, const std::string& path, SupportedPlatform platform) const
    {
        IdentityDocument::Flavour f{.at = m.at};
        const bool android = platform == SupportedPlatform::android;
        if (!android && platform != SupportedPlatform::ios)
            _fail.at(m.at, "flavours are read on android and ios only");
        const std::vector<std::string_view> known =
            android ? std::vector<std::string_view>{keys::id, keys::idSuffix, keys::name, keys::versionSuffix}
                    : std::vector<std::string_view>{keys::id};
        for (const Node::Member& o : members(m.value, path, known)) {
            const std::string where = path + "." + o.key;
            if (o.key == keys::id)
                f.id = platformId(o.value, where, platform);
            else if (o.key == keys::idSuffix)
                f.idSuffix = text(o.value, where);
            else if (o.key == keys::name)
                f.name = name(o.value, where);
            else
                f.versionSuffix = text(o.value, where);
        }
        return f;
    }

    // Targets exist only on ios and macos. The id is held to the platform's id rules, while
    // version and build are checked only as text.
    IdentityDocument::Target target(const Node::Member& m, const std::string& path, SupportedPlatform platform) const
    {
        if (platform != SupportedPlatform::ios && platform != SupportedPlatform::macos)
            _fail.at(m.at, "embedded targets are read on ios and macos only");
        IdentityDocument::Target t{.at = m.at};
        for (const Node::Member& o : members(m.value, path, {keys::id, keys::version, keys::build})) {
            const std::string where = path + "." + o.key;
            if (o.key == keys::id)
                t.id = platformId(o.value, where, platform);
            else
                (o.key == keys::version ? t.version : t.build) = text(o.value, where);
        }
        return t;
    }

    // Of the variants, only background may be a colour; the paths under current never may.
    IdentityDocument::Icon icon(const Node::Member& m) const
    {
        IdentityDocument::Icon icon{.at = m.at};
        const std::string path(keys::icon);
        for (const Node::Member& o : members(m.value, path,
                                             {keys::source, keys::foreground, keys::background, keys::monochrome,
                                              keys::dark, keys::tinted, keys::current})) {
            const std::string where = path + "." + o.key;
            if (o.key == keys::current) {
                icon.current = perPlatform<IdentityDocument::Text>(
                    o.value, where,
                    [&](const Node& v, const std::string& p, SupportedPlatform) { return image(v, p, false); });
                continue;
            }
            IdentityDocument::Text value = image(o.value, where, o.key == keys::background);
            if (o.key == keys::source)
                icon.source = value;
            else if (o.key == keys::foreground)
                icon.foreground = value;
            else if (o.key == keys::background)
                icon.background = value;
            else if (o.key == keys::monochrome)
                icon.monochrome = value;
            else if (o.key == keys::dark)
                icon.dark = value;
            else
                icon.tinted = value;
        }
        return icon;
    }

    // An image file inside the file's folder, or a colour where one is taken.
    IdentityDocument::Text image(const Node& node, const std::string& path, bool colourTaken) const
    {
        IdentityDocument::Text value = text(node, path);
        if (colourTaken && value.value.starts_with("#")) {
            // #RRGGBB is seven characters long; parseColor must accept the value as well.
            if (value.value.size() != 7 || !parseColor(value.value))
                _fail.at(node.at, path + " \"" + echoedValue(value.value) + "\" is no colour: write #RRGGBB");
            return value;
        }
        const std::filesystem::path relative(value.value);
        const std::filesystem::path normal = relative.lexically_normal();
        if (relative.is_absolute() || (!normal.empty() && *normal.begin() == ".."))
            _fail.at(node.at, path + " " + value.value + " is outside the folder of the file; image paths are " +
                                  "relative to it and stay inside it");
        std::error_code ec;
        // The folder is resolved the same way as the file, so the comparison still holds when the
        // folder itself is reached through a link.
        const std::filesystem::path folder = std::filesystem::weakly_canonical(_folder, ec);
        const std::filesystem::path file = std::filesystem::weakly_canonical(_folder / relative, ec);
        const std::filesystem::path inside = file.lexically_relative(folder);
        // lexically_relative gives an empty path when the two cannot be related, for example
        // across different roots.
        if (ec || inside.empty() || *inside.begin() == "..")
            _fail.at(node.at, path + " " + value.value + " links outside the folder of the file");
        if (!std::filesystem::is_regular_file(file, ec))
            _fail.at(node.at, path + " " + value.value + " is not there (no such file beside the identity file)");
        return value;
    }

    const Failure& _fail;
    std::filesystem::path _folder;
};

}  // namespace

// Drops a UTF-8 byte order mark and refuses invalid UTF-8 at its position, then picks the parser.
// file and folder are stored only after reading; the folder given here is the one image paths are
// checked against.
IdentityDocument readIdentity(std::string_view text, const std::string& file, const std::filesystem::path& folder)
{
    const Failure fail{file};
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (const std::optional<size_t> bad = invalidUtf8Offset(text))
        fail.at(positionOf(text, *bad), "not valid UTF-8 text");
    Node top;
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Only a leading '{' selects JSON; any other text, a top-level '[' included, goes to the YAML
    // reader.
    if (first != std::string_view::npos && text[first] == '{') {
        JsonSyntaxError error;
        const std::optional<JsonValue> json = parseJson(text, &error);
        if (!json)
            fail.at(positionOf(text, error.offset),
                    "not valid JSON: " + error.reason + " (a file that starts with '{' is read as JSON)");
        top = fromJson(text, *json, fail);
    } else {
        top = YamlReader(text, fail).document();
    }
    IdentityDocument document = DocumentReader(fail, folder).read(top);
    document.file = file;
    document.folder = folder;
    return document;
}

// Image paths are relative to the identity file's own folder. A bare file name has an empty
// parent, which becomes "." so that the checks resolve against the working directory.
IdentityDocument readIdentityFile(const std::string& path)
{
    const std::string text = readTextFile({}, path);
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    return readIdentity(text, path, folder);
}

}  // namespace lockstep
