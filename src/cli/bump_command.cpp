/*
 * Implements 'lockstep bump'. It reads a folder and a part name from the arguments, gathers
 * --release and --set-build into BumpOptions, and checks all of them before any file is opened. It
 * then opens the project for editing and derives the next version from the loaded one with
 * bumpedVersion. The resulting version edits go to saveEdits, together with an EditRun that
 * carries the headline and the JSON fields. Usage mistakes end with exit status 2. When
 * bumpedVersion refuses, the command ends as a failure with status 1.
 */
#include "cli/json.h"
#include "cli/save_edits.h"
#include "projects/version_bump.h"

#include <map>
#include <ostream>

namespace lockstep::cli {

namespace {

constexpr const char* help = "Usage: lockstep bump FOLDER (major|minor|patch|build) [options]\n"
                             "Raises the version in pubspec.yaml, and every platform version written out\n"
                             "as the same literal, and saves them as 'lockstep set' does. Prints the old\n"
                             "and the new version.\n"
                             "\n"
                             "  major, minor       raise that part and reset the parts below it to 0\n"
                             "  patch              raise the last part of the version name\n"
                             "  build              raise the build number only (the part after '+')\n"
                             "  --set-build N      write build number N instead (any part)\n"
                             "  --release          drop the pre-release part (1.2.3-beta.2 -> 1.2.3)\n"
                             "  --dry-run          print what would change and write nothing\n"
                             "  --json             print the old and new version and the files written as JSON\n"
                             "\n"
                             "A pre-release part is kept otherwise. Exit status: 0 saved, 1 refused or\n"
                             "failed, 2 wrong usage.\n";

// The lookup is exact and case-sensitive, so "Major" is reported as an unknown part.
const std::map<std::string, VersionPart> parts{
    {"major", VersionPart::major},
    {"minor", VersionPart::minor},
    {"patch", VersionPart::patch},
    {"build", VersionPart::build},
};

}  // namespace

int bumpCommand(const std::vector<std::string>& args, Streams io)
{
    std::vector<std::string> words;
    bool dryRun = false;
    BumpOptions options;
    // Options and plain words may be mixed in any order; the plain words are kept in the order
    // given, so the first is the folder and the second the part.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help is printed the moment the word is reached, but an unknown option earlier in the
        // list has already returned a usage error.
        if (arg == "--help" || arg == "-h") {
            io.out << help;
            return exitOk;
        }
        if (arg == "--dry-run")
            dryRun = true;
        else if (arg == "--release")
            options.release = true;
        else if (arg == "--json")
            continue;
        else if (arg.starts_with("--set-build=")) {
            // "--set-build=" with nothing after it gives an empty build number. The parser does
            // not refuse it; it is left to the checks further on.
            options.buildNumber = arg.substr(arg.find('=') + 1);
        } else if (arg == "--set-build") {
            // The value is the next argument taken as it stands, even when it starts with '-'.
            // Advancing i keeps it from also being read as a plain word.
            if (i + 1 >= args.size())
                return usageError(io, "bump", "option '--set-build' needs a value");
            options.buildNumber = args[++i];
        } else if (arg.starts_with("-"))
            return usageError(io, "bump", "unknown option '" + arg + "'");
        else
            words.push_back(arg);
    }
    // These checks go in order: no words, then only the folder, then a third word, which is named
    // in the message.
    if (words.empty())
        return usageError(io, "bump", "no folder given");
    if (words.size() == 1)
        return usageError(io, "bump", "no part given: major, minor, patch or build");
    if (words.size() > 2)
        return usageError(io, "bump", "too many arguments: '" + words[2] + "'");
    const auto part = parts.find(words[1]);
    if (part == parts.end())
        return usageError(io, "bump", "unknown part '" + words[1] + "': major, minor, patch or build");
    const std::string& folder = words[0];
    // Only UTF-8 validity is checked here; whether the text can serve as a build number is left to
    // bumpedVersion.
    if (options.buildNumber) {
        if (std::optional<std::string> invalid =
                invalidArgumentMessage("the value of --set-build", *options.buildNumber))
            return usageError(io, "bump", *invalid);
    }

    // openForEditing reports its own error through io, so only the status is returned here.
    const auto project = openForEditing(folder, io);
    if (!project)
        return exitFailed;
    const AppVersion old = loadedVersion(*project);
    AppVersion next;
    // bumpedVersion refuses by throwing. Its message becomes a failure that names the folder.
    try {
        next = bumpedVersion(old, part->second, options);
    } catch (const std::exception& error) {
        return failure(io, "bump", error.what(), folder);
    }
    // The headline reads, for example, "1.2.3+4 -> 1.2.3+5" for a build bump. jsonFields ends in
    // ", " so that saveEdits can append further members after it.
    const EditRun run{
        .command = "bump",
        .folder = folder,
        .dryRun = dryRun,
        .headline = old.text() + " -> " + next.text(),
        .jsonFields = "\"old\": " + jsonString(old.text()) + ", \"new\": " + jsonString(next.text()) + ", ",
    };
    // Whether anything is written depends on run.dryRun, which saveEdits receives.
    return saveEdits(run, project, versionEdits(*project, next), io);
}

}  // namespace lockstep::cli
