#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

// The settings an icon generator keeps in the project: in pubspec.yaml under
// a top-level flutter_launcher_icons:, flutter_icons: or icons_launcher:, or
// in a YAML file at the project's root (flutter_launcher_icons.yaml, one per
// flavour as flutter_launcher_icons-<flavour>.yaml, icons_launcher.yaml).
// They name the icon's source images and colours; the next run of that
// generator makes every icon from them.
struct IconSettings {
    // One image path or colour the settings name, where it stands.
    struct Value {
        std::string key;  // its path in the settings: "image_path", "web/image_path", "platforms/android/image_path"
        std::string value;
        size_t offset = 0;    // of its raw text in the file
        std::string raw;      // as written, quotes included
        bool colour = false;  // "#RRGGBB" rather than a path
        char quote = 0;       // the quote around it, if any
    };

    std::string file;           // relative to the project folder: "pubspec.yaml"
    std::string section;        // the top-level key the settings stand under; empty for the whole file
    std::vector<Value> values;  // in the order written

    // The image every platform's icon is made from: image_path, else the
    // first image the settings name.
    const Value* mainImage() const;
};

// The keys whose values are the icon's images and colours.
bool isIconSettingsKey(std::string_view key);

// What a value stands for, by the last element of its key: the image every
// icon is made from, an adaptive icon's layer, or something a replacement
// leaves alone (the web manifest's colours).
enum class IconSettingRole { image, foreground, background, monochrome, other };
IconSettingRole iconSettingRole(std::string_view key);
// The key takes a colour ("#RRGGBB"), a path, or either.
bool takesColour(std::string_view key);
bool takesPath(std::string_view key);

// `text` with `value` (as read from that very text) replaced by `newValue`,
// in the old value's quotes; a plain value that would not read back as
// written (a colour's '#' starts a comment) is double-quoted. Every other
// byte is kept.
std::string rewriteIconSetting(std::string_view text, const IconSettings::Value& value, std::string_view newValue);

// The settings in a YAML text: under `section` when given, else at its top level.
std::optional<IconSettings> readIconSettings(std::string_view text, std::string file, std::string_view section = {});

// Every place in the project that holds such settings: pubspec.yaml's
// sections, the root files, the flavour files only for `flavours` the
// project has. A file that cannot be read is passed over.
std::vector<IconSettings> findIconSettings(const std::filesystem::path& projectDir, std::string_view pubspec,
                                           const std::vector<std::string>& flavours);

}  // namespace lockstep
