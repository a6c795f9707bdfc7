/*
 * Implements the `set` command. It parses options into ProjectEdit values, opens the folder,
 * checks the edits against what the project holds, and hands them to saveEdits. Options come from
 * editOptions, a table built once from fixed entries plus one group per platform in platforms().
 * --flavor scopes the options after it into FlavourOption records, which become FlavourEdits only
 * once the project is open. The order of the final edit list matters because each edit applies on
 * top of the earlier ones: icon source from settings, every-platform edits, the other options in
 * the order given, then flavour edits. Every refusal happens before saveEdits, so nothing is
 * written on refusal.
 */
#include "cli/save_edits.h"
#include "error.h"
#include "fs/icons/icon_source_check.h"
#include "projects/platforms/ios_platform.h"
#include "projects/project_edit.h"
#include "projects/shown_values.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>

namespace lockstep::cli {

namespace {

// The options of one platform, made from its facts: its name, its id when
// it has one, its own versions when it can keep them.
std::vector<std::pair<std::string, std::string>> platformOptionLines()
{
    std::vector<std::pair<std::string, std::string>> lines;
    // Each platform gets a -name line, an -id line only when facts.hasId, and two version lines
    // only when facts.hasVersions. These follow the options editOptions makes, except the
    // -version-code and -version-number aliases, which the help does not list.
    for (const PlatformFacts& facts : platforms()) {
        const std::string option = "--" + std::string(facts.folder);
        const std::string title(facts.title);
        lines.emplace_back(option + "-name NAME", "app name on " + title + " only");
        if (facts.hasId)
            lines.emplace_back(option + "-id ID", "application id on " + title + " only");
        if (facts.hasVersions) {
            lines.emplace_back(option + "-version-name TEXT", title + "'s own visible version");
            lines.emplace_back(option + "-build-number TEXT", title + "'s own build number");
        }
    }
    return lines;
}

std::string help()
{
    std::string text = "Usage: lockstep set FOLDER [options] [--dry-run]\n"
                       "Changes settings of the project in FOLDER and saves them in one go. Only the\n"
                       "values change: every other byte of each file stays as it was.\n"
                       "\n";
    // Entries with an empty option continue the description of the line above; indented
    // descriptions mark options that only count after --flavor.
    std::vector<std::pair<std::string, std::string>> lines = {
        {"--name NAME", "app name, every platform the project has"},
        {"--id ID", "application id, every platform that has one"},
        {"--name-in LOCALE=NAME", "app name in one language or store listing"},
        {"--flavor NAME", "the options after it, up to the next --flavor, set"},
        {"", "the Android flavour or build type NAME and the iOS"},
        {"", "configurations of NAME (Debug-NAME, Release-NAME...):"},
        {"--id ID", "  its own application id (after --flavor)"},
        {"--id-suffix SUFFIX", "  its applicationIdSuffix (after --flavor)"},
        {"--name NAME", "  its resValue app name (after --flavor)"},
        {"--version-suffix SUFFIX", "  its versionNameSuffix (after --flavor)"},
        {"--version-name X.Y.Z", "visible version in pubspec.yaml"},
        {"--build-number N", "build number in pubspec.yaml"},
    };
    for (auto& line : platformOptionLines())
        lines.push_back(std::move(line));
    for (auto line : std::initializer_list<std::pair<std::string, std::string>>{
             {"--icon IMAGE", "make every launcher icon from IMAGE (bmp, gif, jpeg, png)"},
             {"--icon-from-settings", "make every icon from the image and layers the icon settings name"},
             {"--icon-background COLOR|IMAGE", "adaptive icon background: #RRGGBB or an image"},
             {"--icon-foreground IMAGE", "adaptive icon foreground, a whole layer"},
             {"--icon-monochrome IMAGE", "Android themed icon"},
             {"--icon-dark IMAGE", "iOS dark icon"},
             {"--icon-tinted IMAGE", "iOS tinted icon"},
             {"--dry-run", "print what would change and write nothing"},
             {"--json", "print the files written (or the error) as JSON"}})
        lines.push_back(std::move(line));
    // Options are padded to 29 columns: "--name NAME" (11 characters) gets 18 spaces, while an
    // option of 29 characters or more gets a single space.
    for (const auto& [option, what] : lines)
        text += "  " + option + std::string(option.size() < 29 ? 29 - option.size() : 1, ' ') + what + "\n";

    return text + "\n"
                  "Values that could not be read back from their files are refused before\n"
                  "anything is written. Exit status: 0 saved (or nothing to change), 1 refused\n"
                  "or failed, 2 wrong usage.\n";
}

using MakeEdit = std::function<ProjectEdit(const std::string&)>;

const std::map<std::string, MakeEdit>& editOptions()
{
    // Built on first use and kept for the life of the program; as a function-local static it is
    // initialised exactly once, even with several callers.
    static const std::map<std::string, MakeEdit> options = [] {
        std::map<std::string, MakeEdit> made{
            {"--name",
             [](const std::string& v) {
                 return AppNameEdit{v, everyPlatform};
             }},
            {"--id",
             [](const std::string& v) {
                 return ApplicationIdEdit{v, everyPlatform};
             }},
            {"--name-in",
             [](const std::string& v) {
                 // setCommand has already refused a value without '=' or starting with it. So
                 // "de=Notizen" gives locale "de" and name "Notizen", and "de=a=b" keeps "a=b" as
                 // the name.
                 const size_t equals = v.find('=');
                 return LocalizedNameEdit{v.substr(0, equals), v.substr(equals + 1)};
             }},
            {"--version-name", [](const std::string& v) { return PubspecEdit{.versionName = v}; }},
            {"--build-number", [](const std::string& v) { return PubspecEdit{.versionNumber = v}; }},
            {"--icon", [](const std::string& v) { return AppIconEdit{v}; }},
            {"--icon-background",
             [](const std::string& v) {
                 return AppIconVariantEdit{IconVariant::background, v};
             }},
            {"--icon-foreground",
             [](const std::string& v) {
                 return AppIconVariantEdit{IconVariant::foreground, v};
             }},
            {"--icon-monochrome",
             [](const std::string& v) {
                 return AppIconVariantEdit{IconVariant::monochrome, v};
             }},
            {"--icon-dark",
             [](const std::string& v) {
                 return AppIconVariantEdit{IconVariant::dark, v};
             }},
            {"--icon-tinted",
             [](const std::string& v) {
                 return AppIconVariantEdit{IconVariant::tinted, v};
             }},
        };
        // Per-platform options are named after the platform's folder, as --FOLDER-name, and target
        // that platform alone, where --name targets every platform.
        for (const PlatformFacts& facts : platforms()) {
            const SupportedPlatform p = facts.platform;
            const std::string option = "--" + std::string(facts.folder);
            // map::emplace leaves an existing key untouched, so a generated name equal to a fixed
            // option would keep the fixed entry.
            made.emplace(option + "-name", [p](const std::string& v) { return AppNameEdit{v, p}; });
            if (facts.hasId)
                made.emplace(option + "-id", [p](const std::string& v) { return ApplicationIdEdit{v, p}; });
            if (facts.hasVersions) {
                // The name option sets only the visible version and the number options only the
                // build number; the other is left unset as nullopt.
                const MakeEdit name = [p](const std::string& v) { return PlatformVersionEdit{p, v, std::nullopt}; };
                const MakeEdit number = [p](const std::string& v) { return PlatformVersionEdit{p, std::nullopt, v}; };
                made.emplace(option + "-version-name", name);
                made.emplace(option + "-build-number", number);
                // The names each platform's own file gives the build number.
                made.emplace(option + "-version-code", number);
                made.emplace(option + "-version-number", number);
            }
        }
        return made;
    }();
    return options;
}

// Options for every platform go first, so that a platform's own option given
// beside them wins whatever the order on the command line.
bool isForEveryPlatform(const std::string& option)
{
    // --name-in and the pubspec options are not moved to the front; they keep their command-line
    // order.
    return option == "--name" || option == "--id";
}

// The image the icon generator's settings make every icon from, as a path;
// none, with the reason, when the project has no settings or the image is
// missing.
std::optional<std::string> declaredIconSource(const ValidProject& project, std::string& refusal)
{
    // The first settings that name a main image decide. Its path is taken relative to the project
    // directory, and a missing file there refuses the run rather than trying later settings.
    for (const IconSettings& settings : project.iconSettings()) {
        const IconSettings::Value* image = settings.mainImage();
        if (!image)
            continue;
        const std::filesystem::path source = std::filesystem::path(project.directory()) / image->value;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(source, ec)) {
            refusal = "the icon settings in " + settings.file + " name " + image->value + " (" + image->key +
                      "), which is not there";
            return std::nullopt;
        }
        // Normalised so that a setting such as "./assets/icon.png" shows as "DIR/assets/icon.png"
        // in messages and in the icon edit.
        return source.lexically_normal().string();
    }
    // Reached when no settings name an image. The reason differs between having no settings at all
    // and having settings without the image, and only the first settings file is named.
    refusal = project.iconSettings().empty()
                  ? "the project keeps no icon settings (in pubspec.yaml or a YAML file of its own at the root) to "
                    "make the icons from; give --icon IMAGE"
                  : "the icon settings in " + project.iconSettings().front().file + " name no image";
    return std::nullopt;
}

// The locales the project names the app in, for a message.
std::string localesOf(const ValidProject& project)
{
    std::vector<std::string> locales;
    // A locale named by several entries is listed once, in the order it was first seen.
    for (const ShownValues::LocalizedName& name : shownValues(project).localizedNames) {
        if (std::find(locales.begin(), locales.end(), name.locale) == locales.end())
            locales.push_back(name.locale);
    }
    if (locales.empty())
        return "the project keeps its name in no other language";
    std::string list;
    for (const std::string& locale : locales)
        list += (list.empty() ? "" : ", ") + locale;
    return "the project has " + list;
}

// The options --flavor scopes, and the value of the flavour each sets.
std::optional<FlavourValue> flavourOption(const std::string& option)
{
    // Only these four options may follow --flavor. --id and --name also exist unscoped, but
    // --id-suffix and --version-suffix exist only here, which is why setCommand refuses them
    // before any --flavor.
    if (option == "--id")
        return FlavourValue::applicationId;
    if (option == "--id-suffix")
        return FlavourValue::applicationIdSuffix;
    if (option == "--name")
        return FlavourValue::appName;
    if (option == "--version-suffix")
        return FlavourValue::versionNameSuffix;
    return std::nullopt;
}

// One option given after --flavor, kept until the project is open: the flavour in scope, the
// option as typed, the value it sets and the text given.
struct FlavourOption {
    std::string flavour;
    std::string option;
    FlavourValue value;
    std::string text;
};

// The edits a flavour's option makes: on Android, where the flavour or build
// type is; on iOS, for an id, where configurations of it are (a name or a
// version suffix only when Android has no such flavour, which then says why
// not). Empty when neither has the flavour.
std::vector<ProjectEdit> flavourEdits(const ValidProject& project, const FlavourOption& option)
{
    const std::vector<AndroidFlavour>& android = project.androidFlavours();
    // Android matches the flavour or build type name exactly, while iOS goes by isConfigurationOf,
    // which the help describes as Debug-NAME, Release-NAME and so on.
    const bool onAndroid =
        std::any_of(android.begin(), android.end(), [&](const AndroidFlavour& f) { return f.name == option.flavour; });
    const std::vector<IosConfiguration>& ios = project.iosConfigurations();
    const bool onIos = std::any_of(
        ios.begin(), ios.end(), [&](const IosConfiguration& c) { return isConfigurationOf(c.name, option.flavour); });
    const bool idValue =
        option.value == FlavourValue::applicationId || option.value == FlavourValue::applicationIdSuffix;
    std::vector<ProjectEdit> edits;
    if (onAndroid)
        edits.push_back(FlavourEdit{SupportedPlatform::android, option.flavour, option.value, option.text});
    // Example: with "staging" on both platforms, --id gives an Android and an iOS edit, but --name
    // gives only the Android one. With "staging" only on iOS, --name gives the iOS edit.
    if (onIos && (idValue || !onAndroid))
        edits.push_back(FlavourEdit{SupportedPlatform::ios, option.flavour, option.value, option.text});
    return edits;
}

// The flavours the project has, for a message.
std::string flavoursOf(const ValidProject& project)
{
    // Android flavours come before iOS configurations, and names are not deduplicated across the
    // two.
    std::vector<std::string> names;
    for (const AndroidFlavour& f : project.androidFlavours())
        names.push_back(f.name);
    for (const IosConfiguration& c : project.iosConfigurations())
        names.push_back(c.name);
    if (names.empty())
        return "the project has no flavours";
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return "the project has " + list;
}

}  // namespace

int setCommand(const std::vector<std::string>& args, Streams io)
{
    // The loop gathers everything before the project is opened, so usage errors are reported
    // before the folder is touched.
    std::optional<std::string> folder;
    bool dryRun = false;
    bool fromSettings = false;
    std::vector<ProjectEdit> bothEdits;
    std::vector<ProjectEdit> edits;
    std::optional<std::string> flavour;
    std::vector<FlavourOption> flavourOptions;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            io.out << help();
            return exitOk;
        }
        if (arg == "--dry-run" || arg == "--json") {
            // --json is only skipped here; --dry-run, once seen, stays on.
            dryRun = dryRun || arg == "--dry-run";
            continue;
        }
        if (arg == "--icon-from-settings") {
            fromSettings = true;
            continue;
        }
        // Any argument not starting with "--" is the folder, so a single-dash argument other than
        // -h is taken as one; a second folder is refused.
        if (!arg.starts_with("--")) {
            if (folder)
                return usageError(io, "set", "more than one folder given ('" + *folder + "' and '" + arg + "')");
            folder = arg;
            continue;
        }
        std::optional<std::string> value;
        // "--id=com.example.app" splits into option "--id" and value "com.example.app"; only the
        // first '=' splits, so the value may hold more of them.
        if (const size_t equals = arg.find('='); equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        }
        const auto option = editOptions().find(arg);
        const std::optional<FlavourValue> ofFlavour = flavourOption(arg);
        // An option is known if it makes an edit, if --flavor scopes it, or if it is --flavor
        // itself; both lookups are kept for the checks below.
        if (option == editOptions().end() && !ofFlavour && arg != "--flavor")
            return usageError(io, "set", "unknown option '" + arg + "'");
        if (!value) {
            // Without '=', the next argument is taken as the value even if it begins with "--".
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
        // The locale must not be empty, so "=Notizen" and "Notizen" are both refused; an empty
        // name after '=' is not checked here.
        if (arg == "--name-in" && (value->find('=') == std::string::npos || value->starts_with("=")))
            return usageError(io, "set", "--name-in takes LOCALE=NAME, as in --name-in de=Notizen");
        // --flavor scopes the options after it to that flavour.
        if (arg == "--flavor") {
            // A later --flavor replaces the one in scope, so each option belongs to the nearest
            // --flavor before it.
            if (value->empty())
                return usageError(io, "set", "--flavor takes the name of a flavour");
            flavour = *value;
            continue;
        }
        if (flavour) {
            // Once any --flavor has been given, every following option must be one of the four it
            // scopes.
            if (!ofFlavour)
                return usageError(io, "set", arg + " does not go after --flavor: give it before the first --flavor");
            flavourOptions.push_back({*flavour, arg, *ofFlavour, *value});
            continue;
        }
        // Unscoped, only options with an edit maker pass, so --id-suffix and --version-suffix are
        // refused here.
        if (option == editOptions().end())
            return usageError(io, "set", arg + " goes after --flavor NAME, which names the flavour it sets");
        (isForEveryPlatform(arg) ? bothEdits : edits).push_back(option->second(*value));
    }
    if (!folder)
        return usageError(io, "set", "no folder given");
    // Every-platform edits go to the front, keeping their own order, so a platform's own option
    // applied later overrides them. For example, --FOLDER-name X --name Y still gives that
    // platform the name X.
    edits.insert(edits.begin(), bothEdits.begin(), bothEdits.end());
    // A --flavor with no option after it is refused, even when other options were given before it.
    if (flavour && flavourOptions.empty())
        return usageError(io, "set",
                          "--flavor " + *flavour +
                              " sets nothing: give --id, --id-suffix, --name or "
                              "--version-suffix after it");
    if (edits.empty() && flavourOptions.empty() && !fromSettings)
        return usageError(io, "set", "nothing to set: give at least one option");
    // A generic lambda whose type parameter cannot be deduced, hence the has.operator()<T>()
    // calls. It tests the edits as gathered so far, before any icon source from settings is added.
    const auto has = [&]<typename Edit>() {
        return std::any_of(edits.begin(), edits.end(),
                           [](const ProjectEdit& e) { return std::holds_alternative<Edit>(e); });
    };
    if (fromSettings && has.operator()<AppIconEdit>())
        return usageError(io, "set", "--icon-from-settings and --icon IMAGE cannot go together");
    // Layer options alone have no base image to go with, so they need one of the two sources.
    if (has.operator()<AppIconVariantEdit>() && !has.operator()<AppIconEdit>() && !fromSettings)
        return usageError(io, "set", "the --icon-* options go with --icon IMAGE or --icon-from-settings");

    // openForEditing has already reported why the folder did not open.
    const auto project = openForEditing(*folder, io);
    if (!project)
        return exitFailed;
    // The image the settings name is the source; the layers they declare are
    // the project's variant choices already, which options given beside win.
    if (fromSettings) {
        std::string refusal;
        const std::optional<std::string> source = declaredIconSource(*project, refusal);
        if (!source)
            return failure(io, "set", refusal + ". Nothing was written.", *folder);
        // Inserted at the front of the list. The has() checks above ran before it existed, so it
        // does not count as --icon given together with --icon-from-settings.
        edits.insert(edits.begin(), AppIconEdit{*source});
    }
    // A platform's own option for a platform whose files could not be read
    // changes nothing there: said, not passed over as nothing to change.
    for (const ProjectEdit& edit : edits) {
        // Only names, application ids and platform versions carry a target here; every other edit
        // gets a null description and everyPlatform.
        const auto [what, target] = std::visit(
            []<typename Edit>(const Edit& e) -> std::pair<const char*, EditTarget> {
                if constexpr (std::is_same_v<Edit, AppNameEdit>)
                    return {"name", e.target};
                else if constexpr (std::is_same_v<Edit, ApplicationIdEdit>)
                    return {"application id", e.target};
                else if constexpr (std::is_same_v<Edit, PlatformVersionEdit>)
                    return {"version", e.platform};
                else
                    return {nullptr, everyPlatform};
            },
            edit);
        for (const PlatformFailure& unread : project->unreadablePlatforms()) {
            // The first edit aimed at an unreadable platform refuses the whole run, naming the
            // platform, its reason and what could not be set.
            if (target && *target == unread.platform)
                return failure(io, "set",
                               std::string(platformName(unread.platform)) + " not read (" + unread.reason +
                                   "): its " + what + " cannot be set. Nothing was written.",
                               *folder);
        }
        // A language the project does not have is no file to write.
        if (const auto* named = std::get_if<LocalizedNameEdit>(&edit); named && !hasLocalizedName(*project, *named))
            return failure(io, "set",
                           "no language or store listing " + named->locale + " to name: " + localesOf(*project) +
                               ". Nothing was written.",
                           *folder);
    }
    // A flavour's values come after the default ones, which they win over.
    for (const FlavourOption& option : flavourOptions) {
        // Flavours are resolved against the project only now. A flavour found on neither platform
        // refuses the run and lists the flavours the project has.
        const std::vector<ProjectEdit> made = flavourEdits(*project, option);
        if (made.empty())
            return failure(io, "set",
                           "no flavour " + option.flavour + " to set: " + flavoursOf(*project) +
                               ". Nothing was written.",
                           *folder);
        edits.insert(edits.end(), made.begin(), made.end());
    }
    // The chosen image is decoded at once: one that is no image is refused
    // before anything is planned, one that will look worse than it could is said.
    for (const ProjectEdit& edit : edits) {
        // This also covers the source from --icon-from-settings, since it was put into the list
        // above.
        if (const auto* icon = std::get_if<AppIconEdit>(&edit)) {
            try {
                for (const std::string& warning : checkIconSource(icon->iconPath).warnings)
                    io.err << "lockstep set: warning: " << warning << "\n";
            } catch (const Error& error) {
                // A failure here names the image path instead of the folder.
                return failure(io, "set", nothingWritten(error.what()), icon->iconPath);
            }
        }
    }
    // set gives no headline and no extra JSON fields; the --json choice reaches saveEdits through
    // io.
    return saveEdits({.command = "set", .folder = *folder, .dryRun = dryRun}, project, edits, io);
}

}  // namespace lockstep::cli
