#pragma once

#include "fs/access/xcode_project_structure.h"

#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// A build configuration of the iOS app target and the bundle id it builds with.
struct IosConfiguration {
    std::string name;      // "Debug", "Release-production", ...
    std::string bundleId;  // decoded
    bool operator==(const IosConfiguration&) const = default;
};

// The app target's configurations that set PRODUCT_BUNDLE_IDENTIFIER, when
// they are more than the usual Debug, Release and Profile of one id: a
// configuration of a flavour (Release-nightly) or an id of its own.
std::vector<IosConfiguration> flavourConfigurations(const xcode::ProjectStructure& structure);

}  // namespace lockstep
