/*
 * Tests generateLauncherIconSet and its helpers on a temporary project that
 * TempProject::writeProject fills with starting files. Each test writes a source image, runs the
 * generator, then reads the project's files back and decodes the PNGs with readPng to check their
 * size, colour type, row filters and chosen pixels. The tables below hold the expected outputs:
 * Android mipmaps and iOS icon set files with their pixel sizes, plus the exact Contents.json,
 * manifest and Xcode project bytes that the rewrite must produce. Other tests call the pure
 * helpers directly, and a table of broken projects checks each error message and what is left on
 * disk.
 */
#include "fs/icons/launcher_icon_set.h"

#include "error.h"
#include "icon_test_support.h"
#include "png_file.h"

#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace lockstep {
namespace {

using test::readPng;
using test::TempProject;

constexpr std::string_view contentsJson =
    R"({"images":[)"
    R"({"size":"20x20","idiom":"iphone","filename":"Icon-App-20x20@2x.png","scale":"2x"},)"
    R"({"size":"20x20","idiom":"iphone","filename":"Icon-App-20x20@3x.png","scale":"3x"},)"
    R"({"size":"29x29","idiom":"iphone","filename":"Icon-App-29x29@1x.png","scale":"1x"},)"
    R"({"size":"29x29","idiom":"iphone","filename":"Icon-App-29x29@2x.png","scale":"2x"},)"
    R"({"size":"29x29","idiom":"iphone","filename":"Icon-App-29x29@3x.png","scale":"3x"},)"
    R"({"size":"40x40","idiom":"iphone","filename":"Icon-App-40x40@2x.png","scale":"2x"},)"
    R"({"size":"40x40","idiom":"iphone","filename":"Icon-App-40x40@3x.png","scale":"3x"},)"
    R"({"size":"57x57","idiom":"iphone","filename":"Icon-App-57x57@1x.png","scale":"1x"},)"
    R"({"size":"57x57","idiom":"iphone","filename":"Icon-App-57x57@2x.png","scale":"2x"},)"
    R"({"size":"60x60","idiom":"iphone","filename":"Icon-App-60x60@2x.png","scale":"2x"},)"
    R"({"size":"60x60","idiom":"iphone","filename":"Icon-App-60x60@3x.png","scale":"3x"},)"
    R"({"size":"20x20","idiom":"ipad","filename":"Icon-App-20x20@1x.png","scale":"1x"},)"
    R"({"size":"20x20","idiom":"ipad","filename":"Icon-App-20x20@2x.png","scale":"2x"},)"
    R"({"size":"29x29","idiom":"ipad","filename":"Icon-App-29x29@1x.png","scale":"1x"},)"
    R"({"size":"29x29","idiom":"ipad","filename":"Icon-App-29x29@2x.png","scale":"2x"},)"
    R"({"size":"40x40","idiom":"ipad","filename":"Icon-App-40x40@1x.png","scale":"1x"},)"
    R"({"size":"40x40","idiom":"ipad","filename":"Icon-App-40x40@2x.png","scale":"2x"},)"
    R"({"size":"50x50","idiom":"ipad","filename":"Icon-App-50x50@1x.png","scale":"1x"},)"
    R"({"size":"50x50","idiom":"ipad","filename":"Icon-App-50x50@2x.png","scale":"2x"},)"
    R"({"size":"72x72","idiom":"ipad","filename":"Icon-App-72x72@1x.png","scale":"1x"},)"
    R"({"size":"72x72","idiom":"ipad","filename":"Icon-App-72x72@2x.png","scale":"2x"},)"
    R"({"size":"76x76","idiom":"ipad","filename":"Icon-App-76x76@1x.png","scale":"1x"},)"
    R"({"size":"76x76","idiom":"ipad","filename":"Icon-App-76x76@2x.png","scale":"2x"},)"
    R"({"size":"83.5x83.5","idiom":"ipad","filename":"Icon-App-83.5x83.5@2x.png","scale":"2x"},)"
    R"({"size":"1024x1024","idiom":"ios-marketing","filename":"Icon-App-1024x1024@1x.png","scale":"1x"})"
    R"(],"info":{"version":1,"author":"xcode"}})";

// One expected output file, given relative to the project root, with its square edge in pixels.
struct OutputImage {
    std::string_view path;
    int size;
};

// Android density buckets. Each edge is 48 times the bucket's scale, from 1x for mdpi up to 4x for
// xxxhdpi, which gives 192.
constexpr OutputImage androidImages[] = {
    {"android/app/src/main/res/mipmap-mdpi/ic_launcher.png", 48},
    {"android/app/src/main/res/mipmap-hdpi/ic_launcher.png", 72},
    {"android/app/src/main/res/mipmap-xhdpi/ic_launcher.png", 96},
    {"android/app/src/main/res/mipmap-xxhdpi/ic_launcher.png", 144},
    {"android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.png", 192},
};

// Each edge is the catalogue size times the scale, for example 83.5x83.5@2x gives 167. The entry
// order matters, because tests pick entries by index: 0 is 20 px, 1 is 40 px, 10 is 100 px, 12 is
// 114 px and 20 is 1024 px.
constexpr OutputImage iosImages[] = {
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-20x20@1x.png", 20},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-20x20@2x.png", 40},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-20x20@3x.png", 60},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-29x29@1x.png", 29},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-29x29@2x.png", 58},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-29x29@3x.png", 87},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-40x40@1x.png", 40},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-40x40@2x.png", 80},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-40x40@3x.png", 120},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-50x50@1x.png", 50},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-50x50@2x.png", 100},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-57x57@1x.png", 57},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-57x57@2x.png", 114},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-60x60@2x.png", 120},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-60x60@3x.png", 180},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-72x72@1x.png", 72},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-72x72@2x.png", 144},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-76x76@1x.png", 76},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-76x76@2x.png", 152},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-83.5x83.5@2x.png", 167},
    {"ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-1024x1024@1x.png", 1024},
};

constexpr std::string_view manifestPath = "android/app/src/main/AndroidManifest.xml";
constexpr std::string_view xcodeProjectPath = "ios/Runner.xcodeproj/project.pbxproj";
constexpr std::string_view contentsPath = "ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json";
constexpr std::string_view iconSetFolder = "ios/Runner/Assets.xcassets/AppIcon.appiconset";

// Manifest expected after generation from writeProject's starting manifest. Only the application's
// android:icon value is expected to change.
constexpr std::string_view rewrittenManifest =
    "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
    "    <application android:label=\"demo\" android:icon=\"@mipmap/ic_launcher\">\n"
    "    </application>\n"
    "</manifest>\n";
// Xcode project expected after generation. The Runner target's Release configuration names
// AppIcon, and every other byte is expected to match writeProject's starting project.
constexpr std::string_view rewrittenXcodeProject =
    "// !$*UTF8*$!\n{\n\tobjects = {\n"
    "\t\tT /* Runner */ = {isa = PBXNativeTarget; buildConfigurationList = L; name = Runner; };\n"
    "\t\tL = {isa = XCConfigurationList; buildConfigurations = (R /* Release */, ); };\n"
    "/* Begin XCBuildConfiguration section */\n"
    "\t\tR /* Release */ = {\n"
    "\t\t\tbaseConfigurationReference = 7AFA3C8E1D35360C0083082E /* Release.xcconfig */;\n"
    "\t\t\tbuildSettings = {\n"
    "\t\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = AppIcon;\n"
    "\t\t\t};\n"
    "\t\t\tname = Release;\n"
    "\t\t};\n"
    "/* End XCBuildConfiguration section */\n\t};\n}\n";

// A source with transparency that varies over it.
QImage translucentSource(int width, int height)
{
    // Colour and alpha both come from integer division and grow with x and y. Alpha runs from 0 at
    // the top-left corner to just under 255; at 40 x 40 it peaks at 78*255/80 = 248. Because the
    // alpha really varies, an encoder cannot drop the alpha channel as unused.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, 90, (x + y) * 255 / (width + height)));
    return image;
}

// Returns the message of the project's Error type, or the marker "(no error)" when run finishes.
// Exceptions of any other type propagate and fail the test.
std::string errorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(LauncherIconSet, WritesEveryImageAtItsSizeWithAlphaForAndroidOnly)
{
    TempProject project;
    project.writeProject();
    // A mipmap under another name, which generation must leave alone.
    project.write("android/app/src/main/res/mipmap-hdpi/launcher_icon.png", "old icon");
    const std::filesystem::path source = project.path("source.png");
    test::writeImage(translucentSource(40, 40), source, "png");
    // Snapshot of every file's bytes, compared afterwards to find exactly what generation wrote.
    const std::map<std::string, std::string> before = project.files();

    generateLauncherIconSet(project.dir(), source);

    for (const OutputImage& image : androidImages) {
        SCOPED_TRACE(image.path);
        const test::PngFile png = readPng(project.read(image.path));
        EXPECT_EQ(png.width, image.size);
        EXPECT_EQ(png.height, image.size);
        // PNG colour type 6 is RGBA, so Android icons keep alpha. Bit depth 8 and interlace 0 mean
        // 8-bit samples with no interlacing.
        EXPECT_EQ(png.colourType, 6);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.interlace, 0);
        // Each row's filter byte must be 4, the PNG Paeth filter. The vector has one entry per
        // row, so its length also checks the height.
        EXPECT_EQ(png.rowFilters, std::vector<uint8_t>(static_cast<size_t>(image.size), 4));
    }
    for (const OutputImage& image : iosImages) {
        SCOPED_TRACE(image.path);
        const test::PngFile png = readPng(project.read(image.path));
        EXPECT_EQ(png.width, image.size);
        EXPECT_EQ(png.height, image.size);
        // Colour type 2 is RGB with no alpha: iOS icons are flattened even though the source is
        // translucent.
        EXPECT_EQ(png.colourType, 2);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.interlace, 0);
        EXPECT_EQ(png.rowFilters, std::vector<uint8_t>(static_cast<size_t>(image.size), 4));
    }
    EXPECT_EQ(project.read(contentsPath), contentsJson);
    EXPECT_EQ(project.read(manifestPath), rewrittenManifest);
    EXPECT_EQ(project.read(xcodeProjectPath), rewrittenXcodeProject);
    // Icons of other names stay where they were.
    EXPECT_EQ(project.read("android/app/src/main/res/mipmap-hdpi/launcher_icon.png"), "old icon");
    // Nothing else was written.
    std::set<std::string> changed;
    // Entries whose bytes are "(folder)" are skipped, so creating directories does not count as a
    // write. A path counts as changed when it is new or its bytes differ.
    for (const auto& [path, bytes] : project.files()) {
        if (bytes != "(folder)" && (!before.contains(path) || before.at(path) != bytes))
            changed.insert(path);
    }
    // The full set of paths generation may touch: three rewritten text files and every image from
    // both tables.
    std::set<std::string> expected{std::string(manifestPath), std::string(xcodeProjectPath), std::string(contentsPath)};
    for (const OutputImage& image : androidImages)
        expected.emplace(image.path);
    for (const OutputImage& image : iosImages)
        expected.emplace(image.path);
    EXPECT_EQ(changed, expected);
}

TEST(LauncherIconSet, FlattensTransparencyOntoWhiteForIosBeforeResizing)
{
    TempProject project;
    project.writeProject();
    // 20 x 20: transparent red on the left, half-transparent black on the right.
    QImage image(20, 20, QImage::Format_ARGB32);
    // Fully transparent red. The red must not bleed into the iOS output once alpha is flattened
    // onto white.
    image.fill(QColor(255, 0, 0, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            image.setPixelColor(x, y, QColor(0, 0, 0, 128));
    const std::filesystem::path source = project.path("source.png");
    test::writeImage(image, source, "png");

    generateLauncherIconSet(project.dir(), source);

    // The 20 px image is the source itself, flattened.
    const test::PngFile same = readPng(project.read(iosImages[0].path));
    // Pixel (2, 5) was fully transparent, so flattening gives plain white.
    EXPECT_EQ(std::vector<uint8_t>(same.pixel(2, 5), same.pixel(2, 5) + 3), (std::vector<uint8_t>{255, 255, 255}));
    // Black at alpha 128 over white gives 255 - 128 = 127 in each channel.
    EXPECT_EQ(std::vector<uint8_t>(same.pixel(15, 5), same.pixel(15, 5) + 3), (std::vector<uint8_t>{127, 127, 127}));
    // Widened from the flattened source: where white meets grey the blend is
    // grey too; the hidden red of the transparent pixels leaves no tint.
    const test::PngFile wide = readPng(project.read(iosImages[1].path));
    // Output x = 3 maps back to source x = (3 + 0.5) / 2 - 0.5 = 1.25, between two white pixels,
    // so the result stays 255.
    EXPECT_EQ(std::vector<uint8_t>(wide.pixel(3, 20), wide.pixel(3, 20) + 3), (std::vector<uint8_t>{255, 255, 255}));
    // Output x = 19 maps to source x = 9.25, which weights white 255 by 0.75 and grey 127 by 0.25:
    // 191.25 + 31.75 = 223. Hidden red would tint this pixel if blending happened before
    // flattening.
    EXPECT_EQ(std::vector<uint8_t>(wide.pixel(19, 20), wide.pixel(19, 20) + 3), (std::vector<uint8_t>{223, 223, 223}));
    // Android keeps the transparency.
    const test::PngFile android = readPng(project.read(androidImages[0].path));
    // In the 48 px Android image, x = 3 falls in the transparent left half and x = 44 in the
    // alpha-128 right half. Both keep their alpha.
    EXPECT_EQ(android.pixel(3, 20)[3], 0);
    EXPECT_EQ(android.pixel(44, 20)[3], 128);
}

TEST(LauncherIconSet, KeepsTheColoursOfASourceWithoutAlpha)
{
    TempProject project;
    project.writeProject();
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 90));
    const std::filesystem::path source = project.path("photo.jpg");
    // A JPEG at quality 100 has no alpha channel. Being lossy, it is why the checks below allow a
    // tolerance of 3.
    test::writeImage(image, source, "jpeg", 100);

    generateLauncherIconSet(project.dir(), source);

    std::vector<OutputImage> all(std::begin(androidImages), std::end(androidImages));
    all.insert(all.end(), std::begin(iosImages), std::end(iosImages));
    for (const OutputImage& output : all) {
        SCOPED_TRACE(output.path);
        const test::PngFile png = readPng(project.read(output.path));
        // With no alpha in the source, Android outputs are RGB (type 2) as well, not only iOS.
        EXPECT_EQ(png.colourType, 2);
        const uint8_t* middle = png.pixel(output.size / 2, output.size / 2);
        EXPECT_NEAR(middle[0], 200, 3);
        EXPECT_NEAR(middle[1], 30, 3);
        EXPECT_NEAR(middle[2], 90, 3);
    }
}

TEST(LauncherIconSet, StretchesAndChoosesTheFilterByTheSourceWidth)
{
    TempProject project;
    project.writeProject();
    // 100 x 50, rows alternately black and white. Box averaging of a width
    // of at least the target repeats or averages whole rows; bilinear
    // widening blends neighbouring rows into other greys.
    QImage image(100, 50, QImage::Format_RGB32);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixelColor(x, y, y % 2 ? QColor(255, 255, 255) : QColor(0, 0, 0));
    const std::filesystem::path source = project.path("wide.png");
    test::writeImage(image, source, "png");

    generateLauncherIconSet(project.dir(), source);

    struct Case {
        std::string_view path;
        int size;
        bool box;
    };
    // Box averaging is expected whenever the target edge is at most the source width of 100. That
    // covers 48, 72, 96 and the 100 px iOS file. Targets of 114 and up are expected to use
    // bilinear widening and show blended greys.
    const Case cases[] = {
        {androidImages[0].path, 48, true},
        {androidImages[1].path, 72, true},
        {androidImages[2].path, 96, true},
        {androidImages[3].path, 144, false},
        {androidImages[4].path, 192, false},
        {iosImages[10].path, 100, true},  // as wide as the source: box, though taller
        {iosImages[12].path, 114, false},
        {iosImages[20].path, 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const test::PngFile png = readPng(project.read(c.path));
        ASSERT_EQ(png.width, c.size);
        ASSERT_EQ(png.height, c.size);
        // Only 0, 255 and 128 are allowed without blending. 128 is where an even average of a
        // black and a white row lands, since 255 / 2 = 127.5. Any other sample value means
        // neighbouring rows were blended.
        bool blended = false;
        for (const uint8_t sample : png.samples)
            blended = blended || (sample != 0 && sample != 128 && sample != 255);
        EXPECT_EQ(blended, !c.box);
    }
}

TEST(LauncherIconSet, ContentsJsonIsCompactInCatalogueOrder)
{
    EXPECT_EQ(appIconContentsJson(), contentsJson);
}

TEST(LauncherIconSet, ManifestRewriteSetsEveryIconAttributeAndKeepsTheRest)
{
    struct Case {
        const char* name;
        std::string_view in;
        std::string_view out;
    };
    // Each case is one manifest text with the exact text expected back. Together they show that
    // the quote style, CRLF line ends and the lack of a final newline all pass through untouched.
    const Case cases[] = {
        {"crlf, no final newline",
         "<manifest>\r\n  <application android:icon=\"@mipmap/launcher_icon\">\r\n</manifest>",
         "<manifest>\r\n  <application android:icon=\"@mipmap/ic_launcher\">\r\n</manifest>"},
        // A tile's service, an activity and a notification's meta-data keep their own icons.
        {"only the application's icon",
         "<!-- <application android:icon=\"@mipmap/old\"> -->\n"
         "<application android:label=\"L\" android:icon='@drawable/logo'>\n"
         "  <service android:icon=\"@drawable/tile\"/><activity android:icon=\"@mipmap/x\"/>\n"
         "  <meta-data android:name=\"n\" android:icon=\"@drawable/note\"/>\n</application>\n",
         "<!-- <application android:icon=\"@mipmap/old\"> -->\n"
         "<application android:label=\"L\" android:icon='@mipmap/ic_launcher'>\n"
         "  <service android:icon=\"@drawable/tile\"/><activity android:icon=\"@mipmap/x\"/>\n"
         "  <meta-data android:name=\"n\" android:icon=\"@drawable/note\"/>\n</application>\n"},
        {"round icon only", "<application android:roundIcon=\"@mipmap/round\"/>\n",
         "<application android:roundIcon=\"@mipmap/round\"/>\n"},
        {"round icon beside icon", "<application android:roundIcon=\"@mipmap/r\" android:icon=\"@mipmap/i\"/>",
         "<application android:roundIcon=\"@mipmap/r\" android:icon=\"@mipmap/ic_launcher\"/>"},
        {"no application", "<a android:icon=\"@mipmap/x\"/>\n", "<a android:icon=\"@mipmap/x\"/>\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rewriteManifestLauncherIcon(c.in), c.out) << c.name;
}

TEST(LauncherIconSet, XcodeRewriteNamesTheNewSetWhereTheOldOneWasNamedAndKeepsEveryOtherByte)
{
    // The app's Debug names another set, which stays; the tests' target names
    // the old set but is not the app; comments and CRLF line ends stay.
    const std::string project =
        "// !$*UTF8*$!\r\n{\r\n\tobjects = {\r\n"
        "\t\tT /* Runner */ = { isa = PBXNativeTarget; buildConfigurationList = L; name = Runner; };\r\n"
        "\t\tU = { isa = PBXNativeTarget; buildConfigurationList = M; name = RunnerTests; };\r\n"
        "\t\tL = { isa = XCConfigurationList; buildConfigurations = ( D /* Debug */, R /* Release */ ); };\r\n"
        "\t\tM = { isa = XCConfigurationList; buildConfigurations = ( X ); };\r\n"
        "\t\tD /* Debug */ = { isa = XCBuildConfiguration; buildSettings = {\r\n"
        "\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = \"Icon Dev\"; }; name = Debug; };\r\n"
        "\t\tR /* Release */ = { isa = XCBuildConfiguration; buildSettings = {\r\n"
        "\t\t\t/* ASSETCATALOG_COMPILER_APPICON_NAME = Gone; */\r\n"
        "\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = Gone; /* missing */ }; name = Release; };\r\n"
        "\t\tX = { isa = XCBuildConfiguration; buildSettings = { ASSETCATALOG_COMPILER_APPICON_NAME = Gone; }; };\r\n"
        "\t};\r\n\trootObject = P;\r\n}\r\n";
    // The name comes from the Runner target's Release configuration, which is found through list L
    // to R. The commented-out setting inside R is skipped, as is the Debug name "Icon Dev" and
    // configuration X of the RunnerTests target, even though X also names Gone.
    EXPECT_EQ(releaseAppIconName(project), "Gone");
    std::string expected = project;
    // The six characters "= Gone" are replaced in R's live setting only. Every other Gone, the
    // trailing comment and the CRLF line ends stay as they were.
    expected.replace(expected.find("= Gone; /* missing */"), 6, "= AppIcon");
    EXPECT_EQ(rewriteXcodeAppIconName(project, "Gone", "AppIcon"), expected);
    std::string quoted = project;
    // A name containing a space is expected to be written quoted, like "Icon Dev" in Debug.
    quoted.replace(quoted.find("= Gone; /* missing */"), 6, "= \"Icon Prod\"");
    EXPECT_EQ(rewriteXcodeAppIconName(project, "Gone", "Icon Prod"), quoted);
    // Text with no project structure comes back unchanged rather than raising an error.
    EXPECT_EQ(rewriteXcodeAppIconName("not a project", "Gone", "AppIcon"), "not a project");
}

TEST(LauncherIconSet, StopsAtTheFirstFailureLeavingWhatWasWritten)
{
    // What the generation had done when it failed. Everything is planned
    // before the first write, so a failure while planning leaves nothing;
    // once writing, every write is tried.
    struct Left {
        // anything is true by default, so each case built with designated initializers below
        // describes a partial write. Only the nothing value sets it to false.
        bool anything = true;
        bool manifestRewritten = false;
        bool iosImages = false;
        bool xcodeProjectRewritten = false;
        bool contents = false;
    };
    // Brace-initialising only the first member gives anything = false with every other flag false:
    // the project must be byte-for-byte unchanged.
    constexpr Left nothing{false};
    struct Case {
        const char* name;
        std::function<void(const TempProject&)> breakIt;
        // A file name such as missing.png that is never created makes the source missing.
        std::string source;   // relative to the project
        std::string message;  // "<source>" stands for the source's path
        Left left;
    };
    // In every case except the blocked mipmap, the failure comes while checking the source, the
    // manifest, the Xcode project or the icon set folder. Those cases expect nothing written at
    // all, which shows these checks come before any write.
    const Case cases[] = {
        {"source missing", [](const TempProject&) {}, "missing.png", "cannot read <source>: No such file or directory",
         nothing},
        {"source not an image", [](const TempProject& p) { p.write("notes.png", "no pixels here\n"); }, "notes.png",
         "cannot decode <source>: not an image in a known format", nothing},
        {"source too wide", [](const TempProject& p) { p.write("wide.png", test::blankPng(16385, 1)); }, "wide.png",
         "cannot decode <source>: the image is 16385 x 1 pixels, more than 16384 on a side", nothing},
        {"decompression bomb", [](const TempProject& p) { p.write("bomb.png", test::blankPng(16384, 16384)); },
         "bomb.png",
         "cannot decode <source>: the image is 16384 x 16384 pixels, more than the " +
             std::to_string(QImageReader::allocationLimit()) + " MiB that may be decoded",
         nothing},
        {"a folder where an image goes",
         [](const TempProject& p) {
             // A directory occupying an output file's path makes only that write fail. This case
             // expects the manifest, the iOS images, the Xcode project and Contents.json to have
             // been written anyway.
             std::filesystem::create_directories(p.path("android/app/src/main/res/mipmap-hdpi/ic_launcher.png"));
         },
         "source.png",
         "cannot write android/app/src/main/res/mipmap-hdpi/ic_launcher.png: Is a directory",
         {.manifestRewritten = true, .iosImages = true, .xcodeProjectRewritten = true, .contents = true}},
        {"manifest missing", [](const TempProject& p) { std::filesystem::remove(p.path(manifestPath)); }, "source.png",
         "cannot read android/app/src/main/AndroidManifest.xml: No such file or directory", nothing},
        {"manifest not UTF-8", [](const TempProject& p) { p.write(manifestPath, "<manifest \xff>\n"); }, "source.png",
         "cannot read android/app/src/main/AndroidManifest.xml: not valid UTF-8 text (byte 10)", nothing},
        {"icon set folder missing", [](const TempProject& p) { std::filesystem::remove(p.path(iconSetFolder)); },
         "source.png",
         "the iOS icon set ios/Runner/Assets.xcassets/AppIcon.appiconset is missing: the icons are written into the "
         "set the Xcode project names; restore the folder, or add the set in Xcode, first",
         nothing},
        {"xcode project missing", [](const TempProject& p) { std::filesystem::remove(p.path(xcodeProjectPath)); },
         "source.png", "cannot read ios/Runner.xcodeproj/project.pbxproj: No such file or directory", nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProject project;
        project.writeProject();
        test::writeImage(translucentSource(24, 24), project.path("source.png"), "png");
        c.breakIt(project);
        // Snapshot taken after breaking the project, so that the damage itself is not counted as a
        // change.
        const std::map<std::string, std::string> before = project.files();
        const std::filesystem::path source = project.path(c.source);

        std::string expected = c.message;
        // The placeholder is 8 characters long and is replaced by the source's full path as the
        // generator reports it.
        if (const size_t at = expected.find("<source>"); at != std::string::npos)
            expected.replace(at, 8, source.string());
        EXPECT_EQ(errorOf([&] { generateLauncherIconSet(project.dir(), source); }), expected);

        std::map<std::string, std::string> after = project.files();
        if (!c.left.anything) {
            EXPECT_EQ(after, before);
            continue;
        }
        // Every image written is whole; nothing after the failure was written.
        for (const OutputImage& image : androidImages) {
            const std::string path(image.path);
            // An Android path that existed beforehand, such as the blocking directory, must keep
            // its old entry. Any other Android path must hold a complete PNG of the right width.
            if (before.contains(path)) {
                EXPECT_EQ(after[path], before.at(path));
            } else {
                EXPECT_EQ(readPng(after[path]).width, image.size) << path;
            }
        }
        for (const OutputImage& image : iosImages) {
            const std::string path(image.path);
            // The iOS images are either all written at full size or all absent.
            if (c.left.iosImages) {
                EXPECT_EQ(readPng(after[path]).width, image.size) << path;
            } else {
                EXPECT_FALSE(after.contains(path)) << path;
            }
        }
        const std::string manifest(manifestPath);
        const std::string xcodeProject(xcodeProjectPath);
        // Failure must never delete the manifest or the Xcode project. Each one is either still in
        // its old form or fully rewritten.
        EXPECT_EQ(after.contains(manifest), before.contains(manifest));
        EXPECT_EQ(after.contains(xcodeProject), before.contains(xcodeProject));
        if (before.contains(manifest)) {
            EXPECT_EQ(after[manifest], c.left.manifestRewritten ? rewrittenManifest : before.at(manifest));
        }
        if (before.contains(xcodeProject)) {
            EXPECT_EQ(after[xcodeProject],
                      c.left.xcodeProjectRewritten ? rewrittenXcodeProject : before.at(xcodeProject));
        }
        // Contents.json exists afterwards only if the case says it was written. The icon set
        // folder is never created or removed by a failed run.
        EXPECT_EQ(after.contains(std::string(contentsPath)), c.left.contents);
        EXPECT_EQ(after.contains(std::string(iconSetFolder)), before.contains(std::string(iconSetFolder)));
    }
}

TEST(LauncherIconSet, GivesTheSameBytesEveryRun)
{
    TempProject project;
    project.writeProject();
    const std::filesystem::path source = project.path("source.png");
    test::writeImage(translucentSource(300, 200), source, "png");

    generateLauncherIconSet(project.dir(), source);
    const std::map<std::string, std::string> first = project.files();
    // A second run over the first run's output must reproduce every byte. This checks that
    // encoding is deterministic and that the manifest and Xcode rewrites leave already-rewritten
    // text as it is. The 300 x 200 source is not square, so it is stretched.
    generateLauncherIconSet(project.dir(), source);
    EXPECT_EQ(project.files(), first);
}

TEST(LauncherIconSet, TouchesNothingOfAMissingPlatform)
{
    {
        TempProject project;
        // The first argument writes the Android side and the second the iOS side, as the existence
        // checks below show.
        project.writeProject(true, false);
        const std::filesystem::path source = project.path("source.png");
        test::writeImage(translucentSource(24, 24), source, "png");
        // With only Android listed, no ios directory may be created, even for the icon set or the
        // Xcode project.
        generateLauncherIconSet(project.dir(), source, {SupportedPlatform::android});
        EXPECT_EQ(project.read(manifestPath), rewrittenManifest);
        EXPECT_FALSE(project.exists("ios"));
    }
    {
        TempProject project;
        project.writeProject(false, true);
        const std::filesystem::path source = project.path("source.png");
        test::writeImage(translucentSource(24, 24), source, "png");
        generateLauncherIconSet(project.dir(), source, {SupportedPlatform::ios});
        EXPECT_EQ(project.read(contentsPath), contentsJson);
        EXPECT_FALSE(project.exists("android"));
    }
}

TEST(LauncherIconSet, TheNewPngReplacesAWebpOfTheSameName)
{
    TempProject project;
    project.writeProject(true, false);
    // ic_launcher.webp shares the output's base name and must be removed, so that two resources do
    // not share one name. launcher_icon.webp has a different name and stays.
    project.write("android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.webp", "old");
    project.write("android/app/src/main/res/mipmap-xxxhdpi/launcher_icon.webp", "other");
    const std::filesystem::path source = project.path("source.png");
    test::writeImage(translucentSource(24, 24), source, "png");
    generateLauncherIconSet(project.dir(), source, {SupportedPlatform::android});
    EXPECT_TRUE(project.exists("android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.png"));
    EXPECT_FALSE(project.exists("android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.webp"));
    EXPECT_TRUE(project.exists("android/app/src/main/res/mipmap-xxxhdpi/launcher_icon.webp"));
}

}  // namespace
}  // namespace lockstep
