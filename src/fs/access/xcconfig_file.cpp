/*
 * Holds chosen assignment lines of one xcconfig file as editable values and writes edits back in
 * place. read parses the text with readXcconfig, finds each requested key and occurrence, and
 * records each value with its byte span. The constructor derives each line's rule from its
 * setting. updatedContent splices modified values into those spans, and readBackProblems parses
 * the result again to check what each value reads back as. The line list and definitions sit
 * behind shared pointers to const, so copied records share them.
 */
#include "fs/access/xcconfig_file.h"

#include "fs/access/not_found_error.h"
#include "fs/access/value_rules.h"
#include "fs/access/xcode_build_settings.h"

#include <algorithm>

namespace lockstep {

namespace {

std::optional<std::string> noReference(std::string_view value)
{
    if (value.find('$') != std::string_view::npos)
        return "cannot contain $: the build would read it as a build setting";
    return std::nullopt;
}

std::optional<std::string> bundleIdRule(std::string_view id, const SettingValue&)
{
    if (std::optional<std::string> broken = iosBundleIdRule(id))
        return broken;
    if (id.front() == '.' || id.back() == '.' || id.find("..") != std::string_view::npos)
        return "must be names joined by single dots, like com.example.app";
    return noReference(id);
}

std::optional<std::string> textRule(std::string_view text, const SettingValue& read)
{
    if (std::optional<std::string> broken = requiredTextRule(text, read))
        return broken;
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return "must be one line";
    return noReference(text);
}

// The value of each line in `text`, in the order of `lines`: nothing for one not there.
std::vector<std::optional<xcode::XcconfigAssignment>> find(std::string_view text,
                                                           const std::vector<XcconfigFile::Line>& lines)
{
    // One slot per requested line, empty unless an assignment with the same key and occurrence is
    // in the text. readXcconfig numbers occurrences per key, so at most one assignment fits each
    // slot.
    std::vector<std::optional<xcode::XcconfigAssignment>> found(lines.size());
    for (xcode::XcconfigLine& line : xcode::readXcconfig(text)) {
        if (!line.assignment)
            continue;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].key == line.assignment->key && lines[i].occurrence == line.assignment->occurrence)
                found[i] = *line.assignment;
        }
    }
    return found;
}

}  // namespace

SettingDefinition buildSettingDefinition(Setting setting, std::string_view key)
{
    return {setting, key, setting == Setting::applicationId ? &bundleIdRule : &textRule};
}

XcconfigFile::XcconfigFile(Passkey, std::string_view path, SettingSource source,
                           std::shared_ptr<const std::string> content, std::vector<SettingValue> values,
                           std::shared_ptr<const std::vector<Line>> lines, std::vector<Place> places)
    : SettingsRecord(path, source, std::move(content), std::move(values))
    , _lines(std::move(lines))
    , _places(std::move(places))
{
    // Built once per record, one definition per line at the same index, so definition(i) gives the
    // rule of value i.
    auto definitions = std::make_shared<std::vector<SettingDefinition>>();
    for (const Line& line : *_lines)
        definitions->push_back(buildSettingDefinition(line.setting, line.key));
    _definitions = std::move(definitions);
}

std::shared_ptr<const XcconfigFile> XcconfigFile::read(std::string_view path, SettingSource source,
                                                       std::shared_ptr<const std::string> content,
                                                       std::vector<Line> lines)
{
    const std::vector<std::optional<xcode::XcconfigAssignment>> found = find(*content, lines);
    std::vector<SettingValue> values;
    std::vector<Place> places;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The first missing line aborts the read, and no partial record is returned.
        if (!found[i])
            throw NotFoundError("values missing in xcconfig", std::string(path) + ": " + lines[i].key + " not found");
        // The value and its span come from the same assignment: for MARKETING_VERSION = 1.2.3 //
        // note at offset 0, the value begins at 20 and ends at 25, before the blank and the
        // comment.
        values.push_back(SettingValue::read(found[i]->raw, found[i]->valueBegin, Escaping::xcconfigValue));
        places.push_back({found[i]->valueBegin, found[i]->valueEnd});
    }
    return std::make_shared<const XcconfigFile>(Passkey{}, path, source, std::move(content), std::move(values),
                                                std::make_shared<const std::vector<Line>>(std::move(lines)),
                                                std::move(places));
}

std::optional<size_t> XcconfigFile::indexOf(std::string_view key, size_t occurrence) const
{
    for (size_t i = 0; i < _lines->size(); ++i) {
        if ((*_lines)[i].key == key && (*_lines)[i].occurrence == occurrence)
            return i;
    }
    return std::nullopt;
}

std::shared_ptr<const XcconfigFile> XcconfigFile::edit(size_t index, const std::string& value) const
{
    // Only slot index is set and the rest stay empty; index must be below values().size().
    std::vector<std::optional<std::string>> changes(values().size());
    changes[index] = value;
    return edited(*this, changes);
}

const SettingDefinition& XcconfigFile::definition(size_t index) const
{
    return (*_definitions)[index];
}

std::string XcconfigFile::updatedContent() const
{
    if (!isModified())
        return content();
    std::vector<size_t> order;
    for (size_t i = 0; i < values().size(); ++i) {
        if (value(i).isModified())
            order.push_back(i);
    }
    // Splicing copies the text in one pass, so modified values go in the order they stand in the
    // file, not the order of the lines.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return _places[a].begin < _places[b].begin; });
    const std::string& text = content();
    std::string out;
    size_t copied = 0;
    for (const size_t i : order) {
        // With places [20,25) and [60,63), this writes text 0 to 20, the first new value, text 25
        // to 60, the second new value, and then the rest from 63.
        out.append(text, copied, _places[i].begin - copied);
        out.append(value(i).written());
        copied = _places[i].end;
    }
    out.append(text, copied);
    return out;
}

std::vector<ValueProblem> XcconfigFile::problems() const
{
    if (!isModified())
        return {};
    return readBackProblems(updatedContent());
}

std::vector<ValueProblem> XcconfigFile::readBackProblems(std::string_view updated) const
{
    std::vector<std::optional<std::string>> read;
    // Parses the updated text against the same line list and decodes each value as read did; a
    // line that no longer parses as that key's occurrence gives an empty slot.
    for (const std::optional<xcode::XcconfigAssignment>& found : find(updated, *_lines))
        read.push_back(found ? std::optional(decodeValue(Escaping::xcconfigValue, found->raw)) : std::nullopt);
    return problemsOf(&read);
}

}  // namespace lockstep
