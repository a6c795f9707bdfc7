#include "../support/temp_project.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "projects/project.h"

#include <gtest/gtest.h>

using namespace lockstep;
using lockstep::testing::TempProject;

namespace {

std::shared_ptr<const ValidProject> asValid(const ProjectPtr& project)
{
    return std::dynamic_pointer_cast<const ValidProject>(project);
}

std::string reasonOf(const ProjectPtr& project)
{
    const auto* invalid = dynamic_cast<const InvalidProject*>(project.get());
    return invalid ? invalid->reason() : "(valid)";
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
    EXPECT_TRUE(project->isVisibleVersionFromPubspec());
    EXPECT_TRUE(project->isInternalVersionFromPubspec());
    EXPECT_FALSE(project->hasEdits());
    // No icon files in the fixture: no references.
    EXPECT_FALSE(project->androidIconImage());
    EXPECT_FALSE(project->iosIconImage());
}

TEST(ProjectLoading, OnePlatformIsEnoughAndTheOtherIsAbsent)
{
    TempProject shop("shop");
    shop.remove("android");
    const auto project = asValid(projectFromDir(shop.path()));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->supportedPlatforms(), std::vector{SupportedPlatform::ios});
    EXPECT_FALSE(project->androidManifest());
    EXPECT_FALSE(project->appBuildGradle());
    EXPECT_FALSE(project->isVisibleVersionFromPubspec());
    EXPECT_FALSE(project->isInternalVersionFromPubspec());
}

TEST(ProjectLoading, FoldersThatDoNotOpenKeepTheirReason)
{
    struct Case {
        const char* name;
        std::function<void(const TempProject&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"platform entries are files",
         [](const TempProject& p) {
             p.remove("android");
             p.remove("ios");
             p.write("android", "");
             p.write("ios", "");
         },
         "No supported platforms"},
        {"a capital letter",
         [](const TempProject& p) {
             p.remove("ios");
             std::filesystem::rename(p.dir() / "android", p.dir() / "Android");
         },
         "No supported platforms"},
        {"nested too deep",
         [](const TempProject& p) {
             std::filesystem::create_directories(p.dir() / "app");
             std::filesystem::rename(p.dir() / "ios", p.dir() / "app/ios");
             p.remove("android");
         },
         "No supported platforms"},
        {"Info.plist missing", [](const TempProject& p) { p.remove("ios/Runner/Info.plist"); },
         "cannot read ios/Runner/Info.plist: No such file or directory, and the Runner target's configurations name "
         "no other INFOPLIST_FILE"},
        {"pubspec with a version of no known form",
         [](const TempProject& p) { p.write("pubspec.yaml", "version: 1.2\n"); }, "version not found in pubspec.yaml"},
        {"manifest not UTF-8",
         [](const TempProject& p) { p.replace("android/app/src/main/AndroidManifest.xml", "Shop", "Sh\xF6p"); },
         "cannot read android/app/src/main/AndroidManifest.xml: not valid UTF-8 text"},
    };
    for (const Case& c : cases) {
        TempProject shop("shop");
        c.damage(shop);
        EXPECT_EQ(reasonOf(projectFromDir(shop.path())), c.reason) << c.name;
    }
}

TEST(ProjectLoading, AnIosFolderLinkedFromElsewhereCountsButItsFilesAreNotFollowedOutside)
{
    TempProject shop("shop");
    TempProject elsewhere("shop");
    shop.remove("ios");
    std::filesystem::create_directory_symlink(elsewhere.dir() / "ios", shop.dir() / "ios");
    EXPECT_EQ(reasonOf(projectFromDir(shop.path())), "ios/Runner/Info.plist links outside the project");

    // Within the project a link is followed.
    shop.remove("ios");
    std::filesystem::rename(elsewhere.dir() / "ios", shop.dir() / "ios-real");
    std::filesystem::create_directory_symlink("ios-real", shop.dir() / "ios");
    const auto project = asValid(projectFromDir(shop.path()));
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->supports(SupportedPlatform::ios));
}

TEST(ProjectLoading, Names)
{
    TempProject shop("shop");
    EXPECT_EQ(projectFromDir(shop.path() + "/")->name(), "shop");

    const std::string missing = "/nowhere/apps/shop/ ";
    const ProjectPtr invalid = projectFromDir(missing);
    ASSERT_TRUE(dynamic_cast<const InvalidProject*>(invalid.get()));
    EXPECT_EQ(static_cast<const InvalidProject&>(*invalid).path(), missing);
    EXPECT_EQ(invalid->name(), "shop");
    EXPECT_EQ(InvalidProject("/", "x").name(), "/");
    EXPECT_EQ(InvalidProject("/ /", "x").name(), "/");
    // A path with nothing in it still opens, as an entry named after the path.
    EXPECT_EQ(projectFromDir("")->name(), "");
}
