#include "fs/access/android_manifest.h"

#include "error.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/line_match.h"
#include "fs/access/line_text.h"
#include "fs/access/not_found_error.h"
#include "fs/access/value_escaping.h"

namespace lockstep {

namespace {

const EcmaRegex& _labelPattern()
{
    static const EcmaRegex pattern(R"((android:label\s*=\s*")([^"]+)("))");
    return pattern;
}

// Every match of the label pattern holds this text.
constexpr std::string_view labelKey = "android:label";

std::string labelReason(std::string_view label, const std::string* readBack)
{
    if (label.empty())
        return "cannot be empty";
    if (label.find('\n') != std::string_view::npos)
        return "cannot contain a line break";
    return readBackReason(readBack);
}

ValueProblem problem(const std::string& label, std::string reason)
{
    return ValueProblem{Setting::appName, SettingSource::android, std::string(AndroidManifest::filePath),
                        "android:label", label, std::move(reason)};
}

}  // namespace

AndroidManifest::AndroidManifest(Passkey, std::shared_ptr<const std::string> content, std::string loadedRawLabel,
                                 size_t labelLine)
    : _content(std::move(content))
    , _loadedRawLabel(std::move(loadedRawLabel))
    , _loadedLabel(decodeXmlText(_loadedRawLabel))
    , _labelLine(labelLine)
{
}

std::shared_ptr<const AndroidManifest> AndroidManifest::fromXml(std::shared_ptr<const std::string> content)
{
    std::shared_ptr<const AndroidManifest> record;
    forEachLineContaining(*content, labelKey, [&](size_t lineStart, std::string_view line) {
        const std::optional<EcmaRegex::Match> match = _labelPattern().search(line);
        if (!match)
            return true;
        record = std::make_shared<const AndroidManifest>(Passkey{}, content, std::string(match->group(line, 2)),
                                                         lineStart);
        return false;
    });
    if (!record)
        throw NotFoundError("android:label not found in xml", std::string(filePath) + ": android:label not found");
    return record;
}

std::shared_ptr<const AndroidManifest> AndroidManifest::edit(const std::string& label) const
{
    if (label == this->label())
        return shared_from_this();
    auto edited = std::make_shared<AndroidManifest>(*this);
    edited->_newLabel = label;
    return edited;
}

std::string AndroidManifest::updatedContent() const
{
    if (!isModified())
        return *_content;
    // The app's label is rewritten wherever it is repeated; a line whose first
    // label is another (an intent filter's, a receiver's) keeps it.
    const std::string written = escapeXmlText(label(), true);
    std::vector<std::pair<size_t, std::string>> rewritten;
    forEachLineContaining(*_content, labelKey, [&](size_t lineStart, std::string_view line) {
        const std::optional<EcmaRegex::Match> match = _labelPattern().search(line);
        if (match && decodeXmlText(match->group(line, 2)) == _loadedLabel)
            rewritten.emplace_back(lineStart, replaceValue(line, *match, written));
        return true;
    });
    return replaceLines(*_content, rewritten);
}

std::vector<ValueProblem> AndroidManifest::problems() const
{
    // The lines before the first label line stay as they are, so that line
    // decides alone what a later load reads.
    if (!isModified())
        return {};
    const std::string_view line = lineAt(*_content, _labelLine);
    const std::optional<EcmaRegex::Match> match = _labelPattern().search(line);
    if (!match)
        return {};  // not the record's own content; cannot happen
    const std::string rewritten = replaceValue(line, *match, escapeXmlText(label(), true));
    // A line break in the label would end the line there.
    const std::string_view lineRead = lineAt(rewritten, 0);
    std::optional<std::string> labelRead;
    if (const std::optional<EcmaRegex::Match> again = _labelPattern().search(lineRead))
        labelRead = decodeXmlText(again->group(lineRead, 2));
    if (labelRead == label())
        return {};
    return {problem(label(), labelReason(label(), labelRead ? &*labelRead : nullptr))};
}

std::vector<ValueProblem> AndroidManifest::readBackProblems(std::string_view updated) const
{
    std::shared_ptr<const AndroidManifest> again;
    try {
        again = fromXml(std::make_shared<const std::string>(updated));
    } catch (const Error&) {
    }
    if (again && again->label() == label())
        return {};
    return {problem(label(), labelReason(label(), again ? &again->label() : nullptr))};
}

}  // namespace lockstep
