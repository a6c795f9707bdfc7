/*
 * Tests how an Android launcher icon is resolved from the manifest, through adaptive-icon XML,
 * down to its layers. It also tests how generateLauncherIconSet replaces those layers, judged by
 * composing the result under launcher masks and reading known pixels. Helpers write manifests,
 * adaptive definitions and solid PNGs into a TempProject, and quadrants is the source whose four
 * colours land at predictable spots. The Form table holds existing icon layouts, each with what
 * resolution should report before replacement. Further tests cover a chosen background and
 * monochrome, the border-colour default, failure reasons, and icons held in flavour source sets.
 */
#include "fs/icons/adaptive_icon_preview.h"
#include "fs/icons/launcher_icon_resolution.h"
#include "fs/icons/launcher_icon_set.h"

#include "icon_test_support.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace lockstep {
namespace {

using test::TempProject;

// Ends in a slash so folder names can be appended directly.
constexpr std::string_view res = "android/app/src/main/res/";

// Red, green and blue quadrants and a transparent one (bottom right), where
// the adaptive background shows through.
QImage quadrants(int size)
{
    // With size 64 the split falls at 32; composed at 96 px, the quadrant centres sit at 24 and
    // 72, and the bottom-right quarter lets the background through.
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool right = x >= size / 2;
            const bool bottom = y >= size / 2;
            image.setPixelColor(x, y,
                                !bottom ? (right ? QColor(0, 255, 0) : QColor(255, 0, 0))
                                        : (right ? QColor(0, 0, 0, 0) : QColor(0, 0, 255)));
        }
    }
    return image;
}

void writeSolidPng(const TempProject& project, std::string_view relative, QColor colour, int size = 8)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    // Parent folders are made first, so the image can land in a res subfolder the project does not
    // have yet.
    std::filesystem::create_directories(project.path(relative).parent_path());
    test::writeImage(image, project.path(relative), "png");
}

std::string manifestNaming(std::string_view icon, std::string_view round = {})
{
    // An empty round name leaves android:roundIcon out.
    std::string roundAttribute = round.empty() ? "" : " android:roundIcon=\"" + std::string(round) + "\"";
    return "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
           "    <application android:label=\"demo\" android:icon=\"" +
           std::string(icon) + "\"" + roundAttribute + ">\n    </application>\n</manifest>\n";
}

std::string adaptive(std::string_view background, std::string_view foreground, std::string_view monochrome = {})
{
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<adaptive-icon xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
                      "    <background android:drawable=\"" +
                      std::string(background) + "\" />\n";
    // A foreground starting with "<" is inline XML and goes in as written; anything else becomes a
    // drawable reference. An empty monochrome adds no element.
    out += foreground.starts_with("<") ? "    " + std::string(foreground) + "\n"
                                       : "    <foreground android:drawable=\"" + std::string(foreground) + "\" />\n";
    if (!monochrome.empty())
        out += "    <monochrome android:drawable=\"" + std::string(monochrome) + "\" />\n";
    return out + "</adaptive-icon>\n";
}

void expectColour(const Image& image, int x, int y, std::array<int, 4> rgba, const char* where)
{
    const uint8_t* p = image.pixel(x, y);
    // Each channel may differ by up to 3, leaving room for rounding when layers are scaled and
    // composed.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(p[i] - rgba[i]), 3) << where << " channel " << i << " at " << x << "," << y;
}

// What a launcher of API 26+ shows, at 96 px: the new image in the whole
// visible area, the background where the image is transparent, nothing
// outside the mask.
void expectDeviceShowsTheImage(const TempProject& project, const AndroidAdaptiveIcon& icon, uint32_t background,
                               const char* name)
{
    // Both masks must show the same content inside them.
    for (const LauncherMask mask : {LauncherMask::circle, LauncherMask::roundedSquare}) {
        const std::optional<Image> shown = composeAdaptiveIcon(project.dir(), icon, 96, mask);
        ASSERT_TRUE(shown) << name;
        expectColour(*shown, 24, 24, {255, 0, 0, 255}, name);
        expectColour(*shown, 72, 24, {0, 255, 0, 255}, name);
        expectColour(*shown, 24, 72, {0, 0, 255, 255}, name);
        // The background is packed as 0xAARRGGBB and split by shifts: 0xff102030 gives 16, 32, 48.
        expectColour(*shown, 72, 72,
                     {int(background >> 16 & 255), int(background >> 8 & 255), int(background & 255), 255}, name);
        // Right up to the mask's edge the image is shown, not its old self or the background.
        expectColour(*shown, 48 - 4, 3, {255, 0, 0, 255}, name);
        expectColour(*shown, 3, 40, {255, 0, 0, 255}, name);
        // (0,0) lies outside both masks, so nothing may be drawn there.
        EXPECT_EQ(shown->pixel(0, 0)[3], 0) << name;
    }
}

// One layout of an existing adaptive icon, with the layer kinds, inset and monochrome that
// resolution should report before anything is replaced.
struct Form {
    const char* name;
    std::string launcherName;  // the name the icon has after the replacement
    std::function<void(const TempProject&)> write;
    // What is resolved before the replacement.
    AndroidIconLayer::Kind background;
    AndroidIconLayer::Kind foreground;
    // A fraction of the layer's edge: an android:inset of 16% reads as 0.16.
    double foregroundInset;
    bool monochrome;
    // Paths under res of every adaptive definition of the icon's name, each of which must be
    // rewritten.
    std::vector<std::string> definitions;
};

const std::vector<Form>& forms()
{
    // Built once on first call; the second test reuses its first form.
    static const std::vector<Form> all{
        {"colour background, bitmap layers, monochrome, round icon with a definition of its own",
         "ic_launcher",
         [](const TempProject& p) {
             p.write("android/app/src/main/AndroidManifest.xml",
                     manifestNaming("@mipmap/ic_launcher", "@mipmap/ic_launcher_round"));
             const std::string definition = adaptive("@color/ic_launcher_background", "@mipmap/ic_launcher_foreground",
                                                     "@mipmap/ic_launcher_foreground");
             p.write(std::string(res) + "mipmap-anydpi-v26/ic_launcher.xml", definition);
             p.write(std::string(res) + "mipmap-anydpi-v26/ic_launcher_round.xml", definition);
             p.write(std::string(res) + "values/ic_launcher_background.xml",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
                     "    <color name=\"ic_launcher_background\">#3DDC84</color>\n</resources>\n");
             writeSolidPng(p, std::string(res) + "mipmap-xxxhdpi/ic_launcher_foreground.png", Qt::gray);
             // Legacy bitmaps beside the adaptive definitions; the round one makes after.round
             // present.
             writeSolidPng(p, std::string(res) + "mipmap-xxxhdpi/ic_launcher.png", Qt::gray);
             writeSolidPng(p, std::string(res) + "mipmap-xxxhdpi/ic_launcher_round.png", Qt::gray);
         },
         AndroidIconLayer::Kind::color,
         AndroidIconLayer::Kind::bitmap,
         0.0,
         true,
         {"mipmap-anydpi-v26/ic_launcher.xml", "mipmap-anydpi-v26/ic_launcher_round.xml"}},
        {"vector background, an inset drawable around a bitmap, an unversioned anydpi folder, another name",
         "launcher_icon",
         [](const TempProject& p) {
             p.write("android/app/src/main/AndroidManifest.xml", manifestNaming("@mipmap/launcher_icon"));
             // An anydpi folder without a -v26 qualifier must also count as a definition.
             p.write(std::string(res) + "mipmap-anydpi/launcher_icon.xml",
                     adaptive("@drawable/bg", "@drawable/fg_inset"));
             p.write(std::string(res) + "drawable/bg.xml",
                     "<vector xmlns:android=\"http://schemas.android.com/apk/res/android\" android:width=\"108dp\" "
                     "android:height=\"108dp\" android:viewportWidth=\"108\" android:viewportHeight=\"108\"/>\n");
             p.write(std::string(res) + "drawable/fg_inset.xml",
                     "<inset xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                     "    android:drawable=\"@drawable/logo\" android:inset=\"16%\" />\n");
             writeSolidPng(p, std::string(res) + "drawable-xxhdpi/logo.png", Qt::gray);
         },
         AndroidIconLayer::Kind::vector,
         AndroidIconLayer::Kind::bitmap,
         0.16,
         false,
         {"mipmap-anydpi/launcher_icon.xml"}},
        {"an inline inset in the foreground, a colour with alpha, a night definition, WebP layers",
         "ic_launcher",
         [](const TempProject& p) {
             p.write("android/app/src/main/AndroidManifest.xml", manifestNaming("@mipmap/ic_launcher"));
             // The inset sits inline inside <foreground>, so it must be read from the definition
             // itself; 20% reads as 0.2.
             const std::string definition = adaptive(
                 "@color/brand", "<foreground>\n        <inset android:drawable=\"@mipmap/ic_launcher_foreground\" "
                                 "android:inset=\"20%\" />\n    </foreground>");
             p.write(std::string(res) + "mipmap-anydpi-v26/ic_launcher.xml", definition);
             // A night definition of the same name must be rewritten too.
             p.write(std::string(res) + "mipmap-night-anydpi-v26/ic_launcher.xml", definition);
             p.write(std::string(res) + "values/colors.xml",
                     "<resources>\n  <color name=\"brand\">#FF112233</color>\n</resources>\n");
             writeSolidPng(p, std::string(res) + "mipmap-hdpi/ic_launcher_foreground.png", Qt::gray);
             // Not image data; a WebP of the foreground's name that is expected to be gone after
             // replacement.
             p.write(std::string(res) + "mipmap-xxxhdpi/ic_launcher_foreground.webp", "old webp");
         },
         AndroidIconLayer::Kind::color,
         AndroidIconLayer::Kind::bitmap,
         0.2,
         false,
         {"mipmap-anydpi-v26/ic_launcher.xml", "mipmap-night-anydpi-v26/ic_launcher.xml"}},
    };
    return all;
}

TEST(AdaptiveIcon, EveryFormIsResolvedAndAfterAReplacementShowsTheNewImage)
{
    for (const Form& form : forms()) {
        SCOPED_TRACE(form.name);
        // Each form gets a fresh project.
        TempProject project;
        form.write(project);
        const std::filesystem::path source = project.path("source.png");
        test::writeImage(quadrants(64), source, "png");

        const AndroidIconResolution before = resolveAndroidIcon(project.dir());
        ASSERT_TRUE(before.icon && before.icon->adaptive);
        EXPECT_EQ(before.icon->adaptive->background.kind, form.background);
        EXPECT_EQ(before.icon->adaptive->foreground.kind, form.foreground);
        EXPECT_DOUBLE_EQ(before.icon->adaptive->foreground.inset, form.foregroundInset);
        EXPECT_EQ(before.icon->adaptive->monochrome.kind != AndroidIconLayer::Kind::none, form.monochrome);

        // Only Android is asked for; the outcome's messages are kept for the monochrome notice.
        const LauncherIconOutcome outcome =
            generateLauncherIconSet(project.dir(), LauncherIconChoice{.image = source}, {SupportedPlatform::android});

        const AndroidIconResolution after = resolveAndroidIcon(project.dir());
        ASSERT_TRUE(after.icon && after.icon->adaptive);
        EXPECT_EQ(after.icon->reference, "@mipmap/" + form.launcherName);
        const AndroidAdaptiveIcon& icon = *after.icon->adaptive;
        // The new foreground is a PNG at xxxhdpi named after the icon plus _foreground, whatever
        // folder or format the old layer used.
        EXPECT_EQ(icon.foreground.file, std::string(res) + "mipmap-xxxhdpi/" + form.launcherName + "_foreground.png");
        // No inset, so the image reaches the mask's edge.
        EXPECT_EQ(icon.foreground.inset, 0.0);
        // The source's border is not one colour: the background is white.
        expectDeviceShowsTheImage(project, icon, 0xffffffff, "day");
        // The old monochrome layer is not carried over when no monochrome image is chosen; a
        // message naming <monochrome> is expected exactly when the old icon had one.
        EXPECT_EQ(icon.monochrome.kind, AndroidIconLayer::Kind::none);
        const bool toldOfMonochrome =
            std::any_of(outcome.messages.begin(), outcome.messages.end(),
                        [](const std::string& m) { return m.find("<monochrome>") != std::string::npos; });
        EXPECT_EQ(toldOfMonochrome, form.monochrome);

        // Every definition of the name, night ones too, draws the new layers.
        for (const std::string& definition : form.definitions) {
            const std::string text = project.read(std::string(res) + definition);
            EXPECT_NE(text.find("@mipmap/" + form.launcherName + "_foreground\""), std::string::npos) << definition;
            // Neither form's old inset percentage may survive in any definition.
            EXPECT_EQ(text.find("16%"), std::string::npos);
            EXPECT_EQ(text.find("20%"), std::string::npos);
        }
        // Android rejects two files of one resource name in one folder, so the old WebP must go
        // once the PNG is written.
        EXPECT_FALSE(project.exists(std::string(res) + "mipmap-xxxhdpi/ic_launcher_foreground.webp"));

        // API 25 and below: the legacy bitmap is the image itself; a round
        // icon of its own is the image inside a circle.
        ASSERT_TRUE(after.icon->legacy());
        const Image legacy = Image::decodeFile(project.path(*after.icon->legacy()));
        // 192 px is the xxxhdpi launcher edge; the corner (2,2) is red because the legacy bitmap
        // is the source with no mask.
        EXPECT_EQ(legacy.width(), 192);
        expectColour(toRgba(legacy), 2, 2, {255, 0, 0, 255}, "legacy");
        if (after.round) {
            ASSERT_TRUE(after.round->legacy());
            const Image round = toRgba(Image::decodeFile(project.path(*after.round->legacy())));
            EXPECT_EQ(round.width(), 192);
            // In the 192 px round icon, (2,2) falls outside the circle and is clear, while
            // (60,60), about 51 px from the centre, is inside and in the red quarter.
            EXPECT_EQ(round.pixel(2, 2)[3], 0);
            expectColour(round, 60, 60, {255, 0, 0, 255}, "round");
            ASSERT_TRUE(after.round->adaptive);
            expectDeviceShowsTheImage(project, *after.round->adaptive, 0xffffffff, "round");
        }
    }
}

TEST(AdaptiveIcon, TakesTheChosenBackgroundAndMonochromeAndTheBorderColourByDefault)
{
    // The first form has a colour resource, a monochrome layer and a round icon, so all three
    // choices have something to replace.
    const Form& form = forms().front();
    const std::filesystem::path monochromeSource = "monochrome.png";
    {
        SCOPED_TRACE("a chosen colour and monochrome image");
        TempProject project;
        form.write(project);
        test::writeImage(quadrants(64), project.path("source.png"), "png");
        // A transparent 32 px glyph with a black 16 px square in its middle.
        QImage glyph(32, 32, QImage::Format_ARGB32);
        glyph.fill(QColor(0, 0, 0, 0));
        for (int y = 8; y < 24; ++y)
            for (int x = 8; x < 24; ++x)
                glyph.setPixelColor(x, y, Qt::black);
        test::writeImage(glyph, project.path("monochrome.png"), "png");

        // 0xff102030 is opaque, so the colour resource is expected as #102030 with no alpha byte.
        generateLauncherIconSet(project.dir(),
                                LauncherIconChoice{.image = project.path("source.png"),
                                                   .backgroundColor = 0xff102030,
                                                   .monochromeImage = project.path("monochrome.png")},
                                {SupportedPlatform::android});
        const AndroidIconResolution after = resolveAndroidIcon(project.dir());
        ASSERT_TRUE(after.icon && after.icon->adaptive);
        expectDeviceShowsTheImage(project, *after.icon->adaptive, 0xff102030, "chosen colour");
        // The colour is set where the project defines it, byte for byte otherwise.
        EXPECT_EQ(project.read(std::string(res) + "values/ic_launcher_background.xml"),
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
                  "    <color name=\"ic_launcher_background\">#102030</color>\n</resources>\n");
        EXPECT_EQ(after.icon->adaptive->monochrome.file,
                  std::string(res) + "mipmap-xxxhdpi/ic_launcher_monochrome.png");
        const std::optional<Image> themed =
            composeAdaptiveIcon(project.dir(), *after.icon->adaptive, 96, LauncherMask::circle, true);
        ASSERT_TRUE(themed);
        // The glyph's middle is inked; around it is the themed paper.
        EXPECT_NE(themed->pixel(48, 48)[0], themed->pixel(48, 8)[0]);
    }
    {
        SCOPED_TRACE("an image of one border colour, no colour chosen");
        TempProject project;
        form.write(project);
        QImage framed = quadrants(64);
        for (int i = 0; i < 64; ++i) {
            // Each pass paints pixel i of all four edges, so after 64 passes the whole border is
            // 0x123456.
            for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, 63}, std::pair{0, i}, std::pair{63, i}})
                framed.setPixelColor(x, y, QColor(0x12, 0x34, 0x56));
        }
        test::writeImage(framed, project.path("source.png"), "png");
        // This overload takes only the image path, so no colour is chosen.
        generateLauncherIconSet(project.dir(), project.path("source.png"), {SupportedPlatform::android});
        const AndroidIconResolution after = resolveAndroidIcon(project.dir());
        ASSERT_TRUE(after.icon && after.icon->adaptive);
        // The single border colour becomes the opaque background, alpha ff.
        EXPECT_EQ(after.icon->adaptive->background.color, 0xff123456u);
    }
}

TEST(AdaptiveIcon, ResolvingNeverFailsAndSaysWhy)
{
    struct Case {
        const char* name;
        std::function<void(const TempProject&)> write;
        std::string reason;       // of the whole resolution, when there is no icon
        std::string layerReason;  // of the background layer
    };
    const Case cases[] = {
        {"no manifest", [](const TempProject&) {},
         "cannot read android/app/src/main/AndroidManifest.xml: No such file or directory", ""},
        {"no icon attribute",
         [](const TempProject& p) {
             p.write("android/app/src/main/AndroidManifest.xml", "<manifest><application/></manifest>");
         },
         "the manifest's <application> names no android:icon", ""},
        {"a colour that is not defined",
         [](const TempProject& p) {
             p.write("android/app/src/main/AndroidManifest.xml", manifestNaming("@mipmap/ic_launcher"));
             p.write(std::string(res) + "mipmap-anydpi-v26/ic_launcher.xml", adaptive("@color/missing", "@mipmap/fg"));
         },
         "", "colour missing not defined in any values folder"},
        {"a broken definition",
         [](const TempProject& p) {
             p.write("android/app/src/main/AndroidManifest.xml", manifestNaming("@mipmap/ic_launcher"));
             p.write(std::string(res) + "mipmap-anydpi-v26/ic_launcher.xml",
                     "<adaptive-icon><background android:drawable=");
         },
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProject project;
        c.write(project);
        // Resolution reports through reason strings rather than throwing.
        const AndroidIconResolution resolved = resolveAndroidIcon(project.dir());
        EXPECT_EQ(resolved.reason, c.reason);
        // Layers are checked only where a layer reason is expected; the broken definition is
        // checked only for an empty overall reason.
        if (!c.layerReason.empty()) {
            ASSERT_TRUE(resolved.icon && resolved.icon->adaptive);
            EXPECT_EQ(resolved.icon->adaptive->background.kind, AndroidIconLayer::Kind::unknown);
            EXPECT_EQ(resolved.icon->adaptive->background.reason, c.layerReason);
        }
    }
}

}  // namespace
}  // namespace lockstep

namespace lockstep {
namespace {

using test::TempProject;

TEST(FlavourIcons, AreShownFromTheReleaseSourceSetAndReplacedInEverySourceSetThatHoldsThem)
{
    TempProject project;
    project.write("android/app/src/main/AndroidManifest.xml", manifestNaming("@mipmap/ic_launcher"));
    // dev holds only a legacy PNG; release holds an adaptive definition, its colour and a legacy
    // bitmap; test and staging also have res folders.
    const std::string dev = "android/app/src/dev/res/";
    const std::string release = "android/app/src/release/res/";
    writeSolidPng(project, dev + "mipmap-xxxhdpi/ic_launcher.png", Qt::gray);
    project.write(release + "mipmap-anydpi-v26/ic_launcher.xml",
                  adaptive("@color/ic_launcher_background", "@mipmap/ic_launcher_foreground"));
    project.write(release + "values/colors.xml",
                  "<resources>\n  <color name=\"ic_launcher_background\">#FF112233</color>\n</resources>\n");
    writeSolidPng(project, release + "mipmap-hdpi/ic_launcher_foreground.png", Qt::gray);
    writeSolidPng(project, release + "mipmap-hdpi/ic_launcher.png", Qt::gray);
    // A test source set and one without the icon are not the app's icon.
    writeSolidPng(project, "android/app/src/test/res/mipmap-hdpi/ic_launcher.png", Qt::gray);
    writeSolidPng(project, "android/app/src/staging/res/drawable/splash.png", Qt::gray);

    const AndroidIconResolution before = resolveAndroidIcon(project.dir());
    ASSERT_TRUE(before.icon && before.icon->adaptive);
    // Release's set is expected to be the one resolved, though dev also holds the icon.
    EXPECT_EQ(before.icon->resFolder, "android/app/src/release/res");
    EXPECT_EQ(before.icon->legacy(), release + "mipmap-hdpi/ic_launcher.png");
    EXPECT_EQ(before.icon->adaptive->background.color, 0xFF112233u);

    const std::filesystem::path source = project.path("source.png");
    test::writeImage(quadrants(64), source, "png");
    generateLauncherIconSet(project.dir(), LauncherIconChoice{.image = source}, {SupportedPlatform::android});

    // Each source set that held the icon has the new one; the app's own
    // resources, the test's and the one without the icon get nothing.
    for (const std::string& folder : {dev, release}) {
        const AndroidLauncherIcon icon =
            resolveAndroidResource(project.dir(), "@mipmap/ic_launcher", folder.substr(0, folder.size() - 1));
        ASSERT_EQ(icon.bitmaps.size(), 5u) << folder;
        EXPECT_EQ(Image::decodeFile(project.path(*icon.legacy())).width(), 192) << folder;
    }
    const AndroidIconResolution after = resolveAndroidIcon(project.dir());
    ASSERT_TRUE(after.icon && after.icon->adaptive);
    EXPECT_EQ(after.icon->adaptive->foreground.file, release + "mipmap-xxxhdpi/ic_launcher_foreground.png");
    expectDeviceShowsTheImage(project, *after.icon->adaptive, 0xffffffff, "release");
    // The source's border is not one colour, so white is written into release's own colours.xml.
    EXPECT_NE(project.read(release + "values/colors.xml").find("#FFFFFF"), std::string::npos);
    // No new res folder may appear in main, test or staging.
    EXPECT_FALSE(project.exists("android/app/src/main/res"));
    EXPECT_FALSE(project.exists("android/app/src/test/res/mipmap-xxxhdpi"));
    EXPECT_FALSE(project.exists("android/app/src/staging/res/mipmap-xxxhdpi"));
}

}  // namespace
}  // namespace lockstep
