#include "fs/access/settings_record.h"

#include <stdexcept>

namespace lockstep {

namespace {

// When an updated text would not load again at all, which settings are to
// blame: the changed ones whose value breaks a rule of its own; failing that,
// every changed one; failing that (nothing changed), every one.
std::vector<bool> settingsToBlame(const std::vector<bool>& changed, const std::vector<bool>& breaksRule)
{
    std::vector<bool> blame(changed.size());
    bool any = false;
    for (size_t i = 0; i < changed.size(); ++i) {
        blame[i] = changed[i] && breaksRule[i];
        any = any || blame[i];
    }
    if (any)
        return blame;
    blame = changed;
    for (const bool b : blame)
        any = any || b;
    if (any)
        return blame;
    return std::vector<bool>(changed.size(), true);
}

// A value the file lacks takes no edit, unless it is read-only: then the
// edit stands, to be refused with the reason rather than passed over.
bool takesPending(const SettingValue& value)
{
    return value.isFound() || value.readOnly;
}

}  // namespace

std::string readBackReason(const std::string* readBack)
{
    return readBack ? "would read back as \"" + *readBack + "\"" : "would not be found in the file again";
}

SettingsRecord::SettingsRecord(std::string_view path, SettingSource source, std::shared_ptr<const std::string> content,
                               std::vector<SettingValue> values)
    : _path(path)
    , _source(source)
    , _content(std::move(content))
    , _values(std::move(values))
{}

std::shared_ptr<const SettingsRecord> SettingsRecord::withPending(const std::vector<std::optional<std::string>>&) const
{
    throw std::logic_error("the record of " + _path + " is edited through its accessors");
}

bool SettingsRecord::isModified() const
{
    for (const SettingValue& value : _values) {
        if (value.isModified())
            return true;
    }
    return false;
}

bool SettingsRecord::changesAnything(const std::vector<std::optional<std::string>>& changes) const
{
    for (size_t i = 0; i < _values.size() && i < changes.size(); ++i) {
        if (changes[i] && takesPending(_values[i]) && *changes[i] != _values[i].shown())
            return true;
    }
    return false;
}

void SettingsRecord::setPending(const std::vector<std::optional<std::string>>& changes)
{
    for (size_t i = 0; i < _values.size() && i < changes.size(); ++i) {
        if (changes[i] && takesPending(_values[i]))
            _values[i].pending = changes[i];
    }
}

void SettingsRecord::showResolved(size_t index, std::string shown, std::optional<std::string> readOnly)
{
    _values[index].loaded = std::move(shown);
    _values[index].readOnly = std::move(readOnly);
}

std::vector<std::optional<std::string>> SettingsRecord::shownBy(const std::vector<SettingValue>& values)
{
    std::vector<std::optional<std::string>> shown;
    shown.reserve(values.size());
    for (const SettingValue& value : values)
        shown.emplace_back(value.shown());
    return shown;
}

std::vector<ValueProblem> SettingsRecord::problemsOf(const std::vector<std::optional<std::string>>* read) const
{
    const size_t count = _values.size();
    const auto ruleOf = [&](size_t i) -> std::optional<std::string> {
        // A value that cannot be edited here is refused whatever it is.
        if (_values[i].readOnly && _values[i].isModified())
            return _values[i].readOnly;
        const SettingDefinition& s = definition(i);
        return s.rule ? s.rule(_values[i].shown(), _values[i]) : std::nullopt;
    };
    std::vector<bool> failed(count);
    if (read) {
        for (size_t i = 0; i < count; ++i)
            // A new value must also be one a build accepts, however well it reads back.
            failed[i] = (*read)[i] != _values[i].shown() || (_values[i].isModified() && ruleOf(i).has_value());
    } else {
        std::vector<bool> changed(count);
        std::vector<bool> breaksRule(count);
        for (size_t i = 0; i < count; ++i) {
            changed[i] = _values[i].isModified();
            breaksRule[i] = ruleOf(i).has_value();
        }
        failed = settingsToBlame(changed, breaksRule);
    }
    std::vector<ValueProblem> problems;
    for (size_t i = 0; i < count; ++i) {
        if (!failed[i])
            continue;
        const std::optional<std::string>& readBack = read ? (*read)[i] : std::nullopt;
        const std::string& shown = _values[i].shown();
        problems.push_back(ValueProblem{definition(i).setting, _source, std::string(_path),
                                        std::string(definition(i).key), shown,
                                        ruleOf(i).value_or(readBackReason(readBack ? &*readBack : nullptr))});
    }
    return problems;
}

}  // namespace lockstep
