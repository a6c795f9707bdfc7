/*
 * Implements the `show` command, which opens each folder named and prints its values either as one
 * JSON array or as text tables. showCommand parses the arguments, opens the folders in order, and
 * keeps going past ones that fail, recording that in the exit status. For JSON, projectJson builds
 * one object per folder from ShownValues, computed once per project, with small builders each
 * returning a JSON fragment as a string. For text, printProject lays out a table through
 * printTable, then lists read-only reasons, icon settings, translations, flavours and embedded
 * targets grouped by platform. Load errors go to the error stream in text mode but into the array
 * in JSON mode.
 */
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/open_folder.h"
#include "fs/access/adaptive_icon_xml.h"
#include "projects/embedded_targets.h"
#include "projects/project.h"
#include "projects/shown_values.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace lockstep::cli {

namespace {

constexpr const char* help = "Usage: lockstep show [--json] FOLDER...\n"
                             "Shows each project's app name, application id, visible version and internal\n"
                             "version for pubspec.yaml and each platform the project has (Android, iOS,\n"
                             "macOS, web, Windows, Linux), and the launcher icon files found; then the\n"
                             "values that cannot be edited here and why, the translations of an Android\n"
                             "app name that is a string resource, and the app's flavours, build types and\n"
                             "iOS build configurations with the ids they build with, and the app\n"
                             "extensions, widgets, watch apps and App Clips the iOS and macOS apps embed,\n"
                             "each with its id, version and build, marked when out of step with the app.\n"
                             "\n"
                             "  --json   print one JSON array with an object per folder, in the order given\n"
                             "\n"
                             "Exit status: 0, or 1 when any folder failed to open.\n";

std::string orDash(const std::optional<std::string>& value)
{
    return value ? *value : "-";
}

std::string platformsJson(const ValidProject& project)
{
    std::string out = "[";
    // Only the platforms the project has are listed, in the order supportedPlatforms gives.
    for (const SupportedPlatform platform : project.supportedPlatforms()) {
        if (out.size() > 1)
            out += ", ";
        out += jsonString(platformName(platform));
    }
    return out + "]";
}

// The Android name's translations as the app name's "translations" has
// always given them: file and text.
std::string androidTranslationsJson(const std::vector<ShownValues::LocalizedName>& names)
{
    std::string out = "[";
    for (const ShownValues::LocalizedName& name : names) {
        // Only Android translations go here; store listings and other platforms' names appear in
        // the top-level "translations" instead.
        if (name.platform == SupportedPlatform::android && name.kind == LocalizedNameKind::translation)
            out += (out.size() > 1 ? ", " : "") + std::string("{\"file\": ") + jsonString(name.value.file) +
                   ", \"text\": " + jsonString(name.value.shown) + "}";
    }
    return out + "]";
}

// Every platform's name in each language and store listing.
std::string localizedNamesJson(const std::vector<ShownValues::LocalizedName>& names)
{
    std::string out = "[";
    for (const ShownValues::LocalizedName& name : names) {
        out += (out.size() > 1 ? ", " : "") + std::string("{\"platform\": ") + jsonString(platformName(name.platform)) +
               ", \"kind\": " + (name.kind == LocalizedNameKind::translation ? "\"translation\"" : "\"listing\"") +
               ", \"locale\": " + jsonString(name.locale) + ", \"name\": " + jsonString(name.value.shown) +
               ", \"file\": " + jsonString(name.value.file) + ", \"key\": " + jsonString(name.value.key);
        // readOnly is present only for names that cannot be edited, and carries the reason.
        if (name.value.readOnly)
            out += ", \"readOnly\": " + jsonString(*name.value.readOnly);
        out += "}";
    }
    return out + "]";
}

// Values that cannot be edited carry their reasons in "readOnly", a name
// that is a translated string resource its translations in "translations".
std::string perPlatformJson(const ShownValues::PerPlatform& values, const std::string& translations = "[]")
{
    std::string out = "{";
    std::string readOnly;
    // Every platform in allPlatforms gets a key whether or not the project has it, so a consumer
    // finds each platform's key in every project.
    for (const SupportedPlatform platform : allPlatforms()) {
        out +=
            (out.size() > 1 ? ", " : "") + jsonString(platformName(platform)) + ": " + jsonValue(values.of(platform));
        if (const std::optional<std::string> reason = values.readOnly(platform))
            readOnly +=
                (readOnly.empty() ? "" : ", ") + jsonString(platformName(platform)) + ": " + jsonString(*reason);
    }
    if (!readOnly.empty())
        out += ", \"readOnly\": {" + readOnly + "}";
    // The translations argument is compared as text, so both the default "[]" and an empty array
    // from androidTranslationsJson leave the member out.
    if (translations != "[]")
        out += ", \"translations\": " + translations;
    return out + "}";
}

// Each platform's state: "ok"; "readOnly" with the values that cannot be
// edited and why; "unreadable" with the reason its files were set aside.
std::string platformStatesJson(const ValidProject& project, const ShownValues& values)
{
    // Only these four values can make a platform read-only in this summary; icons are not
    // consulted.
    const std::array<std::pair<const char*, const ShownValues::PerPlatform*>, 4> settings = {{
        {"appName", &values.appName},
        {"applicationId", &values.applicationId},
        {"visibleVersion", &values.visibleVersion},
        {"internalVersion", &values.internalVersion},
    }};
    std::string out = "{";
    for (const SupportedPlatform platform : project.supportedPlatforms()) {
        std::string readOnly;
        for (const auto& [key, shown] : settings) {
            if (const std::optional<std::string> reason = shown->readOnly(platform))
                readOnly += (readOnly.empty() ? "" : ", ") + jsonString(key) + ": " + jsonString(*reason);
        }
        out +=
            (out.size() > 1 ? ", " : "") + jsonString(platformName(platform)) + ": " +
            (readOnly.empty() ? "{\"state\": \"ok\"}" : "{\"state\": \"readOnly\", \"readOnly\": {" + readOnly + "}}");
    }
    // Unreadable platforms are appended after the supported ones, each with its reason.
    for (const PlatformFailure& failure : project.unreadablePlatforms())
        out += (out.size() > 1 ? ", " : "") + jsonString(platformName(failure.platform)) +
               ": {\"state\": \"unreadable\", \"reason\": " + jsonString(failure.reason) + "}";
    return out + "}";
}

// A name's file as its platform's folders name it: values-de/strings.xml,
// de.lproj/InfoPlist.strings, InfoPlist.xcstrings (de); a listing's file whole.
std::string localizedNameFile(const ShownValues::LocalizedName& name)
{
    const std::string& file = name.value.file;
    if (name.kind == LocalizedNameKind::listing)
        return file;
    // An Android name is shown from its values folder on: with androidResourcesDir as the prefix,
    // PREFIX/values-de/strings.xml becomes values-de/strings.xml.
    const std::string prefix = std::string(androidResourcesDir) + "/";
    if (file.starts_with(prefix))
        return file.substr(prefix.size());
    // For an .xcstrings file the search starts at the end and finds the last '/', so only the file
    // name is kept. Otherwise it starts before the last '/' and finds the one before it, so
    // "ios/Runner/de.lproj/InfoPlist.strings" becomes "de.lproj/InfoPlist.strings". With no '/'
    // found, the whole path is kept.
    const size_t folder = file.rfind('/', file.ends_with(".xcstrings") ? std::string::npos : file.rfind('/') - 1);
    const std::string shortName = folder == std::string::npos ? file : file.substr(folder + 1);
    // A string catalog holds every language in one file, so the locale is appended to tell its
    // lines apart.
    return file.ends_with(".xcstrings") ? shortName + " (" + name.locale + ")" : shortName;
}

std::string versionJson(const ShownValues::Version& version)
{
    // pubspec is always written as a string, while each platform's value is optional and goes
    // through jsonValue.
    std::string out = "{\"pubspec\": " + jsonString(version.pubspec);
    for (const SupportedPlatform platform : allPlatforms())
        out += ", " + jsonString(platformName(platform)) + ": " + jsonValue(version.of(platform));
    return out + ", \"fromPubspec\": " + (version.fromPubspec ? "true" : "false") +
           (version.pubspecHint ? ", \"hint\": " + jsonString(*version.pubspecHint) : std::string()) + "}";
}

// The pubspec's version, or what builds use while it has none.
std::string pubspecCell(const ShownValues::Version& version)
{
    // With a hint, the cell reads "none (HINT)" instead of the pubspec value.
    return version.pubspecHint ? "none (" + *version.pubspecHint + ")" : version.pubspec;
}

const char* kindName(ShownValues::Flavour::Kind kind)
{
    // Configuration falls out of the switch to the return after it, so every value of kind, listed
    // or not, yields a name.
    switch (kind) {
    case ShownValues::Flavour::Kind::flavour: return "flavor";
    case ShownValues::Flavour::Kind::buildType: return "buildType";
    case ShownValues::Flavour::Kind::configuration: break;
    }
    return "configuration";
}

std::string flavoursJson(const std::vector<ShownValues::Flavour>& flavours)
{
    std::string out = "[";
    for (const ShownValues::Flavour& f : flavours) {
        out += (out.size() > 1 ? ", " : "");
        out += "{\"platform\": " + jsonString(platformName(f.platform)) +
               ", \"kind\": " + jsonString(kindName(f.kind)) + ", \"name\": " + jsonString(f.name) +
               ", \"applicationId\": " + jsonValue(f.applicationId) +
               ", \"ownApplicationId\": " + (f.ownId ? "true" : "false") +
               ", \"applicationIdSuffix\": " + jsonValue(f.applicationIdSuffix) +
               ", \"versionNameSuffix\": " + jsonValue(f.versionNameSuffix) + ", \"appName\": " + jsonValue(f.appName) +
               "}";
    }
    return out + "]";
}

// Where a target's value lives, and whether builds take the pubspec's.
std::string targetValueJson(const PlatformValue& value, const std::string& built)
{
    // value is the built string passed in, not the text in the file; when the place is absent,
    // value is written from nullopt whatever built holds.
    return "{\"value\": " + jsonValue(value.absent ? std::nullopt : std::optional(built)) +
           ", \"file\": " + jsonString(value.file) + ", \"key\": " + jsonString(value.key) +
           ", \"fromPubspec\": " + (value.fromPubspec ? "true" : "false") +
           ", \"readOnly\": " + jsonValue(value.readOnly) + "}";
}

// The embedded targets of each platform that has any.
std::string targetsJson(const std::vector<TargetInStep>& targets)
{
    std::string out = "{";
    // Targets are grouped by platform in allPlatforms order, scanning the whole list once per
    // platform; a platform without targets gets no key.
    for (const SupportedPlatform platform : allPlatforms()) {
        std::string list;
        for (const TargetInStep& t : targets) {
            if (t.platform != platform)
                continue;
            // Display name, companion id and id show their text as read. The version name and
            // number show the values computed for the target, each written from nullopt when the
            // target has no such place.
            list += (list.empty() ? "" : ", ") + std::string("{\"name\": ") + jsonString(t.target.name) +
                    ", \"productType\": " + jsonString(t.target.productType) + ", \"displayName\": " +
                    jsonValue(t.target.displayName.absent ? std::nullopt : std::optional(t.target.displayName.shown)) +
                    ", \"companionId\": " +
                    jsonValue(t.target.companionId.absent ? std::nullopt : std::optional(t.target.companionId.shown)) +
                    ", \"id\": " + jsonValue(t.target.id.absent ? std::nullopt : std::optional(t.target.id.shown)) +
                    ", \"versionName\": " +
                    jsonValue(t.target.versionName.absent ? std::nullopt : std::optional(t.versionName)) +
                    ", \"versionNumber\": " +
                    jsonValue(t.target.versionNumber.absent ? std::nullopt : std::optional(t.versionNumber)) +
                    ", \"places\": {\"id\": " + targetValueJson(t.target.id, t.target.id.shown) +
                    ", \"versionName\": " + targetValueJson(t.target.versionName, t.versionName) +
                    ", \"versionNumber\": " + targetValueJson(t.target.versionNumber, t.versionNumber) +
                    "}, \"inStep\": " + (t.inStep() ? "true" : "false") + "}";
        }
        if (!list.empty())
            out += (out.size() > 1 ? ", " : "") + jsonString(platformName(platform)) + ": [" + list + "]";
    }
    return out + "}";
}

std::string layerJson(const AndroidIconLayer& layer)
{
    // A colour is written as colorText gives it, a bitmap or vector as its file, no layer as null,
    // and an unrecognised layer as the reference it was read from.
    switch (layer.kind) {
    case AndroidIconLayer::Kind::none: return "null";
    case AndroidIconLayer::Kind::color: return jsonString(colorText(*layer.color));
    case AndroidIconLayer::Kind::bitmap:
    case AndroidIconLayer::Kind::vector: return jsonString(*layer.file);
    case AndroidIconLayer::Kind::unknown: break;
    }
    return jsonString(layer.reference);
}

// What a device shows: the legacy and round bitmaps and the adaptive layers.
std::string androidIconJson(const ValidProject& project)
{
    const std::shared_ptr<const AndroidIconResolution>& resolved = project.androidIcon();
    // null when the icon could not be resolved at all, or resolved to no icon.
    if (!resolved || !resolved->icon)
        return "null";
    const AndroidLauncherIcon& icon = *resolved->icon;
    std::optional<std::string> round;
    // Only the round icon's legacy bitmap is shown, not its adaptive layers.
    if (resolved->round)
        round = resolved->round->legacy();
    std::string adaptive = "null";
    if (icon.adaptive) {
        adaptive = "{\"background\": " + layerJson(icon.adaptive->background) +
                   ", \"foreground\": " + layerJson(icon.adaptive->foreground) +
                   ", \"monochrome\": " + layerJson(icon.adaptive->monochrome) + "}";
    }
    return "{\"legacy\": " + jsonValue(icon.legacy()) + ", \"round\": " + jsonValue(round) +
           ", \"adaptive\": " + adaptive + "}";
}

std::string iosIconSetJson(const ValidProject& project)
{
    const std::shared_ptr<const IosIconSet>& set = project.iosIconSet();
    // An icon set whose exists flag is false is written as null, the same as no set.
    if (!set || !set->exists)
        return "null";
    std::string appearances = "[";
    for (const std::string& appearance : set->appearances()) {
        if (appearances.size() > 1)
            appearances += ", ";
        appearances += jsonString(appearance);
    }
    appearances += "]";
    // entries is written as a count, not as a list.
    return "{\"name\": " + jsonString(set->name) + ", \"entries\": " + std::to_string(set->entries.size()) +
           ", \"appearances\": " + appearances + "}";
}

// Where the project keeps an icon generator's settings, and what they name.
std::string iconSettingsJson(const ValidProject& project)
{
    std::string out = "[";
    for (const IconSettings& settings : project.iconSettings()) {
        std::string values;
        for (const IconSettings::Value& value : settings.values)
            values += (values.empty() ? "" : ", ") + jsonString(value.key) + ": " + jsonString(value.value);
        // An empty section becomes null.
        out +=
            (out.size() > 1 ? ", " : "") + std::string("{\"file\": ") + jsonString(settings.file) +
            ", \"section\": " + jsonValue(settings.section.empty() ? std::nullopt : std::optional(settings.section)) +
            ", \"values\": {" + values + "}}";
    }
    return out + "]";
}

std::string projectJson(const Project& project)
{
    // A folder that did not open still gets an object, so the array keeps one entry per folder in
    // the order given; its path appears both at the top and inside "error".
    if (const auto* invalid = dynamic_cast<const InvalidProject*>(&project)) {
        return "{\"path\": " + jsonString(invalid->path()) +
               ", \"valid\": false, \"name\": " + jsonString(invalid->name()) +
               ", \"error\": {\"message\": " + jsonString(invalid->reason()) +
               ", \"path\": " + jsonString(invalid->path()) + "}}";
    }
    const auto& valid = static_cast<const ValidProject&>(project);
    // shownValues is computed once and shared by the builders below; targetsInStep is computed
    // separately.
    const ShownValues values = shownValues(valid);
    return "{\"path\": " + jsonString(valid.directory()) + ", \"valid\": true, \"name\": " + jsonString(valid.name()) +
           ", \"platforms\": " + platformsJson(valid) +
           ", \"appName\": " + perPlatformJson(values.appName, androidTranslationsJson(values.localizedNames)) +
           ", \"applicationId\": " + perPlatformJson(values.applicationId) +
           ", \"visibleVersion\": " + versionJson(values.visibleVersion) +
           ", \"internalVersion\": " + versionJson(values.internalVersion) +
           ", \"icons\": " + perPlatformJson(values.icons) + ", \"androidIcon\": " + androidIconJson(valid) +
           ", \"iosIconSet\": " + iosIconSetJson(valid) + ", \"flavors\": " + flavoursJson(values.flavours) +
           ", \"unreadablePlatforms\": " + unreadablePlatformsJson(valid) +
           ", \"platformStates\": " + platformStatesJson(valid, values) +
           ", \"iconSettings\": " + iconSettingsJson(valid) + ", \"targets\": " + targetsJson(targetsInStep(valid)) +
           ", \"translations\": " + localizedNamesJson(values.localizedNames) + "}";
}

void printTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows)
{
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length, so widths grows to the longest row, and each column's width
        // is its longest cell.
        widths.resize(std::max(widths.size(), row.size()));
        for (size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    for (const auto& row : rows) {
        std::string line = "  ";
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // Two spaces separate columns, and the last cell is not padded.
            if (i + 1 < row.size())
                line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        // Trailing spaces left by empty cells are trimmed, for example a version row whose final
        // "from pubspec" cell is empty.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << "\n";
    }
}

// A folder that did not open is reported on the error stream, so that a
// script reading the table is not handed the error as if it were one.
void printProject(std::ostream& out, std::ostream& err, const Project& project)
{
    if (const auto* invalid = dynamic_cast<const InvalidProject*>(&project)) {
        printLoadError(err, *invalid);
        return;
    }
    const auto& valid = static_cast<const ValidProject&>(project);
    const ShownValues v = shownValues(valid);
    out << valid.name() << "  (" << valid.directory() << ")\n";
    auto fromPubspec = [](bool yes) { return yes ? std::string("from pubspec") : std::string(); };
    // Row order is fixed: the header, then name, id, visible version, internal version and icon;
    // the loop below appends one cell per platform to each row.
    std::vector<std::vector<std::string>> rows = {
        {"", "pubspec"},
        {"App Name", ""},
        {"App ID", ""},
        {"Visible version", pubspecCell(v.visibleVersion)},
        {"Internal version", pubspecCell(v.internalVersion)},
        {"Icon", ""},
    };
    // A column for each platform the project has, and for the phones' always;
    // a platform that carries no versions of its own shows one only where it
    // writes a literal.
    for (const SupportedPlatform platform : allPlatforms()) {
        const PlatformFacts& facts = platformFacts(platform);
        // Mobile platforms get a column even when the project lacks them; other platforms only
        // when the project supports them.
        if (!facts.isMobile && !valid.supports(platform))
            continue;
        const std::optional<std::string> version = v.visibleVersion.of(platform);
        rows[0].push_back(std::string(facts.folder));
        rows[1].push_back(orDash(v.appName.of(platform)));
        rows[2].push_back(orDash(v.applicationId.of(platform)));
        // A visible version on a platform without versions of its own is marked, as in "1.2.3
        // (literal)"; a missing one shows "-".
        rows[3].push_back(version && !facts.hasVersions ? *version + " (literal)" : orDash(version));
        rows[4].push_back(orDash(v.internalVersion.of(platform)));
        rows[5].push_back(orDash(v.icons.of(platform)));
    }
    // Only the two version rows get a final "from pubspec" cell, and it is empty when the version
    // is not taken from the pubspec.
    rows[3].push_back(fromPubspec(v.visibleVersion.fromPubspec));
    rows[4].push_back(fromPubspec(v.internalVersion.fromPubspec));
    printTable(out, rows);
    // Unreadable platforms are listed under the table, each with its reason.
    for (const PlatformFailure& failure : valid.unreadablePlatforms())
        out << "  " << platformName(failure.platform) << " not read: " << failure.reason << "\n";
    for (const SupportedPlatform platform : allPlatforms()) {
        const std::string title(platformFacts(platform).title);
        // Only the app name and id report read-only reasons in text; the versions' reasons appear
        // only in JSON, under platformStates.
        for (const auto& [what, shown] : {std::pair{"app name", &v.appName}, std::pair{"app id", &v.applicationId}}) {
            if (const std::optional<std::string> reason = shown->readOnly(platform))
                out << "  The " << title << " " << what << " cannot be edited here: " << *reason << "\n";
        }
    }
    for (const IconSettings& settings : valid.iconSettings()) {
        // Each settings file prints as FILE (SECTION): key value, key value.
        out << "  Icon settings in " << settings.file << (settings.section.empty() ? "" : " (" + settings.section + ")")
            << ":";
        for (size_t i = 0; i < settings.values.size(); ++i)
            out << (i ? ", " : " ") << settings.values[i].key << " " << settings.values[i].value;
        out << "\n";
    }
    for (const SupportedPlatform platform : allPlatforms()) {
        // Names are grouped by platform, then translations before listings, with one heading
        // printed before each group's first entry.
        for (const LocalizedNameKind kind : {LocalizedNameKind::translation, LocalizedNameKind::listing}) {
            bool first = true;
            for (const ShownValues::LocalizedName& name : v.localizedNames) {
                if (name.platform != platform || name.kind != kind)
                    continue;
                if (first)
                    out << "  The " << platformFacts(platform).title
                        << (kind == LocalizedNameKind::translation ? " app name is translated:\n"
                                                                   : " store listings name the app:\n");
                first = false;
                out << "    " << localizedNameFile(name) << ": " << name.value.shown << "\n";
            }
        }
    }
    for (const SupportedPlatform platform : allPlatforms()) {
        bool first = true;
        for (const ShownValues::Flavour& flavour : v.flavours) {
            if (flavour.platform != platform)
                continue;
            // The heading follows the first entry's kind: configurations are headed as build
            // configurations, while flavours and build types are headed as flavours.
            if (first)
                out << "  " << platformFacts(platform).title
                    << (flavour.kind == ShownValues::Flavour::Kind::configuration ? " build configurations:\n"
                                                                                  : " flavours:\n");
            first = false;
            out << "    " << flavourLine(flavour) << "\n";
        }
    }
    const std::vector<TargetInStep> targets = targetsInStep(valid);
    for (const SupportedPlatform platform : allPlatforms()) {
        bool first = true;
        for (const TargetInStep& t : targets) {
            if (t.platform != platform)
                continue;
            if (first)
                out << "  " << platformFacts(platform).title << " embedded targets:\n";
            first = false;
            // Out-of-step targets get their drift appended to their line.
            out << "    " << targetLine(t) << (t.inStep() ? "" : ", out of step: " + t.drift()) << "\n";
        }
    }
}

}  // namespace

int showCommand(const std::vector<std::string>& args, Streams io)
{
    // --json anywhere before "--", here or before the command, was seen by the caller.
    const bool json = io.json;
    std::vector<std::string> folders;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // -h and --help print help only before "--"; after it, every argument, even --json or -h,
        // is a folder.
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            io.out << help;
            return exitOk;
        }
        // --json is only skipped here; whether JSON is printed comes from io.json.
        if (!optionsEnded && arg == "--json")
            continue;
        // A lone "-" is refused as an unknown option; "--" must come before folder names that
        // start with "-".
        if (!optionsEnded && arg == "--")
            optionsEnded = true;
        else if (!optionsEnded && arg.starts_with("-"))
            return usageError(io, "show", "unknown option '" + arg + "'");
        else
            folders.push_back(arg);
    }
    if (folders.empty())
        return usageError(io, "show", "no folder given");

    int status = exitOk;
    if (json)
        io.out << "[";
    for (size_t i = 0; i < folders.size(); ++i) {
        // Every folder is opened and printed even after one fails; a failure only sets the exit
        // status to exitFailed.
        const ProjectPtr project = openFolder(folders[i], io.err);
        if (dynamic_cast<const InvalidProject*>(project.get()))
            status = exitFailed;
        if (json) {
            // Objects are separated by a comma, a newline and a space, inside one array whose
            // brackets are printed even if every folder failed.
            io.out << (i ? ",\n " : "") << projectJson(*project);
        } else {
            // A blank line separates projects; a failed project prints nothing on out, so blank
            // lines can follow each other.
            if (i)
                io.out << "\n";
            printProject(io.out, io.err, *project);
        }
    }
    if (json)
        io.out << "]\n";
    return status;
}

}  // namespace lockstep::cli
