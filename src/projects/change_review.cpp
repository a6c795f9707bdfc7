/*
 * Builds a save's review from the same plan the save uses: a diff per planned write, the plan's
 * messages, and the planned icon outcome when a replacement icon was chosen.
 */
#include "projects/change_review.h"

#include "projects/save.h"
#include "projects/unified_diff.h"

namespace lockstep {

ChangeReview reviewChanges(const ValidProject& project)
{
    const SavePlan plan = planSave(project);
    ChangeReview review;
    for (const PlannedWrite& write : plan.writes)
        review.files.push_back({write.file, unifiedDiff(write.file, *write.before, *write.after)});
    review.messages = plan.messages;
    if (plan.replacementIconPath) {
        review.iconSource = plan.replacementIconPath;
        review.icons = outcomeOf(planIcons(project, plan, IconImages::named));
    }
    return review;
}

}  // namespace lockstep
