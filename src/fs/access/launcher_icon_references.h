#pragma once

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

// The manifest text with every android:icon="..." attribute, on every line
// that holds one, set to `value`. Lines are split at "\n" only, so line ends
// and a final newline are kept byte for byte.
std::string rewriteManifestLauncherIcon(std::string_view manifest, std::string_view value = "@mipmap/ic_launcher");

// The manifest text with the <application> element's android:roundIcon value
// set to `value`; the text unchanged when the element has no such attribute.
std::string rewriteManifestRoundIcon(std::string_view manifest, std::string_view value);

// The app icon set that the Xcode project's Runner target builds in its
// Release configuration (ASSETCATALOG_COMPILER_APPICON_NAME, quotes taken
// off); "AppIcon" when the target, the configuration or the setting cannot be
// found, as Xcode defaults to it.
std::string releaseAppIconName(std::string_view projectFile);

// The Xcode project text with every ASSETCATALOG...APPICON_NAME line that
// follows a line naming a base configuration ("/* Release.xcconfig */;")
// inside the XCBuildConfiguration section set to "= NAME;". The text comes
// back with "\n" line ends ("\r\n" and a lone "\r" end a line too) and one
// final "\n", even when no line changed.
std::string rewriteXcodeAppIconName(std::string_view projectFile, std::string_view name = "AppIcon");

}  // namespace lockstep
