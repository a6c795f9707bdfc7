/*
 * Keeps one platform's localized app names as a list of entries, each pointing at a shared
 * settings record and the value indexes in it that hold the name. Reads take an entry's first
 * index as its value. Edits copy the list and swap in a record with pending changes, so every
 * entry sharing that record sees the edit.
 */
#include "projects/platforms/localized_names.h"

#include "projects/platforms/platform_unit.h"

#include <algorithm>

namespace lockstep {

PlatformValue LocalizedNames::value(size_t index) const
{
    const LocalizedNameFile& name = _files[index];
    // The first of the entry's values stands for the whole name: its text, its pending state and
    // the key reported.
    const SettingValue& shown = name.record->value(name.values.front());
    return PlatformValue{.shown = shown.shown(),
                         .loaded = shown.loaded,
                         .readOnly = shown.readOnly,
                         .file = std::string(name.record->path()),
                         .key = std::string(name.record->valueKey(name.values.front()))};
}

std::optional<size_t> LocalizedNames::find(LocalizedNameKind kind, std::string_view locale) const
{
    for (size_t i = 0; i < _files.size(); ++i) {
        if (_files[i].kind == kind && _files[i].locale == locale)
            return i;
    }
    return std::nullopt;
}

std::vector<const SettingsRecord*> LocalizedNames::records() const
{
    std::vector<const SettingsRecord*> records;
    for (const LocalizedNameFile& name : _files) {
        // Compared by pointer: the languages of one String Catalog share a record, so it is listed
        // once, where it first appears.
        if (std::find(records.begin(), records.end(), name.record.get()) == records.end())
            records.push_back(name.record.get());
    }
    return records;
}

LocalizedNames LocalizedNames::with(size_t index, const std::string& text) const
{
    const LocalizedNameFile& name = _files[index];
    const std::string old = name.record->value(name.values.front()).shown();
    std::vector<std::optional<std::string>> changes(name.record->values().size());
    // For example, with keys 0 and 2 showing "Shop" and key 3 showing "Boutique", setting "Store"
    // changes 0 and 2; indexes left as nullopt stay untouched.
    for (const size_t value : name.values) {
        if (name.record->value(value).shown() == old)
            changes[value] = text;
    }
    const std::shared_ptr<const SettingsRecord> edited = name.record->withPending(changes);
    LocalizedNames out = *this;
    // The other languages of a String Catalog see the edit too.
    for (LocalizedNameFile& other : out._files) {
        if (other.record == name.record)
            other.record = edited;
    }
    return out;
}

LocalizedNames LocalizedNames::following(const std::string& oldName, const std::string& newName) const
{
    if (oldName == newName)
        return *this;
    LocalizedNames out = *this;
    for (size_t i = 0; i < out._files.size(); ++i) {
        const LocalizedNameFile& name = out._files[i];
        // Checked against `out`, which earlier edits updated, so an entry whose shared catalog
        // record was already edited now shows `newName` and is skipped.
        if (name.record->value(name.values.front()).shown() == oldName)
            out = out.with(i, newName);
    }
    return out;
}

LocalizedNames localizedNamesOf(std::vector<LocalizedNameFile> translations, const std::filesystem::path& projectDir,
                                SupportedPlatform platform)
{
    // Listings go after the translations, so the translations' indexes are unchanged.
    for (LocalizedNameFile& listing : findStoreListingNames(projectDir, platform))
        translations.push_back(std::move(listing));
    return LocalizedNames(std::move(translations));
}

}  // namespace lockstep
