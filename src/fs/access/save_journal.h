#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

// The record a save keeps of what it is doing, beside the project's lock,
// so that a save cut short (killed, or the machine stopped) can be finished
// or undone by whoever opens the project next. Written before the first file
// of the project is created, rewritten and flushed to disk before the first
// rename, removed when the save is over.
struct SaveJournal {
    // One file of the save. The temporary and the old file kept aside lie in
    // the target's folder; their names carry the save's own letters, so that
    // nothing but what this save made is ever removed.
    struct Target {
        std::string path;       // the target, links resolved, relative to the project's real folder
        std::string temporary;  // file name of the new content; empty when the file is removed
        std::string aside;      // file name of the old file kept aside; empty when there was none
        bool existed = false;
        // The new content's file once written, found again at the target
        // when it has been renamed there.
        uint64_t newDevice = 0;
        uint64_t newInode = 0;
    };
    enum class State { preparing, renaming };

    std::string root;  // the project's real folder
    State state = State::preparing;
    std::vector<std::string> createdFolders;  // relative, outermost first
    std::vector<Target> targets;
};

// Where the record of a project's save lives: beside its lock file.
std::filesystem::path journalFileOf(const std::filesystem::path& projectDir);

// Writes the record whole (a temporary renamed over the last one); when
// `durable`, flushes it and its folder to disk, so that it outlasts the
// machine stopping as well as the process. Throws lockstep::Error.
void writeJournal(const std::filesystem::path& file, const SaveJournal& journal, bool durable = true);
// Reads a record; nothing when there is none. Throws lockstep::Error when it
// cannot be read or makes no sense.
std::optional<SaveJournal> readJournal(const std::filesystem::path& file);
std::string journalText(const SaveJournal& journal);
SaveJournal parseJournal(const std::string& text);

// What became of a save that was cut short, for the user to read.
struct SaveRecovery {
    // "The last save was interrupted ...": whether it was finished or undone,
    // and which files were put back; or why it could not be either.
    std::string message;
    // False while the record stands: neither finished nor undone.
    bool resolved = true;
};

// Finishes a save cut short when every new file stands at its target, else
// puts every target back as it was and removes what the save made; then
// removes the record. Call it holding the project's lock. Nothing when the
// project has no record.
std::optional<SaveRecovery> recoverInterruptedSaveLocked(const std::filesystem::path& projectDir);

// The same when no save holds the project's lock at the moment; a record of
// a save still running is left alone (nothing is said).
std::optional<SaveRecovery> recoverInterruptedSave(const std::filesystem::path& projectDir);

}  // namespace lockstep
