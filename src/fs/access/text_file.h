#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// Files are read and written whole; paths inside a project are relative to
// the project folder and use "/" as separator. Every failure throws
// lockstep::Error with a message that names the relative path and the
// system's reason.

// Reads root/relativePath as bytes. Throws "cannot read <relativePath>: <reason>".
std::string readFile(const std::filesystem::path& root, std::string_view relativePath);

// As readFile, and checks that the bytes are UTF-8; throws
// "cannot read <relativePath>: not valid UTF-8 text" when they are not.
std::string readTextFile(const std::filesystem::path& root, std::string_view relativePath);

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
// bits and renamed over the old one. A symbolic link is written at its target.
// On failure the temporary file is removed, the old file stands, and
// "cannot write <relativePath>: <reason>" is thrown.
void writeFileAtomically(const std::filesystem::path& root, std::string_view relativePath,
                         std::string_view bytes, WriteOptions options = {});

}  // namespace lockstep
