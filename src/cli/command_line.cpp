/*
 * Dispatches the lockstep command line. runCommandLine decides once whether JSON output is wanted,
 * then runCommand chooses the command by its first word and passes it the remaining words. The
 * file also holds the helpers commands use to end: usageError for status 2, failure for status 1,
 * nothingWritten for the messages of refusals, and invalidArgumentMessage for arguments that are
 * not UTF-8. An exception that escapes a command is caught at the top and becomes a message and
 * status 1.
 */
#include "cli/commands.h"
#include "cli/json.h"
#include "fs/access/value_rules.h"
#include "version.h"

#include <algorithm>
#include <new>
#include <ostream>

namespace lockstep::cli {

namespace {

// Printed for "--help", "-h" or "help" given as the command.
constexpr const char* overview = "Usage: lockstep COMMAND ...\n"
                                 "Keeps a mobile app project's name, application id, versions and launcher icon\n"
                                 "in step across pubspec.yaml, Android and iOS.\n"
                                 "\n"
                                 "Commands:\n"
                                 "  show [--json] FOLDER...     show each project's settings side by side\n"
                                 "  set FOLDER [options]        change settings and save them in one go\n"
                                 "  bump FOLDER PART [options]  raise the version: major, minor, patch or build\n"
                                 "  check FOLDER...             fail when the platforms disagree\n"
                                 "  export FOLDER [--output F]  write the project's identity as a file\n"
                                 "  apply FOLDER FILE           set what an identity file states, in one go\n"
                                 "\n"
                                 "Every command takes --json: its result, or its error, as JSON on standard output.\n"
                                 "Exit status: 0 done, 1 refused, failed or disagreeing, 2 wrong usage.\n"
                                 "\n"
                                 "Run 'lockstep COMMAND --help' for the options of a command, 'lockstep --version'\n"
                                 "for the version of Lockstep.\n";

// --json counts wherever it stands among the options, so that even an error
// found before it is reached is reported as JSON.
bool wantsJson(const std::vector<std::string>& args)
{
    // Only arguments before a "--" count, so {"show", "--", "--json"} gives false.
    const auto end = std::find(args.begin(), args.end(), "--");
    return std::find(args.begin(), end, "--json") != end;
}

}  // namespace

int usageError(Streams io, const std::string& command, const std::string& message)
{
    // The name is "lockstep" alone for errors before any command is chosen, and "lockstep bump",
    // for example, within a command.
    const std::string name = "lockstep" + (command.empty() ? "" : " " + command);
    // A usage error in JSON has a null path, since no folder is concerned.
    if (io.json)
        io.out << jsonError(name + ": " + message, std::nullopt);
    else
        // The message may echo an argument: its bytes are shown, not obeyed.
        io.err << name << ": " << echoedValue(message, message.size()) << " (see '" << name << " --help')\n";
    return exitUsage;
}

// Prints the message and the path with --json, or the command and the message on the error stream
// otherwise; it always returns 1.
int failure(Streams io, const std::string& command, const std::string& message, const std::string& path)
{
    if (io.json)
        io.out << jsonError(message, path);
    else
        io.err << "lockstep " << command << ": " << message << "\n";
    return exitFailed;
}

// "no change." becomes "no change. Nothing was written."; at most one trailing full stop is
// removed.
std::string nothingWritten(std::string message)
{
    if (message.ends_with('.'))
        message.pop_back();
    return message + ". Nothing was written.";
}

namespace {

int runCommand(const std::vector<std::string>& args, Streams io)
{
    // "lockstep --json COMMAND ..." reads as "lockstep COMMAND --json ...".
    const auto first = !args.empty() && args.front() == "--json" ? args.begin() + 1 : args.begin();
    // "lockstep --json" with nothing after it ends here as "no command given".
    if (first == args.end())
        return usageError(io, "", "no command given");
    const std::string& command = *first;
    // The command receives only the words after its name. A leading "--json" is dropped here, but
    // io.json has already recorded it.
    const std::vector<std::string> rest(first + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        io.out << overview;
        return exitOk;
    }
    // With --json the version is printed as an object, so even this output can be parsed.
    if (command == "--version" || command == "-V") {
        if (io.json)
            io.out << "{\"version\": " << jsonString(appVersion) << "}\n";
        else
            io.out << "lockstep " << appVersion << "\n";
        return exitOk;
    }
    if (command == "show")
        return showCommand(rest, io);
    if (command == "set")
        return setCommand(rest, io);
    if (command == "bump")
        return bumpCommand(rest, io);
    if (command == "check")
        return checkCommand(rest, io);
    if (command == "export")
        return exportCommand(rest, io);
    if (command == "apply")
        return applyCommand(rest, io);
    // Any unrecognised first word, including an unknown option such as "--foo", is reported as an
    // unknown command.
    return usageError(io, "", "unknown command '" + command + "'");
}

}  // namespace

int runCommandLine(const std::vector<std::string>& args, Streams io)
{
    // Set before dispatch, so every path, including the usage errors in runCommand, reports in the
    // chosen form.
    io.json = wantsJson(args);
    // Every failure a command foresees is reported where it happens; anything
    // else still ends as a message and a status, never as an abort.
    const auto unforeseen = [&](const std::string& what) {
        if (io.json)
            io.out << jsonError("lockstep: " + what, std::nullopt);
        else
            io.err << "lockstep: " << what << "\n";
        return exitFailed;
    };
    // bad_alloc is caught before std::exception because it derives from it; this gives a fixed
    // message in place of its what().
    try {
        return runCommand(args, io);
    } catch (const std::bad_alloc&) {
        return unforeseen("out of memory");
    } catch (const std::exception& error) {
        return unforeseen(error.what());
    } catch (...) {
        return unforeseen("failed for a reason it could not name");
    }
}

// The byte offset reported is the one invalidUtf8Offset returns for the first invalid byte.
std::optional<std::string> invalidArgumentMessage(const std::string& what, const std::string& value)
{
    if (const std::optional<size_t> at = invalidUtf8Offset(value))
        return what + " is not valid UTF-8 text (byte " + std::to_string(*at) + ")";
    return std::nullopt;
}

}  // namespace lockstep::cli
