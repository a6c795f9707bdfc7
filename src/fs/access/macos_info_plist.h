#pragma once

#include "fs/access/ios_info_plist.h"
#include "fs/access/settings_record.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// The macOS app's property list, read for one thing: a name of its own that
// the app shows, the string after CFBundleDisplayName. Usually the list has
// none and the app shows PRODUCT_NAME; a display name that refers to a build
// setting ("$(PRODUCT_NAME)") is not one of its own either. The key is found
// as in the iOS list (past blanks and comments; a key in a comment is not
// there); values are shown with XML character references decoded and a new
// one is written with &, < and > escaped, every other byte as read.
// Immutable; held by shared_ptr<const>.
class MacosInfoPlist final : public SettingsRecord {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "macos/Runner/Info.plist";

    // Throws lockstep::NotFoundError "CFBundleDisplayName not found in xml"
    // when the text holds no display name of its own.
    static std::shared_ptr<const MacosInfoPlist> fromXml(std::shared_ptr<const std::string> content);
    // The very same record when the name equals the shown one.
    std::shared_ptr<const MacosInfoPlist> edit(const std::string& displayName) const
    {
        return edited(*this, {displayName});
    }

    std::string updatedContent() const override;
    // The file is small: the cheap check is the full one.
    std::vector<ValueProblem> problems() const override;
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const override;

    MacosInfoPlist(Passkey, std::shared_ptr<const std::string> content, SettingValue displayName, PlistPlace place);
    MacosInfoPlist(const MacosInfoPlist&) = default;

private:
    const SettingDefinition& definition(size_t index) const override;

    PlistPlace _place;
};

}  // namespace lockstep
