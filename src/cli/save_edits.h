#pragma once

#include "cli/commands.h"
#include "projects/project_edit.h"

#include <memory>
#include <string>
#include <vector>

namespace lockstep::cli {

// Opens the one folder an editing command works on. On failure reports it
// ("Error loading FOLDER" and the reason, or a JSON error) and yields nullptr.
std::shared_ptr<const ValidProject> openForEditing(const std::string& folder, Streams io);

// What `set` and `bump` share: they differ in how they make their edits only.
struct EditRun {
    std::string command;  // "set", "bump": names the command in messages
    std::string folder;   // as given on the command line
    bool dryRun = false;
    std::string headline;    // printed before the files on success ("1.2.3+4 -> 1.2.4+4"), when not empty
    std::string jsonFields;  // further members of the JSON result, each followed by ", "
};

// Applies `edits` to `project` and saves the result through the one save of
// the desktop app (or, for a dry run, prints what it would write). Pending
// values that would not read back are refused before anything is written.
// Yields the exit status.
int saveEdits(const EditRun& run, std::shared_ptr<const ValidProject> project, const std::vector<ProjectEdit>& edits,
              Streams io);

}  // namespace lockstep::cli
