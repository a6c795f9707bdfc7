/*
 * Tests that saving a new app icon rewrites the icon bundles under ios and macos, each an
 * icon.json beside an Assets folder. The new image replaces the bundle's one image layer, and a
 * chosen background colour becomes the bundle's solid fill. Each test opens a temporary copy of a
 * fixture, applies edits with applyEdit, saves, and compares files byte for byte against a
 * pre-save snapshot with only the expected substitutions. The second test checks that a bundle
 * which cannot take the image stops the save with a named reason and leaves every file as it was.
 */
#include "fs/icons/image.h"
#include "project_test_support.h"
#include "projects/project_edit.h"

using namespace lockstep;
using namespace lockstep::testing;

namespace {

const std::string iosBundle = "ios/Runner/AppIcon.icon/";
const std::string macosBundle = "macos/Runner/AppIcon.icon/";

// A flat grey RGBA square encoded as PNG; four channels, so 16 gives 16*16*4 = 1024 sample bytes.
std::string png(int side)
{
    std::vector<uint8_t> samples(static_cast<size_t>(side * side * 4), 0x80);
    return Image(side, side, 4, std::move(samples)).encodePng();
}

}  // namespace

TEST(IconBundles, TheImageLayerBecomesTheNewImageAndTheChosenColourTheFill)
{
    TempProject p("icon-bundles");
    // The source image lives in its own temporary folder, so writing it does not change p's file
    // snapshot.
    TempProject sources;
    sources.write("new.png", png(16));
    p.write(macosBundle + "Assets/logo.png", png(4));
    // Every file's bytes before any edit; the expected icon.json texts are built from these.
    const auto before = p.files();
    const auto opened = open(p);
    // The bundle's image is shown where it is one the form can draw.
    EXPECT_EQ(opened->desktopIcon(SupportedPlatform::macos)->path, macosBundle + "Assets/logo.png");
    EXPECT_FALSE(opened->iconImage(SupportedPlatform::ios));  // an SVG layer, and the set's image missing

    auto project = applyEdit(*opened, AppIconEdit{sources.path("new.png").string()});
    // The colour edit is applied on top of the icon edit, so the save carries both.
    project = applyEdit(*project, AppIconVariantEdit{IconVariant::background, "#336699"});
    const auto saved = saveProject(*project);
    ASSERT_TRUE(saved);

    // "#336699" becomes 0x33/255 = 0.2, 0x66/255 = 0.4 and 0x99/255 = 0.6, with alpha 1, each
    // written to five decimals.
    const std::string fill = "{\n    \"solid\" : \"srgb:0.20000,0.40000,0.60000,1.00000\"\n  }";
    // On iOS the "automatic" fill gives way to the chosen colour, and the layer's name changes
    // from the SVG to a PNG because the new image is PNG; every other byte stays.
    EXPECT_EQ(p.read(iosBundle + "icon.json"), replaced(before.at(iosBundle + "icon.json"),
                                                        {{"\"automatic\"", fill}, {"\"glyph.svg\"", "\"glyph.png\""}}));
    // The macOS bundle already had a solid fill, so only that colour is replaced.
    EXPECT_EQ(p.read(macosBundle + "icon.json"),
              replaced(before.at(macosBundle + "icon.json"),
                       "{\n    \"solid\" : \"srgb:0.10000,0.40000,0.20000,1.00000\"\n  }", fill));
    EXPECT_EQ(p.read(iosBundle + "Assets/glyph.png"), sources.read("new.png"));
    EXPECT_EQ(p.read(macosBundle + "Assets/logo.png"), sources.read("new.png"));
    // The saved project reports the iOS image at the renamed PNG, not the old SVG.
    EXPECT_EQ(saved->iconImage(SupportedPlatform::ios)->file, p.path(iosBundle + "Assets/glyph.png"));

    // Without a colour chosen the fill stays.
    const std::string json = p.read(macosBundle + "icon.json");
    // A second save with only an icon edit, and no variant edit, must leave the fill text
    // untouched.
    ASSERT_TRUE(saveProject(*applyEdit(*saved, AppIconEdit{sources.path("new.png").string()})));
    EXPECT_EQ(p.read(macosBundle + "icon.json"), json);
}

TEST(IconBundles, ABundleThatCannotTakeTheImageStopsTheSaveByName)
{
    const std::string layer = "{\"image-name\" : \"a.png\", \"name\" : \"a\"}";
    // Each case pairs a broken icon.json with the reason expected inside the save error.
    const struct Case {
        std::string json;
        std::string reason;
    } cases[] = {
        {"{\"groups\" : [", "ios/Runner/AppIcon.icon/icon.json is not JSON"},
        {"{\"fill\" : \"automatic\"}", "ios/Runner/AppIcon.icon/icon.json has no \"groups\" array"},
        {"{\"groups\" : [{\"layers\" : [{\"name\" : \"shape\"}]}]}",
         "ios/Runner/AppIcon.icon/icon.json has no layer with an image"},
        {"{\"groups\" : [{\"layers\" : [" + layer + "]}, {\"layers\" : [" + layer + "]}]}",
         "ios/Runner/AppIcon.icon/icon.json has 2 layers with images, and the new icon is one"},
        {"{\"groups\" : [{\"layers\" : [{\"image-name\" : \"../a.png\"}]}]}",
         "its image layer names \"../a.png\", which is no file of its Assets folder"},
    };
    for (const Case& c : cases) {
        // A fresh project per case, so each snapshot holds only that case's files.
        TempProject p("icon-bundles");
        p.write(iosBundle + "icon.json", c.json);
        p.write("new.png", png(8));
        const auto before = p.files();
        EXPECT_EQ(saveError(*applyEdit(*open(p), AppIconEdit{p.path("new.png").string()})),
                  "ios: the icon bundle ios/Runner/AppIcon.icon cannot take the new icon: " + c.reason +
                      "; mend it, or remove the bundle to have the icon set alone");
        // A refused save writes nothing: the files equal the snapshot, which already includes
        // new.png.
        EXPECT_EQ(p.files(), before) << c.json;
    }
}
