#include "fs/access/macos_xcode_project.h"

#include "error.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/line_text.h"
#include "fs/access/name_rules.h"
#include "fs/access/not_found_error.h"
#include "fs/access/xcconfig_file.h"

namespace lockstep {

namespace {

// The file reference of the app the project builds: group 2 its name without
// ".app", in quotes when it holds characters a bare word cannot.
const EcmaRegex& _productReferencePattern()
{
    static const EcmaRegex pattern(R"((explicitFileType = wrapper\.application;.*?\bpath = "?)([^";\\]*?)(\.app"?;))");
    return pattern;
}

const SettingDefinition bundleIdSpec{Setting::applicationId, "PRODUCT_BUNDLE_IDENTIFIER", &appleBundleIdRule};
const SettingDefinition productNameSpec{Setting::appName, "product name", &bundleNameRule};

std::optional<SettingValue> productNameIn(std::string_view text)
{
    std::optional<SettingValue> found;
    forEachLineContaining(text, "wrapper.application", [&](size_t lineStart, std::string_view line) {
        if (const std::optional<EcmaRegex::Match> match = _productReferencePattern().search(line))
            found = SettingValue::read(match->group(line, 2), lineStart, Escaping::plain);
        return !found;
    });
    return found;
}

// A project file string: a bare word where it can be one, else in quotes.
std::string pbxprojString(std::string_view text)
{
    const bool bare = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
               c == '/' || c == ':' || c == '.' || c == '-';
    });
    return bare ? std::string(text) : "\"" + std::string(text) + "\"";
}

void replaceAll(std::string& line, std::string_view from, std::string_view to)
{
    for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
        line.replace(at, from.size(), to);
}

// Every place the project names the product `from`.app, named `to`.app.
std::string renameProduct(std::string_view text, const std::string& from, const std::string& to)
{
    std::vector<std::pair<size_t, std::string>> rewritten;
    forEachLineContaining(text, from + ".app", [&](size_t lineStart, std::string_view view) {
        std::string line(view);
        replaceAll(line, "/* " + from + ".app */", "/* " + to + ".app */");
        for (const std::string& old : {pbxprojString(from + ".app"), "\"" + from + ".app\""})
            replaceAll(line, "path = " + old + ";", "path = " + pbxprojString(to + ".app") + ";");
        if (line.find("TEST_HOST") != std::string::npos) {
            replaceAll(line, "/" + from + ".app/", "/" + to + ".app/");
            replaceAll(line, "/" + from + "\";", "/" + to + "\";");
        }
        if (line != view)
            rewritten.emplace_back(lineStart, std::move(line));
        return true;
    });
    return replaceLines(text, rewritten);
}

}  // namespace

namespace {

// The record's values: the id, the product's name, then the build setting lines _ids holds.
std::vector<SettingValue> valuesOf(const IosXcodeProject* ids, SettingValue name)
{
    std::vector<SettingValue> values = {ids ? ids->value(0) : SettingValue::missing(Escaping::plain), std::move(name)};
    for (size_t i = 1; ids && i < ids->values().size(); ++i)
        values.push_back(ids->value(i));
    return values;
}

}  // namespace

MacosXcodeProject::MacosXcodeProject(Passkey, std::shared_ptr<const std::string> content,
                                     std::shared_ptr<const IosXcodeProject> ids, SettingValue productName,
                                     bool overridesBundleId)
    : SettingsRecord(filePath, SettingSource::macos, std::move(content), valuesOf(ids.get(), std::move(productName)))
    , _ids(std::move(ids))
    , _overridesBundleId(overridesBundleId)
{}

const SettingDefinition& MacosXcodeProject::definition(size_t index) const
{
    if (index > productName)
        return _lineDefinitions->definitions[index - productName - 1];
    return index == bundleId ? bundleIdSpec : productNameSpec;
}

std::shared_ptr<const MacosXcodeProject>
MacosXcodeProject::fromPbxproj(std::shared_ptr<const std::string> content,
                               const std::optional<std::string>& buildSettingsId,
                               const std::optional<IosXcodeProject::ResolvedId>& resolvedId)
{
    // The project's structure read as for iOS: an id of its own is the app
    // target's Release one (resolved when written by reference). Without it
    // (the usual case: the app takes its id from the build settings file) the
    // lines that hold that id, or extend it, follow it.
    std::shared_ptr<const IosXcodeProject> ids;
    try {
        ids = resolvedId ? IosXcodeProject::fromPbxproj(content, filePath, SettingSource::macos, *resolvedId)
              : buildSettingsId
                  ? IosXcodeProject::fromPbxproj(content, filePath, SettingSource::macos, *buildSettingsId)
                  : IosXcodeProject::fromPbxproj(content, filePath, SettingSource::macos);
    } catch (const NotFoundError&) {
        // No line holds the id: the file may hold build setting lines all the same.
        ids = IosXcodeProject::withoutId(content, filePath, SettingSource::macos);
    }
    // A file without targets names no app target to override the id.
    if (ids->structure().targets.empty())
        ids = nullptr;
    SettingValue productName = productNameIn(*content).value_or(SettingValue::missing(Escaping::plain));
    const bool overrides = ids && ids->value(0).isFound() && !ids->isIdInherited();
    return std::make_shared<const MacosXcodeProject>(Passkey{}, std::move(content), std::move(ids),
                                                     std::move(productName), overrides);
}

std::shared_ptr<const MacosXcodeProject>
MacosXcodeProject::withBuildSettingLines(std::vector<IosXcodeProject::BuildSettingLine> lines) const
{
    if (!_ids)
        throw NotFoundError("build setting not found in pbxproj", std::string(filePath) + ": no targets");
    auto copy = std::make_shared<MacosXcodeProject>(Passkey{}, sharedContent(), _ids->withBuildSettingLines(lines),
                                                    value(productName), _overridesBundleId);
    // The definitions name their keys: the lines they view are kept with them.
    auto held = std::make_shared<LineDefinitions>();
    held->lines = std::move(lines);
    for (const IosXcodeProject::BuildSettingLine& line : held->lines)
        held->definitions.push_back(buildSettingDefinition(line.setting, line.key));
    copy->_lineDefinitions = std::move(held);
    return copy;
}

std::optional<size_t> MacosXcodeProject::buildSettingIndex(std::string_view key, std::string_view configurationId) const
{
    if (!_ids)
        return std::nullopt;
    const std::optional<size_t> index = _ids->buildSettingIndex(key, configurationId);
    return index ? std::optional(*index + 1) : std::nullopt;
}

std::shared_ptr<const MacosXcodeProject> MacosXcodeProject::editBuildSetting(size_t index,
                                                                             const std::string& value) const
{
    std::vector<std::optional<std::string>> changes(values().size());
    changes[index] = value;
    return edited(*this, changes);
}

std::shared_ptr<const IosXcodeProject> MacosXcodeProject::idsWithLines() const
{
    std::shared_ptr<const IosXcodeProject> ids = _ids;
    if (value(bundleId).isModified())
        ids = ids->edit(value(bundleId).shown());
    for (size_t i = productName + 1; i < values().size(); ++i) {
        if (value(i).isModified())
            ids = ids->editBuildSetting(i - 1, value(i).shown());
    }
    return ids;
}

std::string MacosXcodeProject::updatedContent() const
{
    if (!isModified())
        return content();
    bool idsModified = false;
    for (size_t i = 0; i < values().size(); ++i)
        idsModified = idsModified || (i != productName && value(i).isModified());
    std::string text = idsModified ? idsWithLines()->updatedContent() : content();
    const SettingValue& name = value(productName);
    if (name.isModified())
        text = renameProduct(text, name.loaded, name.shown());
    return text;
}

std::vector<ValueProblem> MacosXcodeProject::problems() const
{
    if (!isModified())
        return {};
    // A new value that breaks its rule is refused for that alone: the text it
    // would make may not read at all, which would blame the other value too.
    const std::vector<std::optional<std::string>> asShown = shownBy(values());
    if (std::vector<ValueProblem> broken = problemsOf(&asShown); !broken.empty())
        return broken;
    return readBackProblems(updatedContent());
}

std::vector<ValueProblem> MacosXcodeProject::readBackProblems(std::string_view updated) const
{
    std::vector<std::optional<std::string>> read(2);
    if (_ids) {
        read[bundleId] = _ids->edit(value(bundleId).shown())->idReadFrom(updated);
        try {
            for (std::optional<std::string>& line : _ids->buildSettingsReadFrom(updated))
                read.push_back(std::move(line));
        } catch (const Error&) {
            return problemsOf(nullptr);
        }
    } else {
        read[bundleId] = value(bundleId).shown();
    }
    if (const std::optional<SettingValue> name = productNameIn(updated))
        read[productName] = name->loaded;
    else if (!value(productName).isFound())
        read[productName] = value(productName).shown();
    return problemsOf(&read);
}

}  // namespace lockstep
