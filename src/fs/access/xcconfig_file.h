#pragma once

#include "fs/access/settings_record.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// A build settings file (.xcconfig) of an Apple platform, holding the lines
// that set a value the app shows through a build setting reference (the
// version in Info.plist written as $(MARKETING_VERSION), a bundle id written
// as $(BASE_BUNDLE_IDENTIFIER)). Each value is the rest of its "KEY = value"
// line, found as the how-manyth line setting that key; its blanks and
// trailing comment stay. Immutable; held by shared_ptr<const>.
class XcconfigFile final : public SettingsRecord {
    struct Passkey {};

public:
    // A line the record holds: the setting it gives, the key, and which of
    // the lines setting that key it is (from 0).
    struct Line {
        Setting setting;
        std::string key;
        size_t occurrence = 0;
        bool operator==(const Line&) const = default;
    };

    // Throws lockstep::NotFoundError when a line is not in the text.
    static std::shared_ptr<const XcconfigFile> read(std::string_view path, SettingSource source,
                                                    std::shared_ptr<const std::string> content,
                                                    std::vector<Line> lines);

    // The index of that line's value, when the record holds it.
    std::optional<size_t> indexOf(std::string_view key, size_t occurrence) const;
    // The very same record when the value equals the shown one.
    std::shared_ptr<const XcconfigFile> edit(size_t index, const std::string& value) const;

    std::string updatedContent() const override;
    // The file is small: the full check.
    std::vector<ValueProblem> problems() const override;
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const override;

    struct Place {
        size_t begin = 0;
        size_t end = 0;
    };
    XcconfigFile(Passkey, std::string_view path, SettingSource source, std::shared_ptr<const std::string> content,
                 std::vector<SettingValue> values, std::shared_ptr<const std::vector<Line>> lines,
                 std::vector<Place> places);
    XcconfigFile(const XcconfigFile&) = default;

private:
    const SettingDefinition& definition(size_t index) const override;

    std::shared_ptr<const std::vector<Line>> _lines;
    std::shared_ptr<const std::vector<SettingDefinition>> _definitions;
    std::vector<Place> _places;
};

// The rule of a value written to a build setting: a bundle id's, or for a
// version or a name, not empty; never a "$", which the build would read as a
// reference.
SettingDefinition buildSettingDefinition(Setting setting, std::string_view key);

}  // namespace lockstep
