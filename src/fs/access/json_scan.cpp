/*
 * Parses JSON text into JsonValue trees that keep each value's byte range, and measures how an
 * existing object is laid out so a new member can be added in the same style. A single Parser
 * walks the text once with one cursor, `_at`. parseValue chooses a kind from the first non-space
 * byte and recurses into objects and arrays, with depth counted per container. parseString decodes
 * escapes, turning a surrogate pair into one code point. The first failure records its offset and
 * reason, and every caller above it only passes the nullopt on. indentOf and layoutOf read
 * whitespace and punctuation straight from the text without parsing it.
 */
#include "fs/access/json_scan.h"

#include "fs/access/value_escaping.h"

namespace lockstep {

// Searches the members in text order, so with duplicate keys the first one wins; returns nullptr
// when no member has the key.
const JsonValue* JsonValue::member(std::string_view key) const
{
    for (const JsonMember& m : members) {
        if (m.name == key)
            return &m.value;
    }
    return nullptr;
}

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : _text(text) {}

    // The whole text must be exactly one value, with only whitespace after it; "1 2" fails at
    // offset 2.
    std::optional<JsonValue> document()
    {
        std::optional<JsonValue> value = parseValue(0);
        if (!value)
            return std::nullopt;
        skipSpace();
        if (_at != _text.size())
            return fail("more text after the document's end");
        return value;
    }

    const JsonSyntaxError& error() const { return _error; }

private:
    // Where the text stops being JSON, and why; the first failure is the one
    // met, the ones it makes on its way out only return.
    std::nullopt_t fail(std::string reason)
    {
        // The offset is clamped to the text's size, so a reported offset never points past the
        // end.
        if (_error.reason.empty())
            _error = {std::min(_at, _text.size()), std::move(reason)};
        return std::nullopt;
    }

    std::nullopt_t failExpecting(std::string_view expected)
    {
        // Tells running out of text apart from a wrong byte: "{" fails at offset 1 with "the text
        // ends where a key in double quotes is expected".
        return fail(_at >= _text.size() ? "the text ends where " + std::string(expected) + " is expected"
                                        : std::string(expected) + " is expected");
    }

    void skipSpace()
    {
        // Only the four JSON whitespace bytes are skipped.
        while (_at < _text.size() &&
               (_text[_at] == ' ' || _text[_at] == '\t' || _text[_at] == '\n' || _text[_at] == '\r'))
            ++_at;
    }

    // The four hexadecimal digits of a \u escape at `at`, all of them.
    std::optional<unsigned> hexDigits(size_t at) const
    {
        // Fails when fewer than four bytes remain, so it never reads past the end; "00e9" gives
        // 0xe9 = 233.
        if (at + 4 > _text.size())
            return std::nullopt;
        unsigned code = 0;
        for (const char c : _text.substr(at, 4)) {
            const int digit = hexValue(c);
            if (digit < 0)
                return std::nullopt;
            code = code * 16 + static_cast<unsigned>(digit);
        }
        return code;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::optional<std::string> parseString()
    {
        std::string out;
        // The caller has already seen the '"' at `_at`; on success, the cursor is left just past
        // the closing quote.
        ++_at;  // the opening quote
        while (_at < _text.size()) {
            const char c = _text[_at++];
            if (c == '"')
                return out;
            // Every byte other than a backslash is copied unchanged, raw control bytes and
            // multibyte UTF-8 included.
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            // A backslash as the text's last byte leaves the loop and fails with "the text ends
            // inside a string".
            if (_at >= _text.size())
                break;
            const char e = _text[_at++];
            switch (e) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'u': {
                const std::optional<unsigned> hex = hexDigits(_at);
                if (!hex) {
                    _at -= 2;
                    return fail("\\u is followed by four hexadecimal digits");
                }
                unsigned code = *hex;
                _at += 4;
                // A surrogate pair gives one code point.
                if (code >= 0xd800 && code < 0xdc00 && _text.substr(_at, 2) == "\\u") {
                    const std::optional<unsigned> low = hexDigits(_at + 2);
                    if (low && *low >= 0xdc00 && *low < 0xe000) {
                        code = 0x10000 + ((code - 0xd800) << 10) + (*low - 0xdc00);
                        _at += 6;
                    }
                }
                appendUtf8(out, code);
                break;
            }
            default: out.push_back(e); break;
            }
        }
        return fail("the text ends inside a string");
    }

    std::optional<JsonValue> parseValue(int depth)
    {
        skipSpace();
        // The top-level value is at depth 0, and each member or item adds 1, so a value inside 65
        // enclosing containers fails. The check comes before the end-of-text check.
        if (depth > 64)
            return fail("nested deeper than 64 levels");
        if (_at >= _text.size())
            return failExpecting("a value");
        JsonValue value;
        // `begin` is the value's first non-space byte, so leading whitespace is never part of its
        // range.
        value.begin = _at;
        const char c = _text[_at];
        if (c == '{') {
            value.kind = JsonValue::Kind::object;
            ++_at;
            skipSpace();
            // An empty object is handled before the loop because the loop requires a key; this
            // makes a trailing comma such as {"a":1,} fail with a key expected.
            if (_at < _text.size() && _text[_at] == '}') {
                value.end = ++_at;
                return value;
            }
            for (;;) {
                skipSpace();
                if (_at >= _text.size() || _text[_at] != '"')
                    return failExpecting("a key in double quotes");
                std::optional<std::string> key = parseString();
                if (!key)
                    return std::nullopt;
                skipSpace();
                if (_at >= _text.size() || _text[_at] != ':')
                    return failExpecting("':' after the key");
                ++_at;
                std::optional<JsonValue> member = parseValue(depth + 1);
                if (!member)
                    return std::nullopt;
                // Members stay in text order, and duplicate keys are all kept.
                value.members.push_back(JsonMember{std::move(*key), std::move(*member)});
                skipSpace();
                if (_at < _text.size() && _text[_at] == ',') {
                    ++_at;
                    continue;
                }
                if (_at < _text.size() && _text[_at] == '}') {
                    value.end = ++_at;
                    return value;
                }
                return failExpecting("',' or '}'");
            }
        }
        if (c == '[') {
            value.kind = JsonValue::Kind::array;
            ++_at;
            skipSpace();
            // The same empty case as for objects. A trailing comma in "[1,]" fails inside the
            // nested parseValue call, which expects a value.
            if (_at < _text.size() && _text[_at] == ']') {
                value.end = ++_at;
                return value;
            }
            for (;;) {
                std::optional<JsonValue> item = parseValue(depth + 1);
                if (!item)
                    return std::nullopt;
                value.items.push_back(std::move(*item));
                skipSpace();
                if (_at < _text.size() && _text[_at] == ',') {
                    ++_at;
                    continue;
                }
                if (_at < _text.size() && _text[_at] == ']') {
                    value.end = ++_at;
                    return value;
                }
                return failExpecting("',' or ']'");
            }
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::string;
            std::optional<std::string> s = parseString();
            if (!s)
                return std::nullopt;
            value.text = std::move(*s);
            // parseString has left the cursor just past the closing quote, so `end` covers the
            // quotes too.
            value.end = _at;
            return value;
        }
        // Keywords are matched as a prefix only: "nullx" reads null, then fails on the "x" with
        // "more text after the document's end" at the top level, or "',' or ']'" inside an array.
        for (std::string_view word : {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
            if (_text.substr(_at, word.size()) == word) {
                value.kind = word == "null" ? JsonValue::Kind::null : JsonValue::Kind::boolean;
                _at += word.size();
                value.end = _at;
                return value;
            }
        }
        const size_t start = _at;
        // A number is scanned but not checked: any run of these bytes counts, so "1.2.3" is a
        // number. Its digits live only in the begin/end range, and `text` stays empty.
        while (_at < _text.size() && (std::string_view("+-0123456789.eE").find(_text[_at]) != std::string_view::npos))
            ++_at;
        if (_at == start)
            return fail("a value is expected (text in double quotes, a number, true, false, null, { or [)");
        value.kind = JsonValue::Kind::number;
        value.end = _at;
        return value;
    }

    std::string_view _text;
    size_t _at = 0;
    JsonSyntaxError _error;
};

}  // namespace

// `*error` is written only when parsing fails and a pointer is given; on success it is left as it
// was.
std::optional<JsonValue> parseJson(std::string_view text, JsonSyntaxError* error)
{
    Parser parser(text);
    std::optional<JsonValue> document = parser.document();
    if (!document && error)
        *error = parser.error();
    return document;
}

// Walks back to the line's start, then forward over spaces and tabs, stopping at `pos` or at the
// first other byte. For the line `  \t"a"` with `pos` on the quote, it gives "  \t".
std::string indentOf(std::string_view text, size_t pos)
{
    size_t lineStart = pos;
    while (lineStart > 0 && text[lineStart - 1] != '\n')
        --lineStart;
    size_t end = lineStart;
    while (end < pos && (text[end] == ' ' || text[end] == '\t'))
        ++end;
    return std::string(text.substr(lineStart, end - lineStart));
}

// The style is taken from the first '"' in the object, read as the first key. `colon` runs from
// that key's closing quote to the first non-blank byte after the ':', so {"a" : 1} gives " : ".
// The defaults stay for an object with no quote at all.
MemberLayout layoutOf(std::string_view json, size_t objectBegin, size_t objectEnd)
{
    MemberLayout layout;
    const std::string_view object = json.substr(objectBegin, objectEnd - objectBegin);
    // An object counts as multiline when its text holds any newline, nested values included.
    layout.multiline = object.find('\n') != std::string_view::npos;
    const size_t firstQuote = object.find('"');
    if (firstQuote != std::string_view::npos) {
        const size_t keyEnd = object.find('"', firstQuote + 1);
        const size_t colon = keyEnd == std::string_view::npos ? keyEnd : object.find(':', keyEnd);
        if (colon != std::string_view::npos) {
            const size_t valueStart = object.find_first_not_of(" \t", colon + 1);
            layout.colon = std::string(object.substr(keyEnd + 1, valueStart - keyEnd - 1));
        }
        layout.memberIndent = indentOf(json, objectBegin + firstQuote);
    }
    // A one-line object gets no member indent; `between` is ", " only when its first comma is
    // directly followed by a space. A multiline object gets ",\r\n" when CRLF appears anywhere in
    // it.
    if (!layout.multiline) {
        layout.memberIndent.clear();
        const size_t comma = object.find(',');
        layout.between = ",";
        if (comma != std::string_view::npos && comma + 1 < object.size() && object[comma + 1] == ' ')
            layout.between = ", ";
    } else {
        layout.between = object.find("\r\n") != std::string_view::npos ? ",\r\n" : ",\n";
    }
    return layout;
}


}  // namespace lockstep
