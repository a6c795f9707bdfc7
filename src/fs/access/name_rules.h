#pragma once

#include "fs/access/setting_value.h"

#include <optional>
#include <string>
#include <string_view>

namespace lockstep {

// The plain rules a shown name or id keeps on the desktop and the web, for
// the descriptions of those files; a plain name keeps requiredTextRule, as
// on Android and iOS.

// An app name that also names a file (the macOS bundle): a required text,
// no slash, and no character that the Xcode project would have to escape
// around it.
std::optional<std::string> bundleNameRule(std::string_view name, const SettingValue&);

// The macOS app's id: what an iOS bundle id may hold.
std::optional<std::string> appleBundleIdRule(std::string_view id, const SettingValue&);

// A reverse-domain id: names of letters A to Z, digits, underscores and
// hyphens, joined by single dots.
std::optional<std::string> reverseDomainIdRule(std::string_view id, const SettingValue&);

}  // namespace lockstep
