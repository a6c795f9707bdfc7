#pragma once

#include "fs/access/value_problem.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// The iOS app's property list: CFBundleDisplayName, CFBundleShortVersionString
// and CFBundleVersion, each taken from the first line after its key's line that
// carries a string value. Immutable; held by shared_ptr<const>.
//
// Values are shown with XML character references decoded ("Tom & Jerry" for
// "Tom &amp; Jerry"); a new value is written with &, < and > escaped, and a
// value left as read is written back exactly as it stood.
//
// A file without a CFBundleDisplayName key shows the value of CFBundleName as
// the display name. A new display name then goes into a CFBundleDisplayName key
// and string inserted just before the CFBundleName key's line, with that
// line's indentation and line ending; CFBundleName stays as it is.
class IosInfoPlist final : public std::enable_shared_from_this<IosInfoPlist> {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "ios/Runner/Info.plist";
    // The file the record was read from, relative to the project folder.
    std::string_view path() const { return filePath; }

    // The values an edit sets; an absent one keeps what the record holds.
    struct Changes {
        std::optional<std::string> displayName = std::nullopt;
        std::optional<std::string> versionName = std::nullopt;
        std::optional<std::string> versionNumber = std::nullopt;
    };

    // Throws lockstep::NotFoundError "values missing in xml".
    static std::shared_ptr<const IosInfoPlist> fromXml(std::shared_ptr<const std::string> content);
    // The very same record when every given value equals the shown one.
    std::shared_ptr<const IosInfoPlist> edit(const Changes& changes) const;

    const std::string& loadedDisplayName() const { return _displayName.loaded; }
    const std::optional<std::string>& newDisplayName() const { return _displayName.pending; }
    const std::string& displayName() const { return _displayName.shown(); }
    // The display name is read from CFBundleName, the file having no CFBundleDisplayName.
    bool isDisplayNameFromBundleName() const { return _bundleNameKeyLine.has_value(); }
    const std::string& loadedVersionName() const { return _versionName.loaded; }
    const std::optional<std::string>& newVersionName() const { return _versionName.pending; }
    const std::string& versionName() const { return _versionName.shown(); }
    const std::string& loadedVersionNumber() const { return _versionNumber.loaded; }
    const std::optional<std::string>& newVersionNumber() const { return _versionNumber.pending; }
    const std::string& versionNumber() const { return _versionNumber.shown(); }

    // Judged on the values as read, never on pending values.
    bool isVersionNameFromPubspec() const { return _versionName.raw == "$(FLUTTER_BUILD_NAME)"; }
    bool isVersionNumberFromPubspec() const { return _versionNumber.raw == "$(FLUTTER_BUILD_NUMBER)"; }
    bool isModified() const;

    const std::string& content() const { return *_content; }
    const std::shared_ptr<const std::string>& sharedContent() const { return _content; }
    // The text a save writes: the three values rewritten, every other byte as read.
    std::string updatedContent() const;
    // Pending values that would not read back; cheap: looks at the value lines only.
    std::vector<ValueProblem> problems() const;
    // The full check: `updated` parsed again must show every value as this record does.
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const;

    // One setting: the text between the string tags as read, its decoded
    // form, the pending value (decoded) and the line the value was read from.
    struct Field {
        std::string raw;
        std::string loaded;
        std::optional<std::string> pending;
        size_t line = 0;  // byte offset

        const std::string& shown() const { return pending ? *pending : loaded; }
        bool isModified() const { return pending && *pending != loaded; }
        // The text a save puts between the tags.
        std::string written() const;
    };

    IosInfoPlist(Passkey, std::shared_ptr<const std::string> content, Field displayName, Field versionName,
                 Field versionNumber, std::optional<size_t> bundleNameKeyLine);

private:
    // The two lines a new display name inserts before the CFBundleName key's
    // line, each ending with "\n".
    std::string insertedDisplayNameLines() const;

    std::shared_ptr<const std::string> _content;
    Field _displayName;
    Field _versionName;
    Field _versionNumber;
    // Byte offset of the CFBundleName key's line when the display name is read from it.
    std::optional<size_t> _bundleNameKeyLine;
};

}  // namespace lockstep
