#pragma once

#include "projects/project.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace lockstep {

// The platform a platform-specific value is to change on; none for every
// platform the project has.
using EditTarget = std::optional<SupportedPlatform>;
inline constexpr EditTarget everyPlatform = std::nullopt;

// The edit of `target` changes the platform's value.
inline bool isTargeted(EditTarget target, SupportedPlatform platform)
{
    return !target || *target == platform;
}

// One change the user made: the desktop form and the command line both make
// these, and both hand them to the same derivation. Text edits carry the
// input's whole new text; each version edit sets exactly one of its values.
struct AppNameEdit {
    std::string appName;
    EditTarget target = everyPlatform;
};
struct ApplicationIdEdit {
    std::string applicationId;
    EditTarget target = everyPlatform;
};
struct AppIconEdit {
    std::string iconPath;
};
// A variant image (or, for the background, a colour "#RRGGBB") chosen beside
// the replacement icon; none takes the choice back.
enum class IconVariant { foreground, background, monochrome, dark, tinted };
struct AppIconVariantEdit {
    IconVariant variant = IconVariant::background;
    std::optional<std::string> value;
};
struct PubspecEdit {
    std::optional<std::string> versionName;
    std::optional<std::string> versionNumber;
};
// A platform's own version or build number, where it keeps one.
struct PlatformVersionEdit {
    SupportedPlatform platform = SupportedPlatform::android;
    std::optional<std::string> versionName;
    std::optional<std::string> versionNumber;
};

// The embedded targets (app extensions, widgets, watch apps) given the
// version and build number of the app they ship in, where they keep their own.
struct TargetsInStepEdit {
    EditTarget target = everyPlatform;
};

// The app's name in one language or store listing: on the platform the
// edit targets (every platform that has that locale when none), of the kind
// it names (both kinds when none).
struct LocalizedNameEdit {
    std::string locale;
    std::string appName;
    EditTarget target = everyPlatform;
    std::optional<LocalizedNameKind> kind = std::nullopt;
};

// One value of a flavour on one platform: an Android product flavour or
// build type by its name, or the iOS configurations of a flavour (Debug-dev,
// Release-dev, Profile-dev, or the configuration of exactly that name). An
// iOS configuration takes an id, or a suffix written as the default id and
// the suffix. It wins over the default value that the flavour followed.
struct FlavourEdit {
    SupportedPlatform platform = SupportedPlatform::android;
    std::string flavour;
    FlavourValue value = FlavourValue::applicationId;
    std::string text;
};

using ProjectEdit = std::variant<AppNameEdit, ApplicationIdEdit, AppIconEdit, AppIconVariantEdit, PubspecEdit,
                                 PlatformVersionEdit, TargetsInStepEdit, LocalizedNameEdit, FlavourEdit>;

// The project has a name the edit would change: one in that locale, of that
// kind, on the platform it targets.
bool hasLocalizedName(const ValidProject& project, const LocalizedNameEdit& edit);

// The successor of `project` with `edit` applied as a pending value. Always a
// new project (even when every record stays the same), sharing every record
// the edit did not change. A change for a platform the project lacks changes
// nothing. Throws lockstep::Error for a value that is not valid UTF-8 text,
// which no settings file can take.
std::shared_ptr<const ValidProject> applyEdit(const ValidProject& project, const ProjectEdit& edit);

}  // namespace lockstep
