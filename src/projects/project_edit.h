#pragma once

#include "projects/project.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace lockstep {

// The platforms a platform-specific value is to change on.
enum class EditTarget { android, ios, both };

// One change the user made: the desktop form and the command line both make
// these, and both hand them to the same derivation. Text edits carry the
// input's whole new text; each version edit sets exactly one of its values.
struct AppNameEdit {
    std::string appName;
    EditTarget target = EditTarget::both;
};
struct ApplicationIdEdit {
    std::string applicationId;
    EditTarget target = EditTarget::both;
};
struct AppIconEdit {
    std::string iconPath;
};
struct PubspecEdit {
    std::optional<std::string> versionName;
    std::optional<std::string> versionNumber;
};
struct AppBuildGradleEdit {
    std::optional<std::string> versionName;
    std::optional<std::string> versionCode;
};
struct IosInfoPlistEdit {
    std::optional<std::string> versionName;
    std::optional<std::string> versionNumber;
};

using ProjectEdit =
    std::variant<AppNameEdit, ApplicationIdEdit, AppIconEdit, PubspecEdit, AppBuildGradleEdit, IosInfoPlistEdit>;

// The successor of `project` with `edit` applied as a pending value. Always a
// new project (even when every record stays the same), sharing every record
// the edit did not change. A change for a platform the project lacks changes
// nothing.
std::shared_ptr<const ValidProject> applyEdit(const ValidProject& project, const ProjectEdit& edit);

}  // namespace lockstep
