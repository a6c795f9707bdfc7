#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace lockstep::cli {

// Exit statuses: 0 done, 1 a folder failed, a save was refused or a check
// found disagreements, 2 the command line itself was wrong.
constexpr int exitOk = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

struct Streams {
    std::ostream& out;
    std::ostream& err;
    // --json was given: results and errors go to `out` as JSON, nothing to `err`.
    bool json = false;
};

int showCommand(const std::vector<std::string>& args, Streams io);
int setCommand(const std::vector<std::string>& args, Streams io);
int bumpCommand(const std::vector<std::string>& args, Streams io);
int checkCommand(const std::vector<std::string>& args, Streams io);
int exportCommand(const std::vector<std::string>& args, Streams io);
int applyCommand(const std::vector<std::string>& args, Streams io);

// Runs `lockstep` with the words after the program's name. Never throws: an
// error no command foresaw ends as a message (a JSON error with --json) and
// exit status 1.
int runCommandLine(const std::vector<std::string>& args, Streams io);

// A usage error: one line on the error stream (a JSON error with --json), exit status 2.
int usageError(Streams io, const std::string& command, const std::string& message);

// A failure of the command's work (exit status 1): "lockstep COMMAND: message"
// on the error stream, or {"error": {"message": ..., "path": ...}} with --json.
int failure(Streams io, const std::string& command, const std::string& message, const std::string& path);

// The message of a refusal that wrote nothing, told so: "REASON. Nothing was
// written.", with one full stop where the reason ends in one already.
std::string nothingWritten(std::string message);

// "WHAT is not valid UTF-8 text (byte N)" for an argument that a settings
// file would receive, or nothing when it is text.
std::optional<std::string> invalidArgumentMessage(const std::string& what, const std::string& value);

}  // namespace lockstep::cli
