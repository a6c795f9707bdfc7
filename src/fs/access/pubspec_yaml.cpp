#include "fs/access/pubspec_yaml.h"

#include "error.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/line_text.h"

#include <array>

namespace lockstep {

namespace {

const EcmaRegex& _versionPattern()
{
    static const EcmaRegex pattern(R"((version:\s*)(\d+\.\d+\.\d+)(\+)(\d+)(.*))");
    return pattern;
}

// Every match of the version pattern holds this text.
constexpr std::string_view versionKey = "version:";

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
std::optional<std::string> nameRule(std::string_view name)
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

std::optional<std::string> numberRule(std::string_view number)
{
    if (number.empty())
        return "cannot be empty";
    if (!isDigits(number))
        return "must be a whole number";
    return std::nullopt;
}

ValueProblem problem(Setting setting, const std::string& value, std::string reason)
{
    return ValueProblem{setting, SettingSource::pubspec, std::string(PubspecYaml::filePath), "version", value,
                        std::move(reason)};
}

}  // namespace

PubspecYaml::PubspecYaml(Passkey, std::shared_ptr<const std::string> content, std::string loadedVersionName,
                         std::string loadedVersionNumber, size_t versionLine)
    : _content(std::move(content))
    , _loadedVersionName(std::move(loadedVersionName))
    , _loadedVersionNumber(std::move(loadedVersionNumber))
    , _versionLine(versionLine)
{
}

std::shared_ptr<const PubspecYaml> PubspecYaml::fromYaml(std::shared_ptr<const std::string> content)
{
    std::shared_ptr<const PubspecYaml> record;
    forEachLineContaining(*content, versionKey, [&](size_t lineStart, std::string_view line) {
        const std::optional<EcmaRegex::Match> match = _versionPattern().search(line);
        if (!match)
            return true;
        record = std::make_shared<const PubspecYaml>(Passkey{}, content, std::string(match->group(line, 2)),
                                                     std::string(match->group(line, 4)), lineStart);
        return false;
    });
    if (!record)
        throw Error("version not found in pubspec.yaml");
    return record;
}

std::shared_ptr<const PubspecYaml> PubspecYaml::edit(const std::string& versionNumber,
                                                     const std::string& versionName) const
{
    if (versionName == this->versionName() && versionNumber == this->versionNumber())
        return shared_from_this();
    auto edited = std::make_shared<PubspecYaml>(*this);
    edited->_newVersionName = versionName;
    edited->_newVersionNumber = versionNumber;
    return edited;
}

bool PubspecYaml::isModified() const
{
    return (_newVersionName && *_newVersionName != _loadedVersionName) ||
           (_newVersionNumber && *_newVersionNumber != _loadedVersionNumber);
}

std::string PubspecYaml::updatedContent() const
{
    if (!isModified())
        return *_content;
    // Every line that carries a version gets the new values, not only the first.
    std::vector<std::pair<size_t, std::string>> rewritten;
    forEachLineContaining(*_content, versionKey, [&](size_t lineStart, std::string_view line) {
        if (const std::optional<EcmaRegex::Match> match = _versionPattern().search(line))
            rewritten.emplace_back(lineStart, rewriteVersionLine(line, *match, versionName(), versionNumber()));
        return true;
    });
    return replaceLines(*_content, rewritten);
}

std::vector<ValueProblem> PubspecYaml::problems() const
{
    // The lines before the version line stay as they are, so the version line
    // decides alone what a later load reads.
    if (!isModified())
        return {};
    const std::string_view line = lineAt(*_content, _versionLine);
    const std::optional<EcmaRegex::Match> match = _versionPattern().search(line);
    if (!match)
        return {};  // not the record's own content; cannot happen
    const std::string rewritten = rewriteVersionLine(line, *match, versionName(), versionNumber());
    // A line break in a value would end the line there.
    const std::string_view lineRead = lineAt(rewritten, 0);
    const std::optional<EcmaRegex::Match> again = _versionPattern().search(lineRead);
    const std::string nameRead = again ? std::string(again->group(lineRead, 2)) : std::string();
    const std::string numberRead = again ? std::string(again->group(lineRead, 4)) : std::string();
    return problemsOf(again ? &nameRead : nullptr, again ? &numberRead : nullptr);
}

std::vector<ValueProblem> PubspecYaml::readBackProblems(std::string_view updated) const
{
    std::shared_ptr<const PubspecYaml> again;
    try {
        again = fromYaml(std::make_shared<const std::string>(updated));
    } catch (const Error&) {
    }
    return problemsOf(again ? &again->versionName() : nullptr, again ? &again->versionNumber() : nullptr);
}

std::vector<ValueProblem> PubspecYaml::problemsOf(const std::string* nameRead, const std::string* numberRead) const
{
    const std::optional<std::string> nameBroken = nameRule(versionName());
    const std::optional<std::string> numberBroken = numberRule(versionNumber());
    std::array<bool, 2> failed = {nameRead && *nameRead != versionName(), numberRead && *numberRead != versionNumber()};
    if (!nameRead)
        failed = settingsToBlame<2>({_newVersionName && *_newVersionName != _loadedVersionName,
                                     _newVersionNumber && *_newVersionNumber != _loadedVersionNumber},
                                    {nameBroken.has_value(), numberBroken.has_value()});
    std::vector<ValueProblem> problems;
    if (failed[0])
        problems.push_back(
            problem(Setting::visibleVersion, versionName(), nameBroken.value_or(readBackReason(nameRead))));
    if (failed[1])
        problems.push_back(
            problem(Setting::internalVersion, versionNumber(), numberBroken.value_or(readBackReason(numberRead))));
    return problems;
}

}  // namespace lockstep
