#pragma once

#include "fs/access/comment_ranges.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/settings_record.h"

#include <memory>
#include <string_view>
#include <vector>

namespace lockstep {

// Which lines a save rewrites for a changed setting.
enum class Rewrite {
    firstLine,            // the line the value was read from
    everyLineOfTheValue,  // every line whose value shows as the one read (a label repeated on an activity)
    everyRepeat           // every match of the setting's repeat pattern, on any line, whose value shows as the
                          // one read (each string literal of a source file that holds the old title)
};

// How a load gives lines to settings.
enum class LineScan {
    eachOnItsOwn,  // each setting takes the first line its pattern finds
    onePerLine     // lines are read from the first: each feeds the first setting, in order, not yet found
                   // whose pattern it holds
};

// One setting held on one line: its pattern finds it, group 2 of the first
// match is its value, groups 1 and 3 stand around it and stay as they are.
struct LineSetting {
    SettingDefinition definition;
    // Text every match of the pattern holds: lines without it are not looked
    // at, so that a large file is scanned at the speed of a substring search.
    // Empty when the pattern holds no such text.
    std::string_view literal;
    std::shared_ptr<const EcmaRegex> pattern;
    Escaping escaping = Escaping::plain;
    Rewrite rewrite = Rewrite::firstLine;
    // Raw values by which the file takes the value from the pubspec.
    std::vector<std::string_view> fromPubspec = {};
    // A setting the file may lack: a load that misses it shows it as missing
    // (SettingValue::isFound() false) instead of failing, and it takes no edit.
    bool optional = false;
    // For Rewrite::everyRepeat: what a repeat of the value looks like (group 2
    // its value, as `pattern`'s) and the text each repeat holds.
    std::shared_ptr<const EcmaRegex> repeatPattern = nullptr;
    std::string_view repeatLiteral = {};
};

// A settings file that holds each of its settings on one line, as data: the
// generic record (LineSettingsFile) reads, edits, checks and writes any such
// file from its description alone.
struct FileDescription {
    std::string_view path;  // relative to the project folder
    SettingSource source;
    std::vector<LineSetting> settings;
    LineScan scan = LineScan::eachOnItsOwn;
    // A value in a comment of the file's syntax is not read, and never written.
    CommentSyntax comments = CommentSyntax::none;
    // Stretches of a text that hold values of something else (a build
    // script's flavour blocks): read and written around as comments are.
    std::vector<CommentRanges::Range> (*otherValues)(std::string_view text) = nullptr;
    // The short text of a load that misses a setting, when the file has one of
    // its own ("android:label not found in xml"); otherwise the text names the
    // file and the key ("android/app/build.gradle.kts: versionName not found").
    std::string_view notFoundText = {};
    // A rule of the file that ties its values together once they are read
    // (a bare version name is written anew in the quotes of the application id).
    void (*afterRead)(std::vector<SettingValue>& values) = nullptr;
};

// A compiled pattern for a description, made once.
inline std::shared_ptr<const EcmaRegex> linePattern(std::string_view ecmaPattern)
{
    return std::make_shared<const EcmaRegex>(ecmaPattern);
}

}  // namespace lockstep
