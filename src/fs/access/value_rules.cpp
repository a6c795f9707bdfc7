#include "fs/access/value_rules.h"

namespace lockstep {

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::string> androidApplicationIdRule(std::string_view id)
{
    static const std::string rule =
        "must be two or more names joined by dots, each a letter followed by letters, digits or underscores, "
        "like com.example.app";
    size_t names = 0;
    size_t start = 0;
    for (;;) {
        const size_t dot = id.find('.', start);
        const std::string_view name = id.substr(start, dot == std::string_view::npos ? id.npos : dot - start);
        if (name.empty() || !isLetter(name.front()))
            return rule;
        for (const char c : name) {
            if (!isLetter(c) && !isDigit(c) && c != '_')
                return rule;
        }
        ++names;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (names < 2)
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
    return std::nullopt;
}

std::optional<std::string> androidVersionCodeRule(std::string_view code)
{
    static const std::string rule = "must be a whole number from 1 to 2100000000";
    if (code.empty() || code.size() > 10)
        return rule;
    unsigned long long number = 0;
    for (const char c : code) {
        if (!isDigit(c))
            return rule;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number < 1 || number > 2100000000ULL)
        return rule;
    return std::nullopt;
}

std::optional<std::string> appNameRule(std::string_view name)
{
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return byte == '\n' || byte == '\r' ? "cannot contain a line break" : "cannot contain control characters";
    }
    return std::nullopt;
}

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
    // sequence, drive the terminal it is printed on: it is shown as an escape.
    std::string out;
    out.reserve(cut + 3);
    for (const char c : value.substr(0, cut)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (byte < 0x20 || byte == 0x7F) {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else
            out += c;
    }
    if (cut < value.size())
        out += "...";
    return out;
}

}  // namespace lockstep
