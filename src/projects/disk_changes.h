#pragma once

#include "projects/project.h"

#include <string>
#include <vector>

namespace lockstep {

// The settings files the project was read from, relative to its folder, in
// the order of ValidProject::settingsFiles: every file a save may write; then
// the files of each platform that could not be read, so that a mended one is
// seen.
std::vector<std::string> settingsFiles(const ValidProject& project);

// The settings files whose bytes on disk are no longer those the project was
// read from (a missing or unreadable file counts as changed), and the first
// file of each platform that could not be read and now reads, or fails
// otherwise. Reads the
// files: call it off the UI thread.
std::vector<std::string> filesChangedOnDisk(const ValidProject& project);

}  // namespace lockstep
