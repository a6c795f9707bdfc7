#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep::xcode {

// The structure of an Xcode project file (project.pbxproj): its native
// targets and the build configurations of each, with every build setting and
// the byte range of its value, so that a record can find the line that means
// what it looks for and write there, leaving every other byte as it was.
// Read from the file's property list of objects; comments are skipped.

struct BuildSetting {
    std::string key;
    std::string value;      // quotes taken off and escapes decoded; a list's items joined with " "
    size_t valueBegin = 0;  // byte offsets of the value as written, quotes included
    size_t valueEnd = 0;
    bool isList = false;
};

struct BuildConfiguration {
    std::string id;
    std::string name;  // "Debug", "Release-production", ...
    std::vector<BuildSetting> settings;
    // The build settings file the configuration is based on
    // (baseConfigurationReference), relative to the folder of the .xcodeproj
    // ("Flutter/Release.xcconfig"); "" when it names none, or one outside that folder.
    std::string baseConfiguration;
    // The setting of that key, or nullptr.
    const BuildSetting* setting(std::string_view key) const;
};

struct Target {
    std::string id;
    std::string name;                                // "Runner", "RunnerTests", ...
    std::string productType;                         // "com.apple.product-type.application", ...
    std::vector<BuildConfiguration> configurations;  // in the order of its configuration list
    const BuildConfiguration* configuration(std::string_view configurationName) const;
    // The configuration a release build uses: Release, else the first of a
    // flavour's (Release-production); none when there is neither.
    const BuildConfiguration* releaseConfiguration() const;
    // The same, else the first configuration there is.
    const BuildConfiguration* releaseOrFirstConfiguration() const;
};

struct ProjectStructure {
    std::vector<Target> targets;  // the native targets, in the order the project lists them
    // The project's own configurations, which every target's build on.
    std::vector<BuildConfiguration> projectConfigurations;
    // A file without any native target: every object that has build settings,
    // in file order; empty otherwise.
    std::vector<BuildConfiguration> looseConfigurations;

    const Target* target(std::string_view targetName) const;
    // The app: the target named Runner, else the first application target.
    const Target* appTarget() const;
};

// The property lists the app target's configurations name in INFOPLIST_FILE,
// relative to the project folder (ios/Runner/Info-Release.plist): the Release
// configuration's (else the first whose name begins with Release) first, then the others' in the target's order, each
// once.
// $(SRCROOT) and $(CONFIGURATION) are resolved; a file named through any other
// build setting is left out. `sourceRoot` is the folder of the .xcodeproj ("ios").
std::vector<std::string> appInfoPlistFiles(const ProjectStructure& structure, std::string_view sourceRoot = "ios");
// The same for any target (an app extension's).
std::vector<std::string> infoPlistFiles(const Target& target, std::string_view sourceRoot);

// Throws lockstep::Error "<path>: not a project file (<what> at line N)" when
// the text is not a property list of objects.
ProjectStructure readProjectStructure(std::string_view text,
                                      std::string_view path = "ios/Runner.xcodeproj/project.pbxproj");

}  // namespace lockstep::xcode
