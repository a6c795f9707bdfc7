/*
 * Checks setting values against the form each platform requires and scans text as UTF-8. Each rule
 * returns nothing for an acceptable value or a short reason phrased to follow the value's name.
 * characterAt is the one UTF-8 decoder under appNameRule, utf8LengthAt, invalidUtf8Offset and
 * echoedValue, so they agree on what counts as a valid character. echoedValue makes a value fit to
 * quote in a one-line message.
 */
#include "fs/access/value_rules.h"

#include <cstdint>
#include <cstring>

namespace lockstep {

namespace {

// One UTF-8 character: its code point and its length in bytes, or nothing
// for a byte that begins none (a stray continuation byte, an overlong form, a
// surrogate, a sequence cut short or beyond U+10FFFF).
struct Utf8Character {
    uint32_t codePoint;
    size_t length;
};

std::optional<Utf8Character> characterAt(std::string_view text, size_t at)
{
    // Precondition: at < text.size(), as the first byte is read unchecked. Example: E2 80 A8 gives
    // extra 2, codePoint 0x2, then 0x80, then 0x2028, length 3.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const size_t left = text.size() - at;
    if (*p < 0x80)
        return Utf8Character{*p, 1};
    size_t extra = 0;
    uint32_t min = 0;
    uint32_t codePoint = 0;
    if ((*p & 0xE0) == 0xC0) {
        extra = 1;
        min = 0x80;
        codePoint = *p & 0x1F;
    } else if ((*p & 0xF0) == 0xE0) {
        extra = 2;
        min = 0x800;
        codePoint = *p & 0x0F;
    } else if ((*p & 0xF8) == 0xF0) {
        extra = 3;
        min = 0x10000;
        codePoint = *p & 0x07;
    } else {
        return std::nullopt;
    }
    // Fewer bytes left than the sequence needs.
    if (left <= extra)
        return std::nullopt;
    for (size_t i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return std::nullopt;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    // An overlong form such as C0 80 decodes to 0, below min 0x80, and is refused.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    return Utf8Character{codePoint, extra + 1};
}

bool isLineBreak(uint32_t c)
{
    // Besides CR and LF: U+0085 and the Unicode line and paragraph separators.
    return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isControl(uint32_t c)
{
    // C0 controls, DEL and the C1 controls.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool isBidiControl(uint32_t c)
{
    // Embeddings and overrides U+202A to U+202E, isolates U+2066 to U+2069.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Not a character of XML 1.0 (the controls aside, which have their own words).
bool isXmlNonCharacter(uint32_t c)
{
    return c == 0xFFFE || c == 0xFFFF;
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// `id` is two or more names joined by single dots, each a character that
// `start` takes followed by characters that `part` takes.
template <typename Start, typename Part>
bool isTwoOrMoreNames(std::string_view id, Start start, Part part)
{
    // Examples: "com" has one name and fails; "com." and ".com" have an empty name and fail; "a.b"
    // passes.
    size_t names = 0;
    size_t from = 0;
    for (;;) {
        const size_t dot = id.find('.', from);
        const std::string_view name = id.substr(from, dot == std::string_view::npos ? id.npos : dot - from);
        if (name.empty() || !start(name.front()))
            return false;
        for (const char c : name) {
            if (!part(c))
                return false;
        }
        ++names;
        if (dot == std::string_view::npos)
            return names >= 2;
        from = dot + 1;
    }
}

}  // namespace

std::optional<std::string> androidApplicationIdRule(std::string_view id)
{
    static const std::string rule =
        "must be two or more names joined by dots, each a letter followed by letters, digits or underscores, "
        "like com.example.app";
    const auto start = [](char c) { return isLetter(c); };
    const auto part = [](char c) { return isLetter(c) || isDigit(c) || c == '_'; };
    // An empty id fails here too, as its only name is empty.
    if (!isTwoOrMoreNames(id, start, part))
        return rule;
    return std::nullopt;
}

std::optional<std::string> iosBundleIdRule(std::string_view id)
{
    if (id.empty())
        return "cannot be empty";
    for (const char c : id) {
        if (!isLetter(c) && !isDigit(c) && c != '-' && c != '.')
            return "can hold only letters A to Z, digits, hyphens and dots";
    }
    // Checked after the characters, so "com..app" gets the dots message and "com.ex app" the
    // characters one.
    if (id.front() == '.' || id.back() == '.' || id.find("..") != std::string_view::npos)
        return "must be names joined by single dots, like com.example.app";
    if (id.size() > 155)
        return "can be at most 155 characters long";
    return std::nullopt;
}

std::optional<std::string> platformIdRule(SupportedPlatform platform, std::string_view id)
{
    switch (platform) {
    case SupportedPlatform::android: return androidApplicationIdRule(id);
    case SupportedPlatform::ios:
    case SupportedPlatform::macos: return iosBundleIdRule(id);
    case SupportedPlatform::linuxDesktop: return linuxApplicationIdRule(id);
    // Web and Windows have no rule here: every id is accepted.
    default: return std::nullopt;
    }
}

std::optional<std::string> linuxApplicationIdRule(std::string_view id)
{
    static const std::string rule =
        "must be two or more names joined by dots, each a letter or underscore followed by letters, digits, "
        "underscores or hyphens, like com.example.app";
    // Checked first, so an empty id gets its own message rather than the names one.
    if (id.empty())
        return "cannot be empty";
    const auto start = [](char c) { return isLetter(c) || c == '_'; };
    const auto part = [](char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '-'; };
    if (!isTwoOrMoreNames(id, start, part))
        return rule;
    if (id.size() > 255)
        return "can be at most 255 characters long";
    return std::nullopt;
}

std::optional<std::string> androidVersionCodeRule(std::string_view code)
{
    static const std::string rule = "must be a whole number from 1 to 2100000000";
    // At most ten digits, so the sum stays below 10^10 and cannot overflow; leading zeros count
    // toward the ten, and "007" is taken as 7.
    if (code.empty() || code.size() > 10)
        return rule;
    unsigned long long number = 0;
    for (const char c : code) {
        if (!isDigit(c))
            return rule;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    // Example: "0" and "2100000001" fail, "1" passes.
    if (number < 1 || number > 2100000000ULL)
        return rule;
    return std::nullopt;
}

std::optional<std::string> appNameRule(std::string_view name)
{
    // An empty name is accepted; requiredTextRule adds the empty check.
    for (size_t at = 0; at < name.size();) {
        const std::optional<Utf8Character> c = characterAt(name, at);
        if (!c)
            return "is not valid UTF-8 text (byte " + std::to_string(at) + ")";
        // Checked before controls, so "\n" and U+0085 get the line-break message.
        if (isLineBreak(c->codePoint))
            return "cannot contain a line break";
        if (isControl(c->codePoint))
            return "cannot contain control characters";
        if (isXmlNonCharacter(c->codePoint))
            return "cannot contain U+FFFE or U+FFFF, which XML does not allow";
        if (isBidiControl(c->codePoint))
            return "cannot contain a bidirectional embedding, override or isolate (U+202A to U+202E, U+2066 to "
                   "U+2069): it would show the text in another order than it holds";
        at += c->length;
    }
    return std::nullopt;
}

std::optional<size_t> utf8LengthAt(std::string_view text, size_t at)
{
    // Nothing past the end or for a byte that begins no valid character.
    if (at >= text.size())
        return std::nullopt;
    const std::optional<Utf8Character> c = characterAt(text, at);
    return c ? std::optional<size_t>(c->length) : std::nullopt;
}

std::optional<size_t> invalidUtf8Offset(std::string_view text)
{
    size_t at = 0;
    while (at < text.size()) {
        // Runs of ASCII are by far the common case: take them eight bytes at a time.
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            while (text.size() - at >= 8) {
                uint64_t word;
                std::memcpy(&word, text.data() + at, 8);
                // Any byte with its top bit set ends the fast path; the bytes are then taken one
                // by one.
                if (word & 0x8080808080808080ULL)
                    break;
                at += 8;
            }
            while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80)
                ++at;
            continue;
        }
        const std::optional<Utf8Character> c = characterAt(text, at);
        if (!c)
            return at;
        at += c->length;
    }
    // Nothing means the whole text is valid UTF-8; otherwise the offset of the first bad byte.
    return std::nullopt;
}

// The SettingValue is not consulted.
std::optional<std::string> requiredTextRule(std::string_view text, const SettingValue&)
{
    if (text.empty())
        return "cannot be empty";
    return appNameRule(text);
}

std::string echoedValue(std::string_view value, size_t limit)
{
    size_t cut = value.size();
    if (cut > limit) {
        cut = limit;
        // Back to the first byte of a character.
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
            --cut;
    }
    // A control character would break the message's line or, as an escape
    // sequence, drive the terminal it is printed on; a byte that is no UTF-8
    // would make the message no text; a bidirectional control would reorder
    // it: each is shown as an escape.
    static constexpr char hex[] = "0123456789ABCDEF";
    const std::string_view shown = value.substr(0, cut);
    std::string out;
    out.reserve(cut + 3);
    for (size_t at = 0; at < shown.size();) {
        const char c = shown[at];
        const auto byte = static_cast<unsigned char>(c);
        const std::optional<Utf8Character> character = characterAt(shown, at);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (!character || byte < 0x20 || byte == 0x7F) {
            // Written as \xHH for a byte that begins no valid character, a C0 control or DEL.
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else if (character->length > 1 &&
                   (isControl(character->codePoint) || isLineBreak(character->codePoint) ||
                    isBidiControl(character->codePoint) || isXmlNonCharacter(character->codePoint))) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(character->codePoint >> shift) & 0xF];
        } else {
            out.append(shown.substr(at, character->length));
        }
        // A byte that begins no character advances by one.
        at += character ? character->length : 1;
    }
    // The reserve's extra three bytes make room for this.
    if (cut < value.size())
        out += "...";
    return out;
}

}  // namespace lockstep
