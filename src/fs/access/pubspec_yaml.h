#pragma once

#include "fs/access/value_problem.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// The version line of pubspec.yaml: the version name (1.2.3) and the version
// number after the plus sign. Immutable; held by shared_ptr<const>.
//
// A file without such a line may still hold a top-level version of another
// form: quoted ("1.2.3+4"), with a pre-release part (1.2.3-beta.2+7), or
// without a build number (1.2.3), which shows an empty version number. Such a
// line is written in its own form: the quotes stay, a number typed where there
// was none appends "+N", and an empty number writes none.
class PubspecYaml final : public std::enable_shared_from_this<PubspecYaml> {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "pubspec.yaml";
    // The file the record was read from, relative to the project folder.
    std::string_view path() const { return filePath; }

    // Throws lockstep::Error "version not found in pubspec.yaml".
    static std::shared_ptr<const PubspecYaml> fromYaml(std::shared_ptr<const std::string> content);
    // The very same record when both equal the shown values.
    std::shared_ptr<const PubspecYaml> edit(const std::string& versionNumber, const std::string& versionName) const;

    const std::string& loadedVersionName() const { return _loadedVersionName; }
    const std::string& loadedVersionNumber() const { return _loadedVersionNumber; }
    const std::optional<std::string>& newVersionName() const { return _newVersionName; }
    const std::optional<std::string>& newVersionNumber() const { return _newVersionNumber; }
    const std::string& versionName() const { return _newVersionName ? *_newVersionName : _loadedVersionName; }
    const std::string& versionNumber() const { return _newVersionNumber ? *_newVersionNumber : _loadedVersionNumber; }
    bool isModified() const;

    const std::string& content() const { return *_content; }
    const std::shared_ptr<const std::string>& sharedContent() const { return _content; }
    // The text a save writes: the version line rewritten, every other byte as read.
    std::string updatedContent() const;
    // Pending values that would not read back; cheap: looks at the version line only.
    std::vector<ValueProblem> problems() const;
    // The full check: `updated` parsed again must show every value as this record does.
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const;

    // How the version line is written: name "+" number, as the version pattern
    // reads it, or any other top-level version (quoted, pre-release, no number).
    enum class Form { nameAndNumber, topLevel };
    Form form() const { return _form; }

    PubspecYaml(Passkey, std::shared_ptr<const std::string> content, Form form, std::string loadedVersionName,
                std::string loadedVersionNumber, size_t versionLine);

private:
    // The problems of the values shown, given what a later load would read
    // (nothing when it would find no version line).
    std::vector<ValueProblem> problemsOf(const std::string* nameRead, const std::string* numberRead) const;

    std::shared_ptr<const std::string> _content;
    Form _form = Form::nameAndNumber;
    std::string _loadedVersionName;
    std::string _loadedVersionNumber;
    std::optional<std::string> _newVersionName;
    std::optional<std::string> _newVersionNumber;
    size_t _versionLine = 0;  // byte offset of the line the values were read from
};

}  // namespace lockstep
