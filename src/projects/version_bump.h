#pragma once

#include "projects/project_edit.h"

#include <optional>
#include <string>
#include <vector>

namespace lockstep {

// An app's version as the pubspec holds it: the version name (1.2.3, or
// 1.2.3-beta.2 with a pre-release part) and the build number after the plus
// sign, empty when there is none.
struct AppVersion {
    std::string name;
    std::string number;

    // "1.2.3+4", or "1.2.3" without a build number.
    std::string text() const { return number.empty() ? name : name + "+" + number; }
    bool operator==(const AppVersion&) const = default;
};

enum class VersionPart { major, minor, patch, build };

struct BumpOptions {
    bool release = false;                    // drop the pre-release part
    std::optional<std::string> buildNumber;  // the build number to write instead of raising it
};

// The version after `current`: major and minor reset the parts below them;
// patch raises the last; build raises the build number only (a version without
// one gets 1). The pre-release part stays unless `options.release`. Numbers
// are raised as decimal text, so no size overflows. Throws lockstep::Error
// when the name is not MAJOR.MINOR.PATCH with an optional pre-release part,
// or a build number is not a whole number.
AppVersion bumpedVersion(const AppVersion& current, VersionPart part, const BumpOptions& options = {});

// The pubspec's version as read, before any pending value.
AppVersion loadedVersion(const ValidProject& project);

// The edits that move `project` to `next`: the pubspec's version, and every
// platform version written as a literal equal to the pubspec's as read (it
// followed the pubspec by hand, so it moves with it). A platform version taken
// from the pubspec, or a literal that differed, is left alone.
std::vector<ProjectEdit> versionEdits(const ValidProject& project, const AppVersion& next);

}  // namespace lockstep
