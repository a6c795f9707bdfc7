#include "projects/change_review.h"

#include "projects/save.h"
#include "projects/unified_diff.h"

#include <set>

namespace lockstep {

ChangeReview reviewChanges(const ValidProject& project)
{
    const SavePlan plan = planSave(project);
    ChangeReview review;
    for (const PlannedWrite& write : plan.writes)
        review.files.push_back({write.file, unifiedDiff(write.file, *write.before, *write.after)});
    if (plan.replacementIconPath) {
        review.iconSource = plan.replacementIconPath;
        const auto& platforms = project.supportedPlatforms();
        review.icons = outcomeOf(planLauncherIconSet(project.directory(), iconChoice(plan),
                                                     std::set<SupportedPlatform>(platforms.begin(), platforms.end())));
    }
    return review;
}

}  // namespace lockstep
