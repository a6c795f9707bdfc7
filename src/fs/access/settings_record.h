#pragma once

#include "fs/access/setting_value.h"
#include "fs/access/value_problem.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// What a file says of one setting it holds: which setting it is, the key the
// file names it by, and the plain rule a value must keep to be written there.
struct SettingDefinition {
    Setting setting;
    std::string_view key;  // "android:label", "versionCode", "version", ...
    // The plain reason a shown value cannot be written ("cannot be empty", a
    // character its line cannot hold), or nothing. A value that breaks no rule
    // may still not read back, for reasons of its line. `read` is the value as
    // the record holds it (its quote, its escaping).
    std::optional<std::string> (*rule)(std::string_view shown, const SettingValue& read) = nullptr;
};

// A settings file read into values: its text as read and one SettingValue
// per setting it holds. Immutable once made; held by shared_ptr<const>. An
// edit makes a new record that shares the text.
//
// Each kind of file says how its values are found, rewritten and checked:
// updatedContent() is the text a save writes, every other byte as read;
// problems() is the cheap check of pending values, fit for every keystroke;
// readBackProblems() is the full one, on the text a save would write.
class SettingsRecord : public std::enable_shared_from_this<SettingsRecord> {
public:
    virtual ~SettingsRecord() = default;

    // The file the record was read from, relative to the project folder.
    std::string_view path() const { return _path; }
    SettingSource source() const { return _source; }
    const std::string& content() const { return *_content; }
    const std::shared_ptr<const std::string>& sharedContent() const { return _content; }
    // In the order the file's description gives its settings.
    const std::vector<SettingValue>& values() const { return _values; }
    const SettingValue& value(size_t index) const { return _values[index]; }
    // Some value shown differs from the one read.
    bool isModified() const;
    // The setting a value is of.
    Setting setting(size_t index) const { return definition(index).setting; }
    // The key the file names the value by ("CFBundleDisplayName").
    std::string_view valueKey(size_t index) const { return definition(index).key; }
    // Why the value cannot be edited, when it cannot (SettingValue::readOnly).
    const std::optional<std::string>& readOnlyReason(size_t index) const { return _values[index].readOnly; }

    virtual std::string updatedContent() const = 0;
    virtual std::vector<ValueProblem> problems() const = 0;
    virtual std::vector<ValueProblem> readBackProblems(std::string_view updated) const = 0;

    // The bytes the file holds for a text of the record: the text itself, but
    // for a file kept in UTF-16, which the record reads as UTF-8.
    virtual std::string encoded(std::string text) const { return text; }
    // The bytes read, as encoded() gives them for content().
    virtual std::shared_ptr<const std::string> fileBytes() const { return _content; }
    // The record with each given value pending, for the kinds of file whose
    // values are edited one by one without accessors of their own (a
    // translation of the name); one entry per value, none keeps it. The very
    // same record when nothing changes. Throws std::logic_error for the
    // others, which their accessors edit.
    virtual std::shared_ptr<const SettingsRecord> withPending(const std::vector<std::optional<std::string>>&) const;

protected:
    SettingsRecord(std::string_view path, SettingSource source, std::shared_ptr<const std::string> content,
                   std::vector<SettingValue> values);
    SettingsRecord(const SettingsRecord&) = default;

    virtual const SettingDefinition& definition(size_t index) const = 0;

    // The problems of the values shown, given what a later load would show
    // for each (nullopt where it would find none), or given that it would not
    // load the file at all (read == nullptr).
    std::vector<ValueProblem> problemsOf(const std::vector<std::optional<std::string>>* read) const;
    // What a load of `values` shows, as problemsOf takes it.
    static std::vector<std::optional<std::string>> shownBy(const std::vector<SettingValue>& values);

    // The record with each given value pending; the very same record when
    // each equals the value shown. One entry per value, in order.
    template <typename Record>
    static std::shared_ptr<const Record> edited(const Record& record,
                                                const std::vector<std::optional<std::string>>& changes)
    {
        if (!record.changesAnything(changes))
            return std::static_pointer_cast<const Record>(record.shared_from_this());
        auto copy = std::make_shared<Record>(record);
        copy->setPending(changes);
        return copy;
    }

    // The record with the value at `index` marked read-only for `reason`.
    template <typename Record>
    static std::shared_ptr<const Record> markedReadOnly(const Record& record, size_t index, std::string reason)
    {
        auto copy = std::make_shared<Record>(record);
        copy->_values[index].readOnly = std::move(reason);
        return copy;
    }

    // On a copy being made: the value at `index` shows `shown`, the value a
    // reference written in the file resolves to, and is read-only for
    // `readOnly` when that is given.
    void showResolved(size_t index, std::string shown, std::optional<std::string> readOnly);

private:
    bool changesAnything(const std::vector<std::optional<std::string>>& changes) const;
    void setPending(const std::vector<std::optional<std::string>>& changes);

    std::string _path;
    SettingSource _source;
    std::shared_ptr<const std::string> _content;
    std::vector<SettingValue> _values;
};

// The reason given for a value that would not read back when no plainer rule
// explains it: what a later load would show instead, or that it would find none.
std::string readBackReason(const std::string* readBack);

}  // namespace lockstep
