#include "fs/icons/icon_store.h"

#include "error.h"
#include "icon_test_support.h"
#include "png_file.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace lockstep {
namespace {

using test::TempProject;

constexpr std::string_view manifestPath = "android/app/src/main/AndroidManifest.xml";
constexpr std::string_view xxxhdpi = "android/app/src/main/res/mipmap-xxxhdpi/";
constexpr std::string_view iosIcon = "ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-1024x1024@1x.png";

TEST(IconStore, FindsTheAndroidIconThatTheManifestNames)
{
    struct Case {
        const char* name;
        std::string_view manifest;  // empty: no manifest
        std::vector<std::string_view> files;
        std::optional<std::string_view> found;
    };
    const Case cases[] = {
        {"ic_launcher", R"(<application android:icon="@mipmap/ic_launcher">)", {"mipmap-xxxhdpi/ic_launcher.png"},
         "mipmap-xxxhdpi/ic_launcher.png"},
        {"another name", R"(<application android:icon="@mipmap/launcher_icon">)",
         {"mipmap-xxxhdpi/launcher_icon.png"}, "mipmap-xxxhdpi/launcher_icon.png"},
        {"only lower densities", R"(<application android:icon="@mipmap/ic_launcher">)",
         {"mipmap-mdpi/ic_launcher.png", "mipmap-xxhdpi/ic_launcher.png"}, std::nullopt},
        {"a drawable", R"(<application android:icon="@drawable/ic_launcher">)",
         {"drawable/ic_launcher.png", "mipmap-xxxhdpi/ic_launcher.png"}, std::nullopt},
        {"spaces around the equals sign", R"(<application android:icon = "@mipmap/ic_launcher">)",
         {"mipmap-xxxhdpi/ic_launcher.png"}, std::nullopt},
        {"single quotes", R"(<application android:icon='@mipmap/ic_launcher'>)", {"mipmap-xxxhdpi/ic_launcher.png"},
         std::nullopt},
        {"the first in the text wins",
         "<!-- android:icon=\"@mipmap/old\" -->\n<application android:icon=\"@mipmap/ic_launcher\">\n"
         "<activity-alias android:icon=\"@mipmap/alias\"/>",
         {"mipmap-xxxhdpi/old.png", "mipmap-xxxhdpi/ic_launcher.png", "mipmap-xxxhdpi/alias.png"},
         "mipmap-xxxhdpi/old.png"},
        {"no icon attribute", R"(<application android:label="demo">)", {"mipmap-xxxhdpi/ic_launcher.png"},
         std::nullopt},
        {"no manifest", "", {"mipmap-xxxhdpi/ic_launcher.png"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProject project;
        if (!c.manifest.empty())
            project.write(manifestPath, c.manifest);
        for (std::string_view file : c.files)
            project.write("android/app/src/main/res/" + std::string(file), "png bytes");

        const std::optional<std::filesystem::path> found = IconStore(project.dir()).androidIconImage();
        if (c.found)
            EXPECT_EQ(found, project.path("android/app/src/main/res/" + std::string(*c.found)));
        else
            EXPECT_EQ(found, std::nullopt);
    }
}

TEST(IconStore, FailsOnAManifestThatCannotBeRead)
{
    TempProject project;
    project.write(manifestPath, "<application android:icon=\"@mipmap/ic_launcher\" \xc3>");
    try {
        IconStore(project.dir()).androidIconImage();
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "cannot read android/app/src/main/AndroidManifest.xml: not valid UTF-8 text");
    }
}

TEST(IconStore, FindsTheIosIconByItsFileAlone)
{
    TempProject project;
    const IconStore store(project.dir());
    EXPECT_EQ(store.iosIconImage(), std::nullopt);
    project.write("ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json", "{}");
    EXPECT_EQ(store.iosIconImage(), std::nullopt);
    project.write(iosIcon, "png bytes");
    EXPECT_EQ(store.iosIconImage(), project.path(iosIcon));
}

TEST(IconStore, ReplacesTheIconOnAWorkerAndThenFindsTheNewFiles)
{
    TempProject project;
    project.writeProject();
    project.write(std::string(xxxhdpi) + "launcher_icon.png", "old icon");
    const std::filesystem::path source = project.path("source.png");
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 77));
    test::writeImage(image, source, "png");
    const IconStore store(project.dir());
    ASSERT_EQ(store.androidIconImage(), project.path(std::string(xxxhdpi) + "launcher_icon.png"));

    std::future<void> done = store.replaceIcon(source);
    done.get();

    ASSERT_EQ(store.androidIconImage(), project.path(std::string(xxxhdpi) + "ic_launcher.png"));
    ASSERT_EQ(store.iosIconImage(), project.path(iosIcon));
    EXPECT_EQ(test::readPng(test::readBytes(*store.androidIconImage())).width, 192);
    EXPECT_EQ(test::readPng(test::readBytes(*store.iosIconImage())).width, 1024);
}

TEST(IconStore, HandsBackTheGenerationsErrorUnchangedAndLeavesTheProjectAsItWas)
{
    TempProject project;
    project.writeProject();
    project.write("notes.txt", "not an image");
    const std::map<std::string, std::string> before = project.files();

    std::future<void> done = IconStore(project.dir()).replaceIcon(project.path("notes.txt"));
    try {
        done.get();
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), "cannot decode " + project.path("notes.txt").string() + ": not an image in a known format");
    }
    EXPECT_EQ(project.files(), before);
}

TEST(IconStore, ReplacesOnlyThePlatformsItIsGiven)
{
    TempProject project;
    project.writeProject(true, false);
    const std::filesystem::path source = project.path("source.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(1, 2, 3));
    test::writeImage(image, source, "png");

    IconStore(project.dir()).replaceIcon(source, {SupportedPlatform::android}).get();

    EXPECT_TRUE(project.exists(std::string(xxxhdpi) + "ic_launcher.png"));
    EXPECT_FALSE(project.exists("ios"));
}

}  // namespace
}  // namespace lockstep
