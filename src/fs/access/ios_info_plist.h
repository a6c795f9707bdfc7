#pragma once

#include "fs/access/comment_ranges.h"
#include "fs/access/settings_record.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// Where a value of a property list stands: the text between <string> and
// </string>, or the whole of an empty <string/>.
struct PlistPlace {
    size_t begin = 0;
    size_t end = 0;
    bool empty = false;  // an empty <string/> element
};

// Appends a value written at `place`: as it stands between the tags, or as a
// whole <string> element in place of an empty <string/>.
void appendPlistValue(std::string& out, const PlistPlace& place, const std::string& written);

// A key of a property list ("<key>CFBundleDisplayName</key>") as a load finds
// it: the first one outside comments, and the string that follows it, past
// blanks and comments, when the element there is one.
struct PlistKey {
    size_t keyBegin = 0;
    std::optional<PlistPlace> place;  // none when that element is no string
};
// The first key outside comments. A key given twice would leave the value a
// build reads unknown: NotFoundError names the file and both lines.
std::optional<PlistKey> findPlistKey(std::string_view text, std::string_view key, const CommentRanges& comments,
                                     std::string_view path);

// The iOS app's property list: CFBundleDisplayName, CFBundleShortVersionString
// and CFBundleVersion. A key's value is the element that follows it (on its
// line or a later one; blanks and comments between them are passed over): a
// string, or an empty <string/>, which an edit turns into a string in place.
// A key followed by any other element holds no value, and a key in a comment
// is not there. Immutable; held by shared_ptr<const>.
//
// Values are shown with XML character references decoded ("Tom & Jerry" for
// "Tom &amp; Jerry"); a new value is written with &, < and > escaped, and a
// value left as read is written back exactly as it stood.
//
// A file without a CFBundleDisplayName key shows the value of CFBundleName as
// the display name. A new display name then goes into a CFBundleDisplayName key
// and string inserted just before the CFBundleName key's line, with that
// line's indentation and line ending; CFBundleName stays as it is.
class IosInfoPlist final : public SettingsRecord {
    struct Passkey {};

public:
    // The values' places, in the order of the record's values.
    enum : size_t { displayNameIndex, versionNameIndex, versionNumberIndex };
    static constexpr std::string_view filePath = "ios/Runner/Info.plist";

    // The values an edit sets; an absent one keeps what the record holds.
    struct Changes {
        std::optional<std::string> displayName = std::nullopt;
        std::optional<std::string> versionName = std::nullopt;
        std::optional<std::string> versionNumber = std::nullopt;
    };

    // Throws lockstep::NotFoundError "values missing in xml". `path` is the
    // file's: ios/Runner/Info.plist, or the one a configuration names.
    static std::shared_ptr<const IosInfoPlist> fromXml(std::shared_ptr<const std::string> content,
                                                       std::string_view path = filePath);
    // The very same record when every given value equals the shown one.
    std::shared_ptr<const IosInfoPlist> edit(const Changes& changes) const
    {
        return edited(*this, {changes.displayName, changes.versionName, changes.versionNumber});
    }

    const std::string& loadedDisplayName() const { return value(displayNameIndex).loaded; }
    const std::optional<std::string>& newDisplayName() const { return value(displayNameIndex).pending; }
    const std::string& displayName() const { return value(displayNameIndex).shown(); }
    // The display name is read from CFBundleName, the file having no CFBundleDisplayName.
    bool isDisplayNameFromBundleName() const { return _bundleNameKeyLine.has_value(); }
    const std::string& loadedVersionName() const { return value(versionNameIndex).loaded; }
    const std::optional<std::string>& newVersionName() const { return value(versionNameIndex).pending; }
    const std::string& versionName() const { return value(versionNameIndex).shown(); }
    const std::string& loadedVersionNumber() const { return value(versionNumberIndex).loaded; }
    const std::optional<std::string>& newVersionNumber() const { return value(versionNumberIndex).pending; }
    const std::string& versionNumber() const { return value(versionNumberIndex).shown(); }

    // Judged on the values as read, never on pending values.
    bool isVersionNameFromPubspec() const { return value(versionNameIndex).raw == "$(FLUTTER_BUILD_NAME)"; }
    bool isVersionNumberFromPubspec() const { return value(versionNumberIndex).raw == "$(FLUTTER_BUILD_NUMBER)"; }

    // A value written as a build setting reference ("$(MARKETING_VERSION)"),
    // as the build resolves it: shown resolved, and read-only for `readOnly`
    // when given. The file keeps its reference: a new value goes to the line
    // that defines the setting, which another record holds.
    struct Resolved {
        std::string value;
        std::optional<std::string> readOnly = std::nullopt;
    };
    std::shared_ptr<const IosInfoPlist> withResolved(const std::array<std::optional<Resolved>, 3>& resolved) const;
    // The display name (0), version name (1) or version number (2) is shown resolved.
    bool isResolved(size_t index) const { return _resolved[index]; }

    // The text a save writes: the three values rewritten, every other byte as read.
    std::string updatedContent() const override;
    // Pending values that would not read back. The file is small: this is the full check.
    std::vector<ValueProblem> problems() const override;
    // The full check: `updated` parsed again must show every value as this record does.
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const override;

    IosInfoPlist(Passkey, std::string_view path, std::shared_ptr<const std::string> content,
                 std::vector<SettingValue> values, std::array<PlistPlace, 3> places,
                 std::optional<size_t> bundleNameKeyLine);
    IosInfoPlist(const IosInfoPlist&) = default;

private:
    const SettingDefinition& definition(size_t index) const override;
    // The two lines a new display name inserts before the CFBundleName key's
    // line, each ending with "\n".
    std::string insertedDisplayNameLines() const;

    std::array<PlistPlace, 3> _places;
    // Byte offset of the CFBundleName key's line when the display name is read from it.
    std::optional<size_t> _bundleNameKeyLine;
    std::array<bool, 3> _resolved = {};
};

}  // namespace lockstep
