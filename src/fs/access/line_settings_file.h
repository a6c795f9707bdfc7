#pragma once

#include "fs/access/file_description.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// The record of a file that a FileDescription describes. A kind of file with
// named accessors derives from it; the reading, the rewriting and the checks
// are all here.
class LineSettingsFile : public SettingsRecord {
public:
    // Throws lockstep::NotFoundError when a setting is not found, naming the
    // first one missing in the description's order.
    LineSettingsFile(const FileDescription& description, std::shared_ptr<const std::string> content);

    const FileDescription& description() const { return *_description; }
    // The value read is one by which the file takes it from the pubspec.
    // Judged on the value as read, never on a pending one.
    bool isFromPubspec(size_t index) const;
    // The value is written as a build setting reference and shown as the
    // build resolves it (DescribedFile::withResolved): the line keeps its
    // reference, and a new value is written where the setting is defined,
    // which another record holds.
    bool isResolved(size_t index) const { return index < _resolved.size() && _resolved[index]; }

    // Every line a changed value was read from rewritten (or every line of
    // its value, as the description says); every other byte as read.
    std::string updatedContent() const override;
    // Each changed value's line, rewritten, must read back as the value
    // shown: the lines before it stay as they are, so it decides alone.
    std::vector<ValueProblem> problems() const override;
    // `updated` read again with the same description must show every value
    // as this record does.
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const override;

protected:
    LineSettingsFile(const LineSettingsFile&) = default;
    // The comments of the text as read.
    const CommentRanges& comments() const { return *_comments; }
    const SettingDefinition& definition(size_t index) const override
    {
        return _description->settings[index].definition;
    }

private:
    LineSettingsFile(const FileDescription& description, std::shared_ptr<const std::string> content,
                     std::shared_ptr<const CommentRanges> comments);

protected:
    // On a copy being made: the value at `index` shows `shown`, read-only for `readOnly` when given.
    void resolve(size_t index, std::string shown, std::optional<std::string> readOnly);

private:
    const FileDescription* _description;
    std::shared_ptr<const CommentRanges> _comments;
    std::vector<bool> _resolved;
};

// A described file with no accessors of its own.
class DescribedFile final : public LineSettingsFile {
public:
    using LineSettingsFile::LineSettingsFile;
    DescribedFile(const DescribedFile&) = default;

    static std::shared_ptr<const DescribedFile> read(const FileDescription& description,
                                                     std::shared_ptr<const std::string> content)
    {
        return std::make_shared<const DescribedFile>(description, std::move(content));
    }
    // One entry per setting, in the description's order; an absent one keeps
    // what the record holds. The very same record when nothing changes.
    std::shared_ptr<const DescribedFile> edit(const std::vector<std::optional<std::string>>& changes) const
    {
        return edited(*this, changes);
    }
    // The record with the value at `index` shown as its reference resolves.
    std::shared_ptr<const DescribedFile> withResolved(size_t index, std::string shown,
                                                      std::optional<std::string> readOnly) const
    {
        auto copy = std::make_shared<DescribedFile>(*this);
        copy->resolve(index, std::move(shown), std::move(readOnly));
        return copy;
    }
};

}  // namespace lockstep
