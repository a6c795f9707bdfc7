#include "cli/commands.h"

#include <ostream>

namespace lockstep::cli {

namespace {

constexpr const char* overview =
    "Usage: lockstep COMMAND ...\n"
    "Keeps a mobile app project's name, application id, versions and launcher icon\n"
    "in step across pubspec.yaml, Android and iOS.\n"
    "\n"
    "Commands:\n"
    "  show [--json] FOLDER...     show each project's settings side by side\n"
    "  set FOLDER [options]        change settings and save them in one go\n"
    "  check FOLDER...             fail when the platforms disagree\n"
    "\n"
    "Run 'lockstep COMMAND --help' for the options of a command.\n";

}  // namespace

int usageError(Streams io, const std::string& command, const std::string& message)
{
    io.err << "lockstep" << (command.empty() ? "" : " " + command) << ": " << message << " (see 'lockstep"
           << (command.empty() ? "" : " " + command) << " --help')\n";
    return exitUsage;
}

int runCommandLine(const std::vector<std::string>& args, Streams io)
{
    if (args.empty())
        return usageError(io, "", "no command given");
    const std::string& command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        io.out << overview;
        return exitOk;
    }
    if (command == "show")
        return showCommand(rest, io);
    if (command == "set")
        return setCommand(rest, io);
    if (command == "check")
        return checkCommand(rest, io);
    return usageError(io, "", "unknown command '" + command + "'");
}

}  // namespace lockstep::cli
