#pragma once

#include "projects/platforms/ios_platform.h"

#include <memory>
#include <string>

namespace lockstep {

// The iOS Xcode project as a load reads it: the app's id written out, or
// else the one the Release configuration's build settings resolve to (shown
// read-only when nothing in the project defines a name it uses). Throws
// lockstep::NotFoundError when the Release configuration sets no id at all.
std::shared_ptr<const IosXcodeProject> loadIosXcodeProject(const std::string& directory);

// Resolves the iOS values written as build setting references (the
// Info.plist's versions and display name, the bundle id) through the app
// target's build settings and the .xcconfig files they are based on. A value
// that one line defines is shown resolved and linked to that line (in each
// configuration of the app target that resolves it alike); the records that
// hold those lines join `files`. Throws lockstep::Error when a build
// settings file that is there cannot be read.
void resolveIosBuildSettings(const std::string& directory, IosFiles& files);

// Writes a new value of an iOS setting where its build setting is defined,
// when it is linked to one.
void editIosBuildSettings(IosFiles& files, Setting setting, const std::string& value);

}  // namespace lockstep
