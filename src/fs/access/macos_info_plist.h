#pragma once

#include "fs/access/ios_info_plist.h"
#include "fs/access/settings_record.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// The macOS app's property list, read for three things, each of which it may
// lack (and the list of an embedded target, read for a fourth):
// - a name of its own that the app shows, the string after
//   CFBundleDisplayName. Usually the list has none and the app shows
//   PRODUCT_NAME. A display name that refers to a build setting
//   ("$(PRODUCT_NAME)") is not one of its own unless the build settings
//   resolve it to a line that defines it (withResolved).
// - the version, CFBundleShortVersionString, and the build number,
//   CFBundleVersion: normally $(FLUTTER_BUILD_NAME) and
//   $(FLUTTER_BUILD_NUMBER), the pubspec's; a literal, or a reference to a
//   build setting ($(MARKETING_VERSION)), is the app's own.
// - a watch app's WKCompanionAppBundleIdentifier, the id of the iOS app it
//   belongs to; a literal is written, a reference is left as it is.
// Keys are found as in the iOS list (past blanks and comments; a key in a
// comment is not there); a key followed by anything but a string holds no
// value. Values are shown with XML character references decoded and a new
// one is written with &, < and > escaped, every other byte as read.
// Immutable; held by shared_ptr<const>.
class MacosInfoPlist final : public SettingsRecord {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "macos/Runner/Info.plist";
    enum Value : size_t { displayName, versionName, versionNumber, companionId };

    // The values an edit sets; an absent one keeps what the record holds, and
    // one the list lacks (or a display name not of its own) takes no edit.
    struct Changes {
        std::optional<std::string> displayName = std::nullopt;
        std::optional<std::string> versionName = std::nullopt;
        std::optional<std::string> versionNumber = std::nullopt;
        std::optional<std::string> companionId = std::nullopt;
    };

    static std::shared_ptr<const MacosInfoPlist> fromXml(std::shared_ptr<const std::string> content);
    // The same rules for another property list: an embedded target's
    // (ios/ShareExtension/Info.plist), whose values are its own.
    static std::shared_ptr<const MacosInfoPlist> fromXml(std::shared_ptr<const std::string> content,
                                                         std::string_view path, SettingSource source);
    // The very same record when nothing changes.
    std::shared_ptr<const MacosInfoPlist> edit(const Changes& changes) const;
    std::shared_ptr<const MacosInfoPlist> edit(const std::string& name) const { return edit(Changes{name}); }

    // The list holds a display name that the app shows instead of PRODUCT_NAME.
    bool hasOwnDisplayName() const;
    // The value is written as a build setting reference ("$(MARKETING_VERSION)").
    bool refersToBuildSetting(size_t index) const;
    // Judged on the values as read, never on pending values.
    bool isVersionNameFromPubspec() const { return value(versionName).raw == "$(FLUTTER_BUILD_NAME)"; }
    bool isVersionNumberFromPubspec() const { return value(versionNumber).raw == "$(FLUTTER_BUILD_NUMBER)"; }

    // Values written as build setting references, as the build resolves them:
    // shown resolved, and read-only for `readOnly` when given. The file keeps
    // its reference: a new value goes to the line that defines the setting,
    // which another record holds.
    std::shared_ptr<const MacosInfoPlist>
    withResolved(const std::array<std::optional<IosInfoPlist::Resolved>, 3>& resolved) const;
    bool isResolved(size_t index) const { return _resolved[index]; }

    std::string updatedContent() const override;
    // The file is small: the cheap check is the full one.
    std::vector<ValueProblem> problems() const override;
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const override;

    MacosInfoPlist(Passkey, std::string_view path, SettingSource source, std::shared_ptr<const std::string> content,
                   std::vector<SettingValue> values, std::array<PlistPlace, 4> places);
    MacosInfoPlist(const MacosInfoPlist&) = default;

private:
    const SettingDefinition& definition(size_t index) const override;

    std::array<PlistPlace, 4> _places;
    std::array<bool, 4> _resolved = {};
};

}  // namespace lockstep
