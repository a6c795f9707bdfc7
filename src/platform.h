#pragma once

#include <string_view>
#include <vector>

namespace lockstep {

// The platforms a project folder can target. A platform added at start-up is
// a value past the six built in, named by its row of facts. (linuxDesktop,
// not linux: the compilers of GNU dialects, and moc after them, define linux as 1.)
enum class SupportedPlatform : unsigned char { ios, android, macos, web, windows, linuxDesktop };

// The glyphs the form draws beside a platform's values; a platform with
// none of its own shows a folder.
enum class PlatformGlyph { none, appleFruit, androidRobot, desktopComputer, globe, appWindow, terminal };

// What sets a platform apart, wherever the form, the command line or a save
// must tell platforms apart. Its values (name, id, versions) and its files
// are its class's (projects/platforms); these are the facts about it.
struct PlatformFacts {
    SupportedPlatform platform;
    // Its folder in a project: also its name in the command line's output and
    // options ("--ios-name") and in JSON.
    std::string_view folder;
    std::string_view title;  // as people write it: "iOS"
    PlatformGlyph glyph = PlatformGlyph::none;
    bool hasId = false;        // it carries an app id
    bool hasIcon = false;      // it keeps a launcher icon in the project
    bool isMobile = false;     // a phone's: its name is the one a list of projects shows first
    bool hasVersions = false;  // it can carry a version and build number of its own
};

// Every platform known, in the order of the form, the output and a save: the
// phones (Android, then iOS), the desktop and the web, then any added.
const std::vector<PlatformFacts>& platforms();
std::vector<SupportedPlatform> allPlatforms();
// The facts of a known platform.
const PlatformFacts& platformFacts(SupportedPlatform platform);
// Adds a platform to the known ones; to be called at start-up, before any
// project is opened (the table is read without a lock).
void addPlatform(const PlatformFacts& facts);

// The platform's folder in a project, and its name in the command line's output.
inline std::string_view platformName(SupportedPlatform platform)
{
    return platformFacts(platform).folder;
}

}  // namespace lockstep
