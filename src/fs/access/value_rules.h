#pragma once

#include "platform.h"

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
// An iOS or macOS bundle id: names of letters A to Z, digits and hyphens
// joined by single dots, at most 155 characters.
std::optional<std::string> iosBundleIdRule(std::string_view id);
// A Linux application id: two or more names joined by dots, each a letter or
// an underscore followed by letters, digits, underscores or hyphens, at most
// 255 characters: com.example.app.
std::optional<std::string> linuxApplicationIdRule(std::string_view id);
// The id rule of the platform's build: one of the three above; none for a
// platform that keeps no id.
std::optional<std::string> platformIdRule(SupportedPlatform platform, std::string_view id);
// A whole number from 1 to 2100000000, digits only.
std::optional<std::string> androidVersionCodeRule(std::string_view code);
// Text any settings file can hold and show as typed: valid UTF-8; no control
// character (line breaks, tabs, and the line and paragraph separators); no
// character XML cannot hold (U+FFFE, U+FFFF); no bidirectional embedding,
// override or isolate (U+202A to U+202E, U+2066 to U+2069), which would make
// the text read otherwise than it is. Marks such as U+200F are text.
std::optional<std::string> appNameRule(std::string_view name);
// Where the first byte that is not part of a UTF-8 character stands, if any.
std::optional<size_t> invalidUtf8Offset(std::string_view text);
// The length in bytes of the UTF-8 character that begins at `at`, or nothing
// when none begins there.
std::optional<size_t> utf8LengthAt(std::string_view text, size_t at);
// Text that must be there: not empty, and no control character. Shaped as a
// setting's rule, for names and versions held as plain text.
std::optional<std::string> requiredTextRule(std::string_view text, const SettingValue& read);

// A value as a message echoes it: at most `limit` bytes (UTF-8 kept whole),
// the rest cut off with "..."; control characters written as escapes (\n,
// \t, \x1B), a byte that is no UTF-8 as \xFF, and the characters that would
// reorder or break the message's line as \u202E.
std::string echoedValue(std::string_view value, size_t limit = 60);

}  // namespace lockstep
