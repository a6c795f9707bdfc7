#pragma once

#include "fs/icons/launcher_icon_plan.h"
#include "projects/project.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

// One settings file a save will write.
struct PlannedWrite {
    std::string file;                           // relative to the project folder
    std::shared_ptr<const std::string> before;  // the text as read when the project was opened
    std::string after;                          // the text the save writes
};

struct SavePlan {
    std::vector<PlannedWrite> writes;  // in the order they are written
    std::optional<std::string> replacementIconPath;
    IconVariantChoices iconVariants;  // used with a replacement icon
};

// The launcher icon choice of a plan: its replacement image and variants.
LauncherIconChoice iconChoice(const SavePlan& plan);

// Everything a save of `project` will write, checked before anything is
// written: every new text reads back as the values shown, and no file changed
// on disk since the project was opened. Throws lockstep::Error naming the
// setting or the file otherwise. Reads the files; call it off the UI thread.
SavePlan planSave(const ValidProject& project);

// Writes the pending values of `project` (the Android manifest, Info.plist,
// the Gradle script, the Xcode project, then pubspec.yaml: only files that
// hold a changed value), regenerates the launcher icons when a replacement
// was chosen, and loads the project again. Yields the reloaded project, or
// nullptr when the project had nothing to save. Throws lockstep::Error; files
// written before a failure stay written, each of them whole.
std::shared_ptr<const ValidProject> saveProject(const ValidProject& project);

// The same with a plan made by planSave for this very project. What the icon
// generation wrote and has to tell the user (variants made from the main
// image, elements taken out) goes to `icons` when it is given.
std::shared_ptr<const ValidProject> savePlanned(const ValidProject& project, const SavePlan& plan,
                                                LauncherIconOutcome* icons = nullptr);

}  // namespace lockstep
