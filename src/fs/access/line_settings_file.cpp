#include "fs/access/line_settings_file.h"

#include "fs/access/line_match.h"
#include "fs/access/line_text.h"
#include "fs/access/not_found_error.h"
#include "fs/access/text_file.h"

#include <algorithm>
#include <map>

namespace lockstep {

namespace {

// The quote the value stands in: for a kind that quotes its own values, the
// one it was read in; else one that closes group 1 and opens group 3.
char quoteOf(const LineSetting& setting, std::string_view line, const EcmaRegex::Match& match)
{
    const std::string_view raw = match.group(line, 2);
    if (setting.escaping == Escaping::kotlinValue || setting.escaping == Escaping::groovyValue)
        return decodeValue(setting.escaping, raw) != raw ? raw.front() : 0;
    const std::string_view before = match.group(line, 1);
    const std::string_view after = match.group(line, 3);
    if (!before.empty() && !after.empty() && before.back() == after.front() && (after.front() == '"' || after.front() == '\''))
        return after.front();
    return 0;
}

SettingValue valueOn(const LineSetting& setting, std::string_view line, size_t lineStart, const EcmaRegex::Match& match)
{
    return SettingValue::read(match.group(line, 2), lineStart, setting.escaping, quoteOf(setting, line, match));
}

// The values a load of `text` finds, each absent when its setting is not found.
std::vector<std::optional<SettingValue>> scan(const FileDescription& description, std::string_view text)
{
    const std::vector<LineSetting>& settings = description.settings;
    std::vector<std::optional<SettingValue>> found(settings.size());
    if (description.scan == LineScan::eachOnItsOwn) {
        for (size_t i = 0; i < settings.size(); ++i) {
            forEachLineContaining(text, settings[i].literal, [&](size_t lineStart, std::string_view line) {
                const std::optional<EcmaRegex::Match> match = settings[i].pattern->search(line);
                if (match)
                    found[i] = valueOn(settings[i], line, lineStart, *match);
                return !match;
            });
        }
        return found;
    }
    size_t missing = settings.size();
    for (const std::string_view line : splitLines(text)) {
        for (size_t i = 0; i < settings.size() && missing > 0; ++i) {
            if (found[i])
                continue;
            if (const std::optional<EcmaRegex::Match> match = settings[i].pattern->search(line)) {
                found[i] = valueOn(settings[i], line, static_cast<size_t>(line.data() - text.data()), *match);
                --missing;
                break;
            }
        }
        if (missing == 0)
            break;
    }
    return found;
}

// The values of `text`, or the first setting missing.
std::vector<SettingValue> readValues(const FileDescription& description, std::string_view text)
{
    std::vector<std::optional<SettingValue>> found = scan(description, text);
    std::vector<SettingValue> values;
    values.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i]) {
            const std::string detail =
                std::string(description.path) + ": " + std::string(description.settings[i].definition.key) + " not found";
            throw NotFoundError(description.notFoundText.empty() ? detail : std::string(description.notFoundText),
                                detail);
        }
        values.push_back(std::move(*found[i]));
    }
    if (description.afterRead)
        description.afterRead(values);
    return values;
}

}  // namespace

LineSettingsFile::LineSettingsFile(const FileDescription& description, std::shared_ptr<const std::string> content)
    : SettingsRecord(description.path, description.source, content, readValues(description, *content))
    , _description(&description)
{
}

bool LineSettingsFile::isFromPubspec(size_t index) const
{
    const std::vector<std::string_view>& references = _description->settings[index].fromPubspec;
    return std::find(references.begin(), references.end(), value(index).raw) != references.end();
}

std::string LineSettingsFile::updatedContent() const
{
    if (!isModified())
        return content();
    // The settings to write on each line, in the description's order.
    std::map<size_t, std::vector<size_t>> lines;
    for (size_t i = 0; i < values().size(); ++i) {
        const SettingValue& v = value(i);
        if (!v.isModified())
            continue;
        const LineSetting& setting = _description->settings[i];
        if (setting.rewrite == Rewrite::firstLine) {
            lines[v.line].push_back(i);
            continue;
        }
        // A line whose first value is another (an intent filter's label) keeps it.
        forEachLineContaining(content(), setting.literal, [&](size_t lineStart, std::string_view line) {
            const std::optional<EcmaRegex::Match> match = setting.pattern->search(line);
            if (match && decodeValue(setting.escaping, match->group(line, 2)) == v.loaded)
                lines[lineStart].push_back(i);
            return true;
        });
    }
    std::vector<std::pair<size_t, std::string>> rewritten;
    for (const auto& [lineStart, settings] : lines) {
        std::string line(lineAt(content(), lineStart));
        for (const size_t i : settings) {
            if (const std::optional<EcmaRegex::Match> match = _description->settings[i].pattern->search(line))
                line = replaceValue(line, *match, value(i).written());
        }
        rewritten.emplace_back(lineStart, std::move(line));
    }
    return replaceLines(content(), rewritten);
}

std::vector<ValueProblem> LineSettingsFile::problems() const
{
    if (!isModified())
        return {};
    const std::vector<LineSetting>& settings = _description->settings;
    std::vector<std::optional<std::string>> read = shownBy(values());
    for (size_t i = 0; i < settings.size(); ++i) {
        const SettingValue& v = value(i);
        if (!v.isModified())
            continue;
        const std::string_view line = lineAt(content(), v.line);
        const std::optional<EcmaRegex::Match> match = settings[i].pattern->search(line);
        if (!match)
            continue;  // not the record's own content; cannot happen
        const std::string rewritten = replaceValue(line, *match, v.written());
        // A line break in a value would end the line there.
        const std::string_view lineRead = lineAt(rewritten, 0);
        read[i].reset();
        if (_description->scan == LineScan::eachOnItsOwn) {
            if (const std::optional<EcmaRegex::Match> again = settings[i].pattern->search(lineRead))
                read[i] = decodeValue(settings[i].escaping, again->group(lineRead, 2));
            continue;
        }
        // The line feeds the first setting, of those not found on an earlier
        // line, whose pattern it holds.
        for (size_t other = 0; other < settings.size(); ++other) {
            if (value(other).line < v.line)
                continue;
            if (const std::optional<EcmaRegex::Match> again = settings[other].pattern->search(lineRead)) {
                if (other == i)
                    read[i] = decodeValue(settings[i].escaping, again->group(lineRead, 2));
                break;
            }
        }
    }
    return problemsOf(&read);
}

std::vector<ValueProblem> LineSettingsFile::readBackProblems(std::string_view updated) const
{
    std::vector<std::optional<SettingValue>> again = scan(*_description, updated);
    if (std::any_of(again.begin(), again.end(), [](const auto& v) { return !v.has_value(); }))
        return problemsOf(nullptr);
    std::vector<std::optional<std::string>> read;
    for (const std::optional<SettingValue>& v : again)
        read.emplace_back(v->loaded);
    return problemsOf(&read);
}

}  // namespace lockstep
