#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace lockstep {

// Files are read and written whole; paths inside a project are relative to
// the project folder and use "/" as separator. Every failure throws
// lockstep::Error with a message that names the relative path and the
// system's reason.

// What a file was when it was read, enough to tell later without reading it
// again that nobody has touched it since.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t takenNs = 0;  // when the stamp was taken

    // The stamp of what stat or fstat said, taken now.
    static FileStamp of(const struct stat& info);
    bool sameFileAs(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
    }
    // File systems keep modification times at a coarse grain: a file written
    // moments before it was stamped may be written again with the very same
    // time and size. Such a stamp vouches for nothing; the content decides.
    bool isRacy() const { return takenNs - modifiedNs < 2'000'000'000; }
};

// A settings file larger than this is no settings file.
inline constexpr size_t settingsFileSizeLimit = size_t{64} << 20;

struct ReadOptions {
    size_t maxSize = SIZE_MAX;
};

struct StampedBytes {
    std::string bytes;
    FileStamp stamp;  // taken before the bytes were read
};

// Reads root/relativePath as bytes. Only a regular file is read (links
// followed): a FIFO, device or socket is refused at once, without waiting on
// it. When `root` is not empty, a link that leads outside root is refused
// ("<relativePath> links outside the project"). Throws "cannot read
// <relativePath>: <reason>" otherwise.
StampedBytes readFileStamped(const std::filesystem::path& root, std::string_view relativePath,
                             ReadOptions options = {});
std::string readFile(const std::filesystem::path& root, std::string_view relativePath, ReadOptions options = {});

// As readFile, at most settingsFileSizeLimit bytes, and checks that the bytes
// are UTF-8; throws "cannot read <relativePath>: not valid UTF-8 text (byte
// N)" when they are not, and names a binary property list as one.
std::string readTextFile(const std::filesystem::path& root, std::string_view relativePath);

// root/relativePath with every link resolved (a missing last element is
// kept as it is). Throws lockstep::Error "<relativePath> links outside the
// project" when the result is not inside root, whatever led there: a link or
// a "..". An empty root checks nothing.
std::filesystem::path resolveInside(const std::filesystem::path& root, std::string_view relativePath);

bool isValidUtf8(std::string_view bytes);

// Splits at every "\n". A "\r" before it stays part of its line; a text that
// ends with "\n" gives a last, empty line; an empty text gives one empty line.
std::vector<std::string_view> splitLines(std::string_view text);

// Maps each line of text to itself (nullopt) or to a rewritten line, and joins
// the lines again with "\n". Untouched lines come back byte for byte.
std::string rewriteLines(std::string_view text,
                         const std::function<std::optional<std::string>(std::string_view)>& rewrite);

struct WriteOptions {
    bool createParentFolders = false;
};

// Replaces root/relativePath with bytes atomically: a temporary file in the
// same folder is written, flushed to disk, given the old file's permission
// bits and renamed over the old one. A symbolic link is written at its target,
// which must lie inside root (when root is given). Only a regular file is
// replaced: a FIFO, a device or a socket there is refused. On failure the temporary file is removed, the
// old file stands, and "cannot write <relativePath>: <reason>" is thrown.
// Saves of a project go through commitFiles (file_transaction.h) instead,
// which does the same for many files at once.
void writeFileAtomically(const std::filesystem::path& root, std::string_view relativePath, std::string_view bytes,
                         WriteOptions options = {});

}  // namespace lockstep
