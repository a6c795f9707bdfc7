/*
 * Tests the generation of the iOS launcher icon set against a range of Contents.json layouts, and
 * the choice of set that the Xcode project's Release configuration names. contents and entry build
 * Contents.json text in Xcode's layout, and shapes pairs each layout with the text expected after
 * generation and each file's expected edge. Each case generates from two 64-pixel sources, then
 * checks Contents.json byte for byte, reads the set back through resolveIosIconSet, and decodes
 * every file to check its size, colour type and middle pixel.
 */
#include "fs/access/icon_set_contents.h"
#include "fs/icons/launcher_icon_resolution.h"
#include "fs/icons/launcher_icon_set.h"

#include "icon_test_support.h"
#include "png_file.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace lockstep {
namespace {

using test::readPng;
using test::TempProject;

// The default AppIcon set that writeProject creates.
constexpr std::string_view setFolder = "ios/Runner/Assets.xcassets/AppIcon.appiconset/";

// Contents.json as Xcode lays it out, from entries written as their members.
std::string contents(const std::vector<std::string>& entries)
{
    // Xcode's layout: two-space indents, " : " between key and value, and an info block at the
    // end.
    std::string out = "{\n  \"images\" : [\n";
    for (size_t i = 0; i < entries.size(); ++i)
        out += "    {\n" + entries[i] + "\n    }" + (i + 1 < entries.size() ? ",\n" : "\n");
    return out + "  ],\n  \"info\" : {\n    \"author\" : \"xcode\",\n    \"version\" : 1\n  }\n}\n";
}

// Members go in alphabetical order, and an empty filename, scale or appearance leaves its member
// out, so entries without a file or scale can be built.
std::string entry(std::string_view filename, std::string_view idiom, std::string_view size, std::string_view scale,
                  std::string_view appearance = {})
{
    std::string out;
    if (!appearance.empty())
        out += "      \"appearances\" : [\n        {\n          \"appearance\" : \"luminosity\",\n"
               "          \"value\" : \"" +
               std::string(appearance) + "\"\n        }\n      ],\n";
    if (!filename.empty())
        out += "      \"filename\" : \"" + std::string(filename) + "\",\n";
    out += "      \"idiom\" : \"" + std::string(idiom) + "\",\n";
    if (!scale.empty())
        out += "      \"scale\" : \"" + std::string(scale) + "\",\n";
    return out + "      \"size\" : \"" + std::string(size) + "\"";
}

struct Shape {
    const char* name;
    std::string before;
    // Equal to before unless generation must add a file name or an entry.
    std::string after;                               // Contents.json after the replacement
    std::vector<std::pair<std::string, int>> files;  // every entry's file and its edge
};

std::vector<Shape> shapes()
{
    const std::string marketing = entry("Icon-App-1024x1024@1x.png", "ios-marketing", "1024x1024", "1x");
    std::vector<Shape> all;
    {
        const std::string c = contents({entry("Icon-App-20x20@2x.png", "iphone", "20x20", "2x"),
                                        entry("Icon-App-83.5x83.5@2x.png", "ipad", "83.5x83.5", "2x"), marketing});
        all.push_back(
            {"the template's list",
             c,
             c,
             {{"Icon-App-20x20@2x.png", 40}, {"Icon-App-83.5x83.5@2x.png", 167}, {"Icon-App-1024x1024@1x.png", 1024}}});
    }
    {
        const std::string c = contents({entry("AppIcon.png", "universal", "1024x1024", ""),
                                        entry("AppIcon-dark.png", "universal", "1024x1024", "", "dark"),
                                        entry("AppIcon-tinted.png", "universal", "1024x1024", "", "tinted")});
        all.push_back({"one universal image with dark and tinted",
                       c,
                       c,
                       {{"AppIcon.png", 1024}, {"AppIcon-dark.png", 1024}, {"AppIcon-tinted.png", 1024}}});
    }
    {
        const std::string c =
            contents({entry("38.png", "iphone", "38x38", "2x"), entry("64.png", "iphone", "64x64", "3x"),
                      entry("68.png", "ipad", "68x68", "2x"), entry("1024.png", "ios-marketing", "1024x1024", "1x")});
        all.push_back(
            {"sizes 38, 64 and 68", c, c, {{"38.png", 76}, {"64.png", 192}, {"68.png", 136}, {"1024.png", 1024}}});
    }
    {
        const std::string c =
            contents({entry("mac16.png", "mac", "16x16", "1x"), entry("watch24.png", "watch", "24x24", "2x"),
                      entry("watch-store.png", "watch-marketing", "1024x1024", "1x"), marketing});
        all.push_back(
            {"mac and watch idioms",
             c,
             c,
             {{"mac16.png", 16}, {"watch24.png", 48}, {"watch-store.png", 1024}, {"Icon-App-1024x1024@1x.png", 1024}}});
    }
    {
        const std::string c = contents({entry("Icon 20@2x.png", "iphone", "20x20", "2x"), marketing});
        all.push_back(
            {"a file name with a space", c, c, {{"Icon 20@2x.png", 40}, {"Icon-App-1024x1024@1x.png", 1024}}});
    }
    {
        all.push_back(
            {"an entry without a file name",
             contents({entry("Icon-App-20x20@2x.png", "iphone", "20x20", "2x"), entry("", "iphone", "40x40", "3x"),
                       marketing}),
             contents({entry("Icon-App-20x20@2x.png", "iphone", "20x20", "2x"),
                       "      \"filename\" : \"Icon-App-40x40@3x.png\",\n" + entry("", "iphone", "40x40", "3x"),
                       marketing}),
             {{"Icon-App-20x20@2x.png", 40}, {"Icon-App-40x40@3x.png", 120}, {"Icon-App-1024x1024@1x.png", 1024}}});
    }
    {
        all.push_back({"no App Store icon",
                       contents({entry("Icon-App-20x20@2x.png", "iphone", "20x20", "2x")}),
                       contents({entry("Icon-App-20x20@2x.png", "iphone", "20x20", "2x"),
                                 "      \"filename\" : \"Icon-App-1024x1024@1x.png\",\n" +
                                     entry("", "ios-marketing", "1024x1024", "1x")}),
                       {{"Icon-App-20x20@2x.png", 40}, {"Icon-App-1024x1024@1x.png", 1024}}});
    }
    return all;
}

// A transparent top row, so alpha is present and flattening shows in the colour type, while the
// middle pixel stays opaque.
QImage translucent(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    for (int x = 0; x < size; ++x)
        image.setPixelColor(x, 0, QColor(0, 0, 0, 0));  // a transparent top row
    return image;
}

TEST(IosIconSet, EveryEntryGetsTheNewImageAndContentsJsonChangesOnlyWhereItMust)
{
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        TempProject project;
        // An iOS-only project, so generation is checked against the iOS set alone.
        project.writeProject(false, true);
        project.write(std::string(setFolder) + "Contents.json", shape.before);
        for (const auto& [file, size] : shape.files)
            project.write(std::string(setFolder) + file, "old image");
        test::writeImage(translucent(64, QColor(200, 40, 40)), project.path("source.png"), "png");
        // A different colour for the dark source, so the dark file shows which source it came
        // from.
        test::writeImage(translucent(64, QColor(10, 10, 90)), project.path("dark.png"), "png");

        generateLauncherIconSet(
            project.dir(),
            LauncherIconChoice{.image = project.path("source.png"), .darkImage = project.path("dark.png")},
            {SupportedPlatform::ios});

        // Byte-for-byte equality: layout, member order and every unchanged entry must survive.
        EXPECT_EQ(project.read(std::string(setFolder) + "Contents.json"), shape.after);
        const IosIconSet set = resolveIosIconSet(project.dir());
        ASSERT_TRUE(set.contentsReadable);
        EXPECT_EQ(set.entries.size() + 0, readIconSetContents(shape.after).entries.size());
        for (const auto& [file, size] : shape.files) {
            SCOPED_TRACE(file);
            const test::PngFile png = readPng(project.read(std::string(setFolder) + file));
            EXPECT_EQ(png.width, size);
            EXPECT_EQ(png.height, size);
            const bool mac = file.starts_with("mac");
            const bool variant = file.find("-dark") != std::string::npos || file.find("-tinted") != std::string::npos;
            // Transparency is flattened for every idiom but mac; dark and
            // tinted icons keep theirs.
            EXPECT_EQ(png.colourType, mac || variant ? 6 : 2);
            const uint8_t* middle = png.pixel(size / 2, size / 2);
            if (file.find("-dark") != std::string::npos) {
                EXPECT_EQ(std::vector<uint8_t>(middle, middle + 3), (std::vector<uint8_t>{10, 10, 90}));
            } else if (file.find("-tinted") != std::string::npos) {
                // A tinted icon is expected to be grey: equal red, green and blue.
                EXPECT_EQ(middle[0], middle[1]);
                EXPECT_EQ(middle[1], middle[2]);
            } else {
                EXPECT_EQ(std::vector<uint8_t>(middle, middle + 3), (std::vector<uint8_t>{200, 40, 40}));
            }
        }
    }
}

TEST(IosIconSet, TheReleaseConfigurationNamesTheSet)
{
    TempProject project;
    project.writeProject(false, true);
    // Debug and Release name different sets, "Icon Dev" and "Icon Prod"; only Release's is
    // expected to count.
    const std::string pbxproj =
        "{\n\tobjects = {\n"
        "\t\t97C146ED1CF9000F007C117D /* Runner */ = {\n"
        "\t\t\tisa = PBXNativeTarget;\n\t\t\tname = Runner;\n"
        "\t\t\tbuildConfigurationList = 97C147051CF9000F007C117D /* Build configuration list for PBXNativeTarget "
        "\"Runner\" */;\n"
        "\t\t};\n"
        "/* Begin XCBuildConfiguration section */\n"
        "\t\t97C147061CF9000F007C117D /* Debug */ = {\n"
        "\t\t\tbaseConfigurationReference = 9740EEB21CF90195004384FC /* Debug.xcconfig */;\n"
        "\t\t\tbuildSettings = {\n\t\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = \"Icon Dev\";\n\t\t\t};\n"
        "\t\t\tname = Debug;\n\t\t};\n"
        "\t\t97C147071CF9000F007C117D /* Release */ = {\n"
        "\t\t\tbaseConfigurationReference = 7AFA3C8E1D35360C0083082E /* Release.xcconfig */;\n"
        "\t\t\tbuildSettings = {\n\t\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = \"Icon Prod\";\n\t\t\t};\n"
        "\t\t\tname = Release;\n\t\t};\n"
        "/* End XCBuildConfiguration section */\n"
        "\t\t97C147051CF9000F007C117D /* Build configuration list for PBXNativeTarget \"Runner\" */ = {\n"
        "\t\t\tisa = XCConfigurationList;\n"
        "\t\t\tbuildConfigurations = (\n\t\t\t\t97C147061CF9000F007C117D /* Debug */,\n"
        "\t\t\t\t97C147071CF9000F007C117D /* Release */,\n\t\t\t);\n\t\t};\n\t};\n}\n";
    project.write("ios/Runner.xcodeproj/project.pbxproj", pbxproj);
    const std::string prod = "ios/Runner/Assets.xcassets/Icon Prod.appiconset/";
    // Only the Release set has a Contents.json; Debug's set is never created.
    project.write(prod + "Contents.json", contents({entry("p.png", "universal", "1024x1024", "")}));
    test::writeImage(translucent(32, QColor(200, 40, 40)), project.path("source.png"), "png");

    const IosIconSet set = resolveIosIconSet(project.dir());
    EXPECT_EQ(set.name, "Icon Prod");
    EXPECT_EQ(set.folder, "ios/Runner/Assets.xcassets/Icon Prod.appiconset");

    // This call takes a plain source path instead of a LauncherIconChoice.
    generateLauncherIconSet(project.dir(), project.path("source.png"), {SupportedPlatform::ios});
    // The universal 1024 entry is written at its full edge.
    EXPECT_EQ(readPng(project.read(prod + "p.png")).width, 1024);
    // The default AppIcon set gains no Contents.json, so nothing was written outside the named
    // set.
    EXPECT_FALSE(project.exists(std::string(setFolder) + "Contents.json"));
    // The set made is the one the Release configuration names: the project
    // stays as it was, Debug's own set included.
    EXPECT_EQ(project.read("ios/Runner.xcodeproj/project.pbxproj"), pbxproj);
}

}  // namespace
}  // namespace lockstep
