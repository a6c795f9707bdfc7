#pragma once

#include "fs/access/xcode_project_structure.h"

#include <optional>
#include <string>
#include <string_view>

namespace lockstep {

// Where a project names its launcher icons: the Android manifest's
// <application> element and the iOS app target's app icon name in the Xcode
// project. Reading never fails; the rewrites are functions from text to text
// that change only the values they are about.

// A resource reference such as "@mipmap/ic_launcher": its type ("mipmap",
// "drawable", "color") and name. References into other packages
// ("@android:color/white") and theme attributes ("?attr/x") give none.
struct ResourceReference {
    std::string type;
    std::string name;

    static std::optional<ResourceReference> parse(std::string_view value);
    std::string text() const { return "@" + type + "/" + name; }
    bool operator==(const ResourceReference&) const = default;
};

struct ManifestLauncherIcons {
    // The attribute values as written (entities not decoded); none when the
    // <application> element lacks the attribute or the manifest has none.
    std::optional<std::string> icon;
    std::optional<std::string> roundIcon;
};

// android:icon and android:roundIcon of the manifest's <application> element.
ManifestLauncherIcons readManifestLauncherIcons(std::string_view manifest);

// The manifest text with the <application> element's android:icon value set
// to `value`; the text unchanged when the element has no such attribute. The
// icons of other elements (a quick-settings tile's service, a notification's
// meta-data, an activity) are theirs, and stay.
std::string rewriteManifestLauncherIcon(std::string_view manifest, std::string_view value = "@mipmap/ic_launcher");

// The manifest text with the <application> element's android:roundIcon value
// set to `value`; the text unchanged when the element has no such attribute.
std::string rewriteManifestRoundIcon(std::string_view manifest, std::string_view value);

// The app icon set that the Xcode project's app target builds in its Release
// configuration (ASSETCATALOG_COMPILER_APPICON_NAME); "AppIcon" when the
// target, the configuration or the setting cannot be found, as Xcode defaults
// to it, or when the text is no project file.
std::string releaseAppIconName(const xcode::ProjectStructure& structure);
std::string releaseAppIconName(std::string_view projectFile);

// The Xcode project text with the app target's configurations that name the
// icon set `from` in ASSETCATALOG_COMPILER_APPICON_NAME naming `to` instead;
// configurations that name another set keep it. Only the bytes of those values
// change: line ends and comments stay. The text unchanged when it is no
// project file.
std::string rewriteXcodeAppIconName(std::string_view projectFile, std::string_view from, std::string_view to);

}  // namespace lockstep
