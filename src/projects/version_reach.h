#pragma once

#include "projects/project.h"

#include <string>
#include <vector>

namespace lockstep {

// When the pubspec's version name or build number changes, the platforms
// whose files hold a version of their own instead of the pubspec's, and that
// are not given a new one in the same save: "ios keeps version name 2.0.1:
// ios/Runner/Info.plist holds its own (CFBundleShortVersionString)". A save
// says so rather than report a version that those builds never use.
std::vector<std::string> versionsKeptByPlatforms(const ValidProject& project);

}  // namespace lockstep
