#pragma once

#include "projects/project.h"

#include <string>
#include <vector>

namespace lockstep {

// When the pubspec's version name or build number changes, the platforms
// whose files hold a version of their own instead of the pubspec's, and that
// are not given a new one in the same save: "ios keeps version name 2.0.1:
// ios/Runner/Info.plist holds its own (CFBundleShortVersionString)". A save
// says so rather than report a version that those builds never use. Also,
// when a version changes, each embedded target (an app extension, a watch
// app) left out of step with its app: "ios target Share keeps version name
// 1.0: ios/Share/Info.plist (CFBundleShortVersionString) cannot be written: ...".
std::vector<std::string> versionsKeptByPlatforms(const ValidProject& project);

}  // namespace lockstep
