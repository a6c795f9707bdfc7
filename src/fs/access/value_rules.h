#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lockstep {

struct SettingValue;

// What a build accepts, whatever the file's syntax could hold. Each yields
// the rule a value breaks, in plain words for the input and the command line,
// or nothing.

// Two or more names joined by dots, each a letter then letters, digits or
// underscores: com.example.app.
std::optional<std::string> androidApplicationIdRule(std::string_view id);
// Letters A to Z, digits, hyphens and dots only.
std::optional<std::string> iosBundleIdRule(std::string_view id);
// A whole number from 1 to 2100000000, digits only.
std::optional<std::string> androidVersionCodeRule(std::string_view code);
// No control character: line breaks, tabs and the like.
std::optional<std::string> appNameRule(std::string_view name);
// Text that must be there: not empty, and no control character. Shaped as a
// setting's rule, for names and versions held as plain text.
std::optional<std::string> requiredTextRule(std::string_view text, const SettingValue& read);

// A value as a message echoes it: at most `limit` characters (UTF-8 kept
// whole), the rest cut off with "..."; control characters written as
// escapes (\n, \t, \x1B).
std::string echoedValue(std::string_view value, size_t limit = 60);

}  // namespace lockstep
