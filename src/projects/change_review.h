#pragma once

#include "fs/icons/launcher_icon_plan.h"
#include "projects/project.h"

#include <optional>
#include <string>
#include <vector>

namespace lockstep {

// Everything a save of a project will write, in words a person reads before
// saying yes: a unified diff per settings file and the icon files that the
// chosen image becomes. The command line's dry run prints it; the desktop
// shows it before applying.
struct ChangeReview {
    struct FileChange {
        std::string file;  // relative to the project folder
        std::string diff;  // unified, with "--- a/" and "+++ b/" headers
    };
    std::vector<FileChange> files;          // in the order the save writes them
    std::optional<std::string> iconSource;  // the image the icons are made from, when one was chosen
    LauncherIconOutcome icons;              // the icon files written and removed, and what to tell
    std::vector<std::string> messages;      // what to tell of the settings written (flavour ids kept)
};

// Makes the same checks as a save before its first write and throws
// lockstep::Error when the save would refuse. Reads the files: call it off the
// UI thread.
ChangeReview reviewChanges(const ValidProject& project);

}  // namespace lockstep
