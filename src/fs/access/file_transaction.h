#pragma once

#include "error.h"
#include "fs/access/text_file.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// What a target file was when its new content was made from it.
struct TargetState {
    // False: whatever stands there is replaced, unchecked.
    bool checked = true;
    bool exists = false;
    // When known: a target with the same stamp has not been touched.
    std::optional<FileStamp> stamp;
    // When known: compared when the stamp cannot vouch, and written back
    // should the old file have to be restored and cannot be kept aside.
    std::shared_ptr<const std::string> content;

    static TargetState absent() { return {.checked = true, .exists = false}; }
    static TargetState unchecked() { return {.checked = false}; }
    static TargetState read(const FileStamp& stamp, std::shared_ptr<const std::string> content)
    {
        return {.checked = true, .exists = true, .stamp = stamp, .content = std::move(content)};
    }
};

// One file of a transaction.
struct FileChange {
    std::string path;                          // relative to the project folder, "/" between elements
    std::shared_ptr<const std::string> bytes;  // the new content; null removes the file
    TargetState before;
    bool createParentFolders = false;
};

enum class TransactionStep { writeRecord, writeTemporary, keepAside, recheck, rename, restore, syncFolder, finish };

// Called before each step with the relative path it acts on (the folder, for
// syncFolder; "preparing" or "renaming" for writeRecord, the record's state;
// nothing for finish, the removal of the old files and of the record). A
// nonzero result is taken as the errno of that step's failure. A seam for
// tests, which also use it to touch files, or end the process, at a given
// moment.
using TransactionHook = std::function<int(TransactionStep, std::string_view)>;

// A commit that failed. The message says what went wrong, then what the
// project holds now: "no file was changed", or which files were put back and
// which could not be and hold their new content.
class TransactionError : public Error {
public:
    TransactionError(const std::string& cause, std::vector<std::string> leftNew, std::vector<std::string> restored,
                     std::vector<std::string> notRestored);

    // Files that hold their new content after the failure.
    const std::vector<std::string>& leftNew() const { return _leftNew; }
    // Files that had been replaced and were put back as they were.
    const std::vector<std::string>& restored() const { return _restored; }

private:
    std::vector<std::string> _leftNew;
    std::vector<std::string> _restored;
};

// Replaces the files of `changes` inside `root` together or not at all:
//  0. every target is resolved (links followed) and must lie inside root,
//     be writable by its owner and be no other target's file, before
//     anything is made; the record of the save (save_journal.h) is written;
//  1. each new content is written to a temporary beside its target with the
//     target's owner, group and mode, and flushed to disk (parent folders
//     created where asked);
//  2. each old file is kept aside whole (a second name, or a copy), and the
//     record is written again with the new files it is to find;
//  3. in order, each target is checked against `before` just before its
//     own rename, then the temporary takes its place; the file it displaced
//     must be the one checked. One that changed stops the commit ("<path>
//     changed on disk since the project was opened"), and stays as it is;
//  4. each folder that holds a target is flushed to disk, the old files
//     and the record are removed.
// A failure before step 3 removes every temporary and created folder and
// leaves the project as it was. A failure during step 3 puts back the files
// already replaced. Both throw TransactionError. A process killed on the way
// leaves the record, by which the next one to open the project finishes or
// undoes the save. Callers hold the project's lock (project_lock.h), so that
// no other save runs in between.
void commitFiles(const std::filesystem::path& root, const std::vector<FileChange>& changes,
                 const TransactionHook& hook = {});

}  // namespace lockstep
