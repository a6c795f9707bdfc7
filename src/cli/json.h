#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace lockstep::cli {

// A JSON string literal; UTF-8 passes through, control characters are escaped.
inline std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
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
