#pragma once

#include "fs/access/value_problem.h"
#include "fs/access/xcode_project_structure.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep::xcode {

// A line of a build settings file (.xcconfig) that sets a value: "KEY = value".
struct XcconfigAssignment {
    std::string key;
    std::string raw;  // as written, without the blanks and the comment after it
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    size_t occurrence = 0;  // how many lines of the file set the same key before this one
};

// A line of a build settings file that the build reads: an assignment or an
// #include (#include? for one that may be missing). Assignments for a
// condition ("KEY[sdk=iphoneos*] = ...") are passed over: no build of the
// app as a whole takes them.
struct XcconfigLine {
    std::optional<XcconfigAssignment> assignment;
    std::string include;  // the path an #include names, when the line is one
};
std::vector<XcconfigLine> readXcconfig(std::string_view text);

// Where a value that the build resolves is written.
struct BuildSettingPlace {
    std::string file;             // relative to the project folder
    std::string key;              // the build setting the line sets
    std::string configurationId;  // in the project file: the configuration that sets it
    size_t occurrence = 0;        // in a build settings file: XcconfigAssignment::occurrence
    bool operator==(const BuildSettingPlace&) const = default;
};

// A value as the build resolves it, as far as the project's files tell.
struct ResolvedSetting {
    std::string value;  // resolved; the text as written when a name in it is defined nowhere
    // The one line whose literal the value is, reached through references
    // alone (no text around them, no modifier): an edit is written there.
    std::optional<BuildSettingPlace> place;
    // Why it cannot be edited, when no such line makes it.
    std::optional<std::string> readOnly;
    bool undefinedName = false;  // a name in it is set by nothing in the project
    bool fromPubspec = false;    // it goes through FLUTTER_BUILD_NAME or FLUTTER_BUILD_NUMBER
};

// Reads a file relative to the project folder; nothing when it is not there.
// Throws lockstep::Error when it is there but cannot be read.
using ReadProjectFile = std::function<std::optional<std::string>(const std::string& path)>;

// The build settings one configuration of a target builds with: the
// project's build settings file, the project's configuration, the target's
// build settings file and the target's configuration, each over the one
// before; a build settings file's #include lines read in place (the path
// relative to the including file, then to the platform folder).
class BuildSettings {
public:
    // `projectFile` is the project file's path ("ios/Runner.xcodeproj/project.pbxproj"),
    // `sourceRoot` the platform folder ("ios").
    BuildSettings(const ProjectStructure& structure, const Target& target, const BuildConfiguration& configuration,
                  std::string_view projectFile, std::string_view sourceRoot, const ReadProjectFile& read);

    // `text` with every $(NAME) and ${NAME} resolved (modifiers such as
    // :rfc1034identifier and :lower applied); $(inherited) in a setting is
    // the value of the level below. `file` is where `text` is written, for
    // the reason of a value built from more than one reference.
    ResolvedSetting resolve(std::string_view text, std::string_view file = {}) const;

    // The build settings files read, relative to the project folder, each once.
    const std::vector<std::string>& filesRead() const { return _filesRead; }

    struct Definition {
        std::string key;
        std::string raw;  // decoded
        BuildSettingPlace place;
    };

private:
    void readXcconfigFile(const std::string& path, const ReadProjectFile& read, int depth);
    void addConfiguration(const BuildConfiguration& configuration, std::string_view projectFile,
                          std::string_view sourceRoot, const ReadProjectFile& read);

    struct Expansion;
    Expansion expand(std::string_view text, std::string_view ownKey, size_t ownIndex, int depth,
                     std::string_view file) const;
    Expansion expandName(std::string_view name, std::string_view ownKey, size_t ownIndex, int depth) const;
    const Definition* lookup(std::string_view key, size_t before, size_t* index) const;

    std::vector<Definition> _definitions;  // lowest level first
    std::string _configurationName;
    std::string _targetName;
    std::string _sourceRoot;
    std::vector<std::string> _filesRead;
};

// Applies a modifier of a reference ("rfc1034identifier", "lower", ...);
// nothing for one not known.
std::optional<std::string> applyModifier(std::string_view modifier, std::string_view value);

}  // namespace lockstep::xcode

namespace lockstep {

// An Apple platform's value written as a build setting reference, and the
// line that defines it: a new value of the setting is written there.
struct BuildSettingLink {
    Setting setting;
    xcode::BuildSettingPlace place;
    std::string target = {};  // the embedded target whose value it is; empty for the app's
};

}  // namespace lockstep
