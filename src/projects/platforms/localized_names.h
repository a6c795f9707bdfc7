#pragma once

#include "fs/access/localized_name_files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

struct PlatformValue;

// One platform's name in other languages and in its store listings, a file
// each (the languages of a String Catalog share theirs). Immutable: an edit
// gives new names that share every record it did not change.
class LocalizedNames {
public:
    LocalizedNames() = default;
    explicit LocalizedNames(std::vector<LocalizedNameFile> files) : _files(std::move(files)) {}

    const std::vector<LocalizedNameFile>& files() const { return _files; }
    bool empty() const { return _files.empty(); }
    // The name at `index` as the form shows it, with its file and key.
    PlatformValue value(size_t index) const;
    // The index of the name of that kind in that locale, if the platform has one.
    std::optional<size_t> find(LocalizedNameKind kind, std::string_view locale) const;
    // Each file once, in order.
    std::vector<const SettingsRecord*> records() const;

    // The names with the one at `index` set to `text`; its other keys that
    // showed the same name take it too.
    LocalizedNames with(size_t index, const std::string& text) const;
    // The names with every one that showed `oldName` on `newName`: a rename
    // reaches the languages and listings that had the old name, and leaves
    // those that the team had named otherwise.
    LocalizedNames following(const std::string& oldName, const std::string& newName) const;

private:
    std::vector<LocalizedNameFile> _files;
};

// The platform's names: `translations`, then the store listings the project
// keeps for it. Throws lockstep::Error when a listing cannot be read.
LocalizedNames localizedNamesOf(std::vector<LocalizedNameFile> translations, const std::filesystem::path& projectDir,
                                SupportedPlatform platform);

}  // namespace lockstep
