#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lockstep {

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

// A value as a message echoes it: at most `limit` characters (UTF-8 kept
// whole), the rest cut off with "...".
std::string echoedValue(std::string_view value, size_t limit = 60);

}  // namespace lockstep
