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

// The Groovy forms: the key and the value with "=" between them, as in
// Kotlin, or with blanks alone when the key begins the line; values in double
// or single quotes. A value ends before the blanks that follow it, so that a
// reference followed by a comment is still a reference.
//
// The application id: group 1 ends with the opening quote, a look-ahead having
// made sure that the same quote closes the value; group 2 runs up to it.
const EcmaRegex& _groovyAppIdPattern()
{
    static const EcmaRegex pattern(
        R"(((?:^\s*applicationId\s+|applicationId\s*=\s*)(?:"(?=[^"]+")|'(?=[^']+')))((?<=")[^"]+|(?<=')[^']+)(["']))");
    return pattern;
}

const EcmaRegex& _groovyVersionNamePattern()
{
    static const EcmaRegex pattern(
        R"((^\s*versionName\s+(?!=)|\s*versionName\s*=\s*)([^,;\n\r/\s]+(?:[ \t]+[^,;\n\r/\s]+)*)(\s*))");
    return pattern;
}

const EcmaRegex& _groovyVersionCodePattern()
{
    static const EcmaRegex pattern(
        R"((^\s*versionCode\s+(?!=)|\s*versionCode\s*=\s*)([^,;\n\r/\s]+(?:[ \t]+[^,;\n\r/\s]+)*)(\s*))");
    return pattern;
}

using Language = AppBuildGradle::Language;

// A quoted string loses its quotes and its escapes; a reference, or anything
// else, stays as written. Groovy strings may stand in single quotes too.
std::string _rawToSemanticVersionName(std::string_view raw, Language language)
{
    if (raw.size() < 2)
        return std::string(raw);
    const bool quoted = (raw.front() == '"' && raw.back() == '"') ||
                        (language == Language::groovy && raw.front() == '\'' && raw.back() == '\'');
    if (quoted)
        return decodeKotlinString(raw.substr(1, raw.size() - 2));
    return std::string(raw);
}

// An identifier path is taken as a reference and written bare; anything else
// is written as a string in `quote`: in double quotes with \, " and $
// escaped, in single quotes with \ and ' escaped.
std::string _semanticToRawVersionName(std::string_view semantic, char quote = '"')
{
    if (_likelyVariableReferencePattern().isFoundIn(semantic))
        return std::string(semantic);
    std::string raw(1, quote);
    raw += quote == '\'' ? escapeSingleQuotedString(semantic) : escapeKotlinString(semantic);
    raw += quote;
    return raw;
}

// The three settings in scan order: a line feeds the first of them, not yet
// found, whose pattern it holds.
enum Slot { appIdSlot, versionNameSlot, versionCodeSlot, slotCount };

const EcmaRegex& slotPattern(Language language, size_t slot)
{
    if (language == Language::groovy) {
        switch (slot) {
        case appIdSlot: return _groovyAppIdPattern();
        case versionNameSlot: return _groovyVersionNamePattern();
        default: return _groovyVersionCodePattern();
        }
    }
    switch (slot) {
    case appIdSlot: return _appIdPattern();
    case versionNameSlot: return _versionNamePattern();
    default: return _versionCodePattern();
    }
}

constexpr std::array<std::string_view, slotCount> slotKeys = {"applicationId", "versionName", "versionCode"};
constexpr std::array<Setting, slotCount> slotSettings = {Setting::applicationId, Setting::visibleVersion,
                                                         Setting::internalVersion};

}  // namespace

AppBuildGradle::AppBuildGradle(Passkey, Language language, std::shared_ptr<const std::string> content,
                               std::string loadedAppId, std::string loadedRawVersionName,
                               std::string loadedVersionCode, size_t appIdLine, size_t versionNameLine,
                               size_t versionCodeLine)
    : _language(language)
    , _content(std::move(content))
    , _loadedAppId(std::move(loadedAppId))
    , _loadedRawVersionName(std::move(loadedRawVersionName))
    , _loadedVersionName(_rawToSemanticVersionName(_loadedRawVersionName, language))
    , _loadedVersionCode(std::move(loadedVersionCode))
    , _appIdLine(appIdLine)
    , _versionNameLine(versionNameLine)
    , _versionCodeLine(versionCodeLine)
{
    if (language == Language::groovy) {
        // The closing quote, group 3, follows the value on its line.
        const std::string_view line = lineAt(*_content, _appIdLine);
        if (const std::optional<EcmaRegex::Match> match = _groovyAppIdPattern().search(line))
            _appIdQuote = match->group(line, 3).front();
        if (_loadedVersionName != _loadedRawVersionName)
            _versionNameQuote = _loadedRawVersionName.front();
    }
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::fromKts(std::shared_ptr<const std::string> content)
{
    return parse(Language::kotlin, std::move(content));
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::fromGroovy(std::shared_ptr<const std::string> content)
{
    return parse(Language::groovy, std::move(content));
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::parse(Language language,
                                                            std::shared_ptr<const std::string> content)
{
    std::vector<SingleLineMatch> matchers{SingleLineMatch(slotPattern(language, appIdSlot)),
                                          SingleLineMatch(slotPattern(language, versionNameSlot)),
                                          SingleLineMatch(slotPattern(language, versionCodeSlot))};
    std::array<size_t, slotCount> lines{};
    for (const std::string_view line : splitLines(*content)) {
        for (size_t slot = 0; slot < slotCount; ++slot) {
            if (!matchers[slot].satisfied() && matchers[slot].tryLine(line)) {
                lines[slot] = static_cast<size_t>(line.data() - content->data());
                break;
            }
        }
    }
    const std::string_view path = language == Language::kotlin ? filePath : groovyFilePath;
    for (size_t slot = 0; slot < slotCount; ++slot) {
        if (!matchers[slot].satisfied())
            throw Error(std::string(path) + ": " + std::string(slotKeys[slot]) + " not found");
    }
    return std::make_shared<const AppBuildGradle>(Passkey{}, language, content, *matchers[appIdSlot].value(),
                                                  *matchers[versionNameSlot].value(),
                                                  *matchers[versionCodeSlot].value(), lines[appIdSlot],
                                                  lines[versionNameSlot], lines[versionCodeSlot]);
}

std::string AppBuildGradle::rawToSemantic(std::string_view raw) const
{
    return _rawToSemanticVersionName(raw, _language);
}

std::string AppBuildGradle::semanticToRaw(std::string_view semantic) const
{
    // A version name written anew keeps the quotes of the one read, or takes
    // those of the application id when it had none.
    if (_language == Language::kotlin)
        return _semanticToRawVersionName(semantic);
    return _semanticToRawVersionName(semantic, _versionNameQuote ? _versionNameQuote : _appIdQuote);
}

bool AppBuildGradle::isVersionNameFromPubspec() const
{
    return _loadedRawVersionName == "flutter.versionName" || _loadedRawVersionName == "flutterVersionName";
}

bool AppBuildGradle::isVersionCodeFromPubspec() const
{
    return _loadedVersionCode == "flutter.versionCode" ||
           _loadedVersionCode ==
               (_language == Language::kotlin ? "flutterVersionCode.toInt()" : "flutterVersionCode.toInteger()");
}

std::optional<std::string> AppBuildGradle::slotRule(size_t slot, std::string_view value) const
{
    const bool groovy = _language == Language::groovy;
    if (value.find('\n') != std::string_view::npos)
        return "cannot contain a line break";
    const std::string_view ends = groovy ? ",;/" : ",/";
    const char* endsReason = groovy ? "cannot contain a comma, a semicolon or a slash" : "cannot contain a comma or a slash";
    switch (slot) {
    case appIdSlot:
        if (value.empty())
            return "cannot be empty";
        if (value.find(_appIdQuote) != std::string_view::npos)
            return std::string("cannot contain ") + _appIdQuote;
        break;
    case versionNameSlot:
        if (value.find_first_of(ends) != std::string_view::npos)
            return endsReason;
        break;
    default:
        if (value.empty())
            return "cannot be empty";
        if (value.find_first_of(ends) != std::string_view::npos)
            return endsReason;
        if (value.find_first_of(" \t") == 0)
            return "cannot begin with a blank";
        if (groovy && (value.back() == ' ' || value.back() == '\t'))
            return "cannot end with a blank";
        break;
    }
    return std::nullopt;
}

ValueProblem AppBuildGradle::problem(size_t slot, const std::string& value, const std::string* readBack) const
{
    return ValueProblem{slotSettings[slot], SettingSource::android, std::string(path()), std::string(slotKeys[slot]),
                        value, slotRule(slot, value).value_or(readBackReason(readBack))};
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
    return semanticToRaw(*_newVersionName);
}

std::string AppBuildGradle::rawVersionName() const
{
    // A version name shown as read is written exactly as it stood, with its
    // quotes or without, escapes and all.
    if (!_newVersionName || *_newVersionName == _loadedVersionName)
        return _loadedRawVersionName;
    return semanticToRaw(*_newVersionName);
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
    std::vector<SingleLineUpdate> updates{SingleLineUpdate(slotPattern(_language, appIdSlot), appId()),
                                          SingleLineUpdate(slotPattern(_language, versionNameSlot), rawVersionName()),
                                          SingleLineUpdate(slotPattern(_language, versionCodeSlot), versionCode())};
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
        const std::optional<EcmaRegex::Match> match = slotPattern(_language, slot).search(line);
        if (!match)
            continue;  // not the record's own content; cannot happen
        const std::string rewritten = replaceValue(line, *match, written[slot]);
        // A line break in a value would end the line there.
        const std::string_view lineRead = lineAt(rewritten, 0);
        std::optional<std::string> read;
        for (size_t other = 0; other < slotCount; ++other) {
            if (lines[other] < lines[slot])
                continue;  // found on an earlier line, so no longer looking
            if (const std::optional<EcmaRegex::Match> again = slotPattern(_language, other).search(lineRead)) {
                if (other == slot) {
                    const std::string_view value = again->group(lineRead, 2);
                    read = slot == versionNameSlot ? rawToSemantic(value) : std::string(value);
                }
                break;
            }
        }
        if (read != *shown[slot])
            problems.push_back(problem(slot, *shown[slot], read ? &*read : nullptr));
    }
    return problems;
}

std::vector<ValueProblem> AppBuildGradle::readBackProblems(std::string_view updated) const
{
    std::shared_ptr<const AppBuildGradle> again;
    try {
        again = parse(_language, std::make_shared<const std::string>(updated));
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
            problems.push_back(problem(slot, *shown[slot], read[slot]));
    }
    return problems;
}

}  // namespace lockstep
