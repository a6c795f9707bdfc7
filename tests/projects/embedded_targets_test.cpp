/*
 * Tests how targets embedded in an Apple app, such as extensions, watch apps and clips, are found
 * and kept in step with the app's version, id and name. targetsInStep lists each target with its
 * shown values, where its version lives and whether it matches the app. rows flattens that list so
 * expectRows can compare it row by row with a table. Most tests edit, save, compare each file with
 * its earlier text plus only the expected replacements, then reopen to check that the rows read
 * back the same.
 */
#include "../support/temp_project.h"
#include "project_test_support.h"
#include "projects/apple_targets.h"
#include "projects/embedded_targets.h"
#include "projects/project.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "projects/version_bump.h"
#include "projects/version_reach.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace lockstep;
using namespace lockstep::testing;

// The fixture "extensions": an iOS app at 1.2.3+45 (the pubspec's, by
// reference) that embeds
// - Widget: literal 1.0 and 1 in its own Info.plist (CRLF lines, a comment),
//   named Streaks;
// - ShareExtension: $(MARKETING_VERSION) and $(CURRENT_PROJECT_VERSION), set
//   to Xcode's 1.0 and 1 in both its configurations, named Share to Habits;
// - WatchApp: $(FLUTTER_BUILD_NAME) and $(FLUTTER_BUILD_NUMBER), named
//   Habits as the app is, and the app's id as its companion;
// - Clip: a generated property list, MARKETING_VERSION 1.2.3 and
//   CURRENT_PROJECT_VERSION 45 in its build settings, and
//   INFOPLIST_KEY_CFBundleDisplayName Habits;
// and a unit test bundle, which is no embedded target.

namespace {

// Paths relative to the fixture's root, as TempProject::read and replace take them.
constexpr std::string_view pbxproj = "ios/Runner.xcodeproj/project.pbxproj";
constexpr std::string_view widgetPlist = "ios/Widget/Info.plist";
constexpr std::string_view watchPlist = "ios/WatchApp/Info.plist";

// One target as a flat row. versionFile and versionKey say where its version name is stored,
// fromPubspec whether that value refers to the pubspec's, and inStep whether it matches the app.
struct Row {
    std::string name, id, versionName, versionNumber, versionFile, versionKey;
    bool fromPubspec;
    bool inStep;
};

// Keeps targetsInStep's order, which expectRows compares index by index.
std::vector<Row> rows(const ValidProject& project)
{
    std::vector<Row> out;
    for (const TargetInStep& t : targetsInStep(project))
        out.push_back({t.target.name, t.target.id.shown, t.versionName, t.versionNumber, t.target.versionName.file,
                       t.target.versionName.key, t.target.versionName.fromPubspec, t.inStep()});
    return out;
}

void expectRows(const std::vector<Row>& actual, const std::vector<Row>& expected)
{
    // ASSERT stops the test on a size mismatch before the loop would index past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        // Each failure below names the expected row's target.
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].id, expected[i].id);
        EXPECT_EQ(actual[i].versionName, expected[i].versionName);
        EXPECT_EQ(actual[i].versionNumber, expected[i].versionNumber);
        EXPECT_EQ(actual[i].versionFile, expected[i].versionFile);
        EXPECT_EQ(actual[i].versionKey, expected[i].versionKey);
        EXPECT_EQ(actual[i].fromPubspec, expected[i].fromPubspec);
        EXPECT_EQ(actual[i].inStep, expected[i].inStep);
    }
}

}  // namespace

TEST(EmbeddedTargets, EachIsListedWithItsValuesWhereTheyLive)
{
    TempProject habits("extensions");
    const auto project = open(habits);
    ASSERT_TRUE(project->unreadablePlatforms().empty());
    // Widget and ShareExtension hold 1.0 and 1, so they are out of step. WatchApp refers to the
    // pubspec's values. Clip holds literals equal to the app's 1.2.3 and 45, so it is in step
    // without a reference.
    expectRows(rows(*project), {
                                   {"Widget", "com.example.habits.Widget", "1.0", "1", "ios/Widget/Info.plist",
                                    "CFBundleShortVersionString", false, false},
                                   {"ShareExtension", "com.example.habits.Share", "1.0", "1", std::string(pbxproj),
                                    "MARKETING_VERSION", false, false},
                                   {"WatchApp", "com.example.habits.watchkitapp", "1.2.3", "45",
                                    "ios/WatchApp/Info.plist", "CFBundleShortVersionString", true, true},
                                   {"Clip", "com.example.habits.Clip", "1.2.3", "45", std::string(pbxproj),
                                    "MARKETING_VERSION", false, true},
                               });
    // The first target's drift pairs each differing value with the app's: 1.0 against 1.2.3 and 1
    // against 45.
    EXPECT_EQ(targetsInStep(*project)[0].drift(), "version 1.0 (the app's 1.2.3), build 1 (the app's 45)");
    // Opening and listing targets make no edits.
    EXPECT_FALSE(project->hasEdits());
}

TEST(EmbeddedTargets, AVersionAndIdSetForTheAppReachEveryTargetEveryOtherByteKept)
{
    TempProject habits("extensions");
    const std::string pbxprojBefore = habits.read(pbxproj);
    const std::string widgetBefore = habits.read(widgetPlist);
    const std::string sharePlistBefore = habits.read("ios/ShareExtension/Info.plist");
    const std::string watchBefore = habits.read(watchPlist);
    auto project = open(habits);
    // A pubspec version and an id edit with no platform named reach every embedded target.
    project = applyEdit(*project, PubspecEdit{.versionName = "9.8.7", .versionNumber = "987"});
    project = applyEdit(*project, ApplicationIdEdit{"com.new.id"});
    // Each target's id keeps its suffix after the new app id, and all four are in step before
    // saving.
    const std::vector<Row> expected = {
        {"Widget", "com.new.id.Widget", "9.8.7", "987", "ios/Widget/Info.plist", "CFBundleShortVersionString", false,
         true},
        {"ShareExtension", "com.new.id.Share", "9.8.7", "987", std::string(pbxproj), "MARKETING_VERSION", false, true},
        {"WatchApp", "com.new.id.watchkitapp", "9.8.7", "987", "ios/WatchApp/Info.plist", "CFBundleShortVersionString",
         true, true},
        {"Clip", "com.new.id.Clip", "9.8.7", "987", std::string(pbxproj), "MARKETING_VERSION", false, true},
    };
    expectRows(rows(*project), expected);
    // saveError gives "(saved)" when the save went through.
    ASSERT_EQ(saveError(*project), "(saved)");

    // The widget's two literal strings change; its CRLF lines and comment stay byte for byte.
    EXPECT_EQ(habits.read(widgetPlist), replaced(widgetBefore, {{"<string>1.0</string>", "<string>9.8.7</string>"},
                                                                {"<string>1</string>", "<string>987</string>"}}));
    // The share extension's plist only refers to build settings, so its new values go to the
    // pbxproj and this file stays.
    EXPECT_EQ(habits.read("ios/ShareExtension/Info.plist"), sharePlistBefore);
    // The test bundle's MARKETING_VERSION stays; the share extension's two
    // configurations and the App Clip's follow.
    const std::string pbxprojAfter =
        replaced(replaced(pbxprojBefore, "com.example.habits", "com.new.id"),
                 {{"CURRENT_PROJECT_VERSION = 1;", "CURRENT_PROJECT_VERSION = 987;"},
                  {"MARKETING_VERSION = 1.0;\n\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = \"com.new.id.Share\"",
                   "MARKETING_VERSION = 9.8.7;\n\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = \"com.new.id.Share\""},
                  {"CURRENT_PROJECT_VERSION = 1;", "CURRENT_PROJECT_VERSION = 987;"},
                  {"MARKETING_VERSION = 1.0; /* Xcode", "MARKETING_VERSION = 9.8.7; /* Xcode"},
                  {"CURRENT_PROJECT_VERSION = 45;", "CURRENT_PROJECT_VERSION = 987;"},
                  {"MARKETING_VERSION = 1.2.3;", "MARKETING_VERSION = 9.8.7;"}});
    EXPECT_EQ(habits.read(pbxproj), pbxprojAfter);
    // The watch app's versions refer to the pubspec, so only its companion id literal changes.
    EXPECT_EQ(habits.read(watchPlist),
              replaced(watchBefore, "<string>com.example.habits</string>", "<string>com.new.id</string>"));
    // Reopening reads the same rows from disk.
    expectRows(rows(*open(habits)), expected);
}

// A rename reaches only targets whose shown name was the app's old name. planSave reports each
// other target as keeping its own.
TEST(EmbeddedTargets, ARenameReachesEachTargetThatShowedTheOldNameAndTellsOfTheOthers)
{
    TempProject habits("extensions");
    const std::string pbxprojBefore = habits.read(pbxproj);
    const std::string watchBefore = habits.read(watchPlist);
    const std::string widgetBefore = habits.read(widgetPlist);
    const std::string shareBefore = habits.read("ios/ShareExtension/Info.plist");
    // Collects each target's shown display name in targetsInStep order.
    const auto names = [](const ValidProject& project) {
        std::vector<std::string> out;
        for (const TargetInStep& t : targetsInStep(project))
            out.push_back(t.target.displayName.shown);
        return out;
    };
    auto project = open(habits);
    EXPECT_EQ(names(*project), (std::vector<std::string>{"Streaks", "Share to Habits", "Habits", "Habits"}));
    // No platform named: the rename applies to every platform.
    project = applyEdit(*project, AppNameEdit{"Routine"});
    // The watch app and the clip showed "Habits" and follow; the widget and share extension keep
    // theirs.
    EXPECT_EQ(names(*project), (std::vector<std::string>{"Streaks", "Share to Habits", "Routine", "Routine"}));
    // planSave only reports, without writing; the save below still succeeds.
    EXPECT_EQ(
        planSave(*project).messages,
        (std::vector<std::string>{
            "ios target Widget keeps its name \"Streaks\": it was not the old name \"Habits\".",
            "ios target ShareExtension keeps its name \"Share to Habits\": it was not the old name \"Habits\"."}));
    ASSERT_EQ(saveError(*project), "(saved)");

    EXPECT_EQ(habits.read(watchPlist), replaced(watchBefore, "<string>Habits</string>", "<string>Routine</string>"));
    // The clip's name lives in a pbxproj build setting, which is the only change there.
    EXPECT_EQ(habits.read(pbxproj), replaced(pbxprojBefore, "INFOPLIST_KEY_CFBundleDisplayName = Habits;",
                                             "INFOPLIST_KEY_CFBundleDisplayName = Routine;"));
    EXPECT_EQ(habits.read(widgetPlist), widgetBefore);
    EXPECT_EQ(habits.read("ios/ShareExtension/Info.plist"), shareBefore);
    EXPECT_EQ(names(*open(habits)), (std::vector<std::string>{"Streaks", "Share to Habits", "Routine", "Routine"}));
}

// Two ways the watch app can hold its companion id. A literal build setting follows the new app
// id; a reference to its own setting is left alone and reported as drift.
TEST(EmbeddedTargets, ACompanionIdFollowsTheAppsIdWhereItIsALiteral)
{
    // The watch app's companion id in its generated property list's build
    // setting, or by reference to a setting of its own.
    constexpr std::string_view watchConfiguration = "INFOPLIST_FILE = WatchApp/Info.plist;";
    // plistValue empty means the plist key is removed; buildSettings replaces the watch target's
    // INFOPLIST_FILE line; drift is the expected report after saving.
    struct Case {
        const char* name;
        std::string plistValue;
        std::string buildSettings;
        std::string companionAfter;
        std::string drift;
    };
    for (const Case& c : std::vector<Case>{
             {"build setting", "",
              "GENERATE_INFOPLIST_FILE = YES;\n\t\t\t\t"
              "INFOPLIST_KEY_WKCompanionAppBundleIdentifier = com.example.habits;\n\t\t\t\t"
              "MARKETING_VERSION = \"$(FLUTTER_BUILD_NAME)\";\n\t\t\t\t"
              "CURRENT_PROJECT_VERSION = \"$(FLUTTER_BUILD_NUMBER)\";",
              "com.new.id", ""},
             {"reference", "$(PHONE_APP_ID)",
              "INFOPLIST_FILE = WatchApp/Info.plist;\n\t\t\t\t"
              "PHONE_APP_ID = com.example.habits;",
              "com.example.habits", "companion id com.example.habits is not the app's id com.new.id"},
         }) {
        SCOPED_TRACE(c.name);
        TempProject habits("extensions");
        // Removing the key leaves the build setting as the companion id's only source; otherwise
        // the plist refers to PHONE_APP_ID.
        if (c.plistValue.empty())
            habits.replace(watchPlist,
                           "\t<key>WKCompanionAppBundleIdentifier</key>\n\t<string>com.example.habits</string>\n", "");
        else
            habits.replace(watchPlist, "<string>com.example.habits</string>", "<string>" + c.plistValue + "</string>");
        habits.replace(pbxproj, std::string(watchConfiguration), c.buildSettings);
        const std::string pbxprojBefore = habits.read(pbxproj);
        auto project = open(habits);
        // Index 2 is WatchApp in the fixture's order. Both cases resolve to the old app id and
        // start in step.
        EXPECT_EQ(targetsInStep(*project)[2].target.companionId.shown, "com.example.habits");
        EXPECT_TRUE(targetsInStep(*project)[2].companionInStep);
        project = applyEdit(*project, ApplicationIdEdit{"com.new.id"});
        ASSERT_EQ(saveError(*project), "(saved)");
        const TargetInStep watch = targetsInStep(*open(habits))[2];
        EXPECT_EQ(watch.target.companionId.shown, c.companionAfter);
        EXPECT_EQ(watch.drift(), c.drift);
        // The trailing dot limits this to ids derived from the app's. The companion setting ends
        // in ";" and is handled only in the build-setting case.
        std::string expected = replaced(pbxprojBefore, "com.example.habits.", "com.new.id.");
        if (c.plistValue.empty())
            expected = replaced(expected, "WKCompanionAppBundleIdentifier = com.example.habits;",
                                "WKCompanionAppBundleIdentifier = com.new.id;");
        // The app's own id has no dot after it, so it is replaced separately.
        EXPECT_EQ(habits.read(pbxproj), replaced(expected, "PRODUCT_BUNDLE_IDENTIFIER = com.example.habits;",
                                                 "PRODUCT_BUNDLE_IDENTIFIER = com.new.id;"));
    }
}

// TargetsInStepEdit with no platform moves targets to the app's values and leaves the pubspec
// unchanged.
TEST(EmbeddedTargets, BringingTargetsInStepLeavesTheAppAsItIs)
{
    TempProject habits("extensions");
    const std::string pubspecBefore = habits.read("pubspec.yaml");
    auto project = open(habits);
    project = applyEdit(*project, TargetsInStepEdit{});
    ASSERT_EQ(saveError(*project), "(saved)");
    EXPECT_EQ(habits.read("pubspec.yaml"), pubspecBefore);
    for (const TargetInStep& t : targetsInStep(*open(habits)))
        EXPECT_TRUE(t.inStep()) << t.target.name << ": " << t.drift();
}

TEST(EmbeddedTargets, FollowTheAppsOwnVersionAndABump)
{
    TempProject habits("extensions");
    // With a literal in the app's own plist, the app's version is no longer the pubspec's by
    // reference.
    habits.replace("ios/Runner/Info.plist", "$(FLUTTER_BUILD_NAME)", "1.2.3");
    auto project = open(habits);
    // The app's own literal moves with a bump, and the targets with it; the
    // watch app takes the pubspec's.
    for (const ProjectEdit& edit : versionEdits(*project, {"1.2.4", "46"}))
        project = applyEdit(*project, edit);
    ASSERT_EQ(saveError(*project), "(saved)");
    for (const TargetInStep& t : targetsInStep(*open(habits)))
        EXPECT_TRUE(t.inStep()) << t.target.name << ": " << t.drift();

    // A version of the app's own that the pubspec does not reach keeps its targets with it.
    project = applyEdit(*open(habits), PlatformVersionEdit{SupportedPlatform::ios, "2.0.0", std::nullopt});
    const std::vector<TargetInStep> targets = targetsInStep(*project);
    // The widget follows the app's own 2.0.0.
    EXPECT_EQ(targets[0].versionName, "2.0.0");
    EXPECT_EQ(targets[2].versionName, "1.2.4");  // the watch app's is the pubspec's
    EXPECT_EQ(targets[2].drift(), "version 1.2.4 (the app's 2.0.0)");
}

// A reference to a setting the project does not set cannot be written. The target shows the
// reference, holds a reason, and the save skips it.
TEST(EmbeddedTargets, AValueThatCannotBeWrittenIsShownWithItsReasonAndLeftAlone)
{
    TempProject habits("extensions");
    habits.replace("ios/ShareExtension/Info.plist", "$(MARKETING_VERSION)", "$(SHARE_VERSION)");
    auto project = open(habits);
    const TargetInStep share = targetsInStep(*project)[1];
    EXPECT_EQ(share.target.versionName.shown, "$(SHARE_VERSION)");
    EXPECT_TRUE(share.target.versionName.readOnly.has_value());
    project = applyEdit(*project, PubspecEdit{.versionName = "9.8.7"});
    // The pubspec edit leaves the unwritable value as it was, so the target is out of step.
    EXPECT_EQ(targetsInStep(*project)[1].versionName, "$(SHARE_VERSION)");
    EXPECT_FALSE(targetsInStep(*project)[1].inStep());
    // versionsKeptByPlatforms explains why: the file, its key and the build-time reference.
    EXPECT_EQ(versionsKeptByPlatforms(*project),
              std::vector<std::string>{"ios target ShareExtension keeps version name $(SHARE_VERSION): "
                                       "ios/ShareExtension/Info.plist (CFBundleShortVersionString) cannot be written: "
                                       "set at build time by $(SHARE_VERSION)"});
    // An unwritable target value does not stop the save.
    EXPECT_EQ(saveError(*project), "(saved)");
}

// Extensions, watch apps and their parts, and on-demand-install apps count as embedded. The app
// itself, test bundles and frameworks do not.
TEST(EmbeddedTargets, OnlyProductTypesShippedInsideTheAppCount)
{
    for (const auto& [type, embedded] : std::vector<std::pair<std::string, bool>>{
             {"com.apple.product-type.app-extension", true},
             {"com.apple.product-type.app-extension.messages", true},
             {"com.apple.product-type.application.watchapp2", true},
             {"com.apple.product-type.application.watchapp2-container", true},
             {"com.apple.product-type.watchkit2-extension", true},
             {"com.apple.product-type.application.on-demand-install-capable", true},
             {"com.apple.product-type.extensionkit-extension", true},
             {"com.apple.product-type.application", false},
             {"com.apple.product-type.bundle.unit-test", false},
             {"com.apple.product-type.bundle.ui-testing", false},
             {"com.apple.product-type.framework", false},
         })
        EXPECT_EQ(isEmbeddedProductType(type), embedded) << type;
}

TEST(EmbeddedTargets, AMacosWidgetKeepsItsVersionInItsOwnBuildSettingsFile)
{
    // The fixture "macextensions": a macOS app at 2.0.0+7 and a widget whose
    // property list refers to MARKETING_VERSION and CURRENT_PROJECT_VERSION,
    // set in the build settings file its configuration is based on.
    TempProject habits("macextensions");
    // The widget's version settings live in the xcconfig its configuration is based on, not in the
    // pbxproj.
    constexpr std::string_view xcconfig = "macos/HabitsWidget/Widget.xcconfig";
    const std::string before = habits.read(xcconfig);
    auto project = open(habits);
    ASSERT_TRUE(project->unreadablePlatforms().empty());
    expectRows(rows(*project), {{"HabitsWidget", "com.example.habits.HabitsWidget", "1.0", "1", std::string(xcconfig),
                                 "MARKETING_VERSION", false, false}});
    project = applyEdit(*project, PubspecEdit{.versionName = "2.1.0"});
    // Only the macOS targets are brought in step: to the edited name 2.1.0 and to the app's build
    // number 7.
    project = applyEdit(*project, TargetsInStepEdit{SupportedPlatform::macos});
    ASSERT_EQ(saveError(*project), "(saved)");
    // Only the two values change; the comment after 1.0 and the line end after 1 stay.
    EXPECT_EQ(habits.read(xcconfig), replaced(before, {{"= 1.0 //", "= 2.1.0 //"}, {"= 1\n", "= 7\n"}}));
    expectRows(rows(*open(habits)), {{"HabitsWidget", "com.example.habits.HabitsWidget", "2.1.0", "7",
                                      std::string(xcconfig), "MARKETING_VERSION", false, true}});
}

TEST(EmbeddedTargets, AMacosWidgetNamedByItsOwnProductNameFollowsARename)
{
    // The widget's display name is $(PRODUCT_NAME), which its build settings
    // file sets to the app's name; built from the target's name, it is none of its own.
    constexpr std::string_view xcconfig = "macos/HabitsWidget/Widget.xcconfig";
    // "Habits" equals the app's name, so the widget counts as named and follows the rename.
    // $(TARGET_NAME) gives it no name of its own, so it stays as written.
    for (const auto& [productName, after, named] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"Habits", "Routine", true}, {"$(TARGET_NAME)", "$(TARGET_NAME)", false}}) {
        SCOPED_TRACE(productName);
        TempProject habits("macextensions");
        habits.replace(xcconfig, "PRODUCT_NAME = Habits", "PRODUCT_NAME = " + productName);
        const std::string before = habits.read(xcconfig);
        auto project = applyEdit(*open(habits), AppNameEdit{"Routine"});
        // absent is true when the target has no display name of its own.
        EXPECT_EQ(!targetsInStep(*project)[0].target.displayName.absent, named);
        // Neither case reports a target keeping its name.
        EXPECT_EQ(planSave(*project).messages, std::vector<std::string>{});
        ASSERT_EQ(saveError(*project), "(saved)");
        EXPECT_EQ(habits.read(xcconfig), replaced(before, "PRODUCT_NAME = " + productName, "PRODUCT_NAME = " + after));
    }
}
