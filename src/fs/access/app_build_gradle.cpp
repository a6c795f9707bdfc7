#include "fs/access/app_build_gradle.h"

#include "fs/access/android_flavours.h"

#include "fs/access/not_found_error.h"
#include "fs/access/value_rules.h"

namespace lockstep {

namespace {

// The Kotlin forms: "=" between key and value, the application id in double
// quotes, the versions up to a comma, a slash or the end of the line; the
// blanks before a trailing comment are not part of the value, and stay.
constexpr std::string_view kotlinAppIdPattern = R"((applicationId\s*=\s*")([^"]+)("))";
constexpr std::string_view kotlinVersionNamePattern =
    R"((\s*versionName\s*=\s*)([^,\n\r/\s](?:[^,\n\r/]*[^,\n\r/\s])?)(\s*(?:[,/\n\r].*)??))";
constexpr std::string_view kotlinVersionCodePattern =
    R"((\s*versionCode\s*=\s*)([^,\n\r/\s](?:[^,\n\r/]*[^,\n\r/\s])?)(\s*(?:[,/\n\r].*)??))";

// The Groovy forms: the key and the value with "=" between them, as in
// Kotlin, or with blanks alone when the key begins the line; values in double
// or single quotes. A value ends before the blanks that follow it, so that a
// reference followed by a comment is still a reference.
//
// The application id: group 1 ends with the opening quote, a look-ahead having
// made sure that the same quote closes the value; group 2 runs up to it.
constexpr std::string_view groovyAppIdPattern =
    R"(((?:^\s*applicationId\s+|applicationId\s*=\s*)(?:"(?=[^"]+")|'(?=[^']+')))((?<=")[^"]+|(?<=')[^']+)(["']))";
constexpr std::string_view groovyVersionNamePattern =
    R"((^\s*versionName\s+(?!=)|\s*versionName\s*=\s*)([^,;\n\r/\s]+(?:[ \t]+[^,;\n\r/\s]+)*)(\s*))";
constexpr std::string_view groovyVersionCodePattern =
    R"((^\s*versionCode\s+(?!=)|\s*versionCode\s*=\s*)([^,;\n\r/\s]+(?:[ \t]+[^,;\n\r/\s]+)*)(\s*))";

// An application id that is not a string: the rest of the line after the key,
// up to a trailing comment.
constexpr std::string_view appIdByCodePattern =
    R"((^\s*applicationId(?:\s*=\s*|\s+))([^\s/](?:.*?[^\s])?)(\s*(?://.*)?\r?)$)";

// A variable name as a Gradle script writes one.
bool isVariableName(std::string_view text)
{
    if (text.empty() || (text.front() >= '0' && text.front() <= '9'))
        return false;
    for (const char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// The definition of `name` by a string in the script's own syntax: group 1
// ends with the opening quote, group 2 is the string, group 3 the closing quote.
std::string variableDefinitionPattern(AppBuildGradle::Language language, std::string_view name)
{
    if (language == AppBuildGradle::Language::kotlin)
        return R"((^\s*(?:(?:private|internal|const)\s+)*va[lr]\s+)" + std::string(name) +
               R"(\s*(?::\s*String\s*)?=\s*")([^"$]+)("))";
    return R"((^\s*(?:def|String|final)\s+)" + std::string(name) +
           R"(\s*=\s*(?:"(?=[^"$]+")|'(?=[^']+')))((?<=")[^"$]+|(?<=')[^']+)(["']))";
}

std::optional<std::string> lineBreakRule(std::string_view value)
{
    if (value.find('\n') != std::string_view::npos)
        return "cannot contain a line break";
    return std::nullopt;
}

// The application id stands between quotes of its own.
std::optional<std::string> appIdRule(std::string_view value, const SettingValue& read)
{
    if (std::optional<std::string> broken = lineBreakRule(value))
        return broken;
    if (value.empty())
        return "cannot be empty";
    if (read.quote && value.find(read.quote) != std::string_view::npos)
        return std::string("cannot contain ") + read.quote;
    return androidApplicationIdRule(value);
}

// The versions end at a comma or a slash, in Groovy at a semicolon too.
template <bool groovy>
std::optional<std::string> endsRule(std::string_view value)
{
    if (value.find_first_of(groovy ? ",;/" : ",/") != std::string_view::npos)
        return groovy ? "cannot contain a comma, a semicolon or a slash" : "cannot contain a comma or a slash";
    return std::nullopt;
}

template <bool groovy>
std::optional<std::string> versionNameRule(std::string_view value, const SettingValue&)
{
    if (std::optional<std::string> broken = lineBreakRule(value))
        return broken;
    return endsRule<groovy>(value);
}

template <bool groovy>
std::optional<std::string> versionCodeRule(std::string_view value, const SettingValue& read)
{
    if (std::optional<std::string> broken = lineBreakRule(value))
        return broken;
    if (value.empty())
        return "cannot be empty";
    if (std::optional<std::string> broken = endsRule<groovy>(value))
        return broken;
    if (value.find_first_of(" \t") == 0)
        return "cannot begin with a blank";
    if (groovy && (value.back() == ' ' || value.back() == '\t'))
        return "cannot end with a blank";
    // A reference (flutter.versionCode, the older template's
    // flutterVersionCode) is what the build reads the number from, and stays
    // one; so does the name the script held. Any other bare name would fail
    // the build for want of a definition.
    if (isIdentifierPath(value)) {
        if (value.find('.') != std::string_view::npos || value == "flutterVersionCode" || value == read.loaded)
            return std::nullopt;
        return "must be a whole number from 1 to 2100000000, or a reference such as flutter.versionCode";
    }
    return androidVersionCodeRule(value);
}

// A version name written anew keeps the quotes of the one read, or takes
// those of the application id when it had none.
void versionNameTakesTheIdsQuote(std::vector<SettingValue>& values)
{
    if (!values[1].quote)
        values[1].quote = values[0].quote;
}

// The values of flavours and build types are theirs, not the app's default ones.
template <CommentSyntax syntax>
std::vector<CommentRanges::Range> flavourBlocksOf(std::string_view text)
{
    return flavourBlocks(text, syntax);
}

// The app's name given by resValue in the default config: group 1 ends with
// the opening quote, a look-ahead having made sure that the same quote closes
// the string and that it holds no template; group 2 runs up to that quote.
std::string labelPattern(std::string_view name)
{
    std::string escaped;
    for (const char c : name) {
        if (c == '.')
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    return R"(((?:^|[^\w.])resValue\s*\(?\s*(?:"string"|'string')\s*,\s*(?:")" + escaped + R"("|')" + escaped +
           R"(')\s*,\s*(?:"(?=(?:[^"\\$\r\n]|\\.)*")|'(?=(?:[^'\\\r\n]|\\.)*')))((?<=")(?:[^"\\$\r\n]|\\.)*|(?<=')(?:[^'\\\r\n]|\\.)*)(["']))";
}

// The build hands the name to the resource compiler, which reads backslashes
// and double quotes as escapes and a leading @ or ? as a reference.
std::optional<std::string> labelRule(std::string_view value, const SettingValue&)
{
    if (std::optional<std::string> broken = lineBreakRule(value))
        return broken;
    if (value.empty())
        return "cannot be empty";
    if (value.find_first_of("\\\"") != std::string_view::npos)
        return "cannot contain \\ or \": the resource compiler would read them as escapes";
    if (value.front() == '@' || value.front() == '?')
        return "cannot begin with @ or ?: the resource compiler would read a reference";
    return std::nullopt;
}

CommentSyntax commentSyntax(AppBuildGradle::Language language)
{
    return language == AppBuildGradle::Language::kotlin ? CommentSyntax::kotlin : CommentSyntax::groovy;
}

// A copy of `description` whose texts (its path, the literal and the key of
// a setting made for the script) are held by a storage of its own.
std::shared_ptr<OwnedDescription::Storage> ownedCopy(const FileDescription& description,
                                                     const OwnedDescription::Storage* from = nullptr)
{
    auto storage = std::make_shared<OwnedDescription::Storage>();
    storage->path = std::string(description.path);
    storage->description = description;
    storage->description.path = storage->path;
    if (from) {
        storage->literal = from->literal;
        storage->key = from->key;
        for (LineSetting& setting : storage->description.settings) {
            if (!from->literal.empty() && setting.literal.data() == from->literal.data())
                setting.literal = storage->literal;
            if (!from->key.empty() && setting.definition.key.data() == from->key.data())
                setting.definition.key = storage->key;
        }
    }
    return storage;
}

FileDescription script(AppBuildGradle::Language language)
{
    const bool kotlin = language == AppBuildGradle::Language::kotlin;
    const Escaping versionNameEscaping = kotlin ? Escaping::kotlinValue : Escaping::groovyValue;
    return FileDescription{
        .path = kotlin ? AppBuildGradle::filePath : AppBuildGradle::groovyFilePath,
        .source = SettingSource::android,
        .settings =
            {
                {.definition = {Setting::applicationId, "applicationId", &appIdRule},
                 .literal = "applicationId",
                 .pattern = linePattern(kotlin ? kotlinAppIdPattern : groovyAppIdPattern)},
                {.definition = {Setting::visibleVersion, "versionName",
                                kotlin ? &versionNameRule<false> : &versionNameRule<true>},
                 .literal = "versionName",
                 .pattern = linePattern(kotlin ? kotlinVersionNamePattern : groovyVersionNamePattern),
                 .escaping = versionNameEscaping,
                 .fromPubspec = {"flutter.versionName", "flutterVersionName"}},
                {.definition = {Setting::internalVersion, "versionCode",
                                kotlin ? &versionCodeRule<false> : &versionCodeRule<true>},
                 .literal = "versionCode",
                 .pattern = linePattern(kotlin ? kotlinVersionCodePattern : groovyVersionCodePattern),
                 .fromPubspec = {"flutter.versionCode",
                                 kotlin ? "flutterVersionCode.toInt()" : "flutterVersionCode.toInteger()"}},
            },
        .scan = LineScan::onePerLine,
        .comments = kotlin ? CommentSyntax::kotlin : CommentSyntax::groovy,
        .otherValues = kotlin ? &flavourBlocksOf<CommentSyntax::kotlin> : &flavourBlocksOf<CommentSyntax::groovy>,
        .afterRead = &versionNameTakesTheIdsQuote,
    };
}

}  // namespace

const FileDescription& AppBuildGradle::description(Language language)
{
    static const FileDescription kotlin = script(Language::kotlin);
    static const FileDescription groovy = script(Language::groovy);
    return language == Language::kotlin ? kotlin : groovy;
}

AppBuildGradle::AppBuildGradle(Passkey, Language language, std::shared_ptr<const std::string> content)
    : LineSettingsFile(description(language), std::move(content))
    , _language(language)
{}

AppBuildGradle::AppBuildGradle(Passkey, Language language, std::shared_ptr<const Storage> storage,
                               std::shared_ptr<const std::string> content, std::optional<std::string> appIdVariable)
    : OwnedDescription{std::move(storage)}
    , LineSettingsFile(OwnedDescription::storage->description, std::move(content))
    , _language(language)
    , _appIdVariable(std::move(appIdVariable))
{}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::withAppIdByCode(Language language, const FileDescription& plain,
                                                                      std::shared_ptr<const std::string> content)
{
    const LineSetting& appId = plain.settings[appIdIndex];
    const auto describedBy = [&](std::string_view pattern, Escaping escaping) {
        auto storage = ownedCopy(plain);
        LineSetting& setting = storage->description.settings[appIdIndex];
        setting.pattern = linePattern(pattern);
        setting.escaping = escaping;
        return storage;
    };
    // Where the id stands when it is not a string.
    const auto byCode = describedBy(appIdByCodePattern, Escaping::plain);
    std::optional<std::string> variable;
    try {
        auto record = std::make_shared<const AppBuildGradle>(Passkey{}, language, byCode, content, std::nullopt);
        if (!isVariableName(record->appId()))
            return markedReadOnly(*record, appIdIndex, "set by code in " + std::string(plain.path));
        variable = record->appId();
    } catch (const NotFoundError&) {
        return nullptr;
    }
    // A variable the script defines by a string gives the id, and takes an edit.
    auto definition = describedBy(variableDefinitionPattern(language, *variable), appId.escaping);
    definition->literal = *variable;
    definition->description.settings[appIdIndex].literal = definition->literal;
    try {
        return std::make_shared<const AppBuildGradle>(Passkey{}, language, definition, content, variable);
    } catch (const NotFoundError&) {
    }
    auto record = std::make_shared<const AppBuildGradle>(Passkey{}, language, byCode, content, std::nullopt);
    return markedReadOnly(*record, appIdIndex,
                          "set by code in " + std::string(plain.path) + ": " + *variable +
                              " is not defined by a string there");
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::withAppIdPerFlavour(Language language,
                                                                          const FileDescription& plain,
                                                                          std::shared_ptr<const std::string> content)
{
    const std::vector<AndroidFlavour> flavours = readAndroidFlavours(*content, commentSyntax(language));
    std::string list;
    for (const AndroidFlavour& flavour : flavours) {
        if (flavour.applicationId)
            list += (list.empty() ? "" : ", ") + flavour.name + " " + *flavour.applicationId;
    }
    if (list.empty())
        return nullptr;
    auto storage = ownedCopy(plain);
    storage->description.settings[appIdIndex].optional = true;
    std::shared_ptr<const AppBuildGradle> record;
    try {
        record = std::make_shared<const AppBuildGradle>(Passkey{}, language, storage, content, std::nullopt);
    } catch (const NotFoundError&) {
        return nullptr;
    }
    if (record->value(appIdIndex).isFound())
        return nullptr;
    return markedReadOnly(*record, appIdIndex, "set per flavour: " + list);
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::read(Language language, std::string_view path,
                                                           std::shared_ptr<const std::string> content)
{
    // The module's own script is read by the shared description; a script of
    // another name (a flavour's) by a copy that names it.
    std::shared_ptr<Storage> named;
    if (path != description(language).path) {
        named = ownedCopy(description(language));
        named->path = std::string(path);
        named->description.path = named->path;
    }
    const FileDescription& plain = named ? named->description : description(language);
    try {
        if (named)
            return std::make_shared<const AppBuildGradle>(Passkey{}, language, named, content, std::nullopt);
        return std::make_shared<const AppBuildGradle>(Passkey{}, language, content);
    } catch (const NotFoundError&) {
        if (auto byCode = withAppIdByCode(language, plain, content))
            return byCode;
        if (auto perFlavour = withAppIdPerFlavour(language, plain, content))
            return perFlavour;
        throw;
    }
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::fromKts(std::shared_ptr<const std::string> content)
{
    return read(Language::kotlin, filePath, std::move(content));
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::fromGroovy(std::shared_ptr<const std::string> content)
{
    return read(Language::groovy, groovyFilePath, std::move(content));
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::edit(const Changes& changes) const
{
    std::vector<std::optional<std::string>> values = {changes.appId, changes.versionName, changes.versionCode};
    if (hasLabel())
        values.push_back(changes.label);
    return edited(*this, values);
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::withLabelString(std::string_view name) const
{
    auto storage = ownedCopy(LineSettingsFile::description(), OwnedDescription::storage.get());
    storage->key = "resValue " + std::string(name);
    storage->description.settings.push_back(LineSetting{
        .definition = {Setting::appName, storage->key, &labelRule},
        .literal = "resValue",
        .pattern = linePattern(labelPattern(name)),
        .escaping = Escaping::gradleString,
        .optional = true,
    });
    auto record = std::make_shared<AppBuildGradle>(Passkey{}, _language, storage, sharedContent(), _appIdVariable);
    for (size_t i = 0; i < labelIndex; ++i)
        record->showResolved(i, value(i).loaded, readOnlyReason(i));
    if (record->value(labelIndex).isFound())
        return record;
    // Only the flavours name the app: none of them is the app's name.
    std::string list;
    for (const AndroidFlavour& flavour : readAndroidFlavours(content(), commentSyntax(_language), name)) {
        if (flavour.appName)
            list += (list.empty() ? "" : ", ") + flavour.name + " \"" + *flavour.appName + "\"";
    }
    if (list.empty())
        return std::static_pointer_cast<const AppBuildGradle>(shared_from_this());
    return markedReadOnly(*record, labelIndex, "set per flavour: " + list);
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::withReadOnly(Setting setting, std::string reason) const
{
    for (size_t i = 0; i < values().size(); ++i) {
        if (this->setting(i) == setting)
            return markedReadOnly(*this, i, std::move(reason));
    }
    return std::static_pointer_cast<const AppBuildGradle>(shared_from_this());
}

std::vector<std::shared_ptr<const AppBuildGradle>>
sharedScriptValues(std::vector<std::shared_ptr<const AppBuildGradle>> scripts)
{
    if (scripts.size() < 2)
        return scripts;
    const auto valueOf = [](const AppBuildGradle& script, Setting setting) -> const SettingValue* {
        for (size_t i = 0; i < script.values().size(); ++i) {
            if (script.setting(i) == setting)
                return &script.value(i);
        }
        return nullptr;
    };
    for (const Setting setting :
         {Setting::applicationId, Setting::visibleVersion, Setting::internalVersion, Setting::appName}) {
        std::optional<std::string> reason;
        bool differ = false;
        bool any = false;
        std::string list;
        for (const auto& script : scripts) {
            const SettingValue* value = valueOf(*script, setting);
            const SettingValue* first = valueOf(*scripts.front(), setting);
            any = any || value;
            if (!value || !first || value->shown() != first->shown())
                differ = true;
            if (value && value->readOnly && !reason)
                reason = value->readOnly;
            list += (list.empty() ? "" : ", ") + std::string(script->path()) + " " +
                    (value ? "\"" + echoedValue(value->shown()) + "\"" : std::string("none"));
        }
        if (!any)
            continue;
        if (differ)
            reason = "differs between the flavours' scripts: " + list;
        if (!reason)
            continue;
        for (auto& script : scripts)
            script = script->withReadOnly(setting, *reason);
    }
    return scripts;
}

std::optional<std::string> AppBuildGradle::newRawVersionName() const
{
    const SettingValue& name = value(versionNameIndex);
    if (!name.pending)
        return std::nullopt;
    return name.encoded(*name.pending);
}

}  // namespace lockstep
