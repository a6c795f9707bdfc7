#pragma once

#include "projects/project.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

// What a project shows for each setting, read through the records' shown
// values (a pending value when there is one, else the value read). The form
// and the command line both draw from this. A platform the project lacks
// gives no value.
struct ShownValues {
    // A setting's value on each platform the project has that carries it.
    struct PerPlatform {
        std::map<SupportedPlatform, PlatformValue> values;

        // The value shown, or nothing.
        std::optional<std::string> of(SupportedPlatform platform) const;
        // Why the platform's value cannot be edited, when it cannot; it is then shown as written.
        std::optional<std::string> readOnly(SupportedPlatform platform) const;
        const PlatformValue* find(SupportedPlatform platform) const;
    };
    struct Version : PerPlatform {
        std::string pubspec;
        // Every platform that carries versions takes it from the pubspec, as read from disk.
        bool fromPubspec = false;
        // What builds use while the pubspec holds no version ("builds use 1.0.0+1").
        std::optional<std::string> pubspecHint = std::nullopt;
        // The platform's value is a reference that builds fill in from the pubspec.
        bool fromPubspecOn(SupportedPlatform platform) const;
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
        // Why a value cannot be edited (not stated as a plain string, made by
        // code, the app's own configuration), for each that cannot.
        std::map<FlavourValue, std::string> readOnly = {};
        // The value of that kind it shows, if it states one.
        std::optional<std::string> valueOf(FlavourValue which) const;
        bool operator==(const Flavour&) const = default;
    };

    PerPlatform appName;        // android:label, CFBundleDisplayName, PRODUCT_NAME, name, ProductName, window title
    PerPlatform applicationId;  // applicationId, PRODUCT_BUNDLE_IDENTIFIER (iOS and macOS), APPLICATION_ID
    // Version name; Gradle versionName in its shown form; CFBundleShortVersionString;
    // the version Windows writes as a literal instead of following the pubspec.
    Version visibleVersion;
    Version internalVersion;  // build number; versionCode; CFBundleVersion
    // The app's name in another language, or in a store listing, on one platform.
    struct LocalizedName {
        SupportedPlatform platform = SupportedPlatform::android;
        LocalizedNameKind kind = LocalizedNameKind::translation;
        std::string locale;
        PlatformValue value;
    };
    // Each platform's, in the platforms' order, then as the platform lists them.
    std::vector<LocalizedName> localizedNames;
    // The Android flavours and build types, then the iOS configurations of flavours.
    std::vector<Flavour> flavours;
    // Every platform's current icon file, relative to the project folder.
    PerPlatform icons;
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
