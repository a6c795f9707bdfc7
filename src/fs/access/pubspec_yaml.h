#pragma once

#include "fs/access/settings_record.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// The top-level version line of pubspec.yaml (an indented "version:" belongs
// to another mapping or to a block of text): the version name (1.2.3) and the version
// number after the plus sign. Immutable; held by shared_ptr<const>.
//
// A file without such a line may still hold a top-level version of another
// form: quoted ("1.2.3+4"), with a pre-release part (1.2.3-beta.2+7), or
// without a build number (1.2.3), which shows an empty version number. Such a
// line is written in its own form: the quotes stay, a number typed where there
// was none appends "+N", and an empty number writes none.
//
// A file with no top-level version: line at all (builds then use 1.0.0+1)
// shows empty versions. A version typed there is written as a new line
// "version: NAME+NUMBER" after the description (after its continuation lines),
// else after the name, else first, in the file's own line ending.
class PubspecYaml final : public SettingsRecord {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "pubspec.yaml";

    // Throws lockstep::Error when a top-level version line holds no version
    // ("pubspec.yaml line 3: version "banana" is not a version: ...").
    static std::shared_ptr<const PubspecYaml> fromYaml(std::shared_ptr<const std::string> content);
    // The very same record when both equal the shown values.
    std::shared_ptr<const PubspecYaml> edit(const std::string& versionNumber, const std::string& versionName) const
    {
        return edited(*this, {versionName, versionNumber});
    }

    const std::string& loadedVersionName() const { return value(nameIndex).loaded; }
    const std::string& loadedVersionNumber() const { return value(numberIndex).loaded; }
    const std::optional<std::string>& newVersionName() const { return value(nameIndex).pending; }
    const std::optional<std::string>& newVersionNumber() const { return value(numberIndex).pending; }
    const std::string& versionName() const { return value(nameIndex).shown(); }
    const std::string& versionNumber() const { return value(numberIndex).shown(); }

    // The text a save writes: the version line rewritten, every other byte as read.
    std::string updatedContent() const override;
    // Pending values that would not read back; cheap: looks at the version line only.
    std::vector<ValueProblem> problems() const override;
    // The full check: `updated` parsed again must show every value as this record does.
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const override;

    // How the version line is written: name "+" number, as the version pattern
    // reads it, or any other top-level version (quoted, pre-release, no number).
    enum class Form { nameAndNumber, topLevel, absent };
    Form form() const { return _form; }
    // What builds use while the file has no version, for the form to show.
    std::optional<std::string> hint() const
    {
        return _form == Form::absent ? std::optional<std::string>("builds use 1.0.0+1") : std::nullopt;
    }

    // Both values stand on the line at their value's offset.
    PubspecYaml(Passkey, std::shared_ptr<const std::string> content, Form form, std::vector<SettingValue> values);
    PubspecYaml(const PubspecYaml&) = default;

private:
    enum : size_t { nameIndex, numberIndex };

    const SettingDefinition& definition(size_t index) const override;
    // The problems of the values shown, given what a later load would read
    // (nothing when it would find no version line).
    std::vector<ValueProblem> problemsOf(const std::string* nameRead, const std::string* numberRead) const;

    Form _form = Form::nameAndNumber;
};

}  // namespace lockstep
