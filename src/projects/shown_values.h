#pragma once

#include "projects/project.h"

#include <optional>
#include <string>
#include <vector>

namespace lockstep {

// What a project shows for each setting, read through the records' shown
// values (a pending value when there is one, else the value read). The form
// and the command line both draw from this. A platform the project lacks
// gives no value.
struct ShownValues {
    struct PerPlatform {
        std::optional<std::string> android;
        std::optional<std::string> ios;
        // Why a platform's value cannot be edited, when it cannot; it is then shown as written.
        std::optional<std::string> androidReadOnly = std::nullopt;
        std::optional<std::string> iosReadOnly = std::nullopt;
        std::optional<std::string> macos;
        std::optional<std::string> web;
        std::optional<std::string> windows;
        std::optional<std::string> linuxDesktop;

        const std::optional<std::string>& of(SupportedPlatform platform) const;
        std::optional<std::string>& of(SupportedPlatform platform);
    };
    struct Version {
        std::string pubspec;
        std::optional<std::string> android;
        std::optional<std::string> ios;
        bool fromPubspec = false;  // both platforms take it from the pubspec, as read from disk
        // The platform's value is a reference that builds fill in from the pubspec.
        bool androidFromPubspec = false;
        bool iosFromPubspec = false;
        // Why iOS's cannot be edited, when it cannot ("set at build time by $(MARKETING_VERSION)").
        std::optional<std::string> iosReadOnly = std::nullopt;
        // What builds use while the pubspec holds no version ("builds use 1.0.0+1").
        std::optional<std::string> pubspecHint = std::nullopt;
    };

    // A flavour, build type or build configuration, with the id it builds
    // with as the project stands (a pending default id followed).
    struct Flavour {
        enum class Kind { flavour, buildType, configuration };
        SupportedPlatform platform = SupportedPlatform::android;
        Kind kind = Kind::flavour;
        std::string name;
        std::optional<std::string> applicationId;  // none when code sets it
        bool ownId = false;                        // a full id of its own, not a suffix of the default
        std::optional<std::string> applicationIdSuffix = std::nullopt;
        std::optional<std::string> versionNameSuffix = std::nullopt;
        std::optional<std::string> appName = std::nullopt;
        bool operator==(const Flavour&) const = default;
    };

    PerPlatform appName;        // android:label, CFBundleDisplayName, PRODUCT_NAME, name, ProductName, window title
    PerPlatform applicationId;  // applicationId, PRODUCT_BUNDLE_IDENTIFIER (iOS and macOS), APPLICATION_ID
    Version visibleVersion;     // version name; Gradle versionName in its shown form; CFBundleShortVersionString
    Version internalVersion;    // build number; versionCode; CFBundleVersion
    // The current icon files, relative to the project folder.
    std::optional<std::string> androidIcon;
    std::optional<std::string> iosIcon;
    // The app name's translations when it is a string resource.
    std::vector<StringTranslation> appNameTranslations;
    // The Android flavours and build types, then the iOS configurations of flavours.
    std::vector<Flavour> flavours;
    PerPlatform icons;  // every platform's, the two above included
    // The version Windows states as a literal instead of following the
    // pubspec, when it does.
    std::optional<std::string> windowsLiteralVersion;
};

ShownValues shownValues(const ValidProject& project);

// The app's name as a list of projects shows it: Android's, else iOS's, else
// the first other platform's, passing over a name that is empty or still a
// reference ("@string/app_name", "$(PRODUCT_NAME)"). None when no platform
// has such a name; the folder's name stands in then.
std::optional<std::string> appDisplayName(const ShownValues& values);

// A flavour as one short line: "beta: com.example.app.beta", with its version
// suffix and app name when it has them.
std::string flavourLine(const ShownValues::Flavour& flavour);

}  // namespace lockstep
