#pragma once

#include "projects/project.h"

#include <iosfwd>
#include <string>

namespace lockstep::cli {

// Opens a folder named on the command line. A folder given as "." or ".."
// (or ending in them) is opened by its absolute path, so that the project is
// named after the folder itself and not after the dot. What became of a save
// of it that was cut short goes to `err`, under --json too: "FOLDER: The last
// save of this project was interrupted ...".
ProjectPtr openFolder(const std::string& folder, std::ostream& err);

// "Error loading FOLDER" and the reason below it, as every command prints a
// folder that did not open.
void printLoadError(std::ostream& err, const InvalidProject& project);

// The platforms whose files could not be read, as a JSON array of
// {"platform": ..., "error": ...}.
std::string unreadablePlatformsJson(const ValidProject& project);

}  // namespace lockstep::cli
