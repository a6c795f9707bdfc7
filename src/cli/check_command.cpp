/*
 * Implements 'lockstep check', which opens each folder given and reports where the project
 * disagrees with itself or, with --against, where it differs from an identity file. For each
 * folder, the valid project goes either through identityDifferences or through disagreements. The
 * second gathers app names and application ids that differ across platforms, platform versions
 * that are not the pubspec's, and embedded targets that are out of step. In both modes a platform
 * that could not be read counts as a failure. Text output is one line per finding; with --json,
 * one object per folder goes into a single array whose brackets and separators are written around
 * the loop. A failing folder sets the status to 1, and the remaining folders are still checked.
 */
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/open_folder.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "projects/embedded_targets.h"
#include "projects/identity/identity_reader.h"
#include "projects/identity/project_identity.h"
#include "projects/project.h"
#include "projects/shown_values.h"

#include <algorithm>
#include <ostream>

namespace lockstep::cli {

namespace {

constexpr const char* help = "Usage: lockstep check [--json] [--against FILE] FOLDER...\n"
                             "Prints one line per disagreement: the platforms name the app or its\n"
                             "application id differently (each platform the project has: Android, iOS,\n"
                             "macOS, web, Windows, Linux), or a platform's own version differs from the\n"
                             "pubspec's. Versions a platform takes from the pubspec always agree; a\n"
                             "Windows resource script that states its version literally is one of its own.\n"
                             "An app extension, widget, watch app or App Clip the iOS or macOS app embeds\n"
                             "is named when its version, build or id prefix is not the app's.\n"
                             "\n"
                             "  --json          print one JSON array with an object per folder, each\n"
                             "                  disagreement an object\n"
                             "  --against FILE  compare with the identity file FILE instead: one line per\n"
                             "                  value the file states that the project does not hold\n"
                             "                  (platform, key, expected, found)\n"
                             "\n"
                             "A platform whose files cannot be read is named with the reason, and counts\n"
                             "as a disagreement.\n"
                             "\n"
                             "A save that was cut short is finished or undone first, which standard error\n"
                             "tells.\n"
                             "\n"
                             "Exit status: 0 all agree, 1 a disagreement, a platform that could not be read, a\n"
                             "folder that failed to open, or a save cut short that could be neither finished\n"
                             "nor undone.\n";

// Adds the quotes and nothing else: no escaping is done, so a value that holds a quote appears as
// it is in the text output.
std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// One place where the project disagrees with itself: two platforms' values of
// a setting, or a platform's literal version and the pubspec's.
struct Disagreement {
    // Also "target" for an embedded target that is out of step.
    std::string setting;  // appName, applicationId, visibleVersion, internalVersion
    std::string message;  // the line printed
    // Holds no braces and no leading comma; disagreementsJson places it after the "setting"
    // member.
    std::string json;     // the members of its JSON object after "setting"
};

// Collects every disagreement, in a fixed order: app name, application id, visible version,
// internal version, then embedded targets.
std::vector<Disagreement> disagreements(const ValidProject& project)
{
    std::vector<Disagreement> found;
    const ShownValues v = shownValues(project);
    // Every platform that holds the setting, android and ios first as they
    // always were, when any two of them differ.
    auto comparePlatforms = [&](const char* setting, const char* what, const ShownValues::PerPlatform& values) {
        // Platforms keep the order of allPlatforms, and those without a value are skipped, so a
        // setting that only one platform holds can never differ.
        std::vector<std::pair<SupportedPlatform, std::string>> held;
        for (const SupportedPlatform platform : allPlatforms()) {
            if (values.of(platform))
                held.emplace_back(platform, *values.of(platform));
        }
        // Comparing each value with the first is enough, because if every value equals the first
        // then all are equal. An empty list gives false and returns.
        const bool differ =
            std::any_of(held.begin(), held.end(), [&](const auto& h) { return h.second != held.front().second; });
        if (!differ)
            return;
        // Produces a line such as: app name differs: Android "Foo", iOS "Bar".
        std::string message = std::string(what) + " differs: ";
        std::string json;
        for (const auto& [platform, value] : held) {
            // The separator tests json rather than message, because message already starts with
            // its prefix; the two strings grow in step.
            message += (json.empty() ? "" : ", ") + std::string(platformName(platform)) + " " + quoted(value);
            json += (json.empty() ? "" : ", ") + jsonString(platformName(platform)) + ": " + jsonString(value);
        }
        found.push_back({setting, message, json});
    };
    comparePlatforms("appName", "app name", v.appName);
    comparePlatforms("applicationId", "application id", v.applicationId);

    // A platform's own version (a literal, its own build setting) that is not the pubspec's.
    auto compareVersion = [&](const char* setting, const char* pubspecWhat, const ShownValues::Version& version) {
        for (const SupportedPlatform platform : allPlatforms()) {
            const PlatformValue* own = version.find(platform);
            // Skips platforms without the setting, those that take it from the pubspec, and those
            // whose own value equals the pubspec's.
            if (!own || own->fromPubspec || own->shown == version.pubspec)
                continue;
            const std::string name(platformName(platform));
            // The message reads as: platform, key, quoted value, "differs from the pubspec's" and
            // the pubspec's quoted value. The JSON object carries the same four values.
            found.push_back({setting,
                             name + " " + own->key + " " + quoted(own->shown) + " differs from the pubspec's " +
                                 pubspecWhat + " " + quoted(version.pubspec),
                             "\"platform\": " + jsonString(name) + ", \"key\": " + jsonString(own->key) +
                                 ", \"value\": " + jsonString(own->shown) +
                                 ", \"pubspec\": " + jsonString(version.pubspec)});
        }
    };
    compareVersion("visibleVersion", "version name", v.visibleVersion);
    compareVersion("internalVersion", "build number", v.internalVersion);

    // An embedded target that the store would take only with the app's version, build and id prefix.
    for (const TargetInStep& t : targetsInStep(project)) {
        if (t.inStep())
            continue;
        const std::string name(platformName(t.platform));
        found.push_back({"target", name + " target " + t.target.name + " is out of step: " + t.drift(),
                         "\"platform\": " + jsonString(name) + ", \"target\": " + jsonString(t.target.name) +
                             ", \"id\": " + jsonString(t.target.id.shown) + ", \"versionName\": " +
                             jsonString(t.versionName) + ", \"versionNumber\": " + jsonString(t.versionNumber)});
    }
    return found;
}

// Each difference also carries the line and column of its entry in the identity file.
std::string differencesJson(const std::vector<IdentityDifference>& found)
{
    std::string out = "[";
    // The comma test uses out.size() > 1 because out already holds the opening bracket.
    for (const IdentityDifference& d : found)
        out += (out.size() > 1 ? ", " : "") + std::string("{\"platform\": ") + jsonString(d.platform) +
               ", \"key\": " + jsonString(d.key) + ", \"expected\": " + jsonString(d.expected) +
               ", \"found\": " + jsonString(d.found) + ", \"line\": " + std::to_string(d.at.line) +
               ", \"column\": " + std::to_string(d.at.column) + "}";
    return out + "]";
}

std::string disagreementsJson(const std::vector<Disagreement>& found)
{
    std::string out = "[";
    for (const Disagreement& d : found)
        out += (out.size() > 1 ? ", " : "") + std::string("{\"setting\": ") + jsonString(d.setting) + ", " + d.json +
               ", \"message\": " + jsonString(d.message) + "}";
    return out + "]";
}

}  // namespace

// Parses options and folders, reads the identity file once when one is given, then checks each
// folder in turn and returns 1 if any folder failed.
int checkCommand(const std::vector<std::string>& args, Streams io)
{
    std::vector<std::string> folders;
    std::optional<std::string> against;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            io.out << help;
            return exitOk;
        }
        if (arg == "--json")
            continue;
        // Both "--against FILE" and "--against=FILE" are accepted, and an empty path is refused in
        // either form. When the option is given twice, the last value wins.
        if (arg == "--against" || arg.starts_with("--against=")) {
            if (arg == "--against" && i + 1 >= args.size())
                return usageError(io, "check", "option '--against' needs a value");
            against = arg == "--against" ? args[++i] : arg.substr(arg.find('=') + 1);
            if (against->empty())
                return usageError(io, "check", "--against takes the path of an identity file");
            continue;
        }
        // A lone "-" is also refused as an unknown option.
        if (arg.starts_with("-"))
            return usageError(io, "check", "unknown option '" + arg + "'");
        folders.push_back(arg);
    }
    if (folders.empty())
        return usageError(io, "check", "no folder given");
    // The identity file is read before any folder is opened, so an unreadable file fails with
    // status 1, names the file, and prints no per-folder output.
    std::optional<IdentityDocument> document;
    if (against) {
        try {
            document = readIdentityFile(*against);
        } catch (const std::exception& error) {
            return failure(io, "check", error.what(), *against);
        }
    }

    int status = exitOk;
    if (io.json)
        io.out << "[";
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string& folder = folders[i];
        // Every object after the first is preceded by ",\n ", so each folder starts its own line
        // within the array.
        if (io.json)
            io.out << (i ? ",\n " : "");
        const ProjectPtr project = openFolder(folder, io.err);
        // A save that could be neither finished nor undone leaves files old and new.
        if (project->interruptedSave() && !project->interruptedSave()->resolved)
            status = exitFailed;
        // With --json an invalid folder still gets its own object, so the array has one entry per
        // folder.
        if (const auto* invalid = dynamic_cast<const InvalidProject*>(project.get())) {
            if (io.json)
                io.out << "{\"path\": " << jsonString(folder)
                       << ", \"error\": {\"message\": " << jsonString(invalid->reason())
                       << ", \"path\": " << jsonString(folder) << "}}";
            else
                printLoadError(io.err, *invalid);
            status = exitFailed;
            continue;
        }
        // This cast relies on every project that is not an InvalidProject being a ValidProject.
        const auto& valid = static_cast<const ValidProject&>(*project);
        if (document) {
            const std::vector<IdentityDifference> differences = identityDifferences(valid, *document);
            // An unreadable platform also spoils the match, even when no stated value differs.
            const bool matches = differences.empty() && valid.unreadablePlatforms().empty();
            if (!matches)
                status = exitFailed;
            if (io.json) {
                io.out << "{\"path\": " << jsonString(folder) << ", \"against\": " << jsonString(*against)
                       << ", \"matches\": " << (matches ? "true" : "false")
                       << ", \"differences\": " << differencesJson(differences)
                       << ", \"unreadablePlatforms\": " << unreadablePlatformsJson(valid) << "}";
                continue;
            }
            // A missing value, "(none)", is printed without quotes. The location shown is the text
            // document->at gives for the entry, with its last two characters dropped.
            for (const IdentityDifference& d : differences)
                io.out << folder << ": " << d.platform << " " << d.key << ": expected " << quoted(d.expected)
                       << ", found " << (d.found == "(none)" ? d.found : quoted(d.found)) << " ("
                       << document->at(d.at).substr(0, document->at(d.at).size() - 2) << ")\n";
            for (const PlatformFailure& failure : valid.unreadablePlatforms())
                io.out << folder << ": " << platformName(failure.platform) << " not read: " << failure.reason << "\n";
            // The "matches" line is printed only when there is nothing else to report for the
            // folder.
            if (matches)
                io.out << folder << ": matches " << *against << "\n";
            continue;
        }
        // Without an identity file, the project is compared with itself.
        const std::vector<Disagreement> found = disagreements(valid);
        // A platform that could not be read cannot be said to agree.
        const bool inStep = found.empty() && valid.unreadablePlatforms().empty();
        if (!inStep)
            status = exitFailed;
        if (io.json) {
            io.out << "{\"path\": " << jsonString(folder) << ", \"inStep\": " << (inStep ? "true" : "false")
                   << ", \"disagreements\": " << disagreementsJson(found)
                   << ", \"unreadablePlatforms\": " << unreadablePlatformsJson(valid) << "}";
            continue;
        }
        for (const Disagreement& d : found)
            io.out << folder << ": " << d.message << "\n";
        for (const PlatformFailure& failure : valid.unreadablePlatforms())
            io.out << folder << ": " << platformName(failure.platform) << " not read: " << failure.reason << "\n";
        if (inStep)
            io.out << folder << ": in step\n";
    }
    // The array is closed even when folders failed, so the JSON output stays a complete value.
    if (io.json)
        io.out << "]\n";
    return status;
}

}  // namespace lockstep::cli
