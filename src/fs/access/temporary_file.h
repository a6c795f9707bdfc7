#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace lockstep {

// Every file Lockstep writes first lands in a hidden temporary beside its
// target named ".NAME.lockstep-XXXXXX" (six letters or digits); old files
// kept aside during a save carry the same pattern. One pattern, so that the
// leftovers of a run that was killed can be told from anything else.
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

// Makes a second name for `target` beside it, following the pattern (a hard
// link: the old file itself, kept whole without a copy). Returns 0 and the
// name, or the errno of the failure.
int linkAside(const std::filesystem::path& target, std::filesystem::path& aside);

}  // namespace lockstep
