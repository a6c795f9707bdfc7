/*
 * Finds the settings an icon generator keeps in a Flutter project's YAML files and rewrites single
 * values in them. findIconSettings tries each known section of pubspec.yaml and each root file;
 * readIconSettings scans one text, and collect flattens nested mappings into slash-joined keys,
 * keeping only leaves that isIconSettingsKey accepts. iconSettingRole classifies a key by its last
 * element, and rewriteIconSetting replaces one value's raw span in the text it was read from,
 * choosing quotes so that the value reads back.
 */
#include "fs/access/icon_settings.h"

#include "fs/access/text_file.h"
#include "fs/access/yaml_scan.h"

#include <array>

namespace lockstep {

namespace {

// The order here is the order in which sections of one file appear in findIconSettings' result.
constexpr std::array<std::string_view, 3> sections = {"flutter_launcher_icons", "flutter_icons", "icons_launcher"};

// Keys join the path of parents with '/': platforms, android, image_path gives
// "platforms/android/image_path". An entry with children is only descended into, never recorded
// itself; a leaf needs a non-empty value, and a value starting with '#' is marked as a colour.
void collect(const std::vector<YamlEntry>& entries, const std::string& prefix, IconSettings& out)
{
    for (const YamlEntry& entry : entries) {
        const std::string key = prefix.empty() ? entry.key : prefix + "/" + entry.key;
        if (!entry.children.empty())
            collect(entry.children, key, out);
        else if (entry.value && !entry.value->empty() && isIconSettingsKey(entry.key))
            out.values.push_back(
                {key, *entry.value, entry.valueOffset, *entry.raw, entry.value->starts_with('#'), entry.quote});
    }
}

}  // namespace

bool isIconSettingsKey(std::string_view key)
{
    // collect passes the last element only, so "background_color" and "theme_color" are accepted
    // at any depth even though their role is other.
    return iconSettingRole(key) != IconSettingRole::other || key == "background_color" || key == "theme_color";
}

IconSettingRole iconSettingRole(std::string_view key)
{
    // Only the part after the last '/' counts, so "web/image_path" has the image role.
    if (const size_t slash = key.rfind('/'); slash != std::string_view::npos)
        key.remove_prefix(slash + 1);
    struct Known {
        std::string_view key;
        IconSettingRole role;
    };
    static constexpr std::array<Known, 11> known = {{
        {"image_path", IconSettingRole::image},
        {"image_path_android", IconSettingRole::image},
        {"image_path_ios", IconSettingRole::image},
        {"favicon_path", IconSettingRole::image},
        {"adaptive_icon_foreground", IconSettingRole::foreground},
        {"adaptive_foreground_image", IconSettingRole::foreground},
        {"adaptive_icon_background", IconSettingRole::background},
        {"adaptive_background_color", IconSettingRole::background},
        {"adaptive_background_image", IconSettingRole::background},
        {"adaptive_icon_monochrome", IconSettingRole::monochrome},
        {"adaptive_monochrome_image", IconSettingRole::monochrome},
    }};
    for (const Known& k : known) {
        if (k.key == key)
            return k.role;
    }
    return IconSettingRole::other;
}

bool takesColour(std::string_view key)
{
    // A key may take both: "adaptive_icon_background" is a colour by this test and a path by
    // takesPath, while "adaptive_background_color" takes only a colour.
    return key.ends_with("adaptive_icon_background") || key.ends_with("_color");
}

bool takesPath(std::string_view key)
{
    const IconSettingRole role = iconSettingRole(key);
    return role != IconSettingRole::other && !key.ends_with("_color");
}

std::string rewriteIconSetting(std::string_view text, const IconSettings::Value& value, std::string_view newValue)
{
    std::string raw;
    char quote = value.quote;
    // A plain scalar that starts with a YAML indicator, or holds what ends or
    // comments a value, reads back as written only in quotes.
    const bool plainReadsBack = !newValue.empty() && newValue.find_first_of("#:'\"{}[],&*!|>%@`") != 0 &&
                                newValue.find(" #") == std::string_view::npos &&
                                newValue.find(": ") == std::string_view::npos && newValue.front() != ' ' &&
                                newValue.back() != ' ' && !newValue.ends_with(':');
    // A value needing quotes gets double quotes when it had none: "#FF0000" starts with an
    // indicator and is written as "\"#FF0000\"", and an empty value becomes "". A value that
    // already had quotes keeps them even when plain would do.
    if (!quote && !plainReadsBack)
        quote = '"';
    // In single quotes only a quote needs escaping, by doubling it: it's becomes 'it''s'.
    if (quote == '\'') {
        raw = "'";
        for (const char c : newValue) {
            raw += c;
            if (c == '\'')
                raw += '\'';
        }
        raw += '\'';
    } else if (quote == '"') {
        raw = "\"";
        for (const char c : newValue) {
            if (c == '"' || c == '\\')
                raw += '\\';
            raw += c;
        }
        raw += '"';
    } else {
        raw = std::string(newValue);
    }
    std::string out(text);
    // The offset and the raw length must come from this same text; the replacement may differ in
    // length, since nothing after it is indexed.
    out.replace(value.offset, value.raw.size(), raw);
    return out;
}

const IconSettings::Value* IconSettings::mainImage() const
{
    const Value* first = nullptr;
    for (const Value& value : values) {
        // Colours and any key containing "adaptive_icon" are skipped; only the exact top-level key
        // "image_path" wins at once, so "web/image_path" counts just as a first candidate.
        if (value.colour || value.key.find("adaptive_icon") != std::string::npos)
            continue;
        if (value.key == "image_path")
            return &value;
        if (!first)
            first = &value;
    }
    return first;
}

std::optional<IconSettings> readIconSettings(std::string_view text, std::string file, std::string_view section)
{
    const std::vector<YamlEntry> top = scanYamlMapping(text);
    IconSettings settings{std::move(file), std::string(section), {}};
    // An empty section reads the whole top level; a missing section leaves no values and so gives
    // none.
    if (section.empty()) {
        collect(top, {}, settings);
    } else if (const YamlEntry* entry = findYamlEntry(top, section)) {
        collect(entry->children, {}, settings);
    }
    // A section holding only unrelated keys is reported as none, not as an empty IconSettings.
    if (settings.values.empty())
        return std::nullopt;
    return settings;
}

std::vector<IconSettings> findIconSettings(const std::filesystem::path& projectDir, std::string_view pubspec,
                                           const std::vector<std::string>& flavours)
{
    std::vector<IconSettings> found;
    // The pubspec text is given by the caller, not read here; each section holding values becomes
    // its own entry, and its top level is never read whole.
    for (const std::string_view section : sections) {
        if (std::optional<IconSettings> settings = readIconSettings(pubspec, "pubspec.yaml", section))
            found.push_back(std::move(*settings));
    }
    std::vector<std::string> files = {"flutter_launcher_icons.yaml", "icons_launcher.yaml"};
    // Flavour files are looked for only for the flavours given, each named after its flavour.
    for (const std::string& flavour : flavours)
        files.push_back("flutter_launcher_icons-" + flavour + ".yaml");
    for (const std::string& file : files) {
        std::error_code ec;
        // A missing path, or one that is not a regular file or cannot be checked, is skipped, as
        // is a file whose read throws.
        if (!std::filesystem::is_regular_file(projectDir / file, ec))
            continue;
        std::string text;
        try {
            text = readTextFile(projectDir, file);
        } catch (const std::exception&) {
            continue;
        }
        // A root file holds the settings under the generator's key, or at its top level.
        bool sectioned = false;
        for (const std::string_view section : sections) {
            if (std::optional<IconSettings> settings = readIconSettings(text, file, section)) {
                found.push_back(std::move(*settings));
                sectioned = true;
            }
        }
        // A file is read at its top level only when none of the known sections holds values in it.
        if (!sectioned) {
            if (std::optional<IconSettings> settings = readIconSettings(text, file))
                found.push_back(std::move(*settings));
        }
    }
    return found;
}

}  // namespace lockstep
