#include "fs/access/app_build_gradle.h"

#include "error.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/line_match.h"
#include "fs/access/line_text.h"
#include "fs/access/text_file.h"
#include "fs/access/value_escaping.h"

#include <array>

namespace lockstep {

namespace {

const EcmaRegex& _appIdPattern()
{
    static const EcmaRegex pattern(R"((applicationId\s*=\s*")([^"]+)("))");
    return pattern;
}

const EcmaRegex& _versionNamePattern()
{
    static const EcmaRegex pattern(R"((\s*versionName\s*=\s*)([^,\n\r/]+)(\s*(?:[,/\n\r].*)??))");
    return pattern;
}

const EcmaRegex& _versionCodePattern()
{
    static const EcmaRegex pattern(R"((\s*versionCode\s*=\s*)([^,\n\r/]+)(\s*(?:[,/\n\r].*)??))");
    return pattern;
}

const EcmaRegex& _likelyVariableReferencePattern()
{
    static const EcmaRegex pattern(R"(^[a-zA-Z_][a-zA-Z0-9_]*(\.[a-zA-Z_][a-zA-Z0-9_]*)*$)");
    return pattern;
}

// A quoted string loses its quotes and its escapes; a reference, or anything
// else, stays as written.
std::string _rawToSemanticVersionName(std::string_view raw)
{
    if (raw.size() < 2)
        return std::string(raw);
    if (raw.front() == '"' && raw.back() == '"')
        return decodeKotlinString(raw.substr(1, raw.size() - 2));
    return std::string(raw);
}

// An identifier path is taken as a reference and written bare; anything else
// is written as a quoted string with \, " and $ escaped.
std::string _semanticToRawVersionName(std::string_view semantic)
{
    if (_likelyVariableReferencePattern().isFoundIn(semantic))
        return std::string(semantic);
    return "\"" + escapeKotlinString(semantic) + "\"";
}

// The three settings in scan order: a line feeds the first of them, not yet
// found, whose pattern it holds.
enum Slot { appIdSlot, versionNameSlot, versionCodeSlot, slotCount };

const EcmaRegex& slotPattern(size_t slot)
{
    switch (slot) {
    case appIdSlot: return _appIdPattern();
    case versionNameSlot: return _versionNamePattern();
    default: return _versionCodePattern();
    }
}

constexpr std::array<std::string_view, slotCount> slotKeys = {"applicationId", "versionName", "versionCode"};
constexpr std::array<Setting, slotCount> slotSettings = {Setting::applicationId, Setting::visibleVersion,
                                                         Setting::internalVersion};

// The plain reason a value breaks, if any; a value that breaks none may
// still not read back, for reasons of its line.
std::optional<std::string> slotRule(size_t slot, std::string_view value)
{
    if (value.find('\n') != std::string_view::npos)
        return "cannot contain a line break";
    switch (slot) {
    case appIdSlot:
        if (value.empty())
            return "cannot be empty";
        if (value.find('"') != std::string_view::npos)
            return "cannot contain \"";
        break;
    case versionNameSlot:
        if (value.find_first_of(",/") != std::string_view::npos)
            return "cannot contain a comma or a slash";
        break;
    default:
        if (value.empty())
            return "cannot be empty";
        if (value.find_first_of(",/") != std::string_view::npos)
            return "cannot contain a comma or a slash";
        if (value.find_first_of(" \t") == 0)
            return "cannot begin with a blank";
        break;
    }
    return std::nullopt;
}

std::string slotReason(size_t slot, std::string_view value, const std::string* readBack)
{
    return slotRule(slot, value).value_or(readBackReason(readBack));
}

ValueProblem problem(size_t slot, const std::string& value, std::string reason)
{
    return ValueProblem{slotSettings[slot], SettingSource::android, std::string(AppBuildGradle::filePath),
                        std::string(slotKeys[slot]), value, std::move(reason)};
}

}  // namespace

AppBuildGradle::AppBuildGradle(Passkey, std::shared_ptr<const std::string> content, std::string loadedAppId,
                               std::string loadedRawVersionName, std::string loadedVersionCode, size_t appIdLine,
                               size_t versionNameLine, size_t versionCodeLine)
    : _content(std::move(content))
    , _loadedAppId(std::move(loadedAppId))
    , _loadedRawVersionName(std::move(loadedRawVersionName))
    , _loadedVersionName(_rawToSemanticVersionName(_loadedRawVersionName))
    , _loadedVersionCode(std::move(loadedVersionCode))
    , _appIdLine(appIdLine)
    , _versionNameLine(versionNameLine)
    , _versionCodeLine(versionCodeLine)
{
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::fromKts(std::shared_ptr<const std::string> content)
{
    std::vector<SingleLineMatch> matchers{SingleLineMatch(_appIdPattern()), SingleLineMatch(_versionNamePattern()),
                                          SingleLineMatch(_versionCodePattern())};
    std::array<size_t, slotCount> lines{};
    for (const std::string_view line : splitLines(*content)) {
        for (size_t slot = 0; slot < slotCount; ++slot) {
            if (!matchers[slot].satisfied() && matchers[slot].tryLine(line)) {
                lines[slot] = static_cast<size_t>(line.data() - content->data());
                break;
            }
        }
    }
    for (size_t slot = 0; slot < slotCount; ++slot) {
        if (!matchers[slot].satisfied())
            throw Error(std::string(filePath) + ": " + std::string(slotKeys[slot]) + " not found");
    }
    return std::make_shared<const AppBuildGradle>(Passkey{}, content, *matchers[appIdSlot].value(),
                                                  *matchers[versionNameSlot].value(),
                                                  *matchers[versionCodeSlot].value(), lines[appIdSlot],
                                                  lines[versionNameSlot], lines[versionCodeSlot]);
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::edit(const Changes& changes) const
{
    const bool same = (!changes.appId || *changes.appId == appId()) &&
                      (!changes.versionName || *changes.versionName == versionName()) &&
                      (!changes.versionCode || *changes.versionCode == versionCode());
    if (same)
        return shared_from_this();
    auto edited = std::make_shared<AppBuildGradle>(*this);
    if (changes.appId)
        edited->_newAppId = changes.appId;
    if (changes.versionName)
        edited->_newVersionName = changes.versionName;
    if (changes.versionCode)
        edited->_newVersionCode = changes.versionCode;
    return edited;
}

std::optional<std::string> AppBuildGradle::newRawVersionName() const
{
    if (!_newVersionName)
        return std::nullopt;
    return _semanticToRawVersionName(*_newVersionName);
}

std::string AppBuildGradle::rawVersionName() const
{
    // A version name shown as read is written exactly as it stood, with its
    // quotes or without, escapes and all.
    if (!_newVersionName || *_newVersionName == _loadedVersionName)
        return _loadedRawVersionName;
    return _semanticToRawVersionName(*_newVersionName);
}

bool AppBuildGradle::isModified() const
{
    return (_newAppId && *_newAppId != _loadedAppId) || (_newVersionName && *_newVersionName != _loadedVersionName) ||
           (_newVersionCode && *_newVersionCode != _loadedVersionCode);
}

std::string AppBuildGradle::updatedContent() const
{
    if (!isModified())
        return *_content;
    std::vector<SingleLineUpdate> updates{SingleLineUpdate(_appIdPattern(), appId()),
                                          SingleLineUpdate(_versionNamePattern(), rawVersionName()),
                                          SingleLineUpdate(_versionCodePattern(), versionCode())};
    return rewriteWithUpdates(*_content, updates);
}

std::vector<ValueProblem> AppBuildGradle::problems() const
{
    // Only the lines of changed values are rewritten. A later load reads the
    // same values from the same lines when each rewritten line still feeds its
    // own setting first (of those not found on an earlier line) and shows the
    // value this record shows; the lines in between stay as they are.
    const std::array<size_t, slotCount> lines = {_appIdLine, _versionNameLine, _versionCodeLine};
    const std::array<bool, slotCount> changed = {_newAppId && *_newAppId != _loadedAppId,
                                                 _newVersionName && *_newVersionName != _loadedVersionName,
                                                 _newVersionCode && *_newVersionCode != _loadedVersionCode};
    const std::array<std::string, slotCount> written = {appId(), rawVersionName(), versionCode()};
    const std::array<const std::string*, slotCount> shown = {&appId(), &versionName(), &versionCode()};

    std::vector<ValueProblem> problems;
    for (size_t slot = 0; slot < slotCount; ++slot) {
        if (!changed[slot])
            continue;
        const std::string_view line = lineAt(*_content, lines[slot]);
        const std::optional<EcmaRegex::Match> match = slotPattern(slot).search(line);
        if (!match)
            continue;  // not the record's own content; cannot happen
        const std::string rewritten = replaceValue(line, *match, written[slot]);
        // A line break in a value would end the line there.
        const std::string_view lineRead = lineAt(rewritten, 0);
        std::optional<std::string> read;
        for (size_t other = 0; other < slotCount; ++other) {
            if (lines[other] < lines[slot])
                continue;  // found on an earlier line, so no longer looking
            if (const std::optional<EcmaRegex::Match> again = slotPattern(other).search(lineRead)) {
                if (other == slot) {
                    const std::string_view value = again->group(lineRead, 2);
                    read = slot == versionNameSlot ? _rawToSemanticVersionName(value) : std::string(value);
                }
                break;
            }
        }
        if (read != *shown[slot])
            problems.push_back(problem(slot, *shown[slot], slotReason(slot, *shown[slot], read ? &*read : nullptr)));
    }
    return problems;
}

std::vector<ValueProblem> AppBuildGradle::readBackProblems(std::string_view updated) const
{
    std::shared_ptr<const AppBuildGradle> again;
    try {
        again = fromKts(std::make_shared<const std::string>(updated));
    } catch (const Error&) {
    }
    const std::array<bool, slotCount> changed = {_newAppId && *_newAppId != _loadedAppId,
                                                 _newVersionName && *_newVersionName != _loadedVersionName,
                                                 _newVersionCode && *_newVersionCode != _loadedVersionCode};
    const std::array<const std::string*, slotCount> shown = {&appId(), &versionName(), &versionCode()};
    std::array<bool, slotCount> failed{};
    if (again) {
        failed = {again->appId() != appId(), again->versionName() != versionName(),
                  again->versionCode() != versionCode()};
    } else {
        std::array<bool, slotCount> breaksRule{};
        for (size_t slot = 0; slot < slotCount; ++slot)
            breaksRule[slot] = slotRule(slot, *shown[slot]).has_value();
        failed = settingsToBlame(changed, breaksRule);
    }
    const std::array<const std::string*, slotCount> read = {again ? &again->appId() : nullptr,
                                                            again ? &again->versionName() : nullptr,
                                                            again ? &again->versionCode() : nullptr};
    std::vector<ValueProblem> problems;
    for (size_t slot = 0; slot < slotCount; ++slot) {
        if (failed[slot])
            problems.push_back(problem(slot, *shown[slot], slotReason(slot, *shown[slot], read[slot])));
    }
    return problems;
}

}  // namespace lockstep
