/*
 * Tests that edits make new project values and that saving writes them to disk. Each test copies a
 * fixture with TempProject and opens it. It then chains applyEdit, which returns a new project and
 * leaves the old one as it was. It checks which records the result shares with the old one, what
 * hasEdits and problems report, and, after saveProject or saveError, the exact bytes on disk and
 * the reloaded project. Records are compared as pointers, so equality means the very same record
 * object.
 */
#include "../support/temp_project.h"
#include "project_test_support.h"
#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "projects/shown_values.h"

#include <gtest/gtest.h>

using namespace lockstep;
using namespace lockstep::testing;

namespace {

}  // namespace

// EXPECT_EQ on the record accessors compares pointers, so this proves that unchanged records are
// shared and not copied. Only the Android build file gets a new record here.
TEST(ProjectEdits, ShareEveryRecordTheyDoNotChange)
{
    TempProject shop("shop");
    const auto project = open(shop);
    // The id edit names Android alone, so only appBuildGradle may differ from the opened project.
    const auto edited = applyEdit(*project, ApplicationIdEdit{"com.example.store", SupportedPlatform::android});
    EXPECT_NE(edited, project);
    EXPECT_EQ(edited->appBuildGradle()->appId(), "com.example.store");
    EXPECT_EQ(edited->iosXcodeProject(), project->iosXcodeProject());
    EXPECT_EQ(edited->androidManifest(), project->androidManifest());
    EXPECT_EQ(edited->pubspecYaml(), project->pubspecYaml());
    EXPECT_EQ(edited->name(), "shop");
    EXPECT_TRUE(edited->hasEdits());

    // A change to nothing is still a new project, with the very same records.
    const auto same = applyEdit(*project, AppNameEdit{"Shop", everyPlatform});
    // applyEdit gives a fresh project here even though hasEdits is false. Callers must not use
    // pointer identity to detect "nothing changed".
    EXPECT_NE(same, project);
    EXPECT_EQ(same->androidManifest(), project->androidManifest());
    EXPECT_EQ(same->iosInfoPlist(), project->iosInfoPlist());
    EXPECT_FALSE(same->hasEdits());
}

// Each PubspecEdit sets one field. The second must leave the pending versionName alone instead of
// resetting it to the value read.
TEST(ProjectEdits, VersionEditsKeepTheOtherPendingValues)
{
    TempProject shop("shop");
    auto project = open(shop);
    // Designated initializers leave the other PubspecEdit fields empty; the test relies on empty
    // fields meaning "keep".
    project = applyEdit(*project, PubspecEdit{.versionName = "2.0.0"});
    project = applyEdit(*project, PubspecEdit{.versionNumber = "9"});
    EXPECT_EQ(project->pubspecYaml()->versionName(), "2.0.0");
    EXPECT_EQ(project->pubspecYaml()->versionNumber(), "9");

    // An iOS-only rename followed by an iOS version edit must keep both in the plist. Android's
    // label must stay the fixture's "Shop".
    project = applyEdit(*project, AppNameEdit{"Store", SupportedPlatform::ios});
    project = applyEdit(*project, PlatformVersionEdit{.platform = SupportedPlatform::ios, .versionName = "2.0.0"});
    EXPECT_EQ(project->iosInfoPlist()->displayName(), "Store");
    EXPECT_EQ(project->iosInfoPlist()->versionName(), "2.0.0");
    EXPECT_EQ(project->androidManifest()->label(), "Shop");
}

// hasEdits compares pending values with the values read, not the number of edits applied: typing
// "Sho" and then "Shop" again leaves nothing pending.
TEST(ProjectEdits, TypingBackTheValueReadLeavesNothingToSave)
{
    TempProject shop("shop");
    auto project = open(shop);
    project = applyEdit(*project, AppNameEdit{"Sho", everyPlatform});
    EXPECT_TRUE(project->hasEdits());
    project = applyEdit(*project, AppNameEdit{"Shop", everyPlatform});
    EXPECT_FALSE(project->hasEdits());
    // With nothing pending, saveProject returns null and not a reloaded project.
    EXPECT_EQ(saveProject(*project), nullptr);

    // An icon choice counts as an edit on its own, and the preview takes the path exactly as
    // given.
    project = applyEdit(*project, AppIconEdit{"/tmp/icon.png"});
    EXPECT_TRUE(project->hasEdits());
    EXPECT_EQ(project->replacementPreviewImage()->file, "/tmp/icon.png");
}

// Removing the android folder leaves the project without Android records. Edits for every platform
// still apply to the others.
TEST(ProjectEdits, AChangeForAMissingPlatformChangesNothing)
{
    TempProject shop("shop");
    shop.remove("android");
    auto project = open(shop);
    project = applyEdit(*project, AppNameEdit{"Store", everyPlatform});
    EXPECT_EQ(project->iosInfoPlist()->displayName(), "Store");
    project = applyEdit(*project, PlatformVersionEdit{.platform = SupportedPlatform::android, .versionNumber = "5"});
    // The Android-only version edit neither throws nor creates a build file record.
    EXPECT_FALSE(project->appBuildGradle());
}

// One save writes three edits, and the expected text pins every byte. Only the values change;
// comments, blank lines and line ends stay.
TEST(Save, WritesExactlyTheChangedValuesAndReloads)
{
    TempProject shop("shop");
    // Captured before opening so the Gradle file can be compared byte for byte; the id edit named
    // iOS only.
    const std::string gradleBefore = shop.read("android/app/build.gradle.kts");
    auto project = open(shop);
    project = applyEdit(*project, AppNameEdit{"Tom & Jerry", everyPlatform});
    project = applyEdit(*project, ApplicationIdEdit{"com.example.store", SupportedPlatform::ios});
    project = applyEdit(*project, PubspecEdit{.versionNumber = "5"});

    const auto reloaded = saveProject(*project);
    ASSERT_TRUE(reloaded);
    EXPECT_FALSE(reloaded->hasEdits());
    EXPECT_EQ(reloaded->androidManifest()->label(), "Tom & Jerry");
    EXPECT_EQ(reloaded->pubspecYaml()->loadedVersionNumber(), "5");

    // Worked example: the pubspec held 1.2.3 and a build number; with versionNumber "5" only the
    // part after + changes, giving 1.2.3+5, and the trailing comment is kept.
    EXPECT_EQ(shop.read("pubspec.yaml"), "name: shop\ndescription: A small shop for testing.\npublish_to: none\n\n"
                                         "version: 1.2.3+5 # bumped by the release job\n\nenvironment:\n"
                                         "  sdk: \">=3.0.0 <4.0.0\"\n");
    EXPECT_EQ(shop.read("android/app/build.gradle.kts"), gradleBefore);
    const std::string manifest = shop.read("android/app/src/main/AndroidManifest.xml");
    // The ampersand is written as the XML entity, and the attribute keeps its own line and
    // indentation.
    EXPECT_NE(manifest.find("        android:label=\"Tom &amp; Jerry\"\n"), std::string::npos);
    // The intent filter's own label stays its own.
    EXPECT_NE(manifest.find("<intent-filter android:label=\"Share to Shop\">"), std::string::npos);
    const std::string plist = shop.read("ios/Runner/Info.plist");
    // The plist keeps its CRLF line ends and tab indentation around the changed string.
    EXPECT_NE(plist.find("\t<key>CFBundleDisplayName</key>\r\n\t<string>Tom &amp; Jerry</string>\r\n"),
              std::string::npos);
    // The plist ended without a final newline and still does.
    EXPECT_TRUE(plist.ends_with("</dict>\r\n</plist>"));
    const std::string pbxproj = shop.read("ios/Runner.xcodeproj/project.pbxproj");
    // The app's id changes along with the ids built on it as a prefix, such as the test and share
    // targets.
    EXPECT_NE(pbxproj.find("PRODUCT_BUNDLE_IDENTIFIER = com.example.store;"), std::string::npos);
    EXPECT_NE(pbxproj.find("PRODUCT_BUNDLE_IDENTIFIER = com.example.store.RunnerTests;"), std::string::npos);
    EXPECT_NE(pbxproj.find("PRODUCT_BUNDLE_IDENTIFIER = com.example.store.ShareExtension;"), std::string::npos);
}

// Each case must fail during the checks, so nothing on disk changes, including the manifest.
TEST(Save, RefusesBeforeTheFirstWrite)
{
    // The name labels failures, meanwhile optionally changes the disk after opening, and message
    // is the expected start of the error.
    struct Case {
        const char* name;
        ProjectEdit edit;
        std::function<void(const TempProject&)> meanwhile;
        const char* message;
    };
    const Case cases[] = {
        {"a version name that would not read back", PubspecEdit{.versionName = "1.2"}, nullptr,
         "cannot write version \"1.2\" to pubspec.yaml"},
        {"a file changed on disk", PubspecEdit{.versionNumber = "5"},
         [](const TempProject& p) { p.replace("pubspec.yaml", "name: shop", "name: store"); },
         "pubspec.yaml changed on disk since the project was opened"},
    };
    for (const Case& c : cases) {
        TempProject shop("shop");
        // The name edit makes the manifest something the save would write if it got that far.
        auto project = applyEdit(*open(shop), AppNameEdit{"Store", everyPlatform});
        project = applyEdit(*project, c.edit);
        // meanwhile runs after the edits and before the save, so the file on disk no longer
        // matches the text the project was opened from.
        if (c.meanwhile)
            c.meanwhile(shop);
        const std::string manifestBefore = shop.read("android/app/src/main/AndroidManifest.xml");
        // starts_with leaves room for detail after the message; the full error is streamed when
        // the check fails.
        EXPECT_TRUE(saveError(*project).starts_with(c.message)) << c.name << ": " << saveError(*project);
        // The manifest comes first in a save, and was not written.
        EXPECT_EQ(shop.read("android/app/src/main/AndroidManifest.xml"), manifestBefore) << c.name;
    }
}

// A refused save leaves the project value usable, so saving it again after the obstacle is gone
// writes everything.
TEST(Save, ApplyingAgainAfterAFailureFinishesTheJob)
{
    TempProject shop("shop");
    auto project = applyEdit(*open(shop), AppNameEdit{"Store", everyPlatform});
    project = applyEdit(*project, PubspecEdit{.versionNumber = "5"});
    // pubspec.yaml, written last, cannot be replaced: a folder stands in its way.
    const std::string pubspec = shop.read("pubspec.yaml");
    shop.remove("pubspec.yaml");
    // A directory with the file's name makes the read fail during the checks, before anything is
    // written.
    std::filesystem::create_directories(shop.dir() / "pubspec.yaml");
    // The error is a read error: the checks read each file before the save writes any of them.
    EXPECT_EQ(saveError(*project), "cannot read pubspec.yaml: Is a directory");
    shop.remove("pubspec.yaml");
    // Restores the original text so the changed-on-disk check passes on the second try.
    shop.write("pubspec.yaml", pubspec);
    // The manifest was not written either: every check runs before the first write.
    EXPECT_NE(shop.read("android/app/src/main/AndroidManifest.xml").find("\"Shop\""), std::string::npos);
    // The same project that failed now saves, because the failed attempt stored nothing in it.
    const auto reloaded = saveProject(*project);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->androidManifest()->label(), "Store");
    EXPECT_EQ(reloaded->pubspecYaml()->versionNumber(), "5");
}

TEST(Save, AnIconThatIsNoImageIsRefusedBeforeTheSettingsFiles)
{
    TempProject shop("shop");
    // pubspec.yaml exists but holds no image, so it passes as a path and fails at decoding.
    const std::string notAnImage = (shop.dir() / "pubspec.yaml").string();
    auto project = applyEdit(*open(shop), AppNameEdit{"Store", everyPlatform});
    project = applyEdit(*project, AppIconEdit{notAnImage});
    // The icon is decoded before any settings file is written: the manifest still holds "Shop".
    EXPECT_EQ(saveError(*project), "cannot decode " + notAnImage + ": not an image in a known format");
    EXPECT_NE(shop.read("android/app/src/main/AndroidManifest.xml").find("\"Shop\""), std::string::npos);
}

// A leading @ would be read as a resource reference, so the manifest gets a backslash before it.
// Reading it back strips the backslash again.
TEST(Save, ANameThatLooksLikeAResourceReferenceIsWrittenAsText)
{
    TempProject shop("shop");
    const auto project = applyEdit(*open(shop), AppNameEdit{"@Home", SupportedPlatform::android});
    const auto reloaded = saveProject(*project);
    ASSERT_TRUE(reloaded);
    // In the C++ literal \\@ is one backslash in the file.
    EXPECT_NE(shop.read("android/app/src/main/AndroidManifest.xml").find("android:label=\"\\@Home\""),
              std::string::npos);
    EXPECT_EQ(reloaded->androidManifest()->label(), "@Home");
}

// The "translated" fixture keeps its Android name in strings.xml. The written value is quoted, its
// apostrophe escaped, and its translatable attribute kept.
TEST(Save, AStringResourceKeepsTheBlanksOfAName)
{
    // Unquoted, the resource compiler would trim the ends and join the inner blanks.
    TempProject notes("translated");
    const auto project = applyEdit(*open(notes), AppNameEdit{"  Tom's  Notes ", SupportedPlatform::android});
    const auto reloaded = saveProject(*project);
    ASSERT_TRUE(reloaded);
    EXPECT_NE(notes.read("android/app/src/main/res/values/strings.xml")
                  .find(R"(<string name="app_name" translatable="true">"  Tom\'s  Notes "</string>)"),
              std::string::npos);
    // The reloaded value keeps both leading blanks, the double inner blank and the trailing blank.
    EXPECT_EQ(shownValues(*reloaded).appName.of(SupportedPlatform::android), "  Tom's  Notes ");
}

// Rule violations do not throw. applyEdit records them as problems on the resulting project, one
// message for each file the value would reach, in order.
TEST(ProjectEdits, EveryPlatformsRulesAreProblemsOfTheProject)
{
    // The form and the command line both ask the project: the rules of each
    // platform's files hold there, whoever made the edit.
    struct Case {
        ProjectEdit edit;
        std::vector<std::string> messages;
    };
    // Message parts shared by several cases below.
    const std::string bundle = "names the app's bundle: ";
    const std::string expanded = "cannot contain $( or ${: Xcode's build reads a build setting there";
    const std::string bidi = "cannot contain a bidirectional embedding, override or isolate (U+202A to U+202E, U+2066 "
                             "to U+2069): it would show the text in another order than it holds";
    const std::string xcconfig = "macos/Runner/Configs/AppInfo.xcconfig";
    const std::string macosProject = "macos/Runner.xcodeproj/project.pbxproj";
    const Case cases[] = {
        {ApplicationIdEdit{"com..x", SupportedPlatform::macos},
         {"cannot write PRODUCT_BUNDLE_IDENTIFIER \"com..x\" to " + xcconfig +
              ": must be names joined by single dots, like com.example.app",
          "cannot write PRODUCT_BUNDLE_IDENTIFIER \"com..x\" to " + macosProject +
              ": must be names joined by single dots, like com.example.app"}},
        {ApplicationIdEdit{"com.1x", SupportedPlatform::linuxDesktop},
         {"cannot write APPLICATION_ID \"com.1x\" to linux/CMakeLists.txt: must be two or more names joined by dots, "
          "each a letter or underscore followed by letters, digits, underscores or hyphens, like com.example.app"}},
        {PubspecEdit{.versionNumber = "2100000001"},
         {"cannot write version \"2100000001\" to pubspec.yaml: must be a whole number from 1 to 2100000000: "
          "Android's versionCode takes it"}},
        {AppNameEdit{"$(HOME)", SupportedPlatform::ios},
         {"cannot write CFBundleDisplayName \"$(HOME)\" to ios/Runner/Info.plist: " + expanded}},
        {AppNameEdit{"a;b", SupportedPlatform::macos},
         {"cannot write PRODUCT_NAME \"a;b\" to " + xcconfig + ": " + bundle + "cannot contain /, \\, \" or ;",
          "cannot write product name \"a;b\" to " + macosProject + ": " + bundle + "cannot contain /, \\, \" or ;"}},
        {AppNameEdit{"Shop\u202E", SupportedPlatform::web},
         {"cannot write name \"Shop\\u202E\" to web/manifest.json: " + bidi,
          "cannot write short_name \"Shop\\u202E\" to web/manifest.json: " + bidi,
          "cannot write apple-mobile-web-app-title \"Shop\\u202E\" to web/index.html: " + bidi}},
        {AppNameEdit{"Shop\uFFFE", SupportedPlatform::android},
         {"cannot write android:label \"Shop\\uFFFE\" to android/app/src/main/AndroidManifest.xml: cannot contain "
          "U+FFFE or U+FFFF, which XML does not allow"}},
    };
    TempProject shop("sixplatforms");
    const auto project = open(shop);
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        // Each case edits the same opened project, so the cases do not stack.
        for (const ValueProblem& problem : applyEdit(*project, c.edit)->problems())
            messages.push_back(problem.message());
        EXPECT_EQ(messages, c.messages);
    }
    // Marks that only steer the text's direction are text.
    EXPECT_TRUE(applyEdit(*project, AppNameEdit{"Shop\u200F", everyPlatform})->problems().empty());
    // Bytes that are no UTF-8 reach no file's text.
    try {
        // Bytes that are not UTF-8 throw an Error instead of becoming a problem. The offset counts
        // from 0: S is 0, h is 1, so the bad byte is 2.
        applyEdit(*project, AppNameEdit{"Sh\xFFp", everyPlatform});
        ADD_FAILURE() << "applied";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "the name \"Sh\\xFFp\" is not valid UTF-8 text (byte 2)");
    }
}
