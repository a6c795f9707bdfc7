/*
 * Takes an editing command from an opened project to written files. openForEditing yields the
 * project or reports why it did not open. saveEdits applies each edit to a new project, refuses
 * values that would not read back, plans the save, then either writes it or, for a dry run, builds
 * a ChangeReview of diffs. Each failure before planning is reported with the nothing-written
 * wording. The result is printed once at the end, as a single JSON object or as text, from the
 * same ChangeReview in both modes.
 */
#include "cli/save_edits.h"

#include "cli/json.h"
#include "cli/open_folder.h"
#include "projects/change_review.h"
#include "projects/save.h"

#include <ostream>

namespace lockstep::cli {

std::shared_ptr<const ValidProject> openForEditing(const std::string& folder, Streams io)
{
    const ProjectPtr opened = openFolder(folder, io.err);
    // Only an InvalidProject counts as a failure; any other project is taken as valid, and the
    // static cast below relies on that.
    if (const auto* invalid = dynamic_cast<const InvalidProject*>(opened.get())) {
        if (io.json)
            io.out << jsonError(invalid->reason(), folder);
        else
            printLoadError(io.err, *invalid);
        return nullptr;
    }
    return std::static_pointer_cast<const ValidProject>(opened);
}

int saveEdits(const EditRun& run, std::shared_ptr<const ValidProject> project, const std::vector<ProjectEdit>& edits,
              Streams io)
{
    std::vector<ValueProblem> problems;
    try {
        // Each edit works on the project the previous one made, so a later edit of the same value
        // wins over an earlier one.
        for (const ProjectEdit& edit : edits)
            project = applyEdit(*project, edit);
        problems = project->problems();
    } catch (const std::exception& error) {
        return failure(io, run.command, nothingWritten(error.what()), run.folder);
    }
    // With --json the problems go to standard output as one error message joined by newlines; as
    // text, each goes to the error stream on its own line.
    if (!problems.empty()) {
        if (io.json) {
            std::string message;
            for (const ValueProblem& problem : problems)
                message += (message.empty() ? "" : "\n") + problem.message();
            io.out << jsonError(message + "\nNothing was written.", run.folder);
        } else {
            for (const ValueProblem& problem : problems)
                io.err << "lockstep " << run.command << ": " << problem.message() << "\n";
            io.err << "Nothing was written.\n";
        }
        return exitFailed;
    }

    // A dry run shows the review that the desktop app shows before it applies.
    ChangeReview review;
    SavePlan plan;
    // The plan is made only for a real save; a dry run leaves it empty and asks for a ChangeReview
    // instead.
    try {
        if (project->hasEdits() && !run.dryRun)
            plan = planSave(*project);
    } catch (const std::exception& error) {
        // The plan writes nothing: a file changed on disk, a value that
        // would not read back, an icon that is no image.
        return failure(io, run.command, nothingWritten(error.what()), run.folder);
    }
    try {
        if (project->hasEdits() && run.dryRun) {
            review = reviewChanges(*project);
        } else if (project->hasEdits()) {
            LauncherIconOutcome icons;
            savePlanned(*project, plan, &icons);
            for (const PlannedWrite& write : plan.writes)
                review.files.push_back({write.file, {}});
            review.messages = plan.messages;
            review.iconSource = plan.replacementIconPath;
            review.icons = std::move(icons);
        }
    } catch (const std::exception& error) {
        // A failure while saving is passed on as it is, without the nothing-written wording used
        // for failures before it.
        return failure(io, run.command, error.what(), run.folder);
    }

    if (io.json) {
        std::string files = "[";
        for (const ChangeReview::FileChange& change : review.files) {
            files += (files.size() > 1 ? ", " : "");
            files += "{\"file\": " + jsonString(change.file);
            if (run.dryRun)
                files += ", \"diff\": " + jsonString(change.diff);
            files += "}";
        }
        files += "]";
        const LauncherIconOutcome& icons = review.icons;
        // The icons member is null unless a replacement icon source was set; its lists come from
        // the icon outcome, which a dry run takes from the ChangeReview.
        const std::string iconsJson = review.iconSource ? "{\"source\": " + jsonString(*review.iconSource) +
                                                              ", \"files\": " + jsonStrings(icons.files) +
                                                              ", \"removed\": " + jsonStrings(icons.removals) +
                                                              ", \"messages\": " + jsonStrings(icons.messages) + "}"
                                                        : "null";
        // run.jsonFields is spliced in just before "dryRun", so each of its members must end in ",
        // ". With no edits, "changed" is false, "files" is empty and "icons" is null.
        io.out << "{\"path\": " << jsonString(run.folder) << ", " << run.jsonFields
               << "\"dryRun\": " << (run.dryRun ? "true" : "false")
               << ", \"changed\": " << (project->hasEdits() ? "true" : "false") << ", \"files\": " << files
               << ", \"icons\": " << iconsJson
               << (review.messages.empty() ? std::string() : ", \"messages\": " + jsonStrings(review.messages))
               << "}\n";
        return exitOk;
    }

    if (!run.headline.empty())
        io.out << run.headline << "\n";
    // With no edits nothing was reviewed or saved, so the text output stops after the headline.
    if (!project->hasEdits()) {
        io.out << "Nothing to change in " << project->name() << ".\n";
        return exitOk;
    }
    const LauncherIconOutcome& icons = review.icons;
    if (run.dryRun) {
        for (const ChangeReview::FileChange& change : review.files)
            io.out << change.diff;
        for (const std::string& message : review.messages)
            io.out << message << "\n";
        if (review.iconSource) {
            io.out << "Launcher icons would be made from " << *review.iconSource << ", writing:\n";
            for (const std::string& file : icons.files)
                io.out << "  " << file << "\n";
            for (const std::string& file : icons.removals)
                io.out << "  " << file << " (removed)\n";
            for (const std::string& message : icons.messages)
                io.out << message << "\n";
        }
        io.out << "Dry run: nothing was written.\n";
        return exitOk;
    }
    for (const ChangeReview::FileChange& change : review.files)
        io.out << "Wrote " << change.file << "\n";
    for (const std::string& message : review.messages)
        io.out << message << "\n";
    if (review.iconSource)
        io.out << "Made the launcher icons from " << *review.iconSource << "\n";
    for (const std::string& message : icons.messages)
        io.out << message << "\n";
    return exitOk;
}

}  // namespace lockstep::cli
