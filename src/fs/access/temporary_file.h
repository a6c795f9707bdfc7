#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace lockstep {

// Every file Lockstep writes first lands in a hidden temporary beside its
// target named ".NAME.lockstep-XXXXXX" (six letters or digits); old files
// kept aside during a save carry the same pattern. A save's record names
// each of its own; only those are ever removed as leftovers, since a user's
// file may happen to match the pattern too.
bool isLockstepTemporary(std::string_view fileName);

// The permission bits a new version of `target` gets: its own when it
// exists, else 0666 less the umask. Returns 0, or the errno of the failure
// (EISDIR when target is a folder).
int replacementMode(const std::filesystem::path& target, mode_t& mode);

// Writes bytes to a new temporary beside `target`, flushes it to disk and
// gives it `mode`. Returns 0 and the temporary's path, or the errno of the
// failure with nothing left behind.
int writeTemporaryBeside(const std::filesystem::path& target, std::string_view bytes, mode_t mode,
                         std::filesystem::path& temporary);

// Six letters or digits picked at random: the part of a temporary's name that
// tells one save's files from another's.
std::string randomNameLetters();

// The temporary beside `target` whose name ends in `letters`.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target, std::string_view letters);

// The owner, group and permission bits a file is written with.
struct FileOwnership {
    mode_t mode = 0;
    // Kept where the system allows (a process not run by the owner cannot
    // give a file away); none for a new file.
    std::optional<uid_t> owner;
    std::optional<gid_t> group;
};

// Writes bytes to the new file `path`, which must not exist yet, flushes it
// to disk and gives it `ownership`; `written` gets its device and inode.
// Returns 0, or the errno of the failure with nothing left behind.
int writeNewFile(const std::filesystem::path& path, std::string_view bytes, const FileOwnership& ownership,
                 struct stat* written = nullptr);

}  // namespace lockstep
