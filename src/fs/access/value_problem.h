#pragma once

#include "fs/access/value_rules.h"

#include <string>

namespace lockstep {

// The four settings the form edits, and where a value of one lives.
enum class Setting { appName, applicationId, visibleVersion, internalVersion };
// (linuxDesktop, not linux: the compilers of GNU dialects, and moc after them, define linux as 1.)
enum class SettingSource { pubspec, android, ios, macos, web, windows, linuxDesktop };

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

    // "cannot write versionCode "1,2" to android/app/build.gradle.kts: must be a whole number"
    std::string message() const
    {
        return "cannot write " + key + " \"" + echoedValue(value) + "\" to " + file + ": " + reason;
    }
};

}  // namespace lockstep
