#pragma once

#include "fs/access/value_rules.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace lockstep::cli {

// A JSON string literal; UTF-8 passes through, control characters are
// escaped, and a byte that is no UTF-8 (a folder's name may hold one) is
// written as the escape of a lone low surrogate, \udc80 to \udcff, so that
// the output stays UTF-8 and the byte can be had back (as Python's
// os.fsencode does).
inline std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) >= 0x80) {
            if (const std::optional<size_t> length = utf8LengthAt(text, at)) {
                out.append(text.substr(at, *length));
                at += *length - 1;
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\udc%02x", static_cast<unsigned char>(c));
                out += escaped;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// A JSON string literal, or null for no value.
inline std::string jsonValue(const std::optional<std::string>& text)
{
    return text ? jsonString(std::string_view(*text)) : "null";
}

// A JSON array of strings.
template <typename Strings>
std::string jsonStrings(const Strings& texts)
{
    std::string out = "[";
    for (const auto& text : texts)
        out += (out.size() > 1 ? ", " : "") + jsonString(text);
    return out + "]";
}

// What every command prints for an error with --json; `path` is the folder
// concerned, or null when the command line itself was wrong.
inline std::string jsonError(std::string_view message, const std::optional<std::string>& path)
{
    return "{\"error\": {\"message\": " + jsonString(message) + ", \"path\": " + jsonValue(path) + "}}\n";
}

}  // namespace lockstep::cli
