/*
 * Tests opening a project folder with projectFromDir: which folders and platforms open, what each
 * record reads, why a folder or platform is refused, and how display names and icons are chosen.
 * Each test builds a fresh TempProject from a fixture, then damages or rearranges its files and
 * checks the ValidProject or InvalidProject that comes back. A ValidProject can hold platforms set
 * aside as unreadable while the others stay editable; reasonOf turns either outcome into one
 * comparable string. Some tests go on to edit, plan or save, showing what a set-aside platform
 * blocks and what it still lets through.
 */
#include "../support/temp_project.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "projects/disk_changes.h"
#include "projects/project.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "projects/shown_values.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lockstep;
using lockstep::testing::TempProject;

namespace {

std::shared_ptr<const ValidProject> asValid(const ProjectPtr& project)
{
    // Null when the project is an InvalidProject, which ASSERT_TRUE then reports as a failure.
    return std::dynamic_pointer_cast<const ValidProject>(project);
}

// Why the project, or else the one platform of it that was set aside, did not open.
std::string reasonOf(const ProjectPtr& project)
{
    if (const auto* invalid = dynamic_cast<const InvalidProject*>(project.get()))
        return invalid->reason();
    // Any project that is not invalid is cast straight to ValidProject.
    const auto& unread = static_cast<const ValidProject&>(*project).unreadablePlatforms();
    // More than one set-aside platform gives "(opened whole)", the same as none.
    return unread.size() == 1
               ? std::string(platformName(unread.front().platform)) + " set aside: " + unread.front().reason
               : "(opened whole)";
}

}  // namespace

TEST(ProjectLoading, AFullProjectHasEveryRecordAndBothPlatforms)
{
    TempProject shop("shop");
    const auto project = asValid(projectFromDir(shop.path()));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->name(), "shop");
    EXPECT_EQ(project->directory(), shop.path());
    EXPECT_EQ(project->androidManifest()->label(), "Shop");
    EXPECT_EQ(project->iosInfoPlist()->displayName(), "Shop");
    EXPECT_EQ(project->appBuildGradle()->appId(), "com.example.shop");
    EXPECT_EQ(project->iosXcodeProject()->bundleId(), "com.example.shop");
    EXPECT_EQ(project->pubspecYaml()->versionName(), "1.2.3");
    EXPECT_TRUE(project->supports(SupportedPlatform::ios));
    EXPECT_TRUE(project->supports(SupportedPlatform::android));
    // In the shop fixture both versions come from the pubspec.
    EXPECT_TRUE(project->isVisibleVersionFromPubspec());
    EXPECT_TRUE(project->isInternalVersionFromPubspec());
    EXPECT_FALSE(project->hasEdits());
    // No icon files in the fixture: no references.
    EXPECT_FALSE(project->iconImage(SupportedPlatform::android));
    EXPECT_FALSE(project->iconImage(SupportedPlatform::ios));
}

TEST(ProjectLoading, OnePlatformIsEnoughAndTheOtherIsAbsent)
{
    TempProject shop("shop");
    // With the android folder gone only iOS remains; the Android records are null and both
    // fromPubspec flags read false.
    shop.remove("android");
    const auto project = asValid(projectFromDir(shop.path()));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->supportedPlatforms(), std::vector{SupportedPlatform::ios});
    EXPECT_FALSE(project->androidManifest());
    EXPECT_FALSE(project->appBuildGradle());
    EXPECT_FALSE(project->isVisibleVersionFromPubspec());
    EXPECT_FALSE(project->isInternalVersionFromPubspec());
}

TEST(ProjectLoading, FoldersAndPlatformsThatDoNotOpenKeepTheirReason)
{
    struct Case {
        const char* name;
        std::function<void(const TempProject&)> damage;
        const char* reason;
    };
    // Reasons without the "set aside" prefix come back as an InvalidProject: no platform folder
    // found, a pubspec version of no known form, or the only platform unreadable.
    const Case cases[] = {
        {"platform entries are files",
         [](const TempProject& p) {
             // A plain file named android or ios does not count as a platform folder.
             p.remove("android");
             p.remove("ios");
             p.write("android", "");
             p.write("ios", "");
         },
         "No supported platforms"},
        {"a capital letter",
         [](const TempProject& p) {
             // Only the lower-case name is taken: with ios removed and android renamed to Android,
             // no platform is found.
             p.remove("ios");
             std::filesystem::rename(p.dir() / "android", p.dir() / "Android");
         },
         "No supported platforms"},
        {"nested too deep",
         [](const TempProject& p) {
             // Platform folders are looked for only at the project's top level, not in a subfolder
             // such as app/ios.
             std::filesystem::create_directories(p.dir() / "app");
             std::filesystem::rename(p.dir() / "ios", p.dir() / "app/ios");
             p.remove("android");
         },
         "No supported platforms"},
        {"Info.plist missing", [](const TempProject& p) { p.remove("ios/Runner/Info.plist"); },
         "ios set aside: cannot read ios/Runner/Info.plist: No such file or directory, and the Runner target's "
         "configurations name no other INFOPLIST_FILE"},
        {"pubspec with a version of no known form",
         [](const TempProject& p) { p.write("pubspec.yaml", "version: 1.2\n"); },
         "pubspec.yaml line 1: version \"1.2\" is not a version: it must be three numbers like 1.2.3, then optionally "
         "-prerelease and +build"},
        {"manifest not UTF-8",
         [](const TempProject& p) { p.replace("android/app/src/main/AndroidManifest.xml", "Shop", "Sh\xF6p"); },
         "android set aside: cannot read android/app/src/main/AndroidManifest.xml: not valid UTF-8 text (byte 112)"},
        {"the only platform unreadable",
         [](const TempProject& p) {
             // When the only platform is set aside, the whole project is invalid and its reason is
             // that platform's reason alone.
             p.remove("ios");
             p.write("android/app/src/main/AndroidManifest.xml", "<manifest");
         },
         "android/app/src/main/AndroidManifest.xml: android:label not found"},
    };
    for (const Case& c : cases) {
        TempProject shop("shop");
        c.damage(shop);
        // The case name is appended to any failure to say which case it was.
        EXPECT_EQ(reasonOf(projectFromDir(shop.path())), c.reason) << c.name;
    }
}

TEST(ProjectLoading, AnIosFolderLinkedFromElsewhereCountsButItsFilesAreNotFollowedOutside)
{
    TempProject shop("shop");
    // The link target is a second TempProject, so it lies outside shop's folder.
    TempProject elsewhere("shop");
    shop.remove("ios");
    // The linked ios folder still counts as a platform. Info.plist reached through the link lies
    // outside the project, so reading it is refused and iOS is set aside with that reason.
    std::filesystem::create_directory_symlink(elsewhere.dir() / "ios", shop.dir() / "ios");
    EXPECT_EQ(reasonOf(projectFromDir(shop.path())), "ios set aside: ios/Runner/Info.plist links outside the project");

    // Within the project a link is followed.
    shop.remove("ios");
    std::filesystem::rename(elsewhere.dir() / "ios", shop.dir() / "ios-real");
    // A relative link to a folder inside the project is followed, and iOS opens.
    std::filesystem::create_directory_symlink("ios-real", shop.dir() / "ios");
    const auto project = asValid(projectFromDir(shop.path()));
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->supports(SupportedPlatform::ios));
}

TEST(ProjectLoading, Names)
{
    TempProject shop("shop");
    // A trailing slash is ignored when the project is named after its last folder.
    EXPECT_EQ(projectFromDir(shop.path() + "/")->name(), "shop");

    // The path ends in a space after the slash. The name is still "shop", while path() keeps the
    // exact string given.
    const std::string missing = "/nowhere/apps/shop/ ";
    const ProjectPtr invalid = projectFromDir(missing);
    ASSERT_TRUE(dynamic_cast<const InvalidProject*>(invalid.get()));
    EXPECT_EQ(static_cast<const InvalidProject&>(*invalid).path(), missing);
    EXPECT_EQ(invalid->name(), "shop");
    // "/" names itself, and "/ /" also yields "/".
    EXPECT_EQ(InvalidProject("/", "x").name(), "/");
    EXPECT_EQ(InvalidProject("/ /", "x").name(), "/");
    // A path with nothing in it still opens, as an entry named after the path.
    EXPECT_EQ(projectFromDir("")->name(), "");
}

TEST(ProjectLoading, AnAndroidOrIosPlatformThatCannotBeReadIsSetAsideAndTheOthersStayEditable)
{
    TempProject six("sixplatforms");
    const std::string manifest = six.read("android/app/src/main/AndroidManifest.xml");
    // The manifest is cut just before android:label, so the label is missing: Android is set aside
    // while iOS and web stay open.
    const std::string truncated = manifest.substr(0, manifest.find("android:label"));
    six.write("android/app/src/main/AndroidManifest.xml", truncated);
    const auto project = asValid(projectFromDir(six.path()));
    ASSERT_TRUE(project);
    EXPECT_FALSE(project->supports(SupportedPlatform::android));
    EXPECT_FALSE(project->androidManifest());
    EXPECT_FALSE(project->appBuildGradle());
    EXPECT_TRUE(project->supports(SupportedPlatform::ios));
    EXPECT_TRUE(project->supports(SupportedPlatform::web));
    ASSERT_EQ(project->unreadablePlatforms().size(), 1u);
    EXPECT_EQ(project->unreadablePlatforms()[0].platform, SupportedPlatform::android);

    // The name meant for every platform would not reach Android; iOS's own is written.
    EXPECT_THROW(planSave(*applyEdit(*project, AppNameEdit{"Till"})), Error);
    // A name meant for iOS alone plans and saves, and the truncated manifest is left byte for byte
    // as it was.
    const auto saved = saveProject(*applyEdit(*project, AppNameEdit{"Till", SupportedPlatform::ios}));
    ASSERT_TRUE(saved);
    EXPECT_NE(six.read("ios/Runner/Info.plist").find("<string>Till</string>"), std::string::npos);
    EXPECT_EQ(six.read("android/app/src/main/AndroidManifest.xml"), truncated);

    // Its files are watched: mended on disk, the platform is read again.
    const std::vector<std::string> watched = settingsFiles(*saved);
    // settingsFiles still lists the manifest of the set-aside platform, so repairing it on disk is
    // noticed.
    EXPECT_NE(std::find(watched.begin(), watched.end(), "android/app/src/main/AndroidManifest.xml"), watched.end());
    six.write("android/app/src/main/AndroidManifest.xml", manifest);
    // Only the manifest is reported. Info.plist, written by the save itself, is not.
    EXPECT_EQ(filesChangedOnDisk(*saved), std::vector<std::string>{"android/app/src/main/AndroidManifest.xml"});
    // A fresh open now reads Android again.
    EXPECT_TRUE(asValid(projectFromDir(six.path()))->supports(SupportedPlatform::android));
}

TEST(ProjectLoading, TheListShowsTheFirstNameThatIsResolved)
{
    using P = SupportedPlatform;
    // Builds a per-platform name table in which shown and loaded are equal. The optional readOnly
    // marks one platform as read-only.
    const auto named = [](std::initializer_list<std::pair<P, const char*>> names, std::optional<P> readOnly = {}) {
        ShownValues::PerPlatform values;
        for (const auto& [platform, name] : names)
            values.values[platform] = PlatformValue{.shown = name, .loaded = name};
        if (readOnly)
            values.values[*readOnly].readOnly = "set by resValue";
        return values;
    };
    struct Case {
        const char* what;
        ShownValues::PerPlatform names;
        std::optional<std::string> shown;
    } cases[] = {
        {"Android's first", named({{P::android, "Shop"}, {P::ios, "Shop iOS"}}), "Shop"},
        {"a reference passed over", named({{P::android, "@string/app_name"}, {P::ios, "Shop"}}), "Shop"},
        {"a read-only value passed over", named({{P::android, "Shop"}, {P::ios, "Shop iOS"}}, P::android), "Shop iOS"},
        {"a build setting passed over", named({{P::ios, "$(PRODUCT_NAME)"}, {P::web, "Shop Web"}}), "Shop Web"},
        {"none resolved", named({{P::android, ""}, {P::ios, "${APP_DISPLAY_NAME}"}}), std::nullopt},
    };
    for (const Case& c : cases) {
        ShownValues values;
        values.appName = c.names;
        // appDisplayName takes the first name that resolves, with Android ahead of iOS. It passes
        // over @string references, $(...) build settings, ${...} placeholders, empty names and
        // read-only values, and gives nullopt when none is left.
        EXPECT_EQ(appDisplayName(values), c.shown) << c.what;
    }
}

TEST(ProjectLoading, TheIosIconShownIsTheSetTheReleaseConfigurationBuilds)
{
    TempProject shop("shop");
    const std::string sets = "ios/Runner/Assets.xcassets/";
    // The default AppIcon set is given a file, so choosing it would yield a real but wrong icon.
    shop.write(sets + "AppIcon.appiconset/Icon-App-1024x1024@1x.png", "old");
    // AppIconProd's Contents.json lists prod.png as its one 1024x1024 universal image.
    shop.write(
        sets + "AppIconProd.appiconset/Contents.json",
        R"({"images": [{"filename": "prod.png", "idiom": "universal", "platform": "ios", "size": "1024x1024"}]})");
    shop.write(sets + "AppIconProd.appiconset/prod.png", "prod");
    // A minimal pbxproj whose Runner target leads through configuration list L to Release
    // configuration R. R's ASSETCATALOG_COMPILER_APPICON_NAME selects AppIconProd.
    shop.write("ios/Runner.xcodeproj/project.pbxproj",
               "// !$*UTF8*$!\n{\n\tobjects = {\n"
               "\t\tT /* Runner */ = {isa = PBXNativeTarget; buildConfigurationList = L; name = Runner; };\n"
               "\t\tL = {isa = XCConfigurationList; buildConfigurations = (R /* Release */, ); };\n"
               "\t\tR /* Release */ = {\n"
               "\t\t\tisa = XCBuildConfiguration;\n"
               "\t\t\tbuildSettings = {\n"
               "\t\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = AppIconProd;\n"
               "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example.shop;\n"
               "\t\t\t};\n"
               "\t\t\tname = Release;\n"
               "\t\t};\n"
               "\t};\n}\n");
    const auto project = asValid(projectFromDir(shop.path()));
    ASSERT_TRUE(project && project->iconImage(SupportedPlatform::ios));
    // The icon's file is compared with shop.path() of the relative path inside AppIconProd.
    EXPECT_EQ(project->iconImage(SupportedPlatform::ios)->file, shop.path(sets + "AppIconProd.appiconset/prod.png"));

    // A set named but not there shows no icon, not the default set's.
    shop.remove(sets + "AppIconProd.appiconset");
    // With the named set removed, the iOS icon is empty even though AppIcon still holds a file.
    EXPECT_FALSE(asValid(projectFromDir(shop.path()))->iconImage(SupportedPlatform::ios));
}
