#pragma once

#include "fs/access/file_transaction.h"
#include "fs/access/text_file.h"
#include "fs/icons/launcher_icon_plan.h"
#include "projects/project.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

// One settings file a save will write.
struct PlannedWrite {
    std::string file;                           // relative to the project folder
    std::shared_ptr<const std::string> before;  // the text as read when the project was opened
    std::shared_ptr<const std::string> after;   // the text the save writes
    FileStamp stamp;                            // the file as found when the save was planned
};

struct SavePlan {
    std::vector<PlannedWrite> writes;  // in the order they are written
    std::optional<std::string> replacementIconPath;
    IconVariantChoices iconVariants;  // used with a replacement icon
    // What the user is to know about the writes: flavour ids left as they were.
    std::vector<std::string> messages;
};

// The launcher icon choice of a replacement image and its variants; a
// background that reads as a colour is a colour, else an image.
LauncherIconChoice iconChoice(const std::string& image, const IconVariantChoices& variants);

// Everything a save of `project` will write, checked before anything is
// written: every new text reads back as the values shown, and no file changed
// on disk since the project was opened. A new Android default id is written
// also in each flavour whose own id extended the old one. Throws lockstep::Error naming the
// setting or the file otherwise. Reads the files; call it off the UI thread.
SavePlan planSave(const ValidProject& project);

// The launcher icons a save with `plan` writes, made on top of the settings
// texts the same save writes; nothing when no replacement was chosen. A
// review asks for IconImages::named: the same files, without their bytes.
LauncherIconPlan planIcons(const ValidProject& project, const SavePlan& plan, IconImages images);

struct SaveOptions {
    // How long a save waits for another Lockstep's save of the project to end.
    std::chrono::milliseconds lockPatience = std::chrono::seconds(5);
    // Called before each step of the writing; for tests.
    TransactionHook hook;
};

// Writes the pending values of `project` (only files that hold a changed
// value) and, when a replacement was chosen, the launcher icons, all together
// or not at all, and loads the project again. Holds the project's lock
// throughout, and first finishes or undoes a save that was cut short (and
// refuses when that cannot be done). Yields the
// reloaded project, or nullptr when the project had nothing to save. Throws
// lockstep::Error whose message says what was written and what was put back.
std::shared_ptr<const ValidProject> saveProject(const ValidProject& project, const SaveOptions& options = {});

// The same with a plan made by planSave for this very project. What the icon
// generation wrote and has to tell the user (variants made from the main
// image, elements taken out) goes to `icons` when it is given.
std::shared_ptr<const ValidProject> savePlanned(const ValidProject& project, const SavePlan& plan,
                                                LauncherIconOutcome* icons = nullptr, const SaveOptions& options = {});

}  // namespace lockstep
