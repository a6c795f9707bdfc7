#include "fs/access/launcher_icon_references.h"

#include "fs/access/ecma_regex.h"
#include "fs/access/text_file.h"
#include "fs/access/xml_scan.h"

#include <vector>

namespace lockstep {

std::optional<ResourceReference> ResourceReference::parse(std::string_view value)
{
    if (value.size() < 2 || value[0] != '@' || value.find(':') != std::string_view::npos)
        return std::nullopt;
    const size_t slash = value.find('/');
    if (slash == std::string_view::npos || slash == 1 || slash + 1 >= value.size())
        return std::nullopt;
    ResourceReference ref{std::string(value.substr(1, slash - 1)), std::string(value.substr(slash + 1))};
    if (ref.type.front() == '+')
        ref.type.erase(0, 1);
    for (char c : ref.name) {
        if (!(c == '_' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return std::nullopt;
    }
    return ref;
}

namespace {

const xml::Element* applicationElement(const std::vector<xml::Element>& all)
{
    for (const xml::Element& element : all) {
        if (element.name == "application")
            return &element;
    }
    return nullptr;
}

}  // namespace

ManifestLauncherIcons readManifestLauncherIcons(std::string_view manifest)
{
    ManifestLauncherIcons icons;
    const std::vector<xml::Element> all = xml::elements(manifest);
    if (const xml::Element* application = applicationElement(all)) {
        if (const xml::Attribute* icon = application->attribute("android:icon"))
            icons.icon = std::string(icon->value);
        if (const xml::Attribute* round = application->attribute("android:roundIcon"))
            icons.roundIcon = std::string(round->value);
    }
    return icons;
}

std::string rewriteManifestLauncherIcon(std::string_view manifest, std::string_view value)
{
    // An attribute in double quotes whose value may hold backslash-escaped quotes.
    static const EcmaRegex iconAttributePattern(R"re(android:icon="[^"]*(\\"[^"]*)*")re");
    const std::string replacement = "android:icon=\"" + std::string(value) + "\"";
    return rewriteLines(manifest, [&](std::string_view line) -> std::optional<std::string> {
        if (line.find("android:icon") == std::string_view::npos)
            return std::nullopt;
        return iconAttributePattern.replaceAll(line, replacement);
    });
}

std::string rewriteManifestRoundIcon(std::string_view manifest, std::string_view value)
{
    const std::vector<xml::Element> all = xml::elements(manifest);
    const xml::Element* application = applicationElement(all);
    const xml::Attribute* round = application ? application->attribute("android:roundIcon") : nullptr;
    if (!round)
        return std::string(manifest);
    std::string out(manifest.substr(0, round->valueBegin));
    out.append(value);
    out.append(manifest.substr(round->valueEnd));
    return out;
}

namespace {

// The body of the object `id` (the text between its braces), found by its
// definition "ID ... = {"; strings in quotes are skipped while matching braces.
std::optional<std::string_view> objectBody(std::string_view text, std::string_view id)
{
    size_t pos = 0;
    while ((pos = text.find(id, pos)) != std::string_view::npos) {
        size_t at = pos + id.size();
        const bool wordStart = pos == 0 || text[pos - 1] == '\t' || text[pos - 1] == ' ' || text[pos - 1] == '\n';
        pos = at;
        if (!wordStart)
            continue;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (text.substr(at, 2) == "/*") {
            const size_t close = text.find("*/", at);
            if (close == std::string_view::npos)
                return std::nullopt;
            at = close + 2;
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
                ++at;
        }
        if (text.substr(at, 1) != "=")
            continue;
        ++at;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (text.substr(at, 1) != "{")
            continue;
        const size_t bodyBegin = at + 1;
        int depth = 1;
        for (size_t i = bodyBegin; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                for (++i; i < text.size() && text[i] != '"'; ++i) {
                    if (text[i] == '\\')
                        ++i;
                }
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                return text.substr(bodyBegin, i - bodyBegin);
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The value of "key = value;" in `body`, quotes taken off.
std::optional<std::string> settingValue(std::string_view body, std::string_view key)
{
    size_t pos = 0;
    while ((pos = body.find(key, pos)) != std::string_view::npos) {
        size_t at = pos + key.size();
        const bool wordStart = pos == 0 || body[pos - 1] == '\t' || body[pos - 1] == ' ' || body[pos - 1] == '\n' ||
                               body[pos - 1] == '{' || body[pos - 1] == ';';
        pos = at;
        if (!wordStart)
            continue;
        while (at < body.size() && (body[at] == ' ' || body[at] == '\t'))
            ++at;
        if (body.substr(at, 1) != "=")
            continue;
        ++at;
        while (at < body.size() && (body[at] == ' ' || body[at] == '\t'))
            ++at;
        if (body.substr(at, 1) == "\"") {
            const size_t close = body.find('"', at + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            return std::string(body.substr(at + 1, close - at - 1));
        }
        const size_t semi = body.find(';', at);
        if (semi == std::string_view::npos)
            return std::nullopt;
        std::string_view value = body.substr(at, semi - at);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        return std::string(value);
    }
    return std::nullopt;
}

// The identifiers listed as "ID /* Comment */," between the parentheses of
// "key = ( ... );", each with its comment.
std::vector<std::pair<std::string, std::string>> listedObjects(std::string_view body, std::string_view key)
{
    std::vector<std::pair<std::string, std::string>> out;
    const size_t keyAt = body.find(key);
    if (keyAt == std::string_view::npos)
        return out;
    const size_t open = body.find('(', keyAt);
    const size_t close = body.find(')', keyAt);
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return out;
    std::string_view list = body.substr(open + 1, close - open - 1);
    size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && (list[at] == ' ' || list[at] == '\t' || list[at] == '\n' || list[at] == '\r' ||
                                    list[at] == ','))
            ++at;
        const size_t idBegin = at;
        while (at < list.size() && list[at] != ' ' && list[at] != '\t' && list[at] != ',' && list[at] != '\n')
            ++at;
        if (at == idBegin)
            break;
        std::string id(list.substr(idBegin, at - idBegin));
        std::string comment;
        while (at < list.size() && (list[at] == ' ' || list[at] == '\t'))
            ++at;
        if (list.substr(at, 2) == "/*") {
            const size_t end = list.find("*/", at);
            if (end == std::string_view::npos)
                break;
            std::string_view c = list.substr(at + 2, end - at - 2);
            while (!c.empty() && c.front() == ' ')
                c.remove_prefix(1);
            while (!c.empty() && c.back() == ' ')
                c.remove_suffix(1);
            comment = std::string(c);
            at = end + 2;
        }
        out.emplace_back(std::move(id), std::move(comment));
    }
    return out;
}

}  // namespace

std::string releaseAppIconName(std::string_view projectFile)
{
    const std::string fallback = "AppIcon";
    // The Runner target names its configuration list in a comment:
    // buildConfigurationList = ID /* Build configuration list for PBXNativeTarget "Runner" */;
    static constexpr std::string_view marker = "/* Build configuration list for PBXNativeTarget \"Runner\" */;";
    const size_t markerAt = projectFile.find(marker);
    if (markerAt == std::string_view::npos)
        return fallback;
    const size_t keyAt = projectFile.rfind("buildConfigurationList", markerAt);
    if (keyAt == std::string_view::npos)
        return fallback;
    const std::optional<std::string> listId =
        settingValue(projectFile.substr(keyAt, markerAt + marker.size() - keyAt), "buildConfigurationList");
    if (!listId)
        return fallback;
    std::string id = *listId;
    if (const size_t space = id.find_first_of(" \t"); space != std::string::npos)
        id.resize(space);
    const std::optional<std::string_view> list = objectBody(projectFile, id);
    if (!list)
        return fallback;
    for (const auto& [configurationId, comment] : listedObjects(*list, "buildConfigurations")) {
        const std::optional<std::string_view> configuration = objectBody(projectFile, configurationId);
        if (!configuration)
            continue;
        const std::optional<std::string> name = settingValue(*configuration, "name");
        if (name.value_or(comment) != "Release")
            continue;
        const std::optional<std::string> settings = [&]() -> std::optional<std::string> {
            const size_t at = configuration->find("buildSettings");
            if (at == std::string_view::npos)
                return std::nullopt;
            std::optional<std::string_view> body = objectBody(configuration->substr(at), "buildSettings");
            if (!body)
                return std::nullopt;
            return settingValue(*body, "ASSETCATALOG_COMPILER_APPICON_NAME");
        }();
        if (settings && !settings->empty())
            return *settings;
        return fallback;
    }
    return fallback;
}

std::string rewriteXcodeAppIconName(std::string_view projectFile, std::string_view name)
{
    static const EcmaRegex baseConfigurationPattern(R"re(.*/\* (.*).xcconfig \*/;)re");
    static const EcmaRegex appIconNamePattern(R"re(=(.*);)re");
    // A name with characters outside a plain word goes in quotes, as Xcode writes it.
    bool plain = !name.empty();
    for (char c : name) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' ||
              c == '.'))
            plain = false;
    }
    const std::string replacement = plain ? "= " + std::string(name) + ";" : "= \"" + std::string(name) + "\";";

    std::string out;
    out.reserve(projectFile.size() + 1);
    bool inSection = false;
    std::optional<std::string> configuration;
    auto handleLine = [&](std::string_view line) {
        if (line.find("/* Begin XCBuildConfiguration section */") != std::string_view::npos)
            inSection = true;
        if (line.find("/* End XCBuildConfiguration section */") != std::string_view::npos)
            inSection = false;
        if (inSection) {
            // The pattern cannot match a line without this text; most lines lack it.
            if (line.find("xcconfig */;") != std::string_view::npos) {
                if (std::optional<EcmaRegex::Match> match = baseConfigurationPattern.search(line))
                    configuration = std::string(match->group(line, 1));
            }
            if (configuration && line.find("ASSETCATALOG") != std::string_view::npos
                && line.find("APPICON_NAME") != std::string_view::npos) {
                out.append(appIconNamePattern.replaceAll(line, replacement));
                out.push_back('\n');
                return;
            }
        }
        out.append(line);
        out.push_back('\n');
    };

    // "\n", "\r\n" and a lone "\r" each end a line; text after the last line
    // end is a line of its own when it is not empty.
    size_t start = 0;
    while (start < projectFile.size()) {
        const size_t end = projectFile.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            handleLine(projectFile.substr(start));
            break;
        }
        handleLine(projectFile.substr(start, end - start));
        start = end + 1;
        if (projectFile[end] == '\r' && start < projectFile.size() && projectFile[start] == '\n')
            ++start;
    }
    // Lines joined with "\n" and one "\n" at the end: no lines at all give "\n".
    if (out.empty())
        out.push_back('\n');
    return out;
}

}  // namespace lockstep
