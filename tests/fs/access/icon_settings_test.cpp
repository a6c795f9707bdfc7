/*
 * Tests for reading icon generator settings from YAML text, for finding the files that hold them,
 * and for rewriting one value in place. readIconSettings returns each scalar value with its key
 * path, its unquoted value, its raw text and that raw text's byte offset, or no settings when none
 * are found. findIconSettings gathers settings from the pubspec, the generator's root file and
 * flavour files. rewriteIconSetting uses a Value's offset and raw text to replace only those
 * bytes.
 */
#include "../../support/temp_project.h"
#include "fs/access/icon_settings.h"

#include <gtest/gtest.h>

using namespace lockstep;
using lockstep::testing::TempProject;

namespace {

// The settings' values as "key=value" lines, and each raw value is what stands at its offset.
std::string listed(const IconSettings& settings, std::string_view text)
{
    std::string out;
    for (const IconSettings::Value& v : settings.values) {
        // The raw text must stand at its offset exactly, since rewriting replaces those bytes and
        // no others.
        EXPECT_EQ(text.substr(v.offset, v.raw.size()), v.raw) << v.key;
        // Keys under nested maps come joined with "/", as in "web/image_path". A " (colour)" mark
        // shows which values are read as colours.
        out += v.key + "=" + v.value + (v.colour ? " (colour)" : "") + "\n";
    }
    return out;
}

}  // namespace

TEST(IconSettings, AreReadWhereverTheyStandWithTheirOffsets)
{
    struct Case {
        const char* what;
        const char* text;
        const char* section;
        const char* values;  // none: no settings
    } cases[] = {
        {"pubspec section, quoted, commented and nested",
         "name: shop\n"
         "flutter_launcher_icons:  # the generator's\n"
         "  android: \"launcher_icon\"\n"
         "  image_path: \"assets/icon/icon.png\"\n"
         "  adaptive_icon_background: '#1B5E20' # green\n"
         "  adaptive_icon_foreground: assets/icon/fg.png\n"
         "  web:\n"
         "    generate: true\n"
         "    image_path: assets/icon/web.png\n"
         "    background_color: \"#hexcode\"\n"
         "  windows:\n"
         "    image_path: assets/icon/win.png\n"
         "flutter:\n"
         "  uses-material-design: true\n",
         "flutter_launcher_icons",
         "image_path=assets/icon/icon.png\nadaptive_icon_background=#1B5E20 (colour)\n"
         "adaptive_icon_foreground=assets/icon/fg.png\nweb/image_path=assets/icon/web.png\n"
         "web/background_color=#hexcode (colour)\nwindows/image_path=assets/icon/win.png\n"},
        {"per-platform images under platforms",
         "icons_launcher:\n  image_path: a.png\n  platforms:\n    android:\n      enable: true\n"
         "      image_path: b.png\n    ios:\n      image_path: c.png\n",
         "icons_launcher", "image_path=a.png\nplatforms/android/image_path=b.png\nplatforms/ios/image_path=c.png\n"},
        {"a root file without a section, CRLF", "image_path_android: \"x/a.png\"\r\nimage_path_ios: x/i.png\r\n", "",
         "image_path_android=x/a.png\nimage_path_ios=x/i.png\n"},
        {"another section's keys are not the generator's",
         "flutter:\n  image_path: not/mine.png\nflutter_icons:\n  image_path: mine.png\n", "flutter_icons",
         "image_path=mine.png\n"},
        {"none", "name: shop\nversion: 1.0.0+1\n", "flutter_launcher_icons", nullptr},
        {"a list, a block scalar and a flow map are passed over",
         "flutter_launcher_icons:\n  image_path: |\n    multi\n  theme_color: [1, 2]\n  web: {image_path: x}\n",
         "flutter_launcher_icons", nullptr},
    };
    for (const Case& c : cases) {
        // An empty section name reads keys at the top level of the file, as a generator's own root
        // file holds them.
        const std::optional<IconSettings> settings = readIconSettings(c.text, "f.yaml", c.section);
        // A null expectation means no settings at all. That includes the case where every value is
        // a list, block scalar or flow map and so is passed over.
        if (!c.values) {
            EXPECT_FALSE(settings) << c.what;
            continue;
        }
        ASSERT_TRUE(settings) << c.what;
        EXPECT_EQ(listed(*settings, c.text), c.values) << c.what;
    }
}

TEST(IconSettings, AreFoundInThePubspecAndTheRootFilesOfFlavoursTheProjectHas)
{
    TempProject project("shop");
    project.write("flutter_launcher_icons-dev.yaml", "flutter_launcher_icons:\n  image_path: dev.png\n");
    project.write("flutter_launcher_icons-gone.yaml", "flutter_launcher_icons:\n  image_path: gone.png\n");
    project.write("icons_launcher.yaml", "image_path: root.png\n");
    // The order is pubspec first, then the root file, then the flavour files named in the last
    // argument. "gone" is not among them, so its file is skipped.
    const std::vector<IconSettings> found = findIconSettings(
        project.dir(), "flutter_icons:\n  image_path_ios: ios.png\n  image_path_android: android.png\n", {"dev"});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].file, "pubspec.yaml");
    // With both an iOS and an Android image in the pubspec, mainImage gives the iOS one here.
    EXPECT_EQ(found[0].mainImage()->value, "ios.png");
    EXPECT_EQ(found[1].file, "icons_launcher.yaml");
    EXPECT_EQ(found[1].section, "");
    EXPECT_EQ(found[2].file, "flutter_launcher_icons-dev.yaml");
    EXPECT_EQ(found[2].mainImage()->value, "dev.png");
}

TEST(IconSettings, AValueIsRewrittenInItsOwnQuotesAndEveryOtherByteKept)
{
    struct Case {
        const char* text;
        const char* newValue;
        const char* after;
    } cases[] = {
        {"a:\n  image_path: \"x.jpg\" # art\r\n", "x.png", "a:\n  image_path: \"x.png\" # art\r\n"},
        {"a:\n  image_path: 'x.jpg'\n", "it's.png", "a:\n  image_path: 'it''s.png'\n"},
        {"a:\n  image_path: x.jpg # art\n", "x.png", "a:\n  image_path: x.png # art\n"},
        // A plain colour would read as a comment.
        {"a:\n  adaptive_icon_background: bg.png\n", "#1B5E20", "a:\n  adaptive_icon_background: \"#1B5E20\"\n"},
    };
    for (const Case& c : cases) {
        const std::optional<IconSettings> settings = readIconSettings(c.text, "f.yaml", "a");
        ASSERT_TRUE(settings) << c.text;
        const std::string after = rewriteIconSetting(c.text, settings->values.front(), c.newValue);
        EXPECT_EQ(after, c.after);
        // Reading the result back gives the new value unquoted, so the quoting chosen is valid.
        EXPECT_EQ(readIconSettings(after, "f.yaml", "a")->values.front().value, c.newValue) << c.after;
    }
}
