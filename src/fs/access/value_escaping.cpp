/*
 * Converts a setting's value between the raw text that stands in a settings file and the text
 * shown to the user, one pair of decoders and encoders per Escaping kind, with decodeValue and
 * encodeValue as the two dispatchers. The decoders never fail: an escape or reference they do not
 * recognise is copied as written, so that decoding a line never loses bytes. Numeric escapes go
 * through parseNumber, are checked as valid characters, and are appended as UTF-8 by appendUtf8.
 * Several kinds share helpers: decodeBackslashed serves JSON and Kotlin, decodeXmlText serves XML,
 * HTML and Android strings.
 */
#include "fs/access/value_escaping.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace lockstep {

// Picks one to four bytes by range; the lead byte carries the length marker and the top bits, each
// continuation byte 10xxxxxx six more. Example: U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 =
// 0xA9. The decoders in this file pass it only code points they have checked.
void appendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

namespace {


bool isXmlChar(uint32_t c)
{
    // The XML 1.0 character ranges, so "&#0;", "&#x1;" or "&#xD800;" is not decoded and stays as
    // written.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

std::optional<uint32_t> parseNumber(std::string_view digits, int base)
{
    // More than eight digits is refused outright; from_chars also refuses a value past uint32_t
    // and any byte that is no digit of the base. Example: "1F600" in base 16 gives 0x1F600, "12g"
    // gives nothing.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// The character a reference body (between & and ;) stands for.
std::optional<uint32_t> xmlReference(std::string_view body)
{
    if (body == "amp")
        return '&';
    if (body == "lt")
        return '<';
    if (body == "gt")
        return '>';
    if (body == "quot")
        return '"';
    if (body == "apos")
        return '\'';
    // A numeric reference: "#x" followed by hex digits, otherwise decimal digits after "#"; "#x"
    // alone leaves no digits and is refused.
    if (body.size() < 2 || body[0] != '#')
        return std::nullopt;
    std::optional<uint32_t> value = body[1] == 'x' ? parseNumber(body.substr(2), 16) : parseNumber(body.substr(1), 10);
    if (value && !isXmlChar(*value))
        return std::nullopt;
    return value;
}

// The escape a control character is written as in JSON and C, or nothing.
const char* shortEscape(char c)
{
    switch (c) {
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return nullptr;
    }
}

std::string hexEscape(const char* prefix, unsigned char c, int digits)
{
    static const char hex[] = "0123456789abcdef";
    std::string out(prefix);
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back(hex[(c >> shift) & 0xF]);
    return out;
}

// "" for a quote and \\ for a backslash, as a resource script's strings hold them.
std::string decodeRcString(std::string_view body)
{
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        // Besides "" and \\, a backslash before n or t is decoded too; any other backslash stays.
        // Example: say ""hi"" gives say "hi".
        if (c == '"' && i + 1 < body.size() && body[i + 1] == '"') {
            out.push_back('"');
            ++i;
        } else if (c == '\\' && i + 1 < body.size() &&
                   (body[i + 1] == '\\' || body[i + 1] == 'n' || body[i + 1] == 't')) {
            out.push_back(body[i + 1] == 'n' ? '\n' : body[i + 1] == 't' ? '\t' : '\\');
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string escapeRcString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // A backslash is doubled so that a literal backslash followed by n or t in the text does
        // not read back as a line break or tab.
        if (c == '"')
            out.append("\"\"");
        else if (c == '\\')
            out.append("\\\\");
        else
            out.push_back(c);
    }
    return out;
}

// A build settings file has no escapes; an empty reference $() stands where
// two slashes would start a comment.
std::string decodeXcconfigValue(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // Every "$()" is removed, wherever it stands; i moves two past the "$" and the loop's ++i
        // skips the ")". Example: "a/$()/b" gives "a//b".
        if (raw.substr(i, 3) == "$()") {
            i += 2;
            continue;
        }
        out.push_back(raw[i]);
    }
    return out;
}

std::string encodeXcconfigValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/')
            out.append("$()");
    }
    return out;
}

// A \uXXXX escape at the start of `text` (a pair of them for a character
// beyond the first plane) appended as UTF-8. Returns the bytes it took: none
// when `text` starts with no such escape or with half a pair.
size_t appendUtf16Escape(std::string& out, std::string_view text)
{
    if (text.size() < 6 || !text.starts_with("\\u"))
        return 0;
    const std::optional<uint32_t> unit = parseNumber(text.substr(2, 4), 16);
    if (!unit)
        return 0;
    uint32_t codePoint = *unit;
    size_t length = 6;
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF && text.size() >= 12 && text.substr(6, 2) == "\\u") {
        const std::optional<uint32_t> low = parseNumber(text.substr(8, 4), 16);
        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (*low - 0xDC00);
            length = 12;
        }
    }
    // A lone surrogate, or a high one without a valid low one after it, is refused, and the caller
    // keeps the backslash as written.
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        return 0;
    appendUtf8(out, codePoint);
    return length;
}

// Text with backslash escapes: each of `simple` stands for the character of
// `meaning` at the same place, and \uXXXX for a UTF-16 unit (a surrogate
// pair for one character). A backslash that begins no escape stands for itself.
std::string decodeBackslashed(std::string_view body, std::string_view simple, std::string_view meaning)
{
    std::string out;
    out.reserve(body.size());
    size_t i = 0;
    while (i < body.size()) {
        // A backslash as the last byte has nothing to escape and stays.
        if (body[i] != '\\' || i + 1 == body.size()) {
            out.push_back(body[i++]);
            continue;
        }
        // `simple` and `meaning` must have the same length, as meaning[k] is read at the index
        // found in simple.
        if (const size_t k = simple.find(body[i + 1]); k != std::string_view::npos) {
            out.push_back(meaning[k]);
            i += 2;
            continue;
        }
        if (const size_t length = appendUtf16Escape(out, body.substr(i))) {
            i += length;
            continue;
        }
        // Only the backslash is consumed here; the byte after it is handled on the next pass.
        // Example: "\q" stays "\q".
        out.push_back(body[i++]);
    }
    return out;
}

}  // namespace

std::string decodeJsonString(std::string_view body)
{
    return decodeBackslashed(body, "\"\\/bfnrt", "\"\\/\b\f\n\r\t");
}

std::string escapeJsonString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Bytes from 0x20 up, UTF-8 sequences included, pass unchanged; only quote, backslash and
        // C0 controls are escaped.
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (const char* escape = shortEscape(c)) {
            out.append(escape);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out.append(hexEscape("\\u", static_cast<unsigned char>(c), 4));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string decodeCString(std::string_view body)
{
    // Unlike decodeBackslashed, handles numeric escapes whose length depends on the digits that
    // follow.
    std::string out;
    out.reserve(body.size());
    size_t i = 0;
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    while (i < body.size()) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out.push_back(body[i++]);
            continue;
        }
        const char e = body[i + 1];
        static constexpr std::string_view simple = "\\\"'?abfnrtv";
        static constexpr std::string_view meaning = "\\\"'?\a\b\f\n\r\t\v";
        if (const size_t k = simple.find(e); k != std::string_view::npos) {
            out.push_back(meaning[k]);
            i += 2;
            continue;
        }
        size_t digits = 0;
        std::optional<uint32_t> codePoint;
        // One to three octal digits; digits then counts the backslash too, so i moves past the
        // whole escape. Example: "\101x" gives "A" and i advances four, leaving "x".
        if (isOctal(e)) {
            while (digits < 3 && i + 1 + digits < body.size() && isOctal(body[i + 1 + digits]))
                ++digits;
            codePoint = parseNumber(body.substr(i + 1, digits), 8);
            digits += 1;
        } else if (e == 'x' || e == 'u' || e == 'U') {
            const size_t wanted = e == 'u' ? 4 : e == 'U' ? 8 : 0;
            size_t n = 0;
            while (i + 2 + n < body.size() && isHex(body[i + 2 + n]) && (wanted == 0 ? n < 8 : n < wanted))
                ++n;
            if (n > 0 && (wanted == 0 || n == wanted))
                codePoint = parseNumber(body.substr(i + 2, n), 16);
            digits = n + 2;
        }
        // Only a Unicode scalar value is accepted, and it is written as UTF-8: "\xe9" gives
        // U+00E9, the bytes C3 A9.
        if (codePoint && *codePoint <= 0x10FFFF && (*codePoint < 0xD800 || *codePoint > 0xDFFF)) {
            appendUtf8(out, *codePoint);
            i += digits;
        } else {
            out.push_back(body[i++]);
        }
    }
    return out;
}

std::string escapeCString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (const char* escape = shortEscape(c)) {
            out.append(escape);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Octal, which no following digit can lengthen past three.
            out.push_back('\\');
            // Three octal digits from the top; example: 0x1B gives "\033".
            out.push_back(static_cast<char>('0' + ((c >> 6) & 7)));
            out.push_back(static_cast<char>('0' + ((c >> 3) & 7)));
            out.push_back(static_cast<char>('0' + (c & 7)));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string decodeXmlText(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    size_t i = 0;
    while (i < raw.size()) {
        if (raw[i] == '&') {
            // The first ";" after "&" ends the reference, whatever lies between; when the body is
            // no known reference only the "&" is copied and scanning goes on at the next byte, so
            // "&foo;" and "&amp" without a semicolon stay as written.
            const size_t semicolon = raw.find(';', i + 1);
            if (semicolon != std::string_view::npos) {
                if (const std::optional<uint32_t> c = xmlReference(raw.substr(i + 1, semicolon - i - 1))) {
                    appendUtf8(out, *c);
                    i = semicolon + 1;
                    continue;
                }
            }
        }
        out.push_back(raw[i++]);
    }
    return out;
}

std::string escapeXmlText(std::string_view text, bool escapeQuote)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '"':
            if (escapeQuote)
                out.append("&quot;");
            else
                out.push_back(c);
            break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string decodeKotlinString(std::string_view body)
{
    return decodeBackslashed(body, "\\\"$'tbnr", "\\\"$'\t\b\n\r");
}

std::string escapeKotlinString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // "$" is escaped so that text such as "a$b" is not read as a string template: it becomes
        // a\$b.
        if (c == '\\' || c == '"' || c == '$')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string escapeSingleQuotedString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // "$" is left as written here, as single-quoted Groovy strings do not interpolate.
        if (c == '\\' || c == '\'')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

bool isIdentifierPath(std::string_view text)
{
    const auto isStart = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    const auto isPart = [&](char c) { return isStart(c) || (c >= '0' && c <= '9'); };
    bool atStart = true;
    for (const char c : text) {
        // Names may contain digits but not begin with one. Examples: "flutter.versionName" is a
        // path; "", "1a", "a..b" and "a." are not.
        if (atStart ? !isStart(c) : !(isPart(c) || c == '.'))
            return false;
        // After a dot a new name must start, so a trailing dot leaves atStart set and fails the
        // final check.
        atStart = c == '.';
    }
    return !atStart;
}

std::string decodeAndroidString(std::string_view raw)
{
    // References are decoded first, so a "&quot;" groups text just as a literal double quote does.
    const std::string xml = decodeXmlText(raw);
    std::string out;
    out.reserve(xml.size());
    // Outside double quotes the resource compiler turns each run of blanks
    // into one space and drops the blanks at either end; inside them every
    // blank stays.
    bool quoted = false;
    bool blankPending = false;
    // A pending blank becomes one space only before a following character and only when something
    // precedes it, so blanks at either end vanish. Example: "  a \n b  " gives "a b".
    const auto emit = [&](char c) {
        if (blankPending && !out.empty())
            out.push_back(' ');
        blankPending = false;
        out.push_back(c);
    };
    for (size_t i = 0; i < xml.size(); ++i) {
        const char c = xml[i];
        // Unescaped double quotes only group text; they are not part of it.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            blankPending = true;
            continue;
        }
        if (c != '\\' || i + 1 == xml.size()) {
            emit(c);
            continue;
        }
        std::string character;
        if (const size_t length = appendUtf16Escape(character, std::string_view(xml).substr(i))) {
            for (const char byte : character)
                emit(byte);
            i += length - 1;
            continue;
        }
        // Consumes both the backslash and the byte after it.
        const char next = xml[++i];
        switch (next) {
        case 'n': emit('\n'); break;
        case 't': emit('\t'); break;
        default: emit(next); break;  // \' \" \\ \@ \? and any other stand for themselves
        }
    }
    return out;
}

std::string encodeAndroidString(std::string_view text)
{
    // Blanks the compiler would drop or join are kept by quoting the whole text.
    const bool quoted =
        !text.empty() && (text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string_view::npos);
    std::string escaped;
    escaped.reserve(text.size() + 4);
    if (quoted)
        escaped.push_back('"');
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A leading @ or ? is escaped even when an opening quote is written before it. Example:
        // "@x" gives \@x.
        if (c == '\\' || c == '\'' || c == '"' || (i == 0 && (c == '@' || c == '?')))
            escaped.push_back('\\');
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        if (c == '\t') {
            escaped += "\\t";
            continue;
        }
        escaped.push_back(c);
    }
    if (quoted)
        escaped.push_back('"');
    // XML escaping comes last and leaves quotes alone, so the grouping quotes and
    // backslash-escaped quotes survive while &, < and > become references: "a<b" gives a&lt;b.
    return escapeXmlText(escaped, false);
}

std::string decodeValue(Escaping escaping, std::string_view raw)
{
    switch (escaping) {
    case Escaping::plain: return std::string(raw);
    case Escaping::xmlText: return decodeXmlText(raw);
    case Escaping::xmlAttribute: {
        // A leading \@ or \? is how a manifest says the text is no reference.
        std::string text = decodeXmlText(raw);
        // Undoes the backslash encodeValue puts before a leading @ or ?.
        if (text.size() >= 2 && text[0] == '\\' && (text[1] == '@' || text[1] == '?'))
            text.erase(0, 1);
        return text;
    }
    case Escaping::htmlText:
    case Escaping::htmlAttribute: return decodeXmlText(raw);
    case Escaping::jsonString: return decodeJsonString(raw);
    case Escaping::rcString: return decodeRcString(raw);
    case Escaping::cString: return decodeCString(raw);
    case Escaping::xcconfigValue: return decodeXcconfigValue(raw);
    case Escaping::androidString: return decodeAndroidString(raw);
    case Escaping::gradleString: return decodeKotlinString(raw);
    case Escaping::kotlinValue:
    case Escaping::groovyValue: {
        // A quoted string loses its quotes and its escapes; a reference, or
        // anything else, stays as written.
        if (raw.size() < 2)
            return std::string(raw);
        // Kotlin takes only double quotes; Groovy takes single ones too. Example: "1.0" in double
        // quotes gives 1.0, while '1.0' is kept with its quotes in Kotlin.
        const bool quoted = (raw.front() == '"' && raw.back() == '"') ||
                            (escaping == Escaping::groovyValue && raw.front() == '\'' && raw.back() == '\'');
        return quoted ? decodeKotlinString(raw.substr(1, raw.size() - 2)) : std::string(raw);
    }
    }
    // Reached only for a value outside the enumerators, which is then returned as written.
    return std::string(raw);
}

std::string encodeValue(Escaping escaping, std::string_view text, char quote)
{
    switch (escaping) {
    case Escaping::plain: return std::string(text);
    case Escaping::xmlText: return escapeXmlText(text, false);
    case Escaping::xmlAttribute: {
        // Android reads an attribute that begins with @ or ? as a reference
        // to a resource or a theme attribute: a name that begins so is text.
        const bool referenceLike = !text.empty() && (text.front() == '@' || text.front() == '?');
        // Example: "@home" is written as \@home, which decodeValue reads back as "@home".
        return (referenceLike ? "\\" : "") + escapeXmlText(text, true);
    }
    case Escaping::androidString: return encodeAndroidString(text);
    case Escaping::htmlText: return escapeXmlText(text, false);
    case Escaping::htmlAttribute: return escapeXmlText(text, true);
    case Escaping::jsonString: return escapeJsonString(text);
    case Escaping::rcString: return escapeRcString(text);
    case Escaping::cString: return escapeCString(text);
    case Escaping::xcconfigValue: return encodeXcconfigValue(text);
    case Escaping::gradleString: return quote == '\'' ? escapeSingleQuotedString(text) : escapeKotlinString(text);
    case Escaping::kotlinValue:
    case Escaping::groovyValue: {
        // An identifier path is taken as a reference and written bare; anything
        // else is written as a string: in double quotes with \, " and $
        // escaped, in single quotes with \ and ' escaped.
        if (isIdentifierPath(text))
            return std::string(text);
        // Kotlin always uses double quotes. Example: Groovy with quote ' writes it's as 'it\'s',
        // and Kotlin writes 1.0.0 as "1.0.0".
        const char q = escaping == Escaping::kotlinValue ? '"' : quote;
        std::string raw(1, q);
        raw += q == '\'' ? escapeSingleQuotedString(text) : escapeKotlinString(text);
        raw += q;
        return raw;
    }
    }
    // Reached only for a value outside the enumerators.
    return std::string(text);
}

}  // namespace lockstep
