#include "cli/save_edits.h"

#include "cli/json.h"
#include "cli/unified_diff.h"
#include "fs/icons/launcher_icon_plan.h"
#include "projects/save.h"

#include <ostream>

namespace lockstep::cli {

std::shared_ptr<const ValidProject> openForEditing(const std::string& folder, Streams io)
{
    const ProjectPtr opened = projectFromDir(folder);
    if (const auto* invalid = dynamic_cast<const InvalidProject*>(opened.get())) {
        if (io.json)
            io.out << jsonError(invalid->reason(), folder);
        else
            io.err << "Error loading " << folder << "\n  " << invalid->reason() << "\n";
        return nullptr;
    }
    return std::static_pointer_cast<const ValidProject>(opened);
}

int saveEdits(const EditRun& run, std::shared_ptr<const ValidProject> project, const std::vector<ProjectEdit>& edits,
              Streams io)
{
    for (const ProjectEdit& edit : edits)
        project = applyEdit(*project, edit);

    const std::vector<ValueProblem> problems = project->problems();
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

    SavePlan plan;
    LauncherIconOutcome icons;
    try {
        if (project->hasEdits())
            plan = planSave(*project);
        if (plan.replacementIconPath && run.dryRun) {
            const auto& found = project->supportedPlatforms();
            icons = outcomeOf(planLauncherIconSet(project->directory(), iconChoice(plan), {found.begin(), found.end()}));
        }
        if (!run.dryRun && project->hasEdits())
            savePlanned(*project, plan, &icons);
    } catch (const std::exception& error) {
        return failure(io, run.command, error.what(), run.folder);
    }

    if (io.json) {
        std::string files = "[";
        for (const PlannedWrite& write : plan.writes) {
            files += (files.size() > 1 ? ", " : "");
            files += "{\"file\": " + jsonString(write.file);
            if (run.dryRun)
                files += ", \"diff\": " + jsonString(unifiedDiff(write.file, *write.before, *write.after));
            files += "}";
        }
        files += "]";
        const std::string iconsJson = plan.replacementIconPath
                                          ? "{\"source\": " + jsonString(*plan.replacementIconPath) +
                                                ", \"files\": " + jsonStrings(icons.files) + ", \"removed\": " +
                                                jsonStrings(icons.removals) + ", \"messages\": " +
                                                jsonStrings(icons.messages) + "}"
                                          : "null";
        io.out << "{\"path\": " << jsonString(run.folder) << ", " << run.jsonFields
               << "\"dryRun\": " << (run.dryRun ? "true" : "false")
               << ", \"changed\": " << (project->hasEdits() ? "true" : "false") << ", \"files\": " << files
               << ", \"icons\": " << iconsJson << "}\n";
        return exitOk;
    }

    if (!run.headline.empty())
        io.out << run.headline << "\n";
    if (!project->hasEdits()) {
        io.out << "Nothing to change in " << project->name() << ".\n";
        return exitOk;
    }
    if (run.dryRun) {
        for (const PlannedWrite& write : plan.writes)
            io.out << unifiedDiff(write.file, *write.before, *write.after);
        if (plan.replacementIconPath) {
            io.out << "Launcher icons would be made from " << *plan.replacementIconPath << ", writing:\n";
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
    for (const PlannedWrite& write : plan.writes)
        io.out << "Wrote " << write.file << "\n";
    if (plan.replacementIconPath)
        io.out << "Made the launcher icons from " << *plan.replacementIconPath << "\n";
    for (const std::string& message : icons.messages)
        io.out << message << "\n";
    return exitOk;
}

}  // namespace lockstep::cli
