#pragma once

#include "fs/access/settings_record.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// The iOS app's Xcode project file: PRODUCT_BUNDLE_IDENTIFIER, which stands on
// several lines (the app's, the test target's with ".RunnerTests", app
// extensions' with a further dotted suffix). Immutable; held by shared_ptr<const>.
//
// The identifier read is the first matching line's, shortened to the shortest
// identifier on another matching line of which it is a dotted extension. A
// save writes the new identifier on every matching line; a line whose
// identifier is the one read followed by "." and a suffix keeps that suffix.
//
// A file in which no line holds an identifier of letters, digits, underscores
// and dots is read again for identifiers in double quotes or with hyphens
// ("com.example.my-app"); every such line is then read and written in its own
// form, quotes kept. Build-setting references ("$(APP_BUNDLE_ID)") are never
// read or written.
class IosXcodeProject final : public SettingsRecord {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "ios/Runner.xcodeproj/project.pbxproj";

    // Which lines hold the identifier: those of word characters and dots, or,
    // in a file without any, those in double quotes or with hyphens too.
    enum class Form { plain, quotedOrHyphenated };
    Form form() const { return _form; }

    // Throws lockstep::NotFoundError "PRODUCT_BUNDLE_IDENTIFIER not found in pbxproj".
    static std::shared_ptr<const IosXcodeProject> fromPbxproj(std::shared_ptr<const std::string> content);
    // The very same record when bundleId equals the shown one.
    std::shared_ptr<const IosXcodeProject> edit(const std::string& bundleId) const { return edited(*this, {bundleId}); }

    const std::string& loadedBundleId() const { return value(0).loaded; }
    const std::optional<std::string>& newBundleId() const { return value(0).pending; }
    const std::string& bundleId() const { return value(0).shown(); }

    // The text a save writes: every matching line rewritten, every other byte as read.
    std::string updatedContent() const override;
    // A pending identifier that would not read back; cheap: looks at one or two lines.
    std::vector<ValueProblem> problems() const override;
    // The full check: `updated` parsed again must show the identifier this record does.
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const override;

    // The identifier read stands on the line at value(0).line.
    IosXcodeProject(Passkey, std::shared_ptr<const std::string> content, Form form, SettingValue bundleId,
                    size_t firstLine, std::string firstSuffix, bool anyUnquoted);
    IosXcodeProject(const IosXcodeProject&) = default;

private:
    const SettingDefinition& definition(size_t index) const override;

    Form _form = Form::plain;
    // Byte offset of the first matching line and the suffix its identifier
    // has beyond the one read ("" or ".ShareExtension").
    size_t _firstLine = 0;
    std::string _firstSuffix;
    bool _anyUnquoted = false;  // some line read holds its identifier without quotes
};

}  // namespace lockstep
