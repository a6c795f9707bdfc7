/*
 * Lists the app target's build configurations with a single bundle id, and returns none when they
 * are only Debug, Release and Profile sharing one id.
 */
#include "fs/access/ios_configurations.h"

#include <algorithm>

namespace lockstep {

std::vector<IosConfiguration> flavourConfigurations(const xcode::ProjectStructure& structure)
{
    std::vector<IosConfiguration> found;
    const xcode::Target* app = structure.appTarget();
    if (!app)
        return found;
    for (const xcode::BuildConfiguration& configuration : app->configurations) {
        const xcode::BuildSetting* id = configuration.setting("PRODUCT_BUNDLE_IDENTIFIER");
        // An identifier given as a list is passed over.
        if (!id || id->isList)
            continue;
        found.push_back({std::string(configuration.name), std::string(id->value)});
    }
    const auto usual = [&](const IosConfiguration& c) {
        return (c.name == "Debug" || c.name == "Release" || c.name == "Profile") &&
               c.bundleId == found.front().bundleId;
    };
    // Debug, Release and Profile all set to com.a give an empty result; adding Release-prod, or
    // giving Profile com.b, keeps them all. An empty list stays empty, and front() is then never
    // called.
    if (std::all_of(found.begin(), found.end(), usual))
        found.clear();
    return found;
}

}  // namespace lockstep
