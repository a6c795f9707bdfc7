#pragma once

#include "projects/project.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace lockstep {

// The platforms a platform-specific value is to change on: one, or (both)
// every platform the project has.
enum class EditTarget { android, ios, both, macos, web, windows, linuxDesktop };

// The target that is the one platform.
EditTarget editTargetOf(SupportedPlatform platform);
// The edit of `target` changes the platform's value.
bool isTargeted(EditTarget target, SupportedPlatform platform);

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
// A variant image (or, for the background, a colour "#RRGGBB") chosen beside
// the replacement icon; none takes the choice back.
enum class IconVariant { background, monochrome, dark, tinted };
struct AppIconVariantEdit {
    IconVariant variant = IconVariant::background;
    std::optional<std::string> value;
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

using ProjectEdit = std::variant<AppNameEdit, ApplicationIdEdit, AppIconEdit, AppIconVariantEdit, PubspecEdit,
                                 AppBuildGradleEdit, IosInfoPlistEdit>;

// The successor of `project` with `edit` applied as a pending value. Always a
// new project (even when every record stays the same), sharing every record
// the edit did not change. A change for a platform the project lacks changes
// nothing. Throws lockstep::Error for a value that is not valid UTF-8 text,
// which no settings file can take.
std::shared_ptr<const ValidProject> applyEdit(const ValidProject& project, const ProjectEdit& edit);

}  // namespace lockstep
