#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace lockstep::cli {

// Exit statuses: 0 done, 1 a folder failed or a check found disagreements,
// 2 the command line itself was wrong.
constexpr int exitOk = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

struct Streams {
    std::ostream& out;
    std::ostream& err;
};

int showCommand(const std::vector<std::string>& args, Streams io);
int setCommand(const std::vector<std::string>& args, Streams io);
int checkCommand(const std::vector<std::string>& args, Streams io);

// Runs `lockstep` with the words after the program's name.
int runCommandLine(const std::vector<std::string>& args, Streams io);

// A usage error: one line on the error stream, exit status 2.
int usageError(Streams io, const std::string& command, const std::string& message);

}  // namespace lockstep::cli
