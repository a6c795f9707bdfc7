#include "projects/version_reach.h"

#include "fs/access/pubspec_yaml.h"

#include <array>
#include <tuple>

namespace lockstep {

std::vector<std::string> versionsKeptByPlatforms(const ValidProject& project)
{
    std::vector<std::string> kept;
    const PubspecYaml& pubspec = *project.pubspecYaml();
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
            if (own && !own->fromPubspec && !own->changed() && own->shown != wanted)
                kept.push_back(std::string(platformName(files->platform())) + " keeps " + what + " " + own->shown +
                               ": " + own->file + " holds its own (" + own->key +
                               "), which the pubspec's does not reach");
        }
    }
    return kept;
}

}  // namespace lockstep
