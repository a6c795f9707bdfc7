#pragma once

#include "fs/access/value_problem.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// The Android app's manifest: the app's name, android:label, read from the
// first line that carries one. Immutable; held by shared_ptr<const>.
//
// The label is shown with XML character references decoded ("Tom & Jerry" for
// "Tom &amp; Jerry"); a new label is written with &, <, > and " escaped. A save
// rewrites the label on every line whose label is the label read; lines with a
// label of their own (an intent filter's, a receiver's) stay as they are.
class AndroidManifest final : public std::enable_shared_from_this<AndroidManifest> {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "android/app/src/main/AndroidManifest.xml";
    // The file the record was read from, relative to the project folder.
    std::string_view path() const { return filePath; }

    // Throws lockstep::NotFoundError "android:label not found in xml".
    static std::shared_ptr<const AndroidManifest> fromXml(std::shared_ptr<const std::string> content);
    // The very same record when label equals the shown one.
    std::shared_ptr<const AndroidManifest> edit(const std::string& label) const;

    const std::string& loadedLabel() const { return _loadedLabel; }
    const std::optional<std::string>& newLabel() const { return _newLabel; }
    const std::string& label() const { return _newLabel ? *_newLabel : _loadedLabel; }
    bool isModified() const { return _newLabel && *_newLabel != _loadedLabel; }

    const std::string& content() const { return *_content; }
    const std::shared_ptr<const std::string>& sharedContent() const { return _content; }
    // The text a save writes: the app's label lines rewritten, every other byte as read.
    std::string updatedContent() const;
    // A pending label that would not read back; cheap: looks at the first label line only.
    std::vector<ValueProblem> problems() const;
    // The full check: `updated` parsed again must show the label this record does.
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const;

    AndroidManifest(Passkey, std::shared_ptr<const std::string> content, std::string loadedRawLabel,
                    size_t labelLine);

private:
    std::shared_ptr<const std::string> _content;
    std::string _loadedRawLabel;  // as it stands between the quotes
    std::string _loadedLabel;     // decoded
    std::optional<std::string> _newLabel;
    size_t _labelLine = 0;  // byte offset of the line the label was read from
};

}  // namespace lockstep
