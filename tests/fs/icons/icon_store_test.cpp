/*
 * Tests IconStore's lookup of the launcher image each platform shows, and its replacement of the
 * whole icon set. Each test builds a scratch project with TempProject, writes only the files its
 * case needs, and points an IconStore at that folder. The Android lookup is expected to follow the
 * manifest's first android:icon reference into the xxxhdpi mipmap folder. The iOS lookup is
 * expected to try the default file name first and then Contents.json. replaceIcon hands back a
 * std::future whose get() waits for the worker and rethrows its error, after which the same
 * store's lookups see the new files.
 */
#include "fs/icons/icon_store.h"

#include "error.h"
#include "fs/icons/image.h"
#include "icon_test_support.h"
#include "png_file.h"

#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include <gtest/gtest.h>

namespace lockstep {
namespace {

using test::TempProject;

// Paths are relative to the project folder; xxxhdpi keeps its trailing slash so a file name can be
// appended to it directly.
constexpr std::string_view manifestPath = "android/app/src/main/AndroidManifest.xml";
constexpr std::string_view xxxhdpi = "android/app/src/main/res/mipmap-xxxhdpi/";
constexpr std::string_view iosIcon = "ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-1024x1024@1x.png";

// Each case gets a fresh project, so no file from an earlier case can satisfy a later lookup.
TEST(IconStore, FindsTheAndroidIconThatTheManifestNames)
{
    struct Case {
        const char* name;
        std::string_view manifest;  // empty: no manifest
        std::vector<std::string_view> files;
        // The expected path under res/, or nullopt when the lookup must find nothing.
        std::optional<std::string_view> found;
    };
    // The cases pin down a plain text match: only the exact form android:icon="@mipmap/name"
    // counts, so spaces around '=' or single quotes find nothing. The first match in the text wins
    // even inside an XML comment. Only xxxhdpi is taken, and a @drawable reference finds nothing
    // even when an xxxhdpi file of that name exists.
    const Case cases[] = {
        {"ic_launcher",
         R"(<application android:icon="@mipmap/ic_launcher">)",
         {"mipmap-xxxhdpi/ic_launcher.png"},
         "mipmap-xxxhdpi/ic_launcher.png"},
        {"another name",
         R"(<application android:icon="@mipmap/launcher_icon">)",
         {"mipmap-xxxhdpi/launcher_icon.png"},
         "mipmap-xxxhdpi/launcher_icon.png"},
        {"only lower densities",
         R"(<application android:icon="@mipmap/ic_launcher">)",
         {"mipmap-mdpi/ic_launcher.png", "mipmap-xxhdpi/ic_launcher.png"},
         std::nullopt},
        {"a drawable",
         R"(<application android:icon="@drawable/ic_launcher">)",
         {"drawable/ic_launcher.png", "mipmap-xxxhdpi/ic_launcher.png"},
         std::nullopt},
        {"spaces around the equals sign",
         R"(<application android:icon = "@mipmap/ic_launcher">)",
         {"mipmap-xxxhdpi/ic_launcher.png"},
         std::nullopt},
        {"single quotes",
         R"(<application android:icon='@mipmap/ic_launcher'>)",
         {"mipmap-xxxhdpi/ic_launcher.png"},
         std::nullopt},
        {"the first in the text wins",
         "<!-- android:icon=\"@mipmap/old\" -->\n<application android:icon=\"@mipmap/ic_launcher\">\n"
         "<activity-alias android:icon=\"@mipmap/alias\"/>",
         {"mipmap-xxxhdpi/old.png", "mipmap-xxxhdpi/ic_launcher.png", "mipmap-xxxhdpi/alias.png"},
         "mipmap-xxxhdpi/old.png"},
        {"no icon attribute",
         R"(<application android:label="demo">)",
         {"mipmap-xxxhdpi/ic_launcher.png"},
         std::nullopt},
        {"no manifest", "", {"mipmap-xxxhdpi/ic_launcher.png"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProject project;
        // An empty manifest string means the file is not written at all, so the last case checks a
        // missing manifest rather than an empty one.
        if (!c.manifest.empty())
            project.write(manifestPath, c.manifest);
        // The files hold placeholder bytes, not a PNG, because the lookup is expected to go by
        // file name and existence alone.
        for (std::string_view file : c.files)
            project.write("android/app/src/main/res/" + std::string(file), "png bytes");

        const std::optional<std::filesystem::path> found = IconStore(project.dir()).androidIconImage();
        // The expected value is a full path under the project, so a result pointing to the right
        // name in the wrong folder still fails.
        if (c.found)
            EXPECT_EQ(found, project.path("android/app/src/main/res/" + std::string(*c.found)));
        else
            EXPECT_EQ(found, std::nullopt);
    }
}

TEST(IconStore, FailsOnAManifestThatCannotBeRead)
{
    TempProject project;
    // The lone byte 0xC3 starts a two-byte UTF-8 sequence but is followed by '>', which is not a
    // continuation byte. The 48 ASCII characters before it put it at zero-based offset 48, the
    // number the message reports.
    project.write(manifestPath, "<application android:icon=\"@mipmap/ic_launcher\" \xc3>");
    try {
        // An unreadable manifest must throw Error rather than yield nullopt, unlike a manifest
        // that names no icon.
        IconStore(project.dir()).androidIconImage();
        FAIL() << "no error";
    } catch (const Error& error) {
        // The message names the manifest by its project-relative path, not the absolute temporary
        // one.
        EXPECT_STREQ(error.what(),
                     "cannot read android/app/src/main/AndroidManifest.xml: not valid UTF-8 text (byte 48)");
    }
}

TEST(IconStore, FindsTheIosIconByItsFileAlone)
{
    TempProject project;
    // One store is queried three times while files are added, so the lookup must read the disk on
    // each call instead of caching at construction.
    const IconStore store(project.dir());
    EXPECT_EQ(store.iosIconImage(), std::nullopt);
    // A Contents.json that names no image does not make an icon.
    project.write("ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json", "{}");
    EXPECT_EQ(store.iosIconImage(), std::nullopt);
    project.write(iosIcon, "png bytes");
    EXPECT_EQ(store.iosIconImage(), project.path(iosIcon));
}

TEST(IconStore, TakesAWebpLauncherIconWhenThereIsNoPng)
{
    struct Case {
        const char* name;
        std::vector<std::string_view> files;
        std::optional<std::string_view> found;
    };
    // A PNG beats a WebP of the same name, and a WebP is only taken under the name the manifest
    // gives.
    const Case cases[] = {
        {"webp alone", {"ic_launcher.webp"}, "ic_launcher.webp"},
        {"png first", {"ic_launcher.webp", "ic_launcher.png"}, "ic_launcher.png"},
        {"another name", {"other.webp"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProject project;
        project.write(manifestPath, R"(<application android:icon="@mipmap/ic_launcher">)");
        for (std::string_view file : c.files)
            project.write(std::string(xxxhdpi) + std::string(file), "not decoded");
        const std::optional<std::filesystem::path> found = IconStore(project.dir()).androidIconImage();
        if (c.found)
            EXPECT_EQ(found, project.path(std::string(xxxhdpi) + std::string(*c.found)));
        else
            EXPECT_EQ(found, std::nullopt);
    }

    // The icon found is decoded where Qt's image plugins read WebP.
    if (!QImageReader::supportedImageFormats().contains("webp") ||
        !QImageWriter::supportedImageFormats().contains("webp"))
        GTEST_SKIP() << "no WebP image plugin (Debian: qt6-image-formats-plugins): decoding not tried";
    TempProject project;
    project.write(manifestPath, R"(<application android:icon="@mipmap/ic_launcher">)");
    // Non-square and half-transparent, so width, height and alpha each show that the WebP was
    // truly decoded.
    QImage image(48, 40, QImage::Format_ARGB32);
    image.fill(QColor(200, 10, 30, 128));
    // writeImage goes through QImageWriter, which opens the file directly and needs its folder to
    // exist.
    std::filesystem::create_directories(project.path(xxxhdpi));
    test::writeImage(image, project.path(std::string(xxxhdpi) + "ic_launcher.webp"), "webp");
    const Image decoded = Image::decodeFile(*IconStore(project.dir()).androidIconImage());
    EXPECT_EQ(decoded.width(), 48);
    EXPECT_EQ(decoded.height(), 40);
    EXPECT_TRUE(decoded.hasAlpha());
}

TEST(IconStore, FindsTheIosIconThatContentsJsonNames)
{
    constexpr std::string_view iconSet = "ios/Runner/Assets.xcassets/AppIcon.appiconset/";
    struct Case {
        const char* name;
        std::string_view contents;
        std::vector<std::string_view> files;
        std::optional<std::string_view> found;
    };
    // The ios-marketing entry wins over an earlier universal 1024 entry, and a single universal
    // entry is enough. The default file name beats whatever Contents.json names. A name leaving
    // the set folder through ".." is refused, and malformed JSON yields nullopt instead of an
    // error.
    const Case cases[] = {
        {"the App Store entry",
         R"({"images": [{"size": "1024x1024", "idiom": "universal", "filename": "Other.png", "scale": "1x"},
                        {"size": "60x60", "idiom": "iphone", "filename": "Icon-180.png", "scale": "3x"},
                        {"size": "1024x1024", "idiom": "ios-marketing", "filename": "Store.png", "scale": "1x"}]})",
         {"Other.png", "Icon-180.png", "Store.png"},
         "Store.png"},
        {"a single-size set",
         R"({"images": [{"filename": "AppIcon.png", "idiom": "universal", "platform": "ios",
                                             "size": "1024x1024"}]})",
         {"AppIcon.png"},
         "AppIcon.png"},
        {"the named file is missing",
         R"({"images": [{"size": "1024x1024", "idiom": "ios-marketing", "filename": "Store.png", "scale": "1x"}]})",
         {},
         std::nullopt},
        {"the default name comes first",
         R"({"images": [{"size": "1024x1024", "idiom": "ios-marketing", "filename": "Store.png", "scale": "1x"}]})",
         {"Store.png", "Icon-App-1024x1024@1x.png"},
         "Icon-App-1024x1024@1x.png"},
        {"a name outside the set",
         R"({"images": [{"size": "1024x1024", "idiom": "ios-marketing",
                                                  "filename": "../Secret.png"}]})",
         {"../Secret.png"},
         std::nullopt},
        {"not JSON", "{\"images\": [", {"Store.png"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProject project;
        // Contents.json is written in every case; only the default-name case also writes the
        // default file.
        project.write(std::string(iconSet) + "Contents.json", c.contents);
        for (std::string_view file : c.files)
            project.write(std::string(iconSet) + std::string(file), "not decoded");
        const std::optional<std::filesystem::path> found = IconStore(project.dir()).iosIconImage();
        if (c.found)
            EXPECT_EQ(found, project.path(std::string(iconSet) + std::string(*c.found)));
        else
            EXPECT_EQ(found, std::nullopt);
    }
}

TEST(IconStore, ReplacesTheIconOnAWorkerAndThenFindsTheNewFiles)
{
    TempProject project;
    // writeProject's manifest names @mipmap/launcher_icon, so the next line gives the lookup an
    // old icon to find before the replacement.
    project.writeProject();
    project.write(std::string(xxxhdpi) + "launcher_icon.png", "old icon");
    const std::filesystem::path source = project.path("source.png");
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 77));
    test::writeImage(image, source, "png");
    const IconStore store(project.dir());
    ASSERT_EQ(store.androidIconImage(), project.path(std::string(xxxhdpi) + "launcher_icon.png"));

    // Generation runs on a worker thread; get() blocks until it ends and would rethrow its error.
    std::future<void> done = store.replaceIcon(source);
    done.get();

    // The new path names ic_launcher, so the replacement must also have repointed the manifest,
    // since the lookup follows the manifest.
    ASSERT_EQ(store.androidIconImage(), project.path(std::string(xxxhdpi) + "ic_launcher.png"));
    ASSERT_EQ(store.iosIconImage(), project.path(iosIcon));
    // The xxxhdpi launcher is expected at 192 pixels and the iOS store icon at 1024, whatever the
    // 30 x 30 source.
    EXPECT_EQ(test::readPng(test::readBytes(*store.androidIconImage())).width, 192);
    EXPECT_EQ(test::readPng(test::readBytes(*store.iosIconImage())).width, 1024);
}

TEST(IconStore, HandsBackTheGenerationsErrorUnchangedAndLeavesTheProjectAsItWas)
{
    TempProject project;
    project.writeProject();
    project.write("notes.txt", "not an image");
    // A snapshot of every file's content, to prove a failed generation writes nothing.
    const std::map<std::string, std::string> before = project.files();

    // The IconStore is a temporary destroyed before get(), so the future must stay valid without
    // the store.
    std::future<void> done = IconStore(project.dir()).replaceIcon(project.path("notes.txt"));
    try {
        done.get();
        FAIL() << "no error";
    } catch (const Error& error) {
        // The error reaches the caller through the future with its message as generation wrote it.
        EXPECT_EQ(error.what(),
                  "cannot decode " + project.path("notes.txt").string() + ": not an image in a known format");
    }
    EXPECT_EQ(project.files(), before);
}

TEST(IconStore, ReplacesOnlyThePlatformsItIsGiven)
{
    TempProject project;
    // Only the Android half is written, so no ios folder exists to start with.
    project.writeProject(true, false);
    const std::filesystem::path source = project.path("source.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(1, 2, 3));
    test::writeImage(image, source, "png");

    // The platform list limits generation to Android; the next checks show iOS is neither
    // generated nor created.
    IconStore(project.dir()).replaceIcon(source, {SupportedPlatform::android}).get();

    EXPECT_TRUE(project.exists(std::string(xxxhdpi) + "ic_launcher.png"));
    EXPECT_FALSE(project.exists("ios"));
}

}  // namespace
}  // namespace lockstep
