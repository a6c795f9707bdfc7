#include "cli/commands.h"
#include "cli/json.h"
#include "cli/open_folder.h"
#include "fs/access/adaptive_icon_xml.h"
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
                             "iOS build configurations with the ids they build with.\n"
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
    for (const SupportedPlatform platform : allPlatforms) {
        if (!project.supports(platform))
            continue;
        if (out.size() > 1)
            out += ", ";
        out += jsonString(platformName(platform));
    }
    return out + "]";
}

// The platforms in the order of the JSON objects: android and ios first, as
// they always were.
constexpr std::array<SupportedPlatform, 6> jsonOrder = {SupportedPlatform::android, SupportedPlatform::ios,
                                                        SupportedPlatform::macos,   SupportedPlatform::web,
                                                        SupportedPlatform::windows, SupportedPlatform::linuxDesktop};

std::string translationsJson(const std::vector<StringTranslation>& translations)
{
    std::string out = "[";
    for (const StringTranslation& t : translations)
        out += (out.size() > 1 ? ", " : "") + std::string("{\"file\": ") + jsonString(t.file) +
               ", \"text\": " + jsonString(t.text) + "}";
    return out + "]";
}

// Values that cannot be edited carry their reasons in "readOnly", a name
// that is a translated string resource its translations in "translations".
std::string perPlatformJson(const ShownValues::PerPlatform& values,
                            const std::vector<StringTranslation>& translations = {})
{
    std::string out = "{";
    for (const SupportedPlatform platform : jsonOrder)
        out +=
            (out.size() > 1 ? ", " : "") + jsonString(platformName(platform)) + ": " + jsonValue(values.of(platform));
    if (values.androidReadOnly || values.iosReadOnly)
        out += ", \"readOnly\": {\"android\": " + jsonValue(values.androidReadOnly) +
               ", \"ios\": " + jsonValue(values.iosReadOnly) + "}";
    if (!translations.empty())
        out += ", \"translations\": " + translationsJson(translations);
    return out + "}";
}

// A resource file as the app's resources name it: values-de/strings.xml.
std::string resourceFile(const std::string& file)
{
    const std::string prefix = std::string(androidResourcesDir) + "/";
    return file.starts_with(prefix) ? file.substr(prefix.size()) : file;
}

std::string versionJson(const ShownValues::Version& version, const std::optional<std::string>& windowsLiteral = {})
{
    return "{\"pubspec\": " + jsonString(version.pubspec) + ", \"android\": " + jsonValue(version.android) +
           ", \"ios\": " + jsonValue(version.ios) + ", \"windows\": " + jsonValue(windowsLiteral) +
           ", \"fromPubspec\": " + (version.fromPubspec ? "true" : "false") +
           (version.pubspecHint ? ", \"hint\": " + jsonString(*version.pubspecHint) : std::string()) + "}";
}

// The pubspec's version, or what builds use while it has none.
std::string pubspecCell(const ShownValues::Version& version)
{
    return version.pubspecHint ? "none (" + *version.pubspecHint + ")" : version.pubspec;
}

const char* kindName(ShownValues::Flavour::Kind kind)
{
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

std::string layerJson(const AndroidIconLayer& layer)
{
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
    if (!resolved || !resolved->icon)
        return "null";
    const AndroidLauncherIcon& icon = *resolved->icon;
    std::optional<std::string> round;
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
    if (!set || !set->exists)
        return "null";
    std::string appearances = "[";
    for (const std::string& appearance : set->appearances()) {
        if (appearances.size() > 1)
            appearances += ", ";
        appearances += jsonString(appearance);
    }
    appearances += "]";
    return "{\"name\": " + jsonString(set->name) + ", \"entries\": " + std::to_string(set->entries.size()) +
           ", \"appearances\": " + appearances + "}";
}

std::string projectJson(const Project& project)
{
    if (const auto* invalid = dynamic_cast<const InvalidProject*>(&project)) {
        return "{\"path\": " + jsonString(invalid->path()) +
               ", \"valid\": false, \"name\": " + jsonString(invalid->name()) +
               ", \"error\": {\"message\": " + jsonString(invalid->reason()) +
               ", \"path\": " + jsonString(invalid->path()) + "}}";
    }
    const auto& valid = static_cast<const ValidProject&>(project);
    const ShownValues values = shownValues(valid);
    return "{\"path\": " + jsonString(valid.directory()) + ", \"valid\": true, \"name\": " + jsonString(valid.name()) +
           ", \"platforms\": " + platformsJson(valid) +
           ", \"appName\": " + perPlatformJson(values.appName, values.appNameTranslations) +
           ", \"applicationId\": " + perPlatformJson(values.applicationId) +
           ", \"visibleVersion\": " + versionJson(values.visibleVersion, values.windowsLiteralVersion) +
           ", \"internalVersion\": " + versionJson(values.internalVersion) +
           ", \"icons\": " + perPlatformJson(values.icons) + ", \"androidIcon\": " + androidIconJson(valid) +
           ", \"iosIconSet\": " + iosIconSetJson(valid) + ", \"flavors\": " + flavoursJson(values.flavours) +
           ", \"unreadablePlatforms\": " + unreadablePlatformsJson(valid) + "}";
}

void printTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows)
{
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    for (const auto& row : rows) {
        std::string line = "  ";
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size())
                line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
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
    std::vector<std::vector<std::string>> rows = {
        {"", "pubspec", "android", "ios"},
        {"App Name", "", orDash(v.appName.android), orDash(v.appName.ios)},
        {"App ID", "", orDash(v.applicationId.android), orDash(v.applicationId.ios)},
        {"Visible version", pubspecCell(v.visibleVersion), orDash(v.visibleVersion.android),
         orDash(v.visibleVersion.ios)},
        {"Internal version", pubspecCell(v.internalVersion), orDash(v.internalVersion.android),
         orDash(v.internalVersion.ios)},
        {"Icon", "", orDash(v.androidIcon), orDash(v.iosIcon)},
    };
    // A column for each desktop and web platform the project has; the
    // versions there follow the pubspec, but for a literal Windows one.
    for (const SupportedPlatform platform : allPlatforms) {
        if (platform == SupportedPlatform::ios || platform == SupportedPlatform::android || !valid.supports(platform))
            continue;
        const bool literal = platform == SupportedPlatform::windows && v.windowsLiteralVersion;
        rows[0].push_back(std::string(platformName(platform)));
        rows[1].push_back(orDash(v.appName.of(platform)));
        rows[2].push_back(orDash(v.applicationId.of(platform)));
        rows[3].push_back(literal ? *v.windowsLiteralVersion + " (literal)" : "-");
        rows[4].push_back("-");
        rows[5].push_back(orDash(v.icons.of(platform)));
    }
    rows[3].push_back(fromPubspec(v.visibleVersion.fromPubspec));
    rows[4].push_back(fromPubspec(v.internalVersion.fromPubspec));
    printTable(out, rows);
    for (const PlatformFailure& failure : valid.unreadablePlatforms())
        out << "  " << platformName(failure.platform) << " not read: " << failure.reason << "\n";
    const auto readOnly = [&](const char* what, const std::optional<std::string>& reason) {
        if (reason)
            out << "  " << what << " cannot be edited here: " << *reason << "\n";
    };
    readOnly("The Android app name", v.appName.androidReadOnly);
    readOnly("The iOS app name", v.appName.iosReadOnly);
    readOnly("The Android app id", v.applicationId.androidReadOnly);
    readOnly("The iOS app id", v.applicationId.iosReadOnly);
    if (!v.appNameTranslations.empty()) {
        out << "  The Android app name is translated:\n";
        for (const StringTranslation& t : v.appNameTranslations)
            out << "    " << resourceFile(t.file) << ": " << t.text << "\n";
    }
    for (const SupportedPlatform platform : {SupportedPlatform::android, SupportedPlatform::ios}) {
        bool first = true;
        for (const ShownValues::Flavour& flavour : v.flavours) {
            if (flavour.platform != platform)
                continue;
            if (first)
                out << (platform == SupportedPlatform::android ? "  Android flavours:\n"
                                                               : "  iOS build configurations:\n");
            first = false;
            out << "    " << flavourLine(flavour) << "\n";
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
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            io.out << help;
            return exitOk;
        }
        if (!optionsEnded && arg == "--json")
            continue;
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
        const ProjectPtr project = openFolder(folders[i], io.err);
        if (dynamic_cast<const InvalidProject*>(project.get()))
            status = exitFailed;
        if (json) {
            io.out << (i ? ",\n " : "") << projectJson(*project);
        } else {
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
