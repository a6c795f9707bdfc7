/*
 * Works out a new app version and the edits that write it. bumpedVersion parses the version name
 * into MAJOR.MINOR.PATCH plus a pre-release part only when the name must change. It raises numbers
 * as decimal text with plusOne and sets or raises the build number. versionEdits pairs the
 * pubspec's edit with edits for platform versions that copied the pubspec's loaded values as
 * literals.
 */
#include "projects/version_bump.h"

#include "error.h"
#include "fs/access/pubspec_yaml.h"

#include <algorithm>

namespace lockstep {

namespace {

// Only ASCII digits count and the empty string is refused, so signs, spaces and an empty part all
// fail.
bool isWholeNumber(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Decimal text plus one: "9" -> "10", "0199" -> "0200".
std::string plusOne(std::string digits)
{
    // Nines from the right turn to 0 until a digit that can rise; when all of them are nines, a 1
    // goes in front: 199 -> 200, 99 -> 100. Leading zeros are kept.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return digits;
        }
        *it = '0';
    }
    return "1" + digits;
}

struct VersionName {
    std::string major, minor, patch;
    std::string preRelease;  // with its leading '-', or empty
};

VersionName parseName(const std::string& name)
{
    // Everything from the first '-' on is the pre-release part, dash included: 1.2.3-beta.2 gives
    // the core 1.2.3 and -beta.2.
    const size_t dash = name.find('-');
    const std::string core = name.substr(0, dash);
    VersionName parsed;
    if (dash != std::string::npos)
        parsed.preRelease = name.substr(dash);
    const size_t first = core.find('.');
    const size_t second = first == std::string::npos ? first : core.find('.', first + 1);
    if (second != std::string::npos) {
        parsed.major = core.substr(0, first);
        parsed.minor = core.substr(first + 1, second - first - 1);
        parsed.patch = core.substr(second + 1);
    }
    if (!isWholeNumber(parsed.major) || !isWholeNumber(parsed.minor) || !isWholeNumber(parsed.patch) ||
        parsed.preRelease == "-")
        throw Error("cannot bump version \"" + name + "\": it is not of the form MAJOR.MINOR.PATCH");
    return parsed;
}

}  // namespace

AppVersion bumpedVersion(const AppVersion& current, VersionPart part, const BumpOptions& options)
{
    AppVersion next = current;
    // The name is parsed only when it changes or loses its pre-release part, so a plain build bump
    // works on a name of any form.
    if (part != VersionPart::build || options.release) {
        VersionName name = parseName(current.name);
        switch (part) {
        // Example: 1.9.9-beta gives 1.10.0-beta for minor and 2.0.0-beta for major.
        case VersionPart::major: name = {plusOne(name.major), "0", "0", name.preRelease}; break;
        case VersionPart::minor: name = {name.major, plusOne(name.minor), "0", name.preRelease}; break;
        case VersionPart::patch: name.patch = plusOne(name.patch); break;
        case VersionPart::build: break;
        }
        if (options.release)
            name.preRelease.clear();
        next.name = name.major + "." + name.minor + "." + name.patch + name.preRelease;
    }
    // An explicit build number wins for every part; without one, the number changes only for a
    // build bump, and an empty number becomes 1.
    if (options.buildNumber) {
        if (!isWholeNumber(*options.buildNumber))
            throw Error("build number \"" + *options.buildNumber + "\" is not a whole number");
        next.number = *options.buildNumber;
    } else if (part == VersionPart::build) {
        if (current.number.empty())
            next.number = "1";
        else if (isWholeNumber(current.number))
            next.number = plusOne(current.number);
        else
            throw Error("cannot bump the build number \"" + current.number +
                        "\" in pubspec.yaml: it is not a whole number");
    }
    return next;
}

AppVersion loadedVersion(const ValidProject& project)
{
    const PubspecYaml& pubspec = *project.pubspecYaml();
    return {pubspec.loadedVersionName(), pubspec.loadedVersionNumber()};
}

std::vector<ProjectEdit> versionEdits(const ValidProject& project, const AppVersion& next)
{
    const AppVersion old = loadedVersion(project);
    // The pubspec edit always comes first, even when `next` equals the loaded version.
    std::vector<ProjectEdit> edits{PubspecEdit{.versionName = next.name, .versionNumber = next.number}};
    auto followed = [](bool fromPubspec, const std::string& literal, const std::string& oldValue,
                       const std::string& newValue) -> std::optional<std::string> {
        // A platform follows only when its version is a literal, that literal as read equals the
        // pubspec's as read, and the value really changes: pubspec 1.2.3 with an Android literal
        // 1.2.3, moving to 1.3.0, gives 1.3.0, while a literal 1.2.0 gives nothing.
        if (fromPubspec || literal != oldValue || newValue == oldValue)
            return std::nullopt;
        return newValue;
    };
    for (const auto& files : project.platformFiles()) {
        const auto follow = [&](Setting setting, const std::string& oldValue, const std::string& newValue) {
            const std::optional<PlatformValue> own = files->value(setting);
            return own ? followed(own->fromPubspec, own->loaded, oldValue, newValue) : std::nullopt;
        };
        PlatformVersionEdit edit{.platform = files->platform(),
                                 .versionName = follow(Setting::visibleVersion, old.name, next.name),
                                 .versionNumber = follow(Setting::internalVersion, old.number, next.number)};
        // A platform's edit is kept only when the platform has versions and at least one of its
        // two values moves.
        if (platformFacts(edit.platform).hasVersions && (edit.versionName || edit.versionNumber))
            edits.push_back(edit);
    }
    return edits;
}

}  // namespace lockstep
