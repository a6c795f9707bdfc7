/*
 * Implements 'lockstep export', which turns a project's identity into a YAML or JSON document and
 * prints it or writes it to a file. It first parses the folder and an optional --output path. It
 * then opens the project for editing, warns on the error stream for each platform that could not
 * be read, and refuses an output path that is one of the project's own files. The document is
 * built relative to the output's folder, or to the current folder when printing, then serialised
 * and either printed or written with writeFileAtomically.
 */
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/save_edits.h"
#include "fs/access/text_file.h"
#include "projects/identity/identity_writer.h"
#include "projects/identity/project_identity.h"

#include <filesystem>
#include <ostream>

namespace lockstep::cli {

namespace {

constexpr const char* help = "Usage: lockstep export FOLDER [--output FILE] [--json]\n"
                             "Prints the identity of the project in FOLDER as YAML: its name and id (and\n"
                             "each platform's where it differs), version and build number, each platform's\n"
                             "own version, the name in every language and store listing, the flavours'\n"
                             "ids, suffixes and names, the embedded targets, and the launcher icon (the\n"
                             "image and layers the icon settings name, else each platform's current\n"
                             "icon). 'lockstep apply' sets what such a file states; 'lockstep check\n"
                             "--against' compares a project with it. See docs/identity-file.md.\n"
                             "\n"
                             "  --output FILE   write the file (atomically) instead of printing it; image\n"
                             "                  paths are relative to its folder (else to the current one);\n"
                             "                  never one of the project's own files\n"
                             "  --json          the document as JSON (also when FILE ends in .json)\n"
                             "\n"
                             "Two exports of one project give the same bytes. Exit status: 0 written,\n"
                             "1 failed, 2 wrong usage.\n";

}  // namespace

int exportCommand(const std::vector<std::string>& args, Streams io)
{
    std::optional<std::string> folder;
    std::optional<std::string> output;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            io.out << help;
            return exitOk;
        }
        if (arg == "--json")
            continue;
        // Both "--output FILE" and "--output=FILE" are accepted; when the option is given twice,
        // the last value wins.
        if (arg == "--output" || arg.starts_with("--output=")) {
            if (arg.starts_with("--output=")) {
                output = arg.substr(arg.find('=') + 1);
            } else {
                if (i + 1 >= args.size())
                    return usageError(io, "export", "option '" + arg + "' needs a value");
                output = args[++i];
            }
            // An empty path is refused in either form.
            if (output->empty())
                return usageError(io, "export", "--output takes the path of a file");
            continue;
        }
        if (arg.starts_with("-"))
            return usageError(io, "export", "unknown option '" + arg + "'");
        // Only one folder is allowed, and the message names both the folder already given and the
        // new one.
        if (folder)
            return usageError(io, "export", "more than one folder given ('" + *folder + "' and '" + arg + "')");
        folder = arg;
    }
    if (!folder)
        return usageError(io, "export", "no folder given");

    const auto project = openForEditing(*folder, io);
    if (!project)
        return exitFailed;
    // These warnings go to the error stream even with --json and do not change the exit status.
    for (const PlatformFailure& unread : project->unreadablePlatforms())
        io.err << "lockstep export: warning: " << platformName(unread.platform) << " not read (" << unread.reason
               << "): its values are not in the file\n";

    if (output) {
        // Checked before the document is built, so nothing is computed for an output that would
        // overwrite the project itself.
        if (const std::optional<std::string> own = projectFileAt(*project, *output))
            return failure(io, "export",
                           "cannot write " + *output + ": it is the project's " + *own +
                               "; give --output the path of a file of its own",
                           *output);
    }
    // JSON is chosen by --json or by a ".json" ending, so "id.json" without --json still gives
    // JSON. The ending must match exactly, so ".JSON" gives YAML.
    const bool json = io.json || (output && output->ends_with(".json"));
    std::filesystem::path documentFolder = std::filesystem::current_path();
    // A relative output is resolved against the current folder: "out/id.yaml" gives the current
    // folder's "out" as the base for image paths.
    if (output)
        documentFolder = std::filesystem::absolute(*output).parent_path();
    try {
        const IdentityDocument document = identityOf(*project, documentFolder);
        const std::string text = json ? identityJson(document) : identityYaml(document);
        // When printing, the command returns here, before the "Wrote" confirmation below.
        if (!output) {
            io.out << text;
            return exitOk;
        }
        writeFileAtomically({}, *output, text);
    } catch (const std::exception& error) {
        // The error names the output file when one was given, and otherwise the folder.
        return failure(io, "export", error.what(), output.value_or(*folder));
    }
    // The confirmation is given only after the file has been written; with --json it names both
    // the folder and the output.
    if (io.json)
        io.out << "{\"path\": " << jsonString(*folder) << ", \"output\": " << jsonString(*output) << "}\n";
    else
        io.out << "Wrote " << *output << "\n";
    return exitOk;
}

}  // namespace lockstep::cli
