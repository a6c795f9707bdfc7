#include "projects/save.h"

#include "error.h"
#include "fs/access/adaptive_icon_xml.h"
#include "fs/access/config_store.h"
#include "fs/access/file_transaction.h"
#include "fs/access/project_lock.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/save_journal.h"
#include "fs/access/settings_record.h"
#include "fs/access/text_file.h"
#include "fs/icons/icon_store.h"
#include "fs/icons/image.h"
#include "projects/version_reach.h"

#include <algorithm>
#include <map>
#include <set>
#include <sys/stat.h>

namespace lockstep {

namespace {

// Some record holds a new value of the setting.
bool changes(const ValidProject& project, Setting setting)
{
    for (const SettingsRecord* record : project.settingsFiles()) {
        for (size_t i = 0; i < record->values().size(); ++i) {
            if (record->setting(i) == setting && record->value(i).isModified())
                return true;
        }
    }
    return false;
}

// A value meant for every platform that one of them cannot take, because its
// files could not be read: the save is refused, not reported as done while
// that platform goes on showing the old value.
void refuseWhatCannotReachEveryPlatform(const ValidProject& project)
{
    for (const PlatformFailure& failure : project.unreadablePlatforms()) {
        const char* what = nullptr;
        for (const Setting setting : project.fields().editedOnEveryPlatform) {
            if (setting == Setting::appName && changes(project, setting))
                what = "name";
            else if (setting == Setting::applicationId && platformFacts(failure.platform).hasId &&
                     changes(project, setting))
                what = "application id";
        }
        if (!what && project.replacementIconPath() && platformFacts(failure.platform).hasIcon)
            what = "icon";
        if (!what)
            continue;
        const std::string advice = std::string_view(what) == "icon" ? "Mend the file first."
                                                                    : std::string("Mend the file, or set the ") + what +
                                                                          " of the other platforms one by one.";
        throw Error(std::string(platformName(failure.platform)) + " not read (" + failure.reason + "): the new " +
                    what + " would not reach it. " + advice);
    }
}

void plan(const ValidProject& project, const PlatformFiles* platform, const SettingsRecord& record, SavePlan& out)
{
    // A record none of whose values changed may still hold a pending value
    // of the platform's that it writes (a flavour's).
    if (!record.isModified() && !(platform && platform->completes(record)))
        return;
    PlannedWrite write{std::string(record.path()),
                       record.sharedContent(),
                       std::make_shared<const std::string>(record.updatedContent()),
                       {}};
    std::vector<ValueProblem> problems = record.readBackProblems(*write.after);
    if (problems.empty() && platform) {
        std::string completed = platform->completedText(record, *write.after, out.messages);
        if (completed != *write.after) {
            write.after = std::make_shared<const std::string>(std::move(completed));
            problems = record.readBackProblems(*write.after);
        }
    }
    if (!problems.empty())
        throw Error(problems.front().message());
    // A file kept in UTF-16 is checked and written in its own bytes.
    if (record.fileBytes() != record.sharedContent()) {
        write.before = record.fileBytes();
        write.after = std::make_shared<const std::string>(record.encoded(*write.after));
    }
    // A file edited elsewhere since it was read is not overwritten with a
    // text rebuilt from the old one. One that already holds the new text was
    // written by an earlier save that failed further on: applying again
    // leaves it as it is.
    const StampedBytes onDisk = readFileStamped(project.directory(), write.file, {.maxSize = settingsFileSizeLimit});
    if (onDisk.bytes == *write.after)
        return;
    if (onDisk.bytes != *write.before)
        throw Error(write.file + " changed on disk since the project was opened");
    write.stamp = onDisk.stamp;
    out.writes.push_back(std::move(write));
}

}  // namespace

LauncherIconChoice iconChoice(const std::string& image, const IconVariantChoices& variants)
{
    LauncherIconChoice choice;
    choice.image = image;
    if (variants.background) {
        if (std::optional<uint32_t> color = parseColor(*variants.background))
            choice.backgroundColor = *color;
        else
            choice.backgroundImage = *variants.background;
    }
    if (variants.foreground)
        choice.foregroundImage = *variants.foreground;
    if (variants.monochrome)
        choice.monochromeImage = *variants.monochrome;
    if (variants.dark)
        choice.darkImage = *variants.dark;
    if (variants.tinted)
        choice.tintedImage = *variants.tinted;
    return choice;
}

LauncherIconPlan planIcons(const ValidProject& project, const SavePlan& plan, IconImages images)
{
    if (!plan.replacementIconPath)
        return {};
    std::map<std::string, std::string> pendingTexts;
    for (const PlannedWrite& write : plan.writes)
        pendingTexts.emplace(write.file, *write.after);
    return planLauncherIconSet(
        project.directory(), iconChoice(*plan.replacementIconPath, plan.iconVariants),
        [&](IconPlanWork& work) {
            for (const SupportedPlatform platform : project.supportedPlatforms())
                platformUnit(platform).planIcons(work);
            for (const IconSettings& settings : project.iconSettings())
                work.followIconSettings(settings);
        },
        pendingTexts, images);
}

SavePlan planSave(const ValidProject& project)
{
    refuseWhatCannotReachEveryPlatform(project);
    const std::vector<SupportedPlatform>& platforms = project.supportedPlatforms();
    if (project.replacementIconPath() && std::none_of(platforms.begin(), platforms.end(),
                                                      [](SupportedPlatform p) { return platformFacts(p).hasIcon; })) {
        std::string titles;
        for (const SupportedPlatform platform : platforms)
            titles += (titles.empty() ? "" : " or ") + std::string(platformFacts(platform).title);
        throw Error("the new icon would reach no platform: a " + titles + " app keeps no icon in the project");
    }
    // A flavour's value that breaks its rule is refused before anything is written.
    for (const auto& files : project.platformFiles()) {
        for (const PlatformFiles::FlavourValueEdit& edit : files->flavourEdits) {
            if (edit.problem)
                throw Error(edit.problem->message());
        }
    }
    SavePlan out;
    for (const auto& files : project.platformFiles()) {
        for (const SettingsRecord* record : files->allRecords())
            plan(project, files.get(), *record, out);
    }
    plan(project, nullptr, *project.pubspecYaml(), out);
    for (std::string& kept : versionsKeptByPlatforms(project))
        out.messages.push_back(std::move(kept));
    for (const auto& files : project.platformFiles()) {
        for (std::string& kept : files->namesKept())
            out.messages.push_back(std::move(kept));
    }
    // An icon that cannot be made into icons is refused before any settings
    // file is written, not after.
    if (project.replacementIconPath()) {
        Image::checkFile(*project.replacementIconPath());
        const IconVariantChoices& variants = project.iconVariants();
        for (const std::optional<std::string>& image :
             {variants.foreground, variants.monochrome, variants.dark, variants.tinted}) {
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

std::shared_ptr<const ValidProject> saveProject(const ValidProject& project, const SaveOptions& options)
{
    if (!project.hasEdits())
        return nullptr;
    return savePlanned(project, planSave(project), nullptr, options);
}

namespace {

// What stood at the path of a file the icon step replaces whole when its
// plan was made: images are made whole and replace what stood, but not what
// someone puts there meanwhile.
TargetState stateFound(const PlannedIconFile& file)
{
    if (file.before)
        return {.checked = true, .exists = true, .content = std::make_shared<const std::string>(*file.before)};
    if (!file.stamped)
        return TargetState::unchecked();
    return file.found ? TargetState{.checked = true, .exists = true, .stamp = file.found} : TargetState::absent();
}

// The settings files and the launcher icon files of one save, as one list of
// changes. A settings file the icon step edits too (the manifest, the Xcode
// project) is written once, with both.
std::vector<FileChange> changesOf(const std::filesystem::path& directory, const SavePlan& plan, LauncherIconPlan icons)
{
    std::vector<FileChange> changes;
    for (const PlannedWrite& write : plan.writes)
        changes.push_back({write.file, write.after, TargetState::read(write.stamp, write.before)});
    for (PlannedIconFile& file : icons.files) {
        auto bytes = std::make_shared<const std::string>(std::move(file.bytes));
        const auto settings = std::find_if(changes.begin(), changes.end(),
                                           [&](const FileChange& change) { return change.path == file.path; });
        if (settings != changes.end()) {
            settings->bytes = std::move(bytes);
            continue;
        }
        changes.push_back({file.path, std::move(bytes), stateFound(file), true});
    }
    for (const std::string& removal : icons.removals) {
        struct stat info {};
        const bool found = ::stat((directory / removal).c_str(), &info) == 0;
        changes.push_back({removal, nullptr,
                           found ? TargetState{.checked = true, .exists = true, .stamp = FileStamp::of(info)}
                                 : TargetState::absent()});
    }
    return changes;
}

}  // namespace

std::shared_ptr<const ValidProject> savePlanned(const ValidProject& project, const SavePlan& plan,
                                                LauncherIconOutcome* icons, const SaveOptions& options)
{
    const std::filesystem::path directory(project.directory());
    const ProjectLock lock = ProjectLock::acquire(directory, options.lockPatience);
    // A save cut short is finished or undone first; the files this plan was
    // made from are then checked as ever.
    if (const std::optional<SaveRecovery> recovery = recoverInterruptedSaveLocked(directory);
        recovery && !recovery->resolved)
        throw Error(recovery->message);

    LauncherIconPlan iconPlan = planIcons(project, plan, IconImages::made);
    if (icons && plan.replacementIconPath)
        *icons = outcomeOf(iconPlan);
    // Views that cache decoded icons notice new ones by their modification times.
    commitFiles(directory, changesOf(directory, plan, std::move(iconPlan)), options.hook);
    return ValidProject::fromDir(project.directory());
}

}  // namespace lockstep
