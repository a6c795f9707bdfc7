#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

struct JsonMember;

// A parsed JSON value that keeps where it stands in the text, so that an edit
// splices new bytes in place and leaves every other byte as it was.
struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    size_t begin = 0;  // offset of its first byte (a string's opening quote)
    size_t end = 0;    // just past its last byte
    std::string text;  // a string's decoded value
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;  // a pair would need JsonValue complete here

    const JsonValue* member(std::string_view key) const;
    std::string string(std::string_view key) const
    {
        const JsonValue* v = member(key);
        return v && v->kind == Kind::string ? v->text : std::string();
    }
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// Where a text stops being JSON: the byte offset and what was expected there.
struct JsonSyntaxError {
    size_t offset = 0;
    std::string reason;
};

// The document, or nothing when the text is not one JSON value (nesting
// deeper than 64 levels counts as not JSON); `error`, when given, then says
// where and why.
std::optional<JsonValue> parseJson(std::string_view text, JsonSyntaxError* error = nullptr);

// The whitespace between the start of the line holding `pos` and `pos`.
std::string indentOf(std::string_view text, size_t pos);

// How an object's members are laid out, for a member added in their style:
// the text between a key and its value (" : " or ":"), and between members
// (",\n      " or ",").
struct MemberLayout {
    std::string colon = " : ";
    std::string between = ",\n";
    std::string memberIndent;
    bool multiline = true;
};
MemberLayout layoutOf(std::string_view json, size_t objectBegin, size_t objectEnd);

}  // namespace lockstep
