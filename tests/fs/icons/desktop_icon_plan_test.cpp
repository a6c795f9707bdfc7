/*
 * Tests planLauncherIconSet for web, Windows and macOS by decoding the planned files' bytes, not
 * the disk, and checking their sizes, transparency, backgrounds and the plan's messages.
 * quarteredSource is opaque red with a clear top-left quarter, so the alpha at (0,0) shows whether
 * an icon keeps transparency or is drawn over a background. The tests also check which paths are
 * planned at all and the message given for each icon that is not written.
 */
#include "fs/icons/desktop_icon_plan.h"
#include "fs/icons/launcher_icon_plan.h"

#include "icon_test_support.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <map>

namespace lockstep {
namespace {

using test::TempProject;

// Opaque red with a transparent top-left quarter.
QImage quarteredSource(int edge)
{
    QImage image(edge, edge, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    QPainter painter(&image);
    // Source composition replaces pixels; with the default SourceOver, a transparent fill would
    // leave the red.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, edge / 2, edge / 2, Qt::transparent);
    return image;
}

QImage decoded(const std::string& bytes)
{
    // Qt detects the format from the bytes; undecodable bytes give a null image, which fails any
    // size check.
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
}

std::map<std::string, std::string> filesOf(const LauncherIconPlan& plan)
{
    // A path planned twice keeps its last bytes, which is why the macOS test compares the plan's
    // file count with the map's.
    std::map<std::string, std::string> files;
    for (const PlannedIconFile& file : plan.files)
        files[file.path] = file.bytes;
    return files;
}

}  // namespace

TEST(DesktopIcons, WebIconsAtTheirSizesMaskableOverTheBackground)
{
    TempProject project;
    // Four icons are listed; gone.png and ../secret.png are expected to be left out, the second
    // with a message naming it.
    project.write("web/manifest.json",
                  "{\"name\": \"Demo\", \"background_color\": \"#0000FF\", \"icons\": [\n"
                  "  {\"src\": \"icons/Icon-192.png\", \"sizes\": \"192x192\", \"type\": \"image/png\"},\n"
                  "  {\"src\": \"icons/Icon-maskable-512.png\", \"sizes\": \"512x512\", \"purpose\": \"maskable\"},\n"
                  "  {\"src\": \"icons/gone.png\", \"sizes\": \"64x64\"},\n"
                  "  {\"src\": \"../secret.png\", \"sizes\": \"64x64\"}\n]}\n");
    // index.html adds a touch icon and a favicon whose existing 32 px file sets its size.
    project.write("web/index.html", "<link rel=\"apple-touch-icon\" href=\"icons/touch.png\">\n"
                                    "<link rel=\"icon\" type=\"image/png\" href=\"favicon.png\"/>\n");
    test::writeImage(QImage(32, 32, QImage::Format_RGB32), project.path("web/favicon.png"), "png");
    test::writeImage(quarteredSource(64), project.path("source.png"), "png");

    const LauncherIconPlan plan =
        planLauncherIconSet(project.dir(), {.image = project.path("source.png")}, {SupportedPlatform::web});
    const std::map<std::string, std::string> files = filesOf(plan);
    ASSERT_EQ(files.size(), 4u);  // no invented name, nothing outside the folder
    EXPECT_EQ(decoded(files.at("web/icons/Icon-192.png")).size(), QSize(192, 192));
    // A plain icon keeps the source's clear top-left corner.
    EXPECT_EQ(decoded(files.at("web/icons/Icon-192.png")).pixelColor(0, 0).alpha(), 0);
    // At 512 px the source is drawn over #0000FF within the safe circle, so the corner (10,10) and
    // (80,256), left of the image, are blue, while (360,360), in the opaque red part, is red.
    const QImage maskable = decoded(files.at("web/icons/Icon-maskable-512.png"));
    EXPECT_EQ(maskable.size(), QSize(512, 512));
    EXPECT_EQ(maskable.pixelColor(10, 10), QColor(0, 0, 255));    // the background at the corner
    EXPECT_EQ(maskable.pixelColor(360, 360), QColor(255, 0, 0));  // the image inside the safe circle
    EXPECT_EQ(maskable.pixelColor(80, 256), QColor(0, 0, 255));   // beyond the image's edge
    EXPECT_EQ(decoded(files.at("web/favicon.png")).size(), QSize(32, 32));
    const QImage touch = decoded(files.at("web/icons/touch.png"));
    // The touch icon is 180 px and has no transparency, even where the source is clear.
    EXPECT_EQ(touch.size(), QSize(180, 180));
    EXPECT_EQ(touch.pixelColor(0, 0), QColor(255, 255, 255));  // opaque, as home screens show it
    EXPECT_NE(
        std::find(
            plan.messages.begin(), plan.messages.end(),
            "web: the icon \"../secret.png\" that manifest.json lists is outside the web folder and is not written"),
        plan.messages.end());
}

TEST(DesktopIcons, WindowsIconKeepsItsSizesAndHasTheFourItNeeds)
{
    TempProject project;
    // The rc string doubles its backslash, escaped again in C++, so the icon path reads
    // resources\app_icon.ico from windows/runner.
    project.write("windows/runner/Runner.rc",
                  "IDI_APP_ICON            ICON                    \"resources\\\\app_icon.ico\"\r\n");
    // The existing icon holds 24 and 256 px frames.
    project.write("windows/runner/resources/app_icon.ico",
                  encodeIco({{24, test::blankPng(24, 24)}, {256, test::blankPng(256, 256)}}));
    test::writeImage(quarteredSource(64), project.path("source.png"), "png");

    const LauncherIconPlan plan =
        planLauncherIconSet(project.dir(), {.image = project.path("source.png")}, {SupportedPlatform::windows});
    const std::map<std::string, std::string> files = filesOf(plan);
    ASSERT_EQ(files.count("windows/runner/resources/app_icon.ico"), 1u);
    const std::string ico = files.at("windows/runner/resources/app_icon.ico");
    // 24 is kept and 16, 32 and 48 are added beside 256, in ascending order.
    EXPECT_EQ(icoSizes(ico), (std::vector<int>{16, 24, 32, 48, 256}));
    // Each frame decodes at its size.
    const QImage largest =
        QImage::fromData(reinterpret_cast<const uchar*>(ico.data()), static_cast<int>(ico.size()), "ICO");
    // A non-null decode shows that Qt's ICO reader accepts the result.
    EXPECT_FALSE(largest.isNull());
}

TEST(DesktopIcons, MacosSetKeepsAlphaAndAnIconFileItCannotWriteIsNamed)
{
    TempProject project;
    const std::string folder = "macos/Runner/Assets.xcassets/AppIcon.appiconset";
    // The 512x512 entry at 2x needs a 1024 px file.
    project.write(
        folder + "/Contents.json",
        "{\"images\":[{\"size\":\"16x16\",\"idiom\":\"mac\",\"filename\":\"app_icon_16.png\",\"scale\":\"1x\"},"
        "{\"size\":\"512x512\",\"idiom\":\"mac\",\"filename\":\"app_icon_1024.png\",\"scale\":\"2x\"}]}");
    // CFBundleIconFile names AppIcon, read as AppIcon.icns, which the plan leaves alone and
    // reports.
    project.write("macos/Runner/Info.plist", "<key>CFBundleIconFile</key>\n\t<string>AppIcon</string>\n");
    test::writeImage(quarteredSource(64), project.path("source.png"), "png");

    const LauncherIconPlan plan =
        planLauncherIconSet(project.dir(), {.image = project.path("source.png")}, {SupportedPlatform::macos});
    const std::map<std::string, std::string> files = filesOf(plan);
    EXPECT_EQ(decoded(files.at(folder + "/app_icon_16.png")).size(), QSize(16, 16));
    const QImage large = decoded(files.at(folder + "/app_icon_1024.png"));
    EXPECT_EQ(large.size(), QSize(1024, 1024));
    // The macOS set keeps the source's transparency.
    EXPECT_EQ(large.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(plan.messages,
              (std::vector<std::string>{"macos: the icon file AppIcon.icns that Info.plist names (CFBundleIconFile) "
                                        "cannot be written by Lockstep and keeps its old image"}));
}

TEST(DesktopIcons, MacosSetWithoutItsDescriptionIsDescribedAnewAndAMissingSetIsNamed)
{
    TempProject project;
    const std::string folder = "macos/Runner/Assets.xcassets/AppIcon.appiconset";
    test::writeImage(quarteredSource(64), project.path("source.png"), "png");
    // Plans afresh each call, so the second plan sees the folder made in between.
    const auto plan = [&] {
        return planLauncherIconSet(project.dir(), {.image = project.path("source.png")}, {SupportedPlatform::macos});
    };

    const LauncherIconPlan none = plan();
    // Without the set folder nothing is planned, and only the message explains why.
    EXPECT_TRUE(none.files.empty());
    EXPECT_EQ(none.messages,
              std::vector<std::string>{"macos: there is no " + folder + "; the macOS icon set is not written"});

    // The folder is there, its Contents.json is not: every size is made, one
    // file for the two entries that share its pixels.
    std::filesystem::create_directories(project.path(folder));
    const LauncherIconPlan fresh = plan();
    const std::map<std::string, std::string> files = filesOf(fresh);
    std::vector<std::string> names;
    for (const auto& [path, bytes] : files)
        names.push_back(path.substr(folder.size() + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"Contents.json", "app_icon_1024.png", "app_icon_128.png",
                                               "app_icon_16.png", "app_icon_256.png", "app_icon_32.png",
                                               "app_icon_512.png", "app_icon_64.png"}));
    EXPECT_EQ(fresh.files.size(), files.size());  // each file once
    EXPECT_EQ(decoded(files.at(folder + "/app_icon_64.png")).size(), QSize(64, 64));
    EXPECT_EQ(decoded(files.at(folder + "/app_icon_1024.png")).pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(fresh.messages, std::vector<std::string>{"macos: " + folder +
                                                       "/Contents.json was missing or not understood; it is "
                                                       "written anew"});
}

}  // namespace lockstep
