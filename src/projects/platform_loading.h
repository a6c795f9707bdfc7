#pragma once

#include "platform.h"
#include "projects/project.h"

#include <string>
#include <vector>

namespace lockstep {

// Reads one platform's settings files and current icon into `fields`. Throws
// lockstep::Error whose message names the file and what it lacks ("cannot
// read android/app/src/main/AndroidManifest.xml: No such file or directory");
// `fields` is then left as it was, so that the platform can be set aside
// with that reason while the others open.
void loadPlatform(const std::string& projectDir, SupportedPlatform platform, ValidProject::Fields& fields);

// The files a platform's settings are read from, relative to the project
// folder: the first is the one named when the platform changes on disk.
std::vector<std::string> platformFiles(SupportedPlatform platform);

}  // namespace lockstep
