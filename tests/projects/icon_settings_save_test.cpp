/*
 * Tests that a new icon, and chosen background or monochrome variants, follow through the icon
 * generator settings a project declares in pubspec.yaml, per-flavour flutter_launcher_icons files
 * and icons_launcher.yaml. Helpers build solid-colour PNGs, decode written files, print a pixel's
 * channels as text and list the files the save plan would write without saving. The tests check
 * several things. Settings are rewritten with only the changed values, and images land at the
 * paths the settings name, written as PNG. A path leaving the project is refused before any write,
 * and images the settings declare become the starting variant choices.
 */
#include "fs/icons/image.h"
#include "project_test_support.h"
#include "projects/project_edit.h"

#include <algorithm>

using namespace lockstep;
using namespace lockstep::testing;
namespace fs = std::filesystem;

namespace {

// A PNG of one colour, `width` x `height`, opaque.
std::string png(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    // Three bytes per pixel with no alpha channel, so width*height*3 samples and an opaque image.
    std::vector<uint8_t> samples;
    for (int i = 0; i < width * height; ++i)
        samples.insert(samples.end(), {red, green, blue});
    return Image(width, height, 3, std::move(samples)).encodePng();
}

Image decoded(const TempProject& p, std::string_view relative)
{
    return Image::decodeFile(p.path(relative));
}

// Joins every channel with commas and no trailing comma, so an RGB image gives three numbers and
// an RGBA image four, e.g. "200,40,10,255".
std::string rgbaAt(const Image& image, int x, int y)
{
    const uint8_t* pixel = image.pixel(x, y);
    std::string out;
    for (int c = 0; c < image.channels(); ++c)
        out += std::to_string(pixel[c]) + (c + 1 < image.channels() ? "," : "");
    return out;
}

// Plans the save and the icons with IconImages::named and keeps only each planned file's path;
// nothing is written.
std::vector<std::string> plannedFiles(const ValidProject& project)
{
    std::vector<std::string> files;
    for (const PlannedIconFile& file : planIcons(project, planSave(project), IconImages::named).files)
        files.push_back(file.path);
    return files;
}

// Exact string match, not a prefix or suffix test.
bool holds(const std::vector<std::string>& list, std::string_view item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST(IconSettingsFollow, ThePubspecNamesTheNewImageAsPngBesideItsJpegAndTheChosenColour)
{
    TempProject p("icon-settings-pubspec");
    TempProject sources;
    sources.write("new.png", png(40, 30, 200, 40, 10));
    const std::string pubspec = p.read("pubspec.yaml");

    // Only the version changes here; the expected pubspec below shows the build number +7 kept.
    auto project = applyEdit(*open(p), PubspecEdit{"2.1.0", std::nullopt});
    project = applyEdit(*project, AppIconEdit{sources.path("new.png").string()});
    project = applyEdit(*project, AppIconVariantEdit{IconVariant::background, "#336699"});
    // Planning alone already names the new PNG, the generated foreground layer and the rewritten
    // pubspec.
    const std::vector<std::string> listed = plannedFiles(*project);
    for (const char* file : {"assets/icon/icon.png", "assets/icon/foreground.png", "pubspec.yaml"})
        EXPECT_TRUE(holds(listed, file)) << file;

    ASSERT_TRUE(saveProject(*project));
    // The version and the settings in one text; the web colours, the
    // comment and every other byte as they were.
    EXPECT_EQ(p.read("pubspec.yaml"), replaced(pubspec, {{"version: 2.0.1+7", "version: 2.1.0+7"},
                                                         {"\"assets/icon/icon.jpg\"", "\"assets/icon/icon.png\""},
                                                         {"\"#1B5E20\"", "\"#336699\""},
                                                         {"'assets/icon/icon.jpg'", "'assets/icon/icon.png'"}}));
    EXPECT_EQ(p.read("assets/icon/icon.png"), sources.read("new.png"));  // the very file, at its own size
    // The old JPEG goes once the settings name the PNG.
    EXPECT_FALSE(p.exists("assets/icon/icon.jpg"));
    // The foreground is the image in the middle two thirds of its layer, as
    // the adaptive icon's is.
    const Image foreground = decoded(p, "assets/icon/foreground.png");
    // The 40x30 source fills the middle two thirds of its layer: 40 / (2/3) = 60, so the layer is
    // 60x60.
    EXPECT_EQ(foreground.width(), 60);
    EXPECT_EQ(foreground.height(), 60);
    // The centre (30,30) falls inside the image and is opaque; the corner (2,2) lies in the
    // transparent margin.
    EXPECT_EQ(rgbaAt(foreground, 30, 30), "200,40,10,255");
    EXPECT_EQ(rgbaAt(foreground, 2, 2), "0,0,0,0");
}

TEST(IconSettingsFollow, RootFlavourAndPlatformsFilesNameTheChosenImagesAndKeepTheirBytes)
{
    TempProject p("icon-settings-files");
    TempProject sources;
    sources.write("new.png", png(32, 32, 10, 20, 30));
    sources.write("mono.png", png(16, 16, 255, 255, 255));
    // A source that is not PNG, used to check conversion on save.
    sources.write("background.bmp", bmp(24));
    const std::string root = p.read("flutter_launcher_icons.yaml");
    const std::string dev = p.read("flutter_launcher_icons-dev.yaml");
    const std::string platforms = p.read("icons_launcher.yaml");

    auto project = applyEdit(*open(p), AppIconEdit{sources.path("new.png").string()});
    project = applyEdit(*project, AppIconVariantEdit{IconVariant::background, sources.path("background.bmp").string()});
    project = applyEdit(*project, AppIconVariantEdit{IconVariant::monochrome, sources.path("mono.png").string()});
    LauncherIconOutcome outcome;
    // savePlanned fills outcome with the files written and the messages raised, checked at the
    // end.
    ASSERT_TRUE(savePlanned(*project, planSave(*project), &outcome));

    // The root and dev flavour files keep every byte, while icons_launcher.yaml changes only its
    // .webp name to .png.
    EXPECT_EQ(p.read("flutter_launcher_icons.yaml"), root);
    EXPECT_EQ(p.read("flutter_launcher_icons-dev.yaml"), dev);
    EXPECT_EQ(p.read("icons_launcher.yaml"),
              replaced(platforms, "image_path: assets/android.webp", "image_path: assets/android.png"));
    // Each image path the settings name receives the new PNG's exact bytes.
    for (const char* file : {"assets/launcher.png", "assets/dev/launcher.png", "assets/dev/launcher-ios.png",
                             "assets/android.png", "assets/favicon.png"})
        EXPECT_EQ(p.read(file), sources.read("new.png")) << file;
    EXPECT_EQ(p.read("assets/mono.png"), sources.read("mono.png"));
    // An image of another format is written as PNG, at its own size.
    const Image background = decoded(p, "assets/background.png");
    EXPECT_EQ(background.width(), 24);
    // Three values mean the converted background is written without alpha, at its own 24 pixels.
    EXPECT_EQ(rgbaAt(background, 5, 5), "32,96,192");
    // A 32-pixel source gives a 48-pixel foreground layer, 32 / (2/3) = 48, matching the
    // two-thirds rule above.
    EXPECT_EQ(decoded(p, "assets/launcher_fg.png").width(), 48);
    for (const char* file : {"assets/launcher.png", "assets/background.png", "icons_launcher.yaml"})
        EXPECT_TRUE(holds(outcome.files, file)) << file;
    // A setting that takes a colour keeps its own, and the outcome says so instead of failing the
    // save.
    EXPECT_TRUE(holds(outcome.messages, "icons_launcher.yaml: platforms/android/adaptive_background_color takes a "
                                        "colour and keeps its own; the background image chosen is not named there"));
}

TEST(IconSettingsFollow, APathThatLeavesTheProjectIsRefusedByNameBeforeAnythingIsWritten)
{
    TempProject outside;
    // Each case is one way a settings path leaves the project: an absolute path, a .. climb out,
    // and a symlink to another folder.
    const struct Case {
        std::string value;
        std::string reason;
    } cases[] = {
        {"/tmp/icon.png", "outside the project"},
        {"assets/../../icon.png", "outside the project"},
        {"linked/icon.png", "through a link that leaves the project"},
    };
    for (const Case& c : cases) {
        TempProject p("icon-settings-pubspec");
        // linked points at a separate temporary folder, outside p.
        fs::create_symlink(outside.dir(), p.path("linked"));
        // Repoints the pubspec's image_path at the case's value.
        p.replace("pubspec.yaml", "image_path: \"assets/icon/icon.jpg\"", "image_path: \"" + c.value + "\"");
        p.write("new.png", png(8, 8, 1, 2, 3));
        const auto before = p.files();
        const auto project = applyEdit(*open(p), AppIconEdit{p.path("new.png").string()});
        EXPECT_EQ(saveError(*project), "pubspec.yaml: image_path names \"" + c.value + "\", " + c.reason +
                                           "; the new icon is written only inside the project, so name a file "
                                           "there");
        // The refusal comes before any write, so every file, new.png included, is as before.
        EXPECT_EQ(p.files(), before) << c.value;
    }
}

TEST(IconSettingsFollow, TheDeclaredLayersAreTheChoicesAReplacementStartsFrom)
{
    TempProject p("icon-settings-pubspec");
    p.write("assets/icon/foreground.png", png(12, 12, 0, 255, 0));
    const std::string pubspec = p.read("pubspec.yaml");
    const auto project = open(p);
    // The foreground file exists, so it and the pubspec's colour are the choices; the foreground
    // comes back as an absolute path.
    EXPECT_EQ(project->iconVariants(), (IconVariantChoices{.foreground = p.path("assets/icon/foreground.png").string(),
                                                           .background = "#1B5E20"}));

    // Without the file, a declared image is no choice.
    TempProject files("icon-settings-files");
    // Only the monochrome file is written here, so it alone becomes a choice.
    files.write("assets/mono.png", png(4, 4, 255, 255, 255));
    EXPECT_EQ(open(files)->iconVariants(), (IconVariantChoices{.monochrome = files.path("assets/mono.png").string()}));

    TempProject sources;
    sources.write("new.png", png(20, 20, 200, 40, 10));
    ASSERT_TRUE(saveProject(*applyEdit(*project, AppIconEdit{sources.path("new.png").string()})));
    EXPECT_EQ(p.read("pubspec.yaml"), replaced(pubspec, "icon/icon.jpg", "icon/icon.png"));
    // The declared background colour is still written to the Android colour resource.
    EXPECT_NE(p.read("android/app/src/main/res/values/ic_launcher_background.xml").find(">#1B5E20<"),
              std::string::npos);
    // A new image takes the declared foreground's place, which held the old
    // artwork: the launcher shows the new icon.
    const Image layer = decoded(p, "android/app/src/main/res/mipmap-xxxhdpi/ic_launcher_foreground.png");
    // The centre pixel of the generated foreground is the new image's colour.
    EXPECT_EQ(rgbaAt(layer, layer.width() / 2, layer.height() / 2), "200,40,10,255");

    // Icons made from the settings' own image keep the declared foreground, a whole layer.
    TempProject declared("icon-settings-pubspec");
    declared.write("assets/icon/foreground.png", png(12, 12, 0, 255, 0));
    // The settings' own image path holds the new bytes, and the edit names that same path.
    declared.write("assets/icon/icon.jpg", sources.read("new.png"));
    ASSERT_TRUE(saveProject(*applyEdit(*open(declared), AppIconEdit{declared.path("assets/icon/icon.jpg").string()})));
    const Image kept = decoded(declared, "android/app/src/main/res/mipmap-xxxhdpi/ic_launcher_foreground.png");
    // Here the declared green foreground is used as a whole layer: even a pixel near the corner is
    // green.
    EXPECT_EQ(rgbaAt(kept, 1, 1), "0,255,0,255");
}
