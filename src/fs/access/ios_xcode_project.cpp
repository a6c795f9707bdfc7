#include "fs/access/ios_xcode_project.h"

#include "error.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/line_match.h"
#include "fs/access/line_text.h"

namespace lockstep {

namespace {

const EcmaRegex& _bundleIdPattern()
{
    static const EcmaRegex pattern(R"((PRODUCT_BUNDLE_IDENTIFIER\s*=\s*)(\w+(?:\.(?!RunnerTests)\w+)*)(\.RunnerTests;|;))");
    return pattern;
}

// Every match of the bundle id pattern holds this text; a project file of
// megabytes is thus scanned at the speed of a substring search.
constexpr std::string_view bundleIdKey = "PRODUCT_BUNDLE_IDENTIFIER";

// True when `id` is `base` followed by "." and a suffix.
bool isDottedExtension(std::string_view id, std::string_view base)
{
    return id.size() > base.size() + 1 && id.starts_with(base) && id[base.size()] == '.';
}

bool isWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string bundleIdReason(std::string_view id, const std::string* readBack)
{
    if (id.empty())
        return "cannot be empty";
    for (const char c : id) {
        if (!isWordChar(c) && c != '.')
            return "can hold only letters A to Z, digits, underscores and dots";
    }
    if (id.front() == '.' || id.back() == '.' || id.find("..") != std::string_view::npos)
        return "must be names joined by single dots, like com.example.app";
    if (id.find(".RunnerTests") != std::string_view::npos)
        return "cannot have a part that begins with RunnerTests";
    return readBackReason(readBack);
}

ValueProblem problem(const std::string& bundleId, std::string reason)
{
    return ValueProblem{Setting::applicationId, SettingSource::ios, std::string(IosXcodeProject::filePath),
                        "PRODUCT_BUNDLE_IDENTIFIER", bundleId, std::move(reason)};
}

// The identifier that `line`, rewritten with `written` in the place of its
// identifier, would show to a later load; nothing when it would not match.
std::optional<std::string> readAfterRewrite(std::string_view line, std::string_view written)
{
    const std::optional<EcmaRegex::Match> match = _bundleIdPattern().search(line);
    if (!match)
        return std::nullopt;
    const std::string rewritten = replaceValue(line, *match, written);
    // A line break in the identifier would end the line there.
    const std::string_view lineRead = lineAt(rewritten, 0);
    const std::optional<EcmaRegex::Match> again = _bundleIdPattern().search(lineRead);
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

    const std::string& bundleId() const { return baseLine ? base : first; }
};

// Takes a view, so that the full check of a large updated text needs no copy.
std::optional<BundleIdScan> scanBundleIds(std::string_view text)
{
    std::optional<BundleIdScan> scan;
    forEachLineContaining(text, bundleIdKey, [&](size_t lineStart, std::string_view line) {
        const std::optional<EcmaRegex::Match> match = _bundleIdPattern().search(line);
        if (!match)
            return true;
        const std::string_view id = match->group(line, 2);
        if (!scan) {
            scan.emplace();
            scan->firstLine = lineStart;
            scan->first = id;
        } else if (isDottedExtension(scan->first, id) && (!scan->baseLine || id.size() < scan->base.size())) {
            scan->baseLine = lineStart;
            scan->base = id;
        }
        return true;
    });
    return scan;
}

}  // namespace

IosXcodeProject::IosXcodeProject(Passkey, std::shared_ptr<const std::string> content, std::string loadedBundleId,
                                 size_t firstLine, std::string firstSuffix, size_t baseLine)
    : _content(std::move(content))
    , _loadedBundleId(std::move(loadedBundleId))
    , _firstLine(firstLine)
    , _firstSuffix(std::move(firstSuffix))
    , _baseLine(baseLine)
{
}

std::shared_ptr<const IosXcodeProject> IosXcodeProject::fromPbxproj(std::shared_ptr<const std::string> content)
{
    std::optional<BundleIdScan> scan = scanBundleIds(*content);
    if (!scan)
        throw Error("PRODUCT_BUNDLE_IDENTIFIER not found in pbxproj");
    if (!scan->baseLine)
        return std::make_shared<const IosXcodeProject>(Passkey{}, content, std::move(scan->first), scan->firstLine,
                                                       "", scan->firstLine);
    std::string suffix = scan->first.substr(scan->base.size());
    return std::make_shared<const IosXcodeProject>(Passkey{}, content, std::move(scan->base), scan->firstLine,
                                                   std::move(suffix), *scan->baseLine);
}

std::shared_ptr<const IosXcodeProject> IosXcodeProject::edit(const std::string& bundleId) const
{
    if (bundleId == this->bundleId())
        return shared_from_this();
    auto edited = std::make_shared<IosXcodeProject>(*this);
    edited->_newBundleId = bundleId;
    return edited;
}

std::string IosXcodeProject::updatedContent() const
{
    if (!isModified())
        return *_content;
    // Every matching line gets the new identifier; the lines of app extensions
    // (the identifier read, a dot and a suffix) keep their suffix, as the test
    // target's lines keep ".RunnerTests" outside the identifier.
    std::vector<std::pair<size_t, std::string>> rewritten;
    forEachLineContaining(*_content, bundleIdKey, [&](size_t lineStart, std::string_view line) {
        const std::optional<EcmaRegex::Match> match = _bundleIdPattern().search(line);
        if (!match)
            return true;
        const std::string_view id = match->group(line, 2);
        const std::string_view suffix =
            isDottedExtension(id, _loadedBundleId) ? id.substr(_loadedBundleId.size()) : std::string_view();
        rewritten.emplace_back(lineStart, replaceValue(line, *match, bundleId() + std::string(suffix)));
        return true;
    });
    return replaceLines(*_content, rewritten);
}

std::vector<ValueProblem> IosXcodeProject::problems() const
{
    // What a later load reads depends on the first matching line and on the
    // line that carries the identifier read itself; the lines before the first
    // stay as they are.
    if (!isModified())
        return {};
    const std::string firstWritten = bundleId() + _firstSuffix;
    std::optional<std::string> read = readAfterRewrite(lineAt(*_content, _firstLine), firstWritten);
    bool readsBack = read == firstWritten;
    if (readsBack && _baseLine != _firstLine) {
        read = readAfterRewrite(lineAt(*_content, _baseLine), bundleId());
        readsBack = read == bundleId();
    }
    if (readsBack)
        return {};
    return {problem(bundleId(), bundleIdReason(bundleId(), read ? &*read : nullptr))};
}

std::vector<ValueProblem> IosXcodeProject::readBackProblems(std::string_view updated) const
{
    const std::optional<BundleIdScan> again = scanBundleIds(updated);
    if (again && again->bundleId() == bundleId())
        return {};
    return {problem(bundleId(), bundleIdReason(bundleId(), again ? &again->bundleId() : nullptr))};
}

}  // namespace lockstep
