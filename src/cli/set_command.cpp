#include "cli/save_edits.h"
#include "projects/project_edit.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>

namespace lockstep::cli {

namespace {

constexpr const char* help =
    "Usage: lockstep set FOLDER [options] [--dry-run]\n"
    "Changes settings of the project in FOLDER and saves them in one go. Only the\n"
    "values change: every other byte of each file stays as it was.\n"
    "\n"
    "  --name NAME                  app name, every platform the project has\n"
    "  --android-name NAME          android:label only\n"
    "  --ios-name NAME              CFBundleDisplayName only\n"
    "  --macos-name NAME            macOS PRODUCT_NAME (or display name) only\n"
    "  --web-name NAME              web manifest name only\n"
    "  --windows-name NAME          Windows ProductName only\n"
    "  --linux-name NAME            Linux window title only\n"
    "  --id ID                      application id, every platform that has one\n"
    "  --android-id ID              applicationId only\n"
    "  --ios-id ID                  iOS PRODUCT_BUNDLE_IDENTIFIER only\n"
    "  --macos-id ID                macOS PRODUCT_BUNDLE_IDENTIFIER only\n"
    "  --linux-id ID                Linux APPLICATION_ID only\n"
    "  --version-name X.Y.Z         visible version in pubspec.yaml\n"
    "  --build-number N             build number in pubspec.yaml\n"
    "  --android-version-name TEXT  Gradle versionName\n"
    "  --android-version-code TEXT  Gradle versionCode\n"
    "  --ios-version-name TEXT      CFBundleShortVersionString\n"
    "  --ios-version-number TEXT    CFBundleVersion\n"
    "  --icon IMAGE                 make every launcher icon from IMAGE (bmp, gif, jpeg, png)\n"
    "  --icon-background COLOR|IMAGE  adaptive icon background: #RRGGBB or an image\n"
    "  --icon-monochrome IMAGE      Android themed icon\n"
    "  --icon-dark IMAGE            iOS dark icon\n"
    "  --icon-tinted IMAGE          iOS tinted icon\n"
    "  --dry-run                    print what would change and write nothing\n"
    "  --json                       print the files written (or the error) as JSON\n"
    "\n"
    "Values that could not be read back from their files are refused before\n"
    "anything is written. Exit status: 0 saved (or nothing to change), 1 refused\n"
    "or failed, 2 wrong usage.\n";

using MakeEdit = std::function<ProjectEdit(const std::string&)>;

const std::map<std::string, MakeEdit>& editOptions()
{
    // One option a line: the table reads as one.
    // clang-format off
    static const std::map<std::string, MakeEdit> options{
        {"--name", [](const std::string& v) { return AppNameEdit{v, EditTarget::both}; }},
        {"--android-name", [](const std::string& v) { return AppNameEdit{v, EditTarget::android}; }},
        {"--ios-name", [](const std::string& v) { return AppNameEdit{v, EditTarget::ios}; }},
        {"--id", [](const std::string& v) { return ApplicationIdEdit{v, EditTarget::both}; }},
        {"--android-id", [](const std::string& v) { return ApplicationIdEdit{v, EditTarget::android}; }},
        {"--ios-id", [](const std::string& v) { return ApplicationIdEdit{v, EditTarget::ios}; }},
        {"--macos-name", [](const std::string& v) { return AppNameEdit{v, EditTarget::macos}; }},
        {"--web-name", [](const std::string& v) { return AppNameEdit{v, EditTarget::web}; }},
        {"--windows-name", [](const std::string& v) { return AppNameEdit{v, EditTarget::windows}; }},
        {"--linux-name", [](const std::string& v) { return AppNameEdit{v, EditTarget::linuxDesktop}; }},
        {"--macos-id", [](const std::string& v) { return ApplicationIdEdit{v, EditTarget::macos}; }},
        {"--linux-id", [](const std::string& v) { return ApplicationIdEdit{v, EditTarget::linuxDesktop}; }},
        {"--version-name", [](const std::string& v) { return PubspecEdit{.versionName = v}; }},
        {"--build-number", [](const std::string& v) { return PubspecEdit{.versionNumber = v}; }},
        {"--android-version-name", [](const std::string& v) { return AppBuildGradleEdit{.versionName = v}; }},
        {"--android-version-code", [](const std::string& v) { return AppBuildGradleEdit{.versionCode = v}; }},
        {"--ios-version-name", [](const std::string& v) { return IosInfoPlistEdit{.versionName = v}; }},
        {"--ios-version-number", [](const std::string& v) { return IosInfoPlistEdit{.versionNumber = v}; }},
        {"--icon", [](const std::string& v) { return AppIconEdit{v}; }},
        {"--icon-background", [](const std::string& v) { return AppIconVariantEdit{IconVariant::background, v}; }},
        {"--icon-monochrome", [](const std::string& v) { return AppIconVariantEdit{IconVariant::monochrome, v}; }},
        {"--icon-dark", [](const std::string& v) { return AppIconVariantEdit{IconVariant::dark, v}; }},
        {"--icon-tinted", [](const std::string& v) { return AppIconVariantEdit{IconVariant::tinted, v}; }},
    };
    // clang-format on
    return options;
}

// Options for both platforms go first, so that a platform's own option given
// beside them wins whatever the order on the command line.
bool isForBoth(const std::string& option)
{
    return option == "--name" || option == "--id";
}

}  // namespace

int setCommand(const std::vector<std::string>& args, Streams io)
{
    std::optional<std::string> folder;
    bool dryRun = false;
    std::vector<ProjectEdit> bothEdits;
    std::vector<ProjectEdit> edits;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            io.out << help;
            return exitOk;
        }
        if (arg == "--dry-run" || arg == "--json") {
            dryRun = dryRun || arg == "--dry-run";
            continue;
        }
        if (!arg.starts_with("--")) {
            if (folder)
                return usageError(io, "set", "more than one folder given ('" + *folder + "' and '" + arg + "')");
            folder = arg;
            continue;
        }
        std::optional<std::string> value;
        if (const size_t equals = arg.find('='); equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        }
        const auto option = editOptions().find(arg);
        if (option == editOptions().end())
            return usageError(io, "set", "unknown option '" + arg + "'");
        if (!value) {
            if (i + 1 >= args.size())
                return usageError(io, "set", "option '" + arg + "' needs a value");
            value = args[++i];
        }
        // An image's path is the system's business; every other value is
        // written into a settings file, which holds text.
        if (!arg.starts_with("--icon")) {
            if (std::optional<std::string> invalid = invalidArgumentMessage("the value of " + arg, *value))
                return usageError(io, "set", *invalid);
        }
        (isForBoth(arg) ? bothEdits : edits).push_back(option->second(*value));
    }
    if (!folder)
        return usageError(io, "set", "no folder given");
    edits.insert(edits.begin(), bothEdits.begin(), bothEdits.end());
    if (edits.empty())
        return usageError(io, "set", "nothing to set: give at least one option");
    const auto has = [&]<typename Edit>() {
        return std::any_of(edits.begin(), edits.end(),
                           [](const ProjectEdit& e) { return std::holds_alternative<Edit>(e); });
    };
    if (has.operator()<AppIconVariantEdit>() && !has.operator()<AppIconEdit>())
        return usageError(io, "set", "the --icon-* options go with --icon IMAGE");

    const auto project = openForEditing(*folder, io);
    if (!project)
        return exitFailed;
    // A platform's own option for a platform whose files could not be read
    // changes nothing there: said, not passed over as nothing to change.
    for (const ProjectEdit& edit : edits) {
        const auto [what, target] = std::visit(
            []<typename Edit>(const Edit& e) -> std::pair<const char*, std::optional<EditTarget>> {
                if constexpr (std::is_same_v<Edit, AppNameEdit>)
                    return {"name", e.target};
                else if constexpr (std::is_same_v<Edit, ApplicationIdEdit>)
                    return {"application id", e.target};
                else if constexpr (std::is_same_v<Edit, AppBuildGradleEdit>)
                    return {"version", EditTarget::android};
                else if constexpr (std::is_same_v<Edit, IosInfoPlistEdit>)
                    return {"version", EditTarget::ios};
                else
                    return {nullptr, std::nullopt};
            },
            edit);
        for (const PlatformFailure& unread : project->unreadablePlatforms()) {
            if (target && *target == editTargetOf(unread.platform))
                return failure(io, "set",
                               std::string(platformName(unread.platform)) + " not read (" + unread.reason +
                                   "): its " + what + " cannot be set. Nothing was written.",
                               *folder);
        }
    }
    return saveEdits({.command = "set", .folder = *folder, .dryRun = dryRun}, project, edits, io);
}

}  // namespace lockstep::cli
