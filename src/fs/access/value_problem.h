#pragma once

#include "fs/access/value_rules.h"
#include "platform.h"

#include <string>

namespace lockstep {

// The four settings the form edits, and where a value of one lives.
enum class Setting { appName, applicationId, visibleVersion, internalVersion };
// The pubspec, or a platform's files: each platform's source is the one past
// the pubspec by its number, so a platform added at start-up has one too.
enum class SettingSource : unsigned char { pubspec, ios, android, macos, web, windows, linuxDesktop };

constexpr SettingSource settingSourceOf(SupportedPlatform platform)
{
    return static_cast<SettingSource>(static_cast<unsigned char>(platform) + 1);
}

// A pending value that cannot be written: written into its line, it would not
// read back as the value shown (an empty label, an application id with a
// double quote, a pubspec version name "1.2", ...).
struct ValueProblem {
    Setting setting;
    SettingSource source;
    std::string file;    // relative path of the file the value goes to
    std::string key;     // the key as the file names it: "android:label", "versionCode", "version", ...
    std::string value;   // the pending value, as shown
    std::string reason;  // short and plain, for the input: "must be three numbers, like 1.2.3"
    // The flavour (or build configuration) the value is of; empty for the app's own.
    std::string flavour = {};

    // "cannot write versionCode "1,2" to android/app/build.gradle.kts: must be a whole number"
    // "cannot write applicationIdSuffix "-dev" of dev to android/app/build.gradle: ..."
    std::string message() const
    {
        return "cannot write " + key + " \"" + echoedValue(value) + "\"" + (flavour.empty() ? "" : " of " + flavour) +
               " to " + file + ": " + reason;
    }
};

}  // namespace lockstep
