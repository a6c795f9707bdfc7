#pragma once

#include "fs/access/ios_xcode_project.h"
#include "fs/access/xcode_build_settings.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

class DescribedFile;
class IosFiles;
class MacosInfoPlist;
class MacosXcodeProject;
class XcconfigFile;

// An Apple platform's folder and its Xcode project file.
struct AppleProjectFiles {
    std::string_view folder;       // "ios", "macos"
    std::string_view projectFile;  // "ios/Runner.xcodeproj/project.pbxproj"
    SettingSource source;
};
inline constexpr AppleProjectFiles iosProjectFiles{"ios", "ios/Runner.xcodeproj/project.pbxproj", SettingSource::ios};
inline constexpr AppleProjectFiles macosProjectFiles{"macos", "macos/Runner.xcodeproj/project.pbxproj",
                                                     SettingSource::macos};

// The text holds a build setting reference, $(NAME) or ${NAME}.
bool isBuildSettingReference(std::string_view text);

// The build settings of every configuration of an Apple platform's app
// target, the Release configuration's first, with the project's build
// settings files each read once. Values written as references are resolved
// through them as the build resolves them.
class AppleBuildSettings {
public:
    // Throws lockstep::Error when a build settings file that is there cannot be read.
    // `target` is the app target when none is given (an embedded target's otherwise).
    AppleBuildSettings(const std::string& directory, AppleProjectFiles platform,
                       const xcode::ProjectStructure& structure, const xcode::Target* target = nullptr);

    // The project has an app target with a configuration.
    bool hasApp() const { return !_settings.empty(); }

    // A value as the Release configuration resolves it, and the lines that
    // define it: the Release configuration's, then those of every other
    // configuration that resolves it alike.
    struct Resolution {
        xcode::ResolvedSetting release;
        std::vector<xcode::BuildSettingPlace> places;
    };
    // `textOf` is what a configuration writes (nothing when it writes none);
    // `where` the file it is written in, for the reason of a value built of more than one reference.
    using TextOf = std::function<std::optional<std::string>(const xcode::BuildConfiguration&)>;
    Resolution resolve(const TextOf& textOf, std::string_view where);
    // A text that every configuration reads alike (an Info.plist's value).
    Resolution resolve(const std::string& text, std::string_view where);

    // The records of the lines that `links` name: the project file's lines,
    // each set in every configuration named, and the build settings files'.
    // A target's lines are its own; a line the app's links name already is
    // held once, as the app's.
    struct Records {
        std::vector<IosXcodeProject::BuildSettingLine> projectLines;
        std::vector<std::shared_ptr<const XcconfigFile>> xcconfigFiles;
    };
    // Throws lockstep::NotFoundError when a line is not in its file.
    Records records(const std::vector<BuildSettingLink>& links);

    // The text of a build settings file, read once; nothing when it is not there.
    std::shared_ptr<const std::string> text(const std::string& path);

private:
    std::string _directory;
    AppleProjectFiles _platform;
    std::map<std::string, std::shared_ptr<const std::string>> _texts;
    std::vector<const xcode::BuildConfiguration*> _configurations;  // the Release configuration first
    std::vector<xcode::BuildSettings> _settings;                    // of each of those
};

// Writes a new value of a setting on every line it is linked to, in the
// records that hold those lines: the project file's (through
// `editProjectLine(index, value)` where `projectLineIndex(key,
// configurationId)` finds one) and the build settings files'.
void editLinkedBuildSettings(const std::vector<BuildSettingLink>& links,
                             std::vector<std::shared_ptr<const XcconfigFile>>& xcconfigFiles,
                             std::string_view projectFile, Setting setting, const std::string& value,
                             const std::function<void(std::string_view key, std::string_view configurationId,
                                                      const std::string& value)>& editProjectLine);

// The iOS Xcode project as a load reads it: the app's id written out, or
// else the one the Release configuration's build settings resolve to (shown
// read-only when nothing in the project defines a name it uses). Throws
// lockstep::NotFoundError when the Release configuration sets no id at all.
std::shared_ptr<const IosXcodeProject> loadIosXcodeProject(const std::string& directory);

// Resolves the iOS values written as build setting references (the
// Info.plist's versions and display name, the bundle id) through the app
// target's build settings and the .xcconfig files they are based on. A value
// that one line defines is shown resolved and linked to that line (in each
// configuration of the app target that resolves it alike); the records that
// hold those lines join `files`. Throws lockstep::Error when a build
// settings file that is there cannot be read.
void resolveIosBuildSettings(const std::string& directory, IosFiles& files);

// Writes a new value of an iOS setting where its build setting is defined,
// when it is linked to one.
void editIosBuildSettings(IosFiles& files, Setting setting, const std::string& value);

// The macOS app's settings records as a load reads them: the build settings
// file (AppInfo.xcconfig), the property list when it is there, the Xcode
// project, and the values written as build setting references resolved as
// the iOS ones are (the id and the name in the build settings file or the
// app target, the display name and the versions in the property list). A
// value defined on another line of AppInfo.xcconfig itself is shown
// resolved but read-only: that file's record holds the name and the id alone.
// Throws lockstep::Error naming the file and what it lacks.
struct MacosRecords {
    std::shared_ptr<const DescribedFile> appInfo;
    std::shared_ptr<const MacosInfoPlist> infoPlist;
    std::shared_ptr<const MacosXcodeProject> xcodeProject;
    std::vector<std::shared_ptr<const XcconfigFile>> xcconfigFiles;
    std::vector<BuildSettingLink> links;
};
MacosRecords loadMacosRecords(const std::string& directory);

// Writes a new value of a macOS setting where its build setting is defined,
// when it is linked to one.
void editMacosBuildSettings(const std::vector<BuildSettingLink>& links,
                            std::vector<std::shared_ptr<const XcconfigFile>>& xcconfigFiles,
                            std::shared_ptr<const MacosXcodeProject>& xcodeProject, Setting setting,
                            const std::string& value);

}  // namespace lockstep
