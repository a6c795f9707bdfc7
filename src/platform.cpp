/*
 * Keeps one process-wide table of platform facts and answers every lookup from it. The table is
 * built on first use with the six built-in rows. addPlatform appends to that same table, so later
 * listings and lookups see an added row after the built-in ones. It refuses a row whose platform
 * value or folder is already present.
 */
#include "platform.h"

#include <algorithm>
#include <stdexcept>

namespace lockstep {

namespace {

using P = SupportedPlatform;
using G = PlatformGlyph;

// A function-local static, built once on first call. It is returned by mutable reference so that
// addPlatform can append to it.
std::vector<PlatformFacts>& table()
{
    static std::vector<PlatformFacts> known = {
        {P::android, "android", "Android", G::androidRobot, true, true, true, true},
        {P::ios, "ios", "iOS", G::appleFruit, true, true, true, true},
        {P::macos, "macos", "macOS", G::desktopComputer, true, true, false, true},
        {P::web, "web", "Web", G::globe, false, true, false, false},
        {P::windows, "windows", "Windows", G::appWindow, false, true, false, false},
        // The Linux template keeps no icon in the project.
        {P::linuxDesktop, "linux", "Linux", G::terminal, true, false, false, false},
    };
    return known;
}

}  // namespace

const std::vector<PlatformFacts>& platforms()
{
    return table();
}

std::vector<SupportedPlatform> allPlatforms()
{
    // Values come out in table order: built-in rows first, then any added ones.
    std::vector<SupportedPlatform> all;
    for (const PlatformFacts& facts : table())
        all.push_back(facts.platform);
    return all;
}

const PlatformFacts& platformFacts(SupportedPlatform platform)
{
    const std::vector<PlatformFacts>& known = table();
    // A linear search over a handful of rows. The first row with a matching value wins, and
    // addPlatform keeps values unique.
    const auto found = std::find_if(known.begin(), known.end(),
                                    [&](const PlatformFacts& facts) { return facts.platform == platform; });
    // An enum value cast from an integer may have no row; the message gives it as a number, as in
    // "unknown platform 9".
    if (found == known.end())
        throw std::logic_error("unknown platform " + std::to_string(static_cast<int>(platform)));
    return *found;
}

void addPlatform(const PlatformFacts& facts)
{
    std::vector<PlatformFacts>& known = table();
    // Either clash is refused, because the folder also names the platform in options and JSON, so
    // two rows sharing a folder could not be told apart.
    const auto same = [&](const PlatformFacts& other) {
        return other.platform == facts.platform || other.folder == facts.folder;
    };
    if (std::any_of(known.begin(), known.end(), same))
        throw std::logic_error("platform " + std::string(facts.folder) + " is known already");
    known.push_back(facts);
}

}  // namespace lockstep
