#pragma once

#include "fs/access/setting_value.h"

#include <optional>
#include <string>
#include <string_view>

namespace lockstep {

// The plain rules a shown name or id keeps on the desktop and the web, for
// the descriptions of those files; a plain name keeps requiredTextRule, as
// on Android and iOS.

// A name written where Xcode's build expands $(NAME) and ${NAME} (a display
// name in a property list, PRODUCT_NAME): a required text without them.
std::optional<std::string> expandedNameRule(std::string_view name, const SettingValue&);

// An app name that also names a file (the macOS bundle): a name written
// where Xcode expands references, no slash, no character that the Xcode
// project would have to escape around it or that ends its value there (;),
// and no blank at either end, which the build settings file drops.
std::optional<std::string> bundleNameRule(std::string_view name, const SettingValue&);

// The macOS app's id: what an iOS bundle id may hold.
std::optional<std::string> appleBundleIdRule(std::string_view id, const SettingValue&);

// The Linux application id, as the desktop's application ids are.
std::optional<std::string> linuxIdRule(std::string_view id, const SettingValue&);

}  // namespace lockstep
