#pragma once

#include "fs/access/setting_value.h"

#include <optional>
#include <string>
#include <string_view>

namespace lockstep {

// The plain rules a shown name or id keeps on the desktop and the web, for
// the descriptions of those files.

// An app name: not empty, on one line.
std::optional<std::string> appNameRule(std::string_view name, const SettingValue&);

// An app name that also names a file (the macOS bundle): no slash, and no
// character that the Xcode project would have to escape around it.
std::optional<std::string> bundleNameRule(std::string_view name, const SettingValue&);

// A reverse-domain id: names of letters A to Z, digits, underscores and
// hyphens, joined by single dots.
std::optional<std::string> reverseDomainIdRule(std::string_view id, const SettingValue&);

}  // namespace lockstep
