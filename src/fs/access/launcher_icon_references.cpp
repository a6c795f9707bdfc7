/*
 * Reads and rewrites the launcher icon references of an Android manifest's <application> element
 * and of an Xcode project's app target. Every rewrite scans the text it is given again, then
 * splices the new bytes into the value ranges that scan reports, copying all other bytes through.
 * Reading an Xcode project that fails with lockstep::Error gives the default set name "AppIcon",
 * or the text unchanged, instead of an exception. The manifest functions use the first
 * <application> element and never add an attribute that is missing.
 */
#include "fs/access/launcher_icon_references.h"

#include "error.h"
#include "fs/access/xml_scan.h"

#include <algorithm>
#include <vector>

namespace lockstep {

// Accepts "@type/name" or "@+type/name" with no ':' anywhere, so "@android:mipmap/x" is rejected.
// The type and name must both be non-empty, and the name may hold only letters, digits, '_' and
// '.'. For example, "@mipmap/ic_launcher" gives type "mipmap" and name "ic_launcher".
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

// Returns the first element named "application" in the scanned order, or nullptr when there is
// none.
const xml::Element* applicationElement(const std::vector<xml::Element>& all)
{
    for (const xml::Element& element : all) {
        if (element.name == "application")
            return &element;
    }
    return nullptr;
}

}  // namespace

// A missing <application> element or attribute leaves that field at its default.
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

namespace {

// The text with the <application> element's attribute value set to `value`.
std::string rewriteApplicationAttribute(std::string_view manifest, std::string_view name, std::string_view value)
{
    const std::vector<xml::Element> all = xml::elements(manifest);
    const xml::Element* application = applicationElement(all);
    const xml::Attribute* attribute = application ? application->attribute(name) : nullptr;
    // Without the element or the attribute, the text comes back unchanged; the attribute is never
    // added.
    if (!attribute)
        return std::string(manifest);
    // Only the bytes between valueBegin and valueEnd are replaced, and `value` is spliced in as
    // given, with no escaping.
    std::string out(manifest.substr(0, attribute->valueBegin));
    out.append(value);
    out.append(manifest.substr(attribute->valueEnd));
    return out;
}

}  // namespace

std::string rewriteManifestLauncherIcon(std::string_view manifest, std::string_view value)
{
    return rewriteApplicationAttribute(manifest, "android:icon", value);
}

std::string rewriteManifestRoundIcon(std::string_view manifest, std::string_view value)
{
    return rewriteApplicationAttribute(manifest, "android:roundIcon", value);
}

namespace {

constexpr std::string_view appIconKey = "ASSETCATALOG_COMPILER_APPICON_NAME";

// A set name as the file writes it: bare when its syntax takes it so, as
// Xcode writes it, else in quotes.
std::string encodedSetName(std::string_view name)
{
    // A name is written bare only when it is non-empty and made only of letters, digits, '_' and
    // '.'. "AppIcon" stays bare, while "App Icon" is written as "\"App Icon\"" with quotes and
    // backslashes escaped.
    bool bare = !name.empty();
    for (const char c : name) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.'))
            bare = false;
    }
    if (bare)
        return std::string(name);
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

}  // namespace

// Falls back to "AppIcon" when there is no app target, no Release configuration, no setting, or a
// setting that is a list or empty.
std::string releaseAppIconName(const xcode::ProjectStructure& structure)
{
    const xcode::Target* app = structure.appTarget();
    const xcode::BuildConfiguration* release = app ? app->releaseConfiguration() : nullptr;
    const xcode::BuildSetting* setting = release ? release->setting(appIconKey) : nullptr;
    if (!setting || setting->isList || setting->value.empty())
        return "AppIcon";
    return setting->value;
}

std::string releaseAppIconName(std::string_view projectFile)
{
    try {
        // A project that fails to parse gives the same "AppIcon" fallback.
        return releaseAppIconName(xcode::readProjectStructure(projectFile));
    } catch (const Error&) {
        return "AppIcon";
    }
}

std::string rewriteXcodeAppIconName(std::string_view projectFile, std::string_view from, std::string_view to)
{
    xcode::ProjectStructure structure;
    try {
        structure = xcode::readProjectStructure(projectFile);
    } catch (const Error&) {
        return std::string(projectFile);
    }
    const xcode::Target* app = structure.appTarget();
    // With no app target, or with `from` equal to `to`, there is nothing to change, so the text is
    // returned as read.
    if (!app || from == to)
        return std::string(projectFile);
    std::vector<std::pair<size_t, size_t>> ranges;
    // Only the app target's configurations are scanned, and only single values exactly equal to
    // `from` are rewritten; list values are skipped.
    for (const xcode::BuildConfiguration& c : app->configurations) {
        const xcode::BuildSetting* setting = c.setting(appIconKey);
        if (setting && !setting->isList && setting->value == from)
            ranges.emplace_back(setting->valueBegin, setting->valueEnd);
    }
    // Sorting by offset lets a single forward copy splice every range. A range that begins before
    // `copied` overlaps one already written and is skipped.
    std::sort(ranges.begin(), ranges.end());
    const std::string written = encodedSetName(to);
    std::string out;
    // The reservation is only a size hint; it makes no difference to the text produced.
    out.reserve(projectFile.size() + ranges.size() * written.size());
    size_t copied = 0;
    for (const auto& [begin, end] : ranges) {
        if (begin < copied)
            continue;  // one configuration listed twice
        out.append(projectFile.substr(copied, begin - copied));
        out.append(written);
        copied = end;
    }
    out.append(projectFile.substr(copied));
    return out;
}

}  // namespace lockstep
