#pragma once

#include "error.h"
#include "fs/access/line_settings_file.h"
#include "fs/access/not_found_error.h"
#include "fs/access/settings_record.h"
#include "fs/access/text_file.h"
#include "projects/platforms/platform_unit.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// What the platforms' classes share in reading their records.
namespace lockstep {

// A record's value as the platform shows it.
inline PlatformValue recordValue(const SettingsRecord& record, size_t index, std::string key)
{
    const SettingValue& value = record.value(index);
    return PlatformValue{value.shown(), value.loaded, value.readOnly, false, std::string(record.path()),
                         std::move(key)};
}

// The records that are there, in the order given.
inline std::vector<const SettingsRecord*> presentRecords(std::initializer_list<const SettingsRecord*> records)
{
    std::vector<const SettingsRecord*> out;
    for (const SettingsRecord* record : records) {
        if (record)
            out.push_back(record);
    }
    return out;
}

// Only a file known to be absent: one whose existence cannot be told is read,
// so that the read says why it failed.
inline bool isMissing(const std::filesystem::path& file)
{
    std::error_code ec;
    return !std::filesystem::exists(file, ec) && !ec;
}

// A value a settings file lacks is told by the file and the key, as a folder
// that cannot be opened tells it.
template <typename Load>
auto withDetail(Load load)
{
    try {
        return load();
    } catch (const NotFoundError& error) {
        throw Error(error.detail());
    }
}

// A settings file of a desktop or web platform, read whole.
inline std::shared_ptr<const std::string> readShared(const std::string& projectDir, std::string_view path)
{
    return std::make_shared<const std::string>(readTextFile(std::filesystem::path(projectDir), path));
}

inline std::shared_ptr<const DescribedFile> loadDescribed(const std::string& projectDir,
                                                          const FileDescription& description)
{
    return DescribedFile::read(description, readShared(projectDir, description.path));
}

// A record's value, when the record holds it.
inline std::optional<PlatformValue> foundValue(const SettingsRecord* record, size_t index, std::string key)
{
    if (!record || !record->value(index).isFound())
        return std::nullopt;
    return recordValue(*record, index, std::move(key));
}

// A change for each value of a record: `value` where `follows` says so.
template <typename Follows>
std::vector<std::optional<std::string>> changes(const SettingsRecord& record, const std::string& value, Follows follows)
{
    std::vector<std::optional<std::string>> out(record.values().size());
    for (size_t i = 0; i < out.size(); ++i) {
        if (record.value(i).isFound() && follows(i, record.value(i)))
            out[i] = value;
    }
    return out;
}

// A line repeats the name when it held the very name read.
inline auto repeats(const std::string& loaded)
{
    return [loaded](size_t, const SettingValue& value) { return value.loaded == loaded; };
}

// The record with `name` as its value `own`, and in every line that repeated
// the name `own` held.
template <typename Record>
std::shared_ptr<const Record> withNameAndRepeats(const Record& record, size_t own, const std::string& name)
{
    const std::string& old = record.value(own).loaded;
    return record.edit(
        changes(record, name, [&](size_t i, const SettingValue& v) { return i == own || v.loaded == old; }));
}

// The first of `paths` whose file is there, the largest icon first; else the
// first of them, as the file expected.
std::optional<DesktopIconFile> firstIconFound(const std::filesystem::path& projectDir,
                                              const std::vector<std::string>& paths);

// The text of a settings file, or nothing when it cannot be read.
std::optional<std::string> readOptional(const std::filesystem::path& projectDir, std::string_view path);

}  // namespace lockstep
