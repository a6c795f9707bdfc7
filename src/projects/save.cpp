#include "projects/save.h"

#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/adaptive_icon_xml.h"
#include "fs/access/config_store.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/text_file.h"
#include "fs/icons/icon_store.h"
#include "fs/icons/image.h"

#include <set>

namespace lockstep {

namespace {

template <typename Record>
void plan(const ValidProject& project, const std::shared_ptr<const Record>& record, SavePlan& out)
{
    if (!record || !record->isModified())
        return;
    PlannedWrite write{std::string(record->path()), record->sharedContent(), record->updatedContent()};
    const std::vector<ValueProblem> problems = record->readBackProblems(write.after);
    if (!problems.empty())
        throw Error(problems.front().message());
    // A file edited elsewhere since it was read is not overwritten with a
    // text rebuilt from the old one. One that already holds the new text was
    // written by an earlier save that failed further on: applying again
    // leaves it as it is.
    const std::string onDisk = readFile(project.directory(), write.file);
    if (onDisk == write.after)
        return;
    if (onDisk != *write.before)
        throw Error(write.file + " changed on disk since the project was opened");
    out.writes.push_back(std::move(write));
}

}  // namespace

LauncherIconChoice iconChoice(const SavePlan& plan)
{
    LauncherIconChoice choice;
    if (plan.replacementIconPath)
        choice.image = *plan.replacementIconPath;
    const IconVariantChoices& variants = plan.iconVariants;
    if (variants.background) {
        if (std::optional<uint32_t> color = parseColor(*variants.background))
            choice.backgroundColor = *color;
        else
            choice.backgroundImage = *variants.background;
    }
    if (variants.monochrome)
        choice.monochromeImage = *variants.monochrome;
    if (variants.dark)
        choice.darkImage = *variants.dark;
    if (variants.tinted)
        choice.tintedImage = *variants.tinted;
    return choice;
}

SavePlan planSave(const ValidProject& project)
{
    SavePlan out;
    plan(project, project.androidManifest(), out);
    plan(project, project.androidLabelString(), out);
    plan(project, project.iosInfoPlist(), out);
    plan(project, project.appBuildGradle(), out);
    plan(project, project.iosXcodeProject(), out);
    plan(project, project.pubspecYaml(), out);
    // An icon that cannot be made into icons is refused before any settings
    // file is written, not after.
    if (project.replacementIconPath()) {
        Image::checkFile(*project.replacementIconPath());
        const IconVariantChoices& variants = project.iconVariants();
        for (const std::optional<std::string>& image : {variants.monochrome, variants.dark, variants.tinted}) {
            if (image)
                Image::checkFile(*image);
        }
        if (variants.background && !parseColor(*variants.background))
            Image::checkFile(*variants.background);
        out.iconVariants = variants;
    }
    out.replacementIconPath = project.replacementIconPath();
    return out;
}

std::shared_ptr<const ValidProject> saveProject(const ValidProject& project)
{
    if (!project.hasEdits())
        return nullptr;
    return savePlanned(project, planSave(project));
}

std::shared_ptr<const ValidProject> savePlanned(const ValidProject& project, const SavePlan& plan,
                                                LauncherIconOutcome* icons)
{
    for (const PlannedWrite& write : plan.writes)
        writeFileAtomically(project.directory(), write.file, write.after);
    if (plan.replacementIconPath) {
        // The icon files are overwritten at the same paths; views that cache
        // decoded images notice by the files' modification times.
        const std::set<SupportedPlatform> platforms(project.supportedPlatforms().begin(),
                                                    project.supportedPlatforms().end());
        LauncherIconOutcome outcome = IconStore(project.directory()).replaceIcon(iconChoice(plan), platforms).get();
        if (icons)
            *icons = std::move(outcome);
    }
    return ValidProject::fromDir(project.directory());
}

}  // namespace lockstep
