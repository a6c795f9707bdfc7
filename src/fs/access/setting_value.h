#pragma once

#include "fs/access/value_escaping.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lockstep {

// One setting's value as a record holds it: the text found on a line, what
// it shows, and the value an edit has put in its place.
struct SettingValue {
    // The line of a value that a file may lack and does not hold.
    static constexpr size_t absent = static_cast<size_t>(-1);

    std::string raw;                      // as it stands in the file
    std::string loaded;                   // decoded: what the file shows
    std::optional<std::string> pending;   // set by an edit, decoded
    size_t line = 0;                      // byte offset of the line the value was read from
    Escaping escaping = Escaping::plain;  // how raw and shown text map onto each other
    char quote = 0;                       // the quote around the value in its line, if any
    // Why the value cannot be edited here ("set by code in android/app/build.gradle"),
    // when it cannot: it is shown as written, and a pending value is refused with this reason.
    std::optional<std::string> readOnly = std::nullopt;

    static SettingValue read(std::string_view raw, size_t line, Escaping escaping, char quote = 0)
    {
        SettingValue value{std::string(raw), decodeValue(escaping, raw), std::nullopt, line, escaping, quote};
        return value;
    }

    // An optional setting that its file does not hold shows "" and takes no edit.
    static SettingValue missing(Escaping escaping) { return SettingValue{{}, {}, std::nullopt, absent, escaping, 0}; }
    bool isFound() const { return line != absent; }

    const std::string& shown() const { return pending ? *pending : loaded; }
    bool isModified() const { return pending && *pending != loaded; }
    // The raw text of any shown value, written anew.
    std::string encoded(std::string_view text) const { return encodeValue(escaping, text, quote); }
    // The raw text a save writes: a value shown as read is written exactly as
    // it stood, with its own quotes and escapes.
    std::string written() const { return isModified() ? encoded(*pending) : raw; }
};

}  // namespace lockstep
