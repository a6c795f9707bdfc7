#include "fs/access/pubspec_yaml.h"

#include "error.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/line_text.h"
#include "fs/access/text_file.h"
#include "fs/access/value_rules.h"

#include <algorithm>
#include <array>

namespace lockstep {

namespace {

// Only a line that begins with the key is the top-level version: an indented
// one belongs to another mapping or to a block scalar's text. The number ends
// where the build part ends: 1.2.3+4.5 is a build part "4.5", not the number
// 4 followed by ".5".
const EcmaRegex versionPattern(R"(^(version:\s*)(\d+\.\d+\.\d+)(\+)(\d+)(?![0-9A-Za-z.+-])(.*))");

// A top-level version in any other form: quoted, with a pre-release part or
// without a build number. Group 1 is the key, the blanks and the opening quote
// (group 2, or nothing), group 3 the version name, group 4 the number after
// "+" (absent without one), group 5 the closing quote, a comment and a
// carriage return. Read only when no line holds a version the version pattern
// takes.
const EcmaRegex topLevelVersionPattern(
    R"(^(version:[ \t]*(["']?))(\d+\.\d+\.\d+(?:-[0-9A-Za-z.-]+)?)(?:\+([0-9A-Za-z.-]+))?(\2(?:[ \t]+#.*|[ \t]*)\r?)$)");

// Every match of both version patterns holds this text.
constexpr std::string_view versionKey = "version:";

using Form = PubspecYaml::Form;

// The name and number one line gives, when it gives them.
struct VersionRead {
    std::string name;
    std::string number;
};

std::optional<VersionRead> readLine(Form form, std::string_view line)
{
    if (form == Form::nameAndNumber) {
        const std::optional<EcmaRegex::Match> match = versionPattern.search(line);
        if (!match)
            return std::nullopt;
        return VersionRead{std::string(match->group(line, 2)), std::string(match->group(line, 4))};
    }
    const std::optional<EcmaRegex::Match> match = topLevelVersionPattern.search(line);
    if (!match)
        return std::nullopt;
    return VersionRead{std::string(match->group(line, 3)), std::string(match->group(line, 4))};
}

// A top-level version line with its values replaced: the quotes and the rest
// of the line stay; "+number" follows the name when the number is not empty.
std::string rewriteTopLevelLine(std::string_view line, const EcmaRegex::Match& match, std::string_view name,
                                std::string_view number)
{
    const bool hadNumber = match.groups[4].first != EcmaRegex::Match::unset;
    const size_t valueEnd = hadNumber ? match.groups[4].second : match.groups[3].second;
    std::string out(line.substr(0, match.groups[3].first));
    out.append(name);
    if (!number.empty())
        out.append("+").append(number);
    out.append(line.substr(valueEnd));
    return out;
}

// The version line with its values replaced: group 1, the name, group 3, the
// number and group 5 in the place of the match.
std::string rewriteVersionLine(std::string_view line, const EcmaRegex::Match& match, std::string_view name,
                               std::string_view number)
{
    std::string out;
    out.append(line.substr(0, match.start()));
    out.append(match.group(line, 1));
    out.append(name);
    out.append(match.group(line, 3));
    out.append(number);
    out.append(match.group(line, 5));
    out.append(line.substr(match.end()));
    return out;
}

bool isDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The plain reason a value breaks, if any; a value that breaks none may
// still not read back, for reasons of its line.
std::optional<std::string> nameRule(std::string_view name, const SettingValue& = {})
{
    if (name.empty())
        return "cannot be empty";
    if (name.find('\n') != std::string_view::npos)
        return "cannot contain a line break";
    const size_t firstDot = name.find('.');
    const size_t secondDot = firstDot == std::string_view::npos ? firstDot : name.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos || !isDigits(name.substr(0, firstDot)) ||
        !isDigits(name.substr(firstDot + 1, secondDot - firstDot - 1)) || !isDigits(name.substr(secondDot + 1)))
        return "must be three numbers, like 1.2.3";
    return std::nullopt;
}

std::optional<std::string> numberRule(std::string_view number, const SettingValue& = {})
{
    if (number.empty())
        return "cannot be empty";
    if (!isDigits(number))
        return "must be a whole number";
    return std::nullopt;
}

// What a pre-release part and a build number may hold.
constexpr std::string_view semverCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.-";

// The same for a top-level version of another form, which may carry a
// pre-release part and may have no number.
std::optional<std::string> topLevelNameRule(std::string_view name, const SettingValue& = {})
{
    if (name.empty())
        return "cannot be empty";
    const size_t hyphen = name.find('-');
    const bool badPreRelease =
        hyphen != std::string_view::npos &&
        (hyphen + 1 == name.size() || name.find_first_not_of(semverCharacters, hyphen) != std::string_view::npos);
    if (nameRule(name.substr(0, hyphen)) || badPreRelease)
        return "must be three numbers, like 1.2.3, with an optional part like -beta.1";
    return std::nullopt;
}

std::optional<std::string> topLevelNumberRule(std::string_view number, const SettingValue& = {})
{
    if (number.find_first_not_of(semverCharacters) != std::string_view::npos)
        return "can hold only letters, digits, dots and hyphens";
    return std::nullopt;
}

// Where a version line goes in a file without one: the offset of the line
// that follows the top-level description (and the lines that continue its
// value), else the name, else the start of the file.
size_t versionInsertionPoint(std::string_view text)
{
    const std::vector<std::string_view> lines = splitLines(text);
    std::optional<size_t> after;
    for (const std::string_view key : {"description:", "name:"}) {
        for (size_t i = 0; i < lines.size() && !after; ++i) {
            if (!lines[i].starts_with(key))
                continue;
            after = i;
            // A value continued on indented lines (a folded block) ends at the
            // last of them; blank lines inside it belong to it.
            for (size_t j = i + 1; j < lines.size(); ++j) {
                const std::string_view line = lines[j];
                if (line.empty() || line == "\r")
                    continue;
                if (line.front() != ' ' && line.front() != '\t')
                    break;
                after = j;
            }
        }
        if (after)
            break;
    }
    if (!after)
        return 0;
    const std::string_view line = lines[*after];
    return static_cast<size_t>(line.data() - text.data()) + line.size() + 1;  // may be one past the end
}

bool hasTopLevelVersionKey(std::string_view text)
{
    return text.starts_with("version:") || text.find("\nversion:") != std::string_view::npos;
}

// What is wrong with a top-level version line that neither form reads, and
// where it stands: "pubspec.yaml line 3: version "banana" is not ...".
std::string unreadableVersionMessage(std::string_view text)
{
    const size_t start = text.starts_with("version:") ? 0 : text.find("\nversion:") + 1;
    const size_t lineNumber = static_cast<size_t>(std::count(text.begin(), text.begin() + start, '\n')) + 1;
    std::string_view value = lineAt(text, start).substr(versionKey.size());
    if (const size_t comment = value.find(" #"); comment != std::string_view::npos)
        value = value.substr(0, comment);
    const size_t first = value.find_first_not_of(" \t\r");
    value = first == std::string_view::npos ? std::string_view() : value.substr(first);
    value = value.substr(0, value.find_last_not_of(" \t\r") + 1);
    const std::string where = std::string(PubspecYaml::filePath) + " line " + std::to_string(lineNumber) + ": ";
    if (value.empty() || value == "~" || value == "null")
        return where + "version has no value; write one like 1.2.3+1";
    return where + "version \"" + echoedValue(value) +
           "\" is not a version: it must be three numbers like 1.2.3, then optionally -prerelease and +build";
}

// The settings of a version line, with the rules of its form.
const std::array<SettingDefinition, 2> nameAndNumberDefinitions = {{
    {Setting::visibleVersion, "version", &nameRule},
    {Setting::internalVersion, "version", &numberRule},
}};
const std::array<SettingDefinition, 2> topLevelDefinitions = {{
    {Setting::visibleVersion, "version", &topLevelNameRule},
    {Setting::internalVersion, "version", &topLevelNumberRule},
}};

}  // namespace

PubspecYaml::PubspecYaml(Passkey, std::shared_ptr<const std::string> content, Form form,
                         std::vector<SettingValue> values)
    : SettingsRecord(filePath, SettingSource::pubspec, std::move(content), std::move(values))
    , _form(form)
{}

const SettingDefinition& PubspecYaml::definition(size_t index) const
{
    // A version typed where there was none may take the other form's freedoms too.
    return _form == Form::nameAndNumber ? nameAndNumberDefinitions[index] : topLevelDefinitions[index];
}

std::shared_ptr<const PubspecYaml> PubspecYaml::fromYaml(std::shared_ptr<const std::string> content)
{
    std::shared_ptr<const PubspecYaml> record;
    for (const Form form : {Form::nameAndNumber, Form::topLevel}) {
        forEachLineContaining(*content, versionKey, [&](size_t lineStart, std::string_view line) {
            std::optional<VersionRead> read = readLine(form, line);
            if (!read)
                return true;
            record = std::make_shared<const PubspecYaml>(
                Passkey{}, content, form,
                std::vector<SettingValue>{SettingValue::read(read->name, lineStart, Escaping::plain),
                                          SettingValue::read(read->number, lineStart, Escaping::plain)});
            return false;
        });
        if (record)
            return record;
    }
    if (hasTopLevelVersionKey(*content))
        throw Error(unreadableVersionMessage(*content));
    const size_t at = versionInsertionPoint(*content);
    return std::make_shared<const PubspecYaml>(Passkey{}, content, Form::absent,
                                               std::vector<SettingValue>{SettingValue::read("", at, Escaping::plain),
                                                                         SettingValue::read("", at, Escaping::plain)});
}

std::string PubspecYaml::updatedContent() const
{
    if (!isModified())
        return content();
    const size_t versionLine = value(nameIndex).line;
    if (_form == Form::absent) {
        const std::string& text = content();
        const size_t firstBreak = text.find('\n');
        const std::string lineEnd =
            firstBreak != std::string::npos && firstBreak > 0 && text[firstBreak - 1] == '\r' ? "\r\n" : "\n";
        std::string line = "version: " + versionName();
        if (!versionNumber().empty())
            line += "+" + versionNumber();
        if (versionLine > text.size())  // after a last line without a line end
            return text + lineEnd + line;
        return text.substr(0, versionLine) + line + lineEnd + text.substr(versionLine);
    }
    if (_form == Form::topLevel) {
        // YAML allows the top-level key once: the line read is the one to write.
        const std::string_view line = lineAt(content(), versionLine);
        const std::optional<EcmaRegex::Match> match = topLevelVersionPattern.search(line);
        if (!match)
            return content();  // not the record's own content; cannot happen
        return replaceLines(content(),
                            {{versionLine, rewriteTopLevelLine(line, *match, versionName(), versionNumber())}});
    }
    // Every line that carries a version gets the new values, not only the first.
    std::vector<std::pair<size_t, std::string>> rewritten;
    forEachLineContaining(content(), versionKey, [&](size_t lineStart, std::string_view line) {
        if (const std::optional<EcmaRegex::Match> match = versionPattern.search(line))
            rewritten.emplace_back(lineStart, rewriteVersionLine(line, *match, versionName(), versionNumber()));
        return true;
    });
    return replaceLines(content(), rewritten);
}

std::vector<ValueProblem> PubspecYaml::problems() const
{
    // The lines before the version line stay as they are, so the version line
    // decides alone what a later load reads.
    if (!isModified())
        return {};
    if (_form == Form::absent) {
        // A build number alone has no line to stand on.
        if (versionName().empty())
            return {ValueProblem{Setting::visibleVersion, SettingSource::pubspec, std::string(filePath), "version", "",
                                 "cannot be empty when a build number is given"}};
        return readBackProblems(updatedContent());  // a small file: the full check serves
    }
    const std::string_view line = lineAt(content(), value(nameIndex).line);
    const EcmaRegex& pattern = _form == Form::nameAndNumber ? versionPattern : topLevelVersionPattern;
    const std::optional<EcmaRegex::Match> match = pattern.search(line);
    if (!match)
        return {};  // not the record's own content; cannot happen
    const std::string rewritten = _form == Form::nameAndNumber
                                      ? rewriteVersionLine(line, *match, versionName(), versionNumber())
                                      : rewriteTopLevelLine(line, *match, versionName(), versionNumber());
    // A line break in a value would end the line there.
    const std::string_view lineRead = lineAt(rewritten, 0);
    // A top-level line stood in a file without a name-and-number line, so the
    // rewritten line decides alone too: as a name-and-number line when it has
    // become one (a later load reads that form first), else in its own form.
    std::optional<VersionRead> again = readLine(Form::nameAndNumber, lineRead);
    if (!again && _form == Form::topLevel)
        again = readLine(Form::topLevel, lineRead);
    return problemsOf(again ? &again->name : nullptr, again ? &again->number : nullptr);
}

std::vector<ValueProblem> PubspecYaml::readBackProblems(std::string_view updated) const
{
    std::shared_ptr<const PubspecYaml> again;
    try {
        again = fromYaml(std::make_shared<const std::string>(updated));
    } catch (const Error&) {
    }
    // A name-and-number line must stay one: this record's rules let through
    // only values of that form.
    if (again && _form == Form::nameAndNumber && again->form() != Form::nameAndNumber)
        again = nullptr;
    return problemsOf(again ? &again->versionName() : nullptr, again ? &again->versionNumber() : nullptr);
}

std::vector<ValueProblem> PubspecYaml::problemsOf(const std::string* nameRead, const std::string* numberRead) const
{
    if (!nameRead)
        return SettingsRecord::problemsOf(nullptr);
    const std::vector<std::optional<std::string>> read = {*nameRead, *numberRead};
    return SettingsRecord::problemsOf(&read);
}

}  // namespace lockstep
