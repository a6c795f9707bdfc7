/*
 * Runs `lockstep apply`: sorts the arguments into options and exactly two words, a folder and an
 * identity file. It reads the identity file, opens the project, turns the document into edits,
 * prints their warnings, then hands the edits to saveEdits with the dry-run flag. Each step
 * returns on failure before the next one runs; errors caught here are reported through `failure`
 * with `nothingWritten` and the path they concern.
 */
#include "cli/commands.h"
#include "cli/save_edits.h"
#include "projects/identity/identity_reader.h"
#include "projects/identity/project_identity.h"

#include <ostream>

namespace lockstep::cli {

namespace {

constexpr const char* help = "Usage: lockstep apply FOLDER FILE [--dry-run] [--json]\n"
                             "Sets what the identity file FILE states (made by 'lockstep export' or by\n"
                             "hand) on the project in FOLDER, in one save, as 'lockstep set' does. What\n"
                             "the file leaves out stays as it is. Image paths in FILE are relative to its\n"
                             "folder and stay inside it. See docs/identity-file.md.\n"
                             "\n"
                             "  --dry-run   print what would change and write nothing\n"
                             "  --json      print the files written (or the error) as JSON\n"
                             "\n"
                             "An unknown key, a value of the wrong type, an id a platform refuses, a\n"
                             "language, flavour or target the project lacks, a missing image and any value\n"
                             "that would not read back are refused, with the file, line and column, before\n"
                             "anything is written. An embedded target's version or build can only be the\n"
                             "target's own or the app's, which brings the platform's targets in step.\n"
                             "Exit status: 0 saved (or nothing to change), 1 refused or failed, 2 wrong\n"
                             "usage.\n";

}  // namespace

int applyCommand(const std::vector<std::string>& args, Streams io)
{
    std::vector<std::string> words;
    bool dryRun = false;
    // Arguments are taken in order, so "--help" exits with exitOk only if no unknown option came
    // before it; "-x --help" is a usage error.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            io.out << help;
            return exitOk;
        }
        if (arg == "--dry-run")
            dryRun = true;
        else if (arg == "--json")
            continue;
        else if (arg.starts_with("-"))
            return usageError(io, "apply", "unknown option '" + arg + "'");
        else
            words.push_back(arg);
    }
    // Names the missing word: zero words means no folder, one word means no file, three or more
    // are refused together.
    if (words.size() != 2)
        return usageError(io, "apply",
                          words.empty()       ? "no folder given"
                          : words.size() == 1 ? "no identity file given"
                                              : "more than a folder and a file given");
    const std::string& folder = words[0];
    const std::string& file = words[1];

    IdentityDocument document;
    // The file is read before the project is opened, so a bad identity file is refused without
    // touching the folder; the error names the file.
    try {
        document = readIdentityFile(file);
    } catch (const std::exception& error) {
        return failure(io, "apply", nothingWritten(error.what()), file);
    }
    // An empty result means the project could not be opened; exitFailed is returned with no
    // further message here.
    const auto project = openForEditing(folder, io);
    if (!project)
        return exitFailed;
    IdentityEdits edits;
    try {
        // Checking the document against the opened project is where unknown languages, targets or
        // refused ids surface; such errors name the folder.
        edits = identityEdits(*project, document);
    } catch (const std::exception& error) {
        return failure(io, "apply", nothingWritten(error.what()), folder);
    }
    // Warnings go to the error stream and do not stop the save.
    for (const std::string& warning : edits.warnings)
        io.err << "lockstep apply: warning: " << warning << "\n";
    return saveEdits({.command = "apply", .folder = folder, .dryRun = dryRun}, project, edits.edits, io);
}

}  // namespace lockstep::cli
