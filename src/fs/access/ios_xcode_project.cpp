#include "fs/access/ios_xcode_project.h"

#include "error.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/line_match.h"
#include "fs/access/line_text.h"
#include "fs/access/not_found_error.h"
#include "fs/access/value_rules.h"

namespace lockstep {

namespace {

const EcmaRegex bundleIdPattern(R"((PRODUCT_BUNDLE_IDENTIFIER\s*=\s*)(\w+(?:\.(?!RunnerTests)\w+)*)(\.RunnerTests;|;))");

// The same in double quotes, where hyphens may stand too; the quotes belong to
// groups 1 and 3. A reference such as "$(APP_BUNDLE_ID)" does not match.
const EcmaRegex quotedBundleIdPattern(
    R"((PRODUCT_BUNDLE_IDENTIFIER\s*=\s*")([\w-]+(?:\.(?!RunnerTests)[\w-]+)*)(\.RunnerTests";|";))");

// The same without quotes, hyphens allowed.
const EcmaRegex hyphenatedBundleIdPattern(
    R"((PRODUCT_BUNDLE_IDENTIFIER\s*=\s*)([\w-]+(?:\.(?!RunnerTests)[\w-]+)*)(\.RunnerTests;|;))");

// Every match of the bundle id patterns holds this text; a project file of
// megabytes is thus scanned at the speed of a substring search.
constexpr std::string_view bundleIdKey = "PRODUCT_BUNDLE_IDENTIFIER";

using Form = IosXcodeProject::Form;

// The match of the line's identifier in the given form, if the line holds one.
std::optional<EcmaRegex::Match> matchLine(Form form, std::string_view line)
{
    if (form == Form::plain)
        return bundleIdPattern.search(line);
    if (std::optional<EcmaRegex::Match> quoted = quotedBundleIdPattern.search(line))
        return quoted;
    return hyphenatedBundleIdPattern.search(line);
}

// True when `id` is `base` followed by "." and a suffix.
bool isDottedExtension(std::string_view id, std::string_view base)
{
    return id.size() > base.size() + 1 && id.starts_with(base) && id[base.size()] == '.';
}

// The plain reason an identifier cannot be written, in the lines of either form.
template <Form form>
std::optional<std::string> bundleIdRule(std::string_view id, const SettingValue&)
{
    if (std::optional<std::string> broken = iosBundleIdRule(id))
        return broken;
    // Unquoted, the project file's syntax holds no hyphen.
    if (form == Form::plain && id.find('-') != std::string_view::npos)
        return "can hold only letters A to Z, digits and dots";
    if (id.front() == '.' || id.back() == '.' || id.find("..") != std::string_view::npos)
        return "must be names joined by single dots, like com.example.app";
    if (id.find(".RunnerTests") != std::string_view::npos)
        return "cannot have a part that begins with RunnerTests";
    return std::nullopt;
}

const SettingDefinition plainDefinition{Setting::applicationId, "PRODUCT_BUNDLE_IDENTIFIER", &bundleIdRule<Form::plain>};
const SettingDefinition quotedOrHyphenatedDefinition{Setting::applicationId, "PRODUCT_BUNDLE_IDENTIFIER",
                                         &bundleIdRule<Form::quotedOrHyphenated>};

// The identifier that `line`, rewritten with `written` in the place of its
// identifier, would show to a later load; nothing when it would not match.
std::optional<std::string> readAfterRewrite(Form form, std::string_view line, std::string_view written)
{
    const std::optional<EcmaRegex::Match> match = matchLine(form, line);
    if (!match)
        return std::nullopt;
    const std::string rewritten = replaceValue(line, *match, written);
    // A line break in the identifier would end the line there.
    const std::string_view lineRead = lineAt(rewritten, 0);
    const std::optional<EcmaRegex::Match> again = matchLine(form, lineRead);
    if (!again)
        return std::nullopt;
    return std::string(again->group(lineRead, 2));
}

// What a load reads: the first matching line's identifier and, when it is a
// dotted extension of identifiers on other matching lines, the shortest of them.
struct BundleIdScan {
    size_t firstLine = 0;
    std::string first;
    std::optional<size_t> baseLine;
    std::string base;
    bool anyUnquoted = false;  // some matching line holds its identifier without quotes

    const std::string& bundleId() const { return baseLine ? base : first; }
};

// Takes a view, so that the full check of a large updated text needs no copy.
std::optional<BundleIdScan> scanBundleIds(Form form, std::string_view text)
{
    std::optional<BundleIdScan> scan;
    forEachLineContaining(text, bundleIdKey, [&](size_t lineStart, std::string_view line) {
        const std::optional<EcmaRegex::Match> match = matchLine(form, line);
        if (!match)
            return true;
        const std::string_view id = match->group(line, 2);
        const bool unquoted = !match->group(line, 1).ends_with('"');
        if (!scan) {
            scan.emplace();
            scan->firstLine = lineStart;
            scan->first = id;
        } else if (isDottedExtension(scan->first, id) && (!scan->baseLine || id.size() < scan->base.size())) {
            scan->baseLine = lineStart;
            scan->base = id;
        }
        scan->anyUnquoted = scan->anyUnquoted || unquoted;
        return true;
    });
    return scan;
}

// What a load reads, and in which form.
std::optional<std::pair<Form, BundleIdScan>> scanBundleIds(std::string_view text)
{
    for (const Form form : {Form::plain, Form::quotedOrHyphenated}) {
        if (std::optional<BundleIdScan> scan = scanBundleIds(form, text))
            return std::pair{form, std::move(*scan)};
    }
    return std::nullopt;
}

}  // namespace

IosXcodeProject::IosXcodeProject(Passkey, std::shared_ptr<const std::string> content, Form form,
                                 SettingValue bundleId, size_t firstLine, std::string firstSuffix, bool anyUnquoted)
    : SettingsRecord(filePath, SettingSource::ios, std::move(content), {std::move(bundleId)})
    , _form(form)
    , _firstLine(firstLine)
    , _firstSuffix(std::move(firstSuffix))
    , _anyUnquoted(anyUnquoted)
{
}

const SettingDefinition& IosXcodeProject::definition(size_t) const
{
    return _form == Form::plain ? plainDefinition : quotedOrHyphenatedDefinition;
}

std::shared_ptr<const IosXcodeProject> IosXcodeProject::fromPbxproj(std::shared_ptr<const std::string> content)
{
    std::optional<std::pair<Form, BundleIdScan>> found = scanBundleIds(*content);
    if (!found)
        throw NotFoundError("PRODUCT_BUNDLE_IDENTIFIER not found in pbxproj",
                            std::string(filePath) + ": PRODUCT_BUNDLE_IDENTIFIER not found");
    auto& [form, scan] = *found;
    std::string suffix = scan.baseLine ? scan.first.substr(scan.base.size()) : std::string();
    SettingValue bundleId = SettingValue::read(scan.bundleId(), scan.baseLine.value_or(scan.firstLine), Escaping::plain);
    return std::make_shared<const IosXcodeProject>(Passkey{}, content, form, std::move(bundleId), scan.firstLine,
                                                   std::move(suffix), scan.anyUnquoted);
}

std::string IosXcodeProject::updatedContent() const
{
    if (!isModified())
        return content();
    const std::string& loaded = loadedBundleId();
    // Every matching line gets the new identifier; the lines of app extensions
    // (the identifier read, a dot and a suffix) keep their suffix, as the test
    // target's lines keep ".RunnerTests" outside the identifier.
    std::vector<std::pair<size_t, std::string>> rewritten;
    forEachLineContaining(content(), bundleIdKey, [&](size_t lineStart, std::string_view line) {
        const std::optional<EcmaRegex::Match> match = matchLine(_form, line);
        if (!match)
            return true;
        const std::string_view id = match->group(line, 2);
        const std::string_view suffix =
            isDottedExtension(id, loaded) ? id.substr(loaded.size()) : std::string_view();
        rewritten.emplace_back(lineStart, replaceValue(line, *match, bundleId() + std::string(suffix)));
        return true;
    });
    return replaceLines(content(), rewritten);
}

std::vector<ValueProblem> IosXcodeProject::problems() const
{
    // What a later load reads depends on the first matching line and on the
    // line that carries the identifier read itself; the lines before the first
    // stay as they are.
    if (!isModified())
        return {};
    // Rewritten without hyphens, an unquoted line of the quoted-or-hyphenated
    // form becomes a plain one, and a later load then reads the plain lines
    // alone. Files of this form are small: the full check serves.
    if (_form == Form::quotedOrHyphenated && _anyUnquoted)
        return readBackProblems(updatedContent());
    const std::string firstWritten = bundleId() + _firstSuffix;
    const size_t baseLine = value(0).line;
    std::optional<std::string> read = readAfterRewrite(_form, lineAt(content(), _firstLine), firstWritten);
    if (read == firstWritten) {
        read = bundleId();
        if (baseLine != _firstLine)
            read = readAfterRewrite(_form, lineAt(content(), baseLine), bundleId());
    }
    const std::vector<std::optional<std::string>> readBack = {read};
    return problemsOf(&readBack);
}

std::vector<ValueProblem> IosXcodeProject::readBackProblems(std::string_view updated) const
{
    // A file of plain identifiers must stay one: its rules let through only
    // plain identifiers. A file of the other form is read as a later load reads it.
    std::optional<BundleIdScan> again;
    if (_form == Form::plain)
        again = scanBundleIds(Form::plain, updated);
    else if (std::optional<std::pair<Form, BundleIdScan>> found = scanBundleIds(updated))
        again = std::move(found->second);
    if (!again)
        return problemsOf(nullptr);
    const std::vector<std::optional<std::string>> read = {again->bundleId()};
    return problemsOf(&read);
}

}  // namespace lockstep
