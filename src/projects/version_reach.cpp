/*
 * Lists, as messages for the user, version values that a save leaves behind the new version. The
 * first pass reports platforms whose own literal versions neither follow the pubspec nor carry an
 * edit. The second reports embedded targets that are not in step, each with the reason its value
 * stays.
 */
#include "projects/version_reach.h"

#include "fs/access/pubspec_yaml.h"
#include "projects/embedded_targets.h"

#include <array>
#include <tuple>

namespace lockstep {

std::vector<std::string> versionsKeptByPlatforms(const ValidProject& project)
{
    std::vector<std::string> kept;
    const PubspecYaml& pubspec = *project.pubspecYaml();
    // Each entry holds the setting, its label, whether the pubspec's pending value differs from
    // the one read, and the pubspec's version as shown now.
    const std::array<std::tuple<Setting, const char*, bool, std::string>, 2> settings = {{
        {Setting::visibleVersion, "version name",
         pubspec.newVersionName() && *pubspec.newVersionName() != pubspec.loadedVersionName(), pubspec.versionName()},
        {Setting::internalVersion, "build number",
         pubspec.newVersionNumber() && *pubspec.newVersionNumber() != pubspec.loadedVersionNumber(),
         pubspec.versionNumber()},
    }};
    // A platform's own value that the same save sets, or that already equals
    // the new one, is in step.
    for (const auto& files : project.platformFiles()) {
        for (const auto& [setting, what, pubspecChanges, wanted] : settings) {
            if (!pubspecChanges)
                continue;
            const std::optional<PlatformValue> own = files->value(setting);
            // A platform is reported only when it holds its own value, has no pending edit and
            // shows something other than the pubspec's new value; a pending pubspec 2.0.0 with an
            // Android literal 1.0.0 yields a line.
            if (own && !own->fromPubspec && !own->changed() && own->shown != wanted)
                kept.push_back(std::string(platformName(files->platform())) + " keeps " + what + " " + own->shown +
                               ": " + own->file + " holds its own (" + own->key +
                               "), which the pubspec's does not reach");
        }
    }
    // An embedded target whose version the save cannot write stays behind its
    // app: said for the version name and the build number that change.
    std::array<bool, 2> changes = {std::get<2>(settings[0]), std::get<2>(settings[1])};
    for (const auto& files : project.platformFiles()) {
        for (size_t i = 0; i < settings.size(); ++i) {
            const std::optional<PlatformValue> own = files->value(std::get<0>(settings[i]));
            // Unlike in the first pass, a version also counts as changing when any platform edits
            // its own value, even while the pubspec stays.
            changes[i] = changes[i] || (own && own->changed());
        }
    }
    for (const TargetInStep& t : targetsInStep(project)) {
        const std::array<std::tuple<bool, const std::string*, const PlatformValue*>, 2> values = {{
            {t.versionNameInStep, &t.versionName, &t.target.versionName},
            {t.versionNumberInStep, &t.versionNumber, &t.target.versionNumber},
        }};
        for (size_t i = 0; i < values.size(); ++i) {
            const auto& [inStep, value, place] = values[i];
            // Targets already in step, and versions that do not change, are skipped; otherwise the
            // reason is chosen in order from pubspec, read-only, then absent, and a target that
            // fits none gets the message without a reason.
            if (inStep || !changes[i])
                continue;
            std::string message = std::string(platformName(t.platform)) + " target " + t.target.name + " keeps " +
                                  std::get<1>(settings[i]) + " " + (value->empty() ? std::string("none") : *value);
            if (place->fromPubspec)
                message += ": " + place->file + " takes the pubspec's (" + place->key + "), not the app's";
            else if (place->readOnly)
                message += ": " + place->file + " (" + place->key + ") cannot be written: " + *place->readOnly;
            else if (place->absent)
                message += ": " + place->file + " holds no " + place->key;
            kept.push_back(std::move(message));
        }
    }
    return kept;
}

}  // namespace lockstep
