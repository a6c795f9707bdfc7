#include "fs/access/icon_settings.h"

#include "fs/access/text_file.h"
#include "fs/access/yaml_scan.h"

#include <array>

namespace lockstep {

namespace {

constexpr std::array<std::string_view, 3> sections = {"flutter_launcher_icons", "flutter_icons", "icons_launcher"};

void collect(const std::vector<YamlEntry>& entries, const std::string& prefix, IconSettings& out)
{
    for (const YamlEntry& entry : entries) {
        const std::string key = prefix.empty() ? entry.key : prefix + "/" + entry.key;
        if (!entry.children.empty())
            collect(entry.children, key, out);
        else if (entry.value && !entry.value->empty() && isIconSettingsKey(entry.key))
            out.values.push_back({key, *entry.value, entry.valueOffset, *entry.raw, entry.value->starts_with('#')});
    }
}

}  // namespace

bool isIconSettingsKey(std::string_view key)
{
    static constexpr std::array<std::string_view, 8> keys = {"image_path",
                                                             "image_path_android",
                                                             "image_path_ios",
                                                             "adaptive_icon_foreground",
                                                             "adaptive_icon_background",
                                                             "adaptive_icon_monochrome",
                                                             "background_color",
                                                             "theme_color"};
    for (const std::string_view known : keys) {
        if (key == known)
            return true;
    }
    return false;
}

const IconSettings::Value* IconSettings::mainImage() const
{
    const Value* first = nullptr;
    for (const Value& value : values) {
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
    if (section.empty()) {
        collect(top, {}, settings);
    } else if (const YamlEntry* entry = findYamlEntry(top, section)) {
        collect(entry->children, {}, settings);
    }
    if (settings.values.empty())
        return std::nullopt;
    return settings;
}

std::vector<IconSettings> findIconSettings(const std::filesystem::path& projectDir, std::string_view pubspec,
                                           const std::vector<std::string>& flavours)
{
    std::vector<IconSettings> found;
    for (const std::string_view section : sections) {
        if (std::optional<IconSettings> settings = readIconSettings(pubspec, "pubspec.yaml", section))
            found.push_back(std::move(*settings));
    }
    std::vector<std::string> files = {"flutter_launcher_icons.yaml", "icons_launcher.yaml"};
    for (const std::string& flavour : flavours)
        files.push_back("flutter_launcher_icons-" + flavour + ".yaml");
    for (const std::string& file : files) {
        std::error_code ec;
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
        if (!sectioned) {
            if (std::optional<IconSettings> settings = readIconSettings(text, file))
                found.push_back(std::move(*settings));
        }
    }
    return found;
}

}  // namespace lockstep
