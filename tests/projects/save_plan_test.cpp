/*
 * Checks what planSave puts into a SavePlan before anything is written. It covers which files get
 * a write, where a Groovy build script is written, and which messages name platforms that keep
 * their own version after a pubspec edit. Each test copies a fixture into a TempProject and opens
 * it with ValidProject::fromDir. It then chains applyEdit calls, each returning a new project
 * pointer, and reads plan.writes (a file path and its after text) or plan.messages. One test also
 * passes the plan to savePlanned and compares the disk with it.
 */
#include "../support/temp_project.h"
#include "projects/project_edit.h"
#include "projects/save.h"

#include <gtest/gtest.h>

using namespace lockstep;
using lockstep::testing::TempProject;

// Two files must change: the Android manifest for the name and the iOS project file for the id.
// The Android id goes to another value and back to com.example.shop, so the plan must compare
// values, not merely note which settings were edited.
TEST(SavePlan, WritesOnlyTheFilesWhoseValuesChanged)
{
    TempProject shop("shop");
    auto project = ValidProject::fromDir(shop.path());
    // applyEdit takes the current project and yields an edited one; reassigning the pointer makes
    // each edit build on the one before.
    project = applyEdit(*project, AppNameEdit{"Store", SupportedPlatform::android});
    project = applyEdit(*project, ApplicationIdEdit{"com.example.store", SupportedPlatform::ios});
    // Edited and edited back: nothing to write.
    project = applyEdit(*project, ApplicationIdEdit{"com.example.other", SupportedPlatform::android});
    project = applyEdit(*project, ApplicationIdEdit{"com.example.shop", SupportedPlatform::android});

    // The assertions rely on the order of writes: the manifest at index 0, project.pbxproj at
    // index 1.
    const SavePlan plan = planSave(*project);
    // Exactly two, so the Android id that was changed and changed back adds no third write.
    ASSERT_EQ(plan.writes.size(), 2u);
    EXPECT_EQ(plan.writes[0].file, "android/app/src/main/AndroidManifest.xml");
    // after is dereferenced, so a planned write is expected to carry the whole new text of its
    // file.
    EXPECT_NE(plan.writes[0].after->find("android:label=\"Store\""), std::string::npos);
    EXPECT_EQ(plan.writes[1].file, "ios/Runner.xcodeproj/project.pbxproj");
    EXPECT_NE(plan.writes[1].after->find("PRODUCT_BUNDLE_IDENTIFIER = com.example.store;"), std::string::npos);
}

// The legacy fixture keeps its Android settings in a Groovy build.gradle. The save must write that
// file and must not create a Kotlin build.gradle.kts beside it.
TEST(SavePlan, AGroovyScriptIsWrittenWhereItWasRead)
{
    TempProject legacy("legacy");
    auto project = ValidProject::fromDir(legacy.path());
    // Only the Android build number changes, so one file is planned.
    project = applyEdit(*project, PlatformVersionEdit{.platform = SupportedPlatform::android, .versionNumber = "2"});
    const SavePlan plan = planSave(*project);
    ASSERT_EQ(plan.writes.size(), 1u);
    EXPECT_EQ(plan.writes[0].file, "android/app/build.gradle");
    // savePlanned writes the plan made above; the file on disk must then equal the planned text
    // byte for byte.
    ASSERT_TRUE(savePlanned(*project, plan));
    EXPECT_EQ(legacy.read("android/app/build.gradle"), *plan.writes[0].after);
    EXPECT_FALSE(std::filesystem::exists(legacy.dir() / "android/app/build.gradle.kts"));
}

TEST(SavePlan, ANewPubspecVersionSaysWhichPlatformsKeepTheirOwn)
{
    TempProject six("sixplatforms");
    // replace changes only the first occurrence. Afterwards the Android script holds its own
    // version name, 1.2.3, instead of taking flutter's, and Info.plist holds a fixed build number,
    // 4.
    six.replace("android/app/build.gradle.kts", "versionName = flutter.versionName", "versionName = \"1.2.3\"");
    six.replace("ios/Runner/Info.plist", "$(FLUTTER_BUILD_NUMBER)", "4");
    // The pubspec goes to 2.0.0+5. The expected messages name each platform whose own value
    // differs from the new one: android 1.2.3 against 2.0.0, ios 4 against 5, and windows 1.0.0
    // from the fixture against 2.0.0.
    const auto project = applyEdit(*ValidProject::fromDir(six.path()), PubspecEdit{"2.0.0", "5"});
    EXPECT_EQ(planSave(*project).messages,
              (std::vector<std::string>{
                  "android keeps version name 1.2.3: android/app/build.gradle.kts holds its own (versionName), which "
                  "the pubspec's does not reach",
                  "ios keeps build number 4: ios/Runner/Info.plist holds its own (CFBundleVersion), which the "
                  "pubspec's does not reach",
                  "windows keeps version name 1.0.0: windows/runner/Runner.rc holds its own (ProductVersion), which "
                  "the pubspec's does not reach"}));

    // A platform given the new version in the same save, or one that holds it already, is in step.
    const auto along =
        applyEdit(*applyEdit(*project, PlatformVersionEdit{.platform = SupportedPlatform::ios, .versionNumber = "5"}),
                  PlatformVersionEdit{.platform = SupportedPlatform::android, .versionName = "2.0.0"});
    // iOS is given 5 and Android 2.0.0 in the same save, so only the windows message is left.
    EXPECT_EQ(planSave(*along).messages.size(), 1u);
    // This goes on top of 2.0.0+5 and changes only the number, to 4. iOS already holds 4 and is in
    // step. Android 1.2.3 and windows 1.0.0 still differ from 2.0.0, which gives 2 messages.
    EXPECT_EQ(planSave(*applyEdit(*project, PubspecEdit{.versionNumber = "4"})).messages.size(), 2u);
}
