/*
 * Compares each embedded target of a project with the app that ships it. targetsInStep resolves
 * the target's and the app's versions as builds take them, so a reference to the pubspec becomes
 * the pubspec's value. It then checks the id prefix, the version, the build and the companion id.
 * drift and targetLine turn the result into text for messages.
 */
#include "projects/embedded_targets.h"

#include "fs/access/pubspec_yaml.h"

namespace lockstep {

namespace {

// The value builds take: the pubspec's for a reference to it, none for a value the target lacks.
std::string builtValue(const PlatformValue& value, const std::string& pubspec)
{
    // A value the target lacks resolves to empty, which shownOrNone later prints as "none".
    if (value.absent)
        return {};
    return value.fromPubspec ? pubspec : value.shown;
}

std::string appValue(const PlatformFiles& files, Setting setting, const std::string& pubspec)
{
    // With no value of the platform's own for the setting, the app takes the pubspec's: no own
    // visible version and a pubspec 2.0.0 give 2.0.0.
    const std::optional<PlatformValue> own = files.value(setting);
    return own ? builtValue(*own, pubspec) : pubspec;
}

std::string shownOrNone(const std::string& value)
{
    return value.empty() ? "none" : value;
}

}  // namespace

std::string TargetInStep::drift() const
{
    std::string out;
    // Adds one clause for each failed check, separated by commas: version 1.0 against 2.0.0 and
    // build 1 against 7 give "version 1.0 (the app's 2.0.0), build 1 (the app's 7)".
    const auto add = [&](bool inStep, const char* what, const std::string& value, const std::string& app) {
        if (!inStep)
            out += (out.empty() ? "" : ", ") + std::string(what) + " " + shownOrNone(value) + " (the app's " +
                   shownOrNone(app) + ")";
    };
    add(versionNameInStep, "version", versionName, appVersionName);
    add(versionNumberInStep, "build", versionNumber, appVersionNumber);
    if (!idInStep)
        out += (out.empty() ? "" : ", ") + std::string("id ") + shownOrNone(target.id.shown) + " does not start with " +
               appId + ".";
    if (!companionInStep)
        out += (out.empty() ? "" : ", ") + std::string("companion id ") + target.companionId.shown +
               " is not the app's id " + appId;
    return out;
}

std::vector<TargetInStep> targetsInStep(const ValidProject& project)
{
    std::vector<TargetInStep> out;
    const PubspecYaml& pubspec = *project.pubspecYaml();
    for (const auto& files : project.platformFiles()) {
        std::vector<EmbeddedTarget> targets = files->embeddedTargets();
        // Platforms without targets are skipped before any of the app's values are resolved.
        if (targets.empty())
            continue;
        const std::optional<PlatformValue> id = files->value(Setting::applicationId);
        const std::string appId = id ? id->shown : std::string();
        const std::string appName = appValue(*files, Setting::visibleVersion, pubspec.versionName());
        const std::string appNumber = appValue(*files, Setting::internalVersion, pubspec.versionNumber());
        for (EmbeddedTarget& target : targets) {
            TargetInStep t;
            t.platform = files->platform();
            t.versionName = builtValue(target.versionName, pubspec.versionName());
            t.versionNumber = builtValue(target.versionNumber, pubspec.versionNumber());
            t.appId = appId;
            t.appVersionName = appName;
            t.appVersionNumber = appNumber;
            // With no app id there is nothing to compare, so the id and companion checks pass; a
            // target without a companion id passes too. The prefix includes the dot, so
            // com.example.appx.share does not match the app com.example.app.
            t.idInStep = appId.empty() || target.id.shown.starts_with(appId + ".");
            t.versionNameInStep = t.versionName == appName;
            t.versionNumberInStep = t.versionNumber == appNumber;
            t.companionInStep = appId.empty() || target.companionId.absent || target.companionId.shown == appId;
            t.target = std::move(target);
            out.push_back(std::move(t));
        }
    }
    return out;
}

std::string targetLine(const TargetInStep& t)
{
    return t.target.name + " " + shownOrNone(t.target.id.shown) + " " + shownOrNone(t.versionName) + " (" +
           shownOrNone(t.versionNumber) + ")" +
           (t.target.displayName.absent ? "" : ", named " + t.target.displayName.shown);
}

}  // namespace lockstep
