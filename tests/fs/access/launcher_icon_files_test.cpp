/*
 * Tests for helpers that read and splice adaptive-icon XML, colour resources, icon set
 * Contents.json text and the manifest's launcher icon attributes. Readers return parsed values.
 * The set, remove, add and append helpers return the text with only the affected span changed.
 * Expected outputs are compared whole, so indentation, quotes, line ends and comments must
 * survive.
 */
#include "fs/access/adaptive_icon_xml.h"
#include "fs/access/icon_set_contents.h"
#include "fs/access/launcher_icon_references.h"

#include <gtest/gtest.h>

namespace lockstep {
namespace {

TEST(AdaptiveIconXml, EditsSpliceValuesAndKeepEveryOtherByte)
{
    struct Case {
        const char* name;
        std::string_view in;
        AdaptiveLayer layer;
        const char* drawable;  // nullptr: the layer is taken out
        std::string_view out;
    };
    // The cases cover: a single-quoted attribute with blanks around =, and an inset that takes the
    // drawable with a 0% inset. An inline <color> child gives way to a drawable attribute. A new
    // layer is indented like its sibling, and a removal drops its trailing blanks and its line.
    const Case cases[] = {
        {"a value", "<adaptive-icon>\r\n  <foreground android:drawable = '@drawable/old' />\r\n</adaptive-icon>",
         AdaptiveLayer::foreground, "@mipmap/new",
         "<adaptive-icon>\r\n  <foreground android:drawable = '@mipmap/new' />\r\n</adaptive-icon>"},
        {"an inset inside the layer is opened up",
         "<adaptive-icon>\n <foreground>\n  <inset android:drawable=\"@drawable/x\" android:inset=\"16%\"/>\n "
         "</foreground>\n</adaptive-icon>",
         AdaptiveLayer::foreground, "@mipmap/new",
         "<adaptive-icon>\n <foreground>\n  <inset android:drawable=\"@mipmap/new\" android:inset=\"0%\"/>\n "
         "</foreground>\n</adaptive-icon>"},
        {"an inline colour gives way to the drawable",
         "<adaptive-icon><background><color android:color=\"#fff\"/></background></adaptive-icon>",
         AdaptiveLayer::background, "@color/b",
         "<adaptive-icon><background android:drawable=\"@color/b\"/></adaptive-icon>"},
        {"a missing layer is added on a line of its own",
         "<adaptive-icon>\n\t<background android:drawable=\"@color/b\"/>\n</adaptive-icon>\n",
         AdaptiveLayer::monochrome, "@mipmap/m",
         "<adaptive-icon>\n\t<background android:drawable=\"@color/b\"/>\n\t<monochrome "
         "android:drawable=\"@mipmap/m\"/>\n</adaptive-icon>\n"},
        {"a layer taken out takes its line along",
         "<adaptive-icon>\n  <foreground android:drawable=\"@mipmap/f\"/>\n  <monochrome "
         "android:drawable=\"@mipmap/m\" />  \n</adaptive-icon>",
         AdaptiveLayer::monochrome, nullptr,
         "<adaptive-icon>\n  <foreground android:drawable=\"@mipmap/f\"/>\n</adaptive-icon>"},
        {"a commented-out layer is not one",
         "<adaptive-icon>\n<!-- <monochrome android:drawable=\"@mipmap/m\"/> -->\n</adaptive-icon>",
         AdaptiveLayer::monochrome, nullptr,
         "<adaptive-icon>\n<!-- <monochrome android:drawable=\"@mipmap/m\"/> -->\n</adaptive-icon>"},
    };
    for (const Case& c : cases) {
        // A null drawable selects removeAdaptiveIconLayer; otherwise setAdaptiveIconLayer writes
        // that drawable into the layer.
        const std::string out =
            c.drawable ? setAdaptiveIconLayer(c.in, c.layer, c.drawable) : removeAdaptiveIconLayer(c.in, c.layer);
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(AdaptiveIconXml, ReadsLayersColoursAndInsets)
{
    const AdaptiveIconDefinition definition =
        readAdaptiveIcon("<?xml version=\"1.0\"?>\n<adaptive-icon xmlns:android=\"x\">\n"
                         "  <background android:drawable=\"@color/a&amp;b\"/>\n"
                         "  <foreground><inset android:drawable=\"@mipmap/f\" android:inset=\"12.5%\"/></foreground>\n"
                         "</adaptive-icon>");
    EXPECT_TRUE(definition.isAdaptiveIcon);
    // Attribute values are entity-decoded, so &amp; reads as &.
    EXPECT_EQ(definition.background.drawable, "@color/a&b");
    EXPECT_EQ(definition.foreground.drawable, "@mipmap/f");
    // A percentage on an <inset> inside the layer becomes a fraction: 12.5% gives 0.125.
    EXPECT_DOUBLE_EQ(*definition.foreground.inlineInset, 0.125);
    // The file has no monochrome element, so that layer is marked absent.
    EXPECT_FALSE(definition.monochrome.present);

    const std::string colours =
        "<resources>\n  <color name=\"a\"> #FF0000 </color>\n  <color name=\"b\">#80112233</color>\n</resources>";
    // The value is trimmed of its blanks on reading, while setColorResource keeps those blanks and
    // swaps only the value.
    EXPECT_EQ(readColorResources(colours).at("a"), "#FF0000");
    EXPECT_EQ(
        setColorResource(colours, "a", "#00FF00"),
        "<resources>\n  <color name=\"a\"> #00FF00 </color>\n  <color name=\"b\">#80112233</color>\n</resources>");
    EXPECT_EQ(parseColor("#80112233"), 0x80112233u);
    // A three-digit colour has each digit doubled and full alpha added, so #abc gives 0xffaabbcc.
    // Five digits and resource references give no colour.
    EXPECT_EQ(parseColor("#abc"), 0xffaabbccu);
    EXPECT_EQ(parseColor("#12345"), std::nullopt);
    EXPECT_EQ(parseColor("@color/a"), std::nullopt);
    // colorText leaves out an alpha of ff and writes any other alpha in front of the colour.
    EXPECT_EQ(colorText(0xff102030), "#102030");
    EXPECT_EQ(colorText(0x80102030), "#80102030");
    EXPECT_DOUBLE_EQ(readInsetDrawable("<inset android:drawable=\"@drawable/x\" android:inset=\"16%\"/>")->inset, 0.16);
    // Only a percentage counts as an inset; a dp value reads as 0.
    EXPECT_DOUBLE_EQ(readInsetDrawable("<inset android:drawable=\"@drawable/x\" android:inset=\"16dp\"/>")->inset, 0.0);
}

TEST(IconSetContents, ReadsEntriesAndAddsWhatIsMissingInTheFilesOwnLayout)
{
    const std::string compact =
        R"({"images":[{"idiom":"iphone","size":"20x20","scale":"2x"},{"size":"83.5x83.5","idiom":"ipad","filename":"a \"b\".png","scale":"2x"},)"
        R"({"idiom":"universal","size":"1024x1024","appearances":[{"appearance":"luminosity","value":"dark"}]}],"info":{"version":1}})";
    const IconSetContents contents = readIconSetContents(compact);
    ASSERT_TRUE(contents.valid);
    ASSERT_EQ(contents.entries.size(), 3u);
    // pixels is the size times the scale: 20 at 2x gives 40, 83.5 at 2x gives 167, and the 1024
    // entry has no scale and gives 1024.
    EXPECT_EQ(contents.entries[0].pixels(), 40);
    EXPECT_EQ(contents.entries[1].pixels(), 167);
    EXPECT_EQ(contents.entries[1].filename, "a \"b\".png");
    EXPECT_EQ(contents.entries[2].pixels(), 1024);
    EXPECT_EQ(contents.entries[2].appearance, "dark");

    // The filename becomes the first field of that entry, written in the same compact layout
    // without spaces.
    EXPECT_TRUE(addIconSetFilename(compact, contents.entries[0], "n.png")
                    .starts_with(R"({"images":[{"filename":"n.png","idiom":"iphone","size":"20x20")"));
    const std::string appended =
        appendIconSetEntry(compact, contents, {{"filename", "s.png"}, {"idiom", "ios-marketing"}});
    // The new entry goes after the last one inside images, and the info object stays in place.
    EXPECT_TRUE(appended.ends_with(R"("dark"}]},{"filename":"s.png","idiom":"ios-marketing"}],"info":{"version":1}})"))
        << appended;
    EXPECT_TRUE(readIconSetContents(appended).valid);

    // Each text fails: empty, an array, images not an array, an unclosed images array, and text
    // after the closing brace.
    for (const char* broken : {"", "[]", R"({"images":{}})", R"({"images":[{"size":"20x20"})", "{\"images\":[]} x"})
        EXPECT_FALSE(readIconSetContents(broken).valid) << broken;
    IconSetEntry odd;
    odd.size = "20x30";
    // A size whose width and height differ gives no pixel count.
    EXPECT_EQ(odd.pixels(), std::nullopt);
}

TEST(LauncherIconReferences, ReadsTheApplicationsIconsAndSetsTheRoundOne)
{
    // The commented-out application and the activity-alias icon must both be ignored, and the
    // application's attributes span several lines.
    const std::string manifest =
        "<manifest>\n  <!-- <application android:icon=\"@mipmap/commented\"> -->\n"
        "  <application\n      android:icon=\"@mipmap/ic_launcher\"\n      android:roundIcon=\"@drawable/round\">\n"
        "    <activity-alias android:icon=\"@mipmap/alias\"/>\n  </application>\n</manifest>\n";
    const ManifestLauncherIcons icons = readManifestLauncherIcons(manifest);
    EXPECT_EQ(icons.icon, "@mipmap/ic_launcher");
    EXPECT_EQ(icons.roundIcon, "@drawable/round");
    std::string expected = manifest;
    expected.replace(expected.find("@drawable/round"), 15, "@mipmap/ic_launcher");
    // Only the roundIcon value changes; 15 is the length of @drawable/round.
    EXPECT_EQ(rewriteManifestRoundIcon(manifest, "@mipmap/ic_launcher"), expected);
    // A reference with a package prefix such as android: is not parsed, while a dotted name is
    // kept whole.
    EXPECT_EQ(ResourceReference::parse("@android:color/white"), std::nullopt);
    EXPECT_EQ(ResourceReference::parse("@mipmap/a.b")->name, "a.b");
    // With no target to read from, the release icon set name is AppIcon.
    EXPECT_EQ(releaseAppIconName("no target here"), "AppIcon");
}

}  // namespace
}  // namespace lockstep
