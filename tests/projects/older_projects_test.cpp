// Projects as developers have them: made from older templates or edited by
// hand. Each opens, shows its values, and saves exactly the values changed.
#include "../support/temp_project.h"
#include "project_test_support.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/pubspec_yaml.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "projects/shown_values.h"

#include <gtest/gtest.h>

using namespace lockstep;
using namespace lockstep::testing;

namespace {

// Why the project, or else the one platform of it that was set aside, did not open.
std::string reasonOf(const ProjectPtr& project)
{
    // Anything that is not an InvalidProject is cast straight to ValidProject by the static_cast
    // below, so reasonOf must only be given one of these two kinds.
    if (const auto* invalid = dynamic_cast<const InvalidProject*>(project.get()))
        return invalid->reason();
    const auto& unread = static_cast<const ValidProject&>(*project).unreadablePlatforms();
    // Exactly one set-aside platform yields "<platform> set aside: <reason>", the form used by the
    // expected strings in the cases. No set-aside platform, or more than one, collapses to
    // "(opened whole)", so a case that sets two platforms aside shows up as a mismatch.
    return unread.size() == 1
               ? std::string(platformName(unread.front().platform)) + " set aside: " + unread.front().reason
               : "(opened whole)";
}

}  // namespace

// The legacy fixture's Android versions are shown as the script's own expression text, not as
// resolved numbers. The pubspec build number is empty because its version line is "0.33.0" with no
// "+build" part.
TEST(OlderProjects, OpenAndShowTheirValues)
{
    TempProject legacy("legacy");
    const ShownValues old = shownValues(*open(legacy));
    EXPECT_EQ(old.appName.of(SupportedPlatform::android), "Legacy");
    // Names and ids come from each platform's own files, so one project shows "legacy_app" beside
    // "Legacy", and a hyphen on iOS beside an underscore on Android.
    EXPECT_EQ(old.appName.of(SupportedPlatform::ios), "legacy_app");
    EXPECT_EQ(old.applicationId.of(SupportedPlatform::android), "com.example.legacy_app");
    EXPECT_EQ(old.applicationId.of(SupportedPlatform::ios), "com.example.legacy-app");
    EXPECT_EQ(old.visibleVersion.pubspec, "0.33.0");
    EXPECT_EQ(old.visibleVersion.of(SupportedPlatform::android), "flutterVersionName");
    // fromPubspec is true even though the shown Android value is an expression. Both the
    // toInteger() form here and the toInt() form in the quoted fixture count as taking the version
    // from the pubspec.
    EXPECT_TRUE(old.visibleVersion.fromPubspec);
    EXPECT_EQ(old.internalVersion.pubspec, "");
    EXPECT_EQ(old.internalVersion.of(SupportedPlatform::android), "flutterVersionCode.toInteger()");
    EXPECT_TRUE(old.internalVersion.fromPubspec);
    // Icons are given as paths relative to the project: a .webp launcher icon from the xxxhdpi
    // mipmap folder, and the AppStore image of the AppIcon set.
    EXPECT_EQ(old.icons.of(SupportedPlatform::android), "android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.webp");
    EXPECT_EQ(old.icons.of(SupportedPlatform::ios), "ios/Runner/Assets.xcassets/AppIcon.appiconset/AppStore.png");

    // The quoted fixture keeps its pubspec version in quotes, as "0.6.1+72" in the save test
    // shows. It is still shown split into the name 0.6.1 and the build 72.
    TempProject quoted("quoted");
    const ShownValues q = shownValues(*open(quoted));
    EXPECT_EQ(q.applicationId.of(SupportedPlatform::ios), "com.example.quoted-app");
    EXPECT_EQ(q.visibleVersion.pubspec, "0.6.1");
    EXPECT_EQ(q.internalVersion.pubspec, "72");
    EXPECT_EQ(q.internalVersion.of(SupportedPlatform::android), "flutterVersionCode.toInt()");
    EXPECT_TRUE(q.visibleVersion.fromPubspec);
    EXPECT_TRUE(q.internalVersion.fromPubspec);
}

// Each file is read before editing so that the expected text can be built as the original with
// only the listed substrings swapped. Any other changed byte, such as reformatting or reordering,
// fails the comparison.
TEST(OlderProjects, SaveWritesExactlyTheChangedValuesInEachFilesOwnForm)
{
    TempProject legacy("legacy");
    const std::string gradle = legacy.read("android/app/build.gradle");
    const std::string plist = legacy.read("ios/Runner/Info.plist");
    const std::string pbxproj = legacy.read("ios/Runner.xcodeproj/project.pbxproj");
    const std::string pubspec = legacy.read("pubspec.yaml");
    auto project = open(legacy);
    // Each applyEdit builds on the project it is given, so every call takes the result of the
    // previous one. Skipping the reassignment would drop the earlier edits.
    project = applyEdit(*project, AppNameEdit{"Legacy & Co", SupportedPlatform::ios});
    project = applyEdit(*project, ApplicationIdEdit{"com.example.legacy_shop", SupportedPlatform::android});
    project = applyEdit(*project, ApplicationIdEdit{"com.example.legacy-shop", SupportedPlatform::ios});
    project = applyEdit(*project, PlatformVersionEdit{.platform = SupportedPlatform::android, .versionName = "0.34.0"});
    project = applyEdit(*project, PubspecEdit{.versionNumber = "34"});
    // problems() must be empty before saving. When it is not, front()'s message is streamed into
    // the failure output to say which problem was found.
    ASSERT_TRUE(project->problems().empty()) << project->problems().front().message();

    // saveProject hands back the project as read again after writing. It is falsy on failure,
    // which the ASSERT stops at.
    const auto reloaded = saveProject(*project);
    ASSERT_TRUE(reloaded);
    // The Android id is replaced where its literal already stood. versionName turns from an
    // expression into a quoted literal, because a platform version edit no longer takes it from
    // the pubspec.
    EXPECT_EQ(
        legacy.read("android/app/build.gradle"),
        replaced(gradle, {{"applicationId \"com.example.legacy_app\"", "applicationId \"com.example.legacy_shop\""},
                          {"versionName flutterVersionName", "versionName \"0.34.0\""}}));
    // The legacy plist has no CFBundleDisplayName, so the new iOS name is inserted as a new key
    // just before CFBundleName. It uses the same tab indent as its neighbours, and "&" is escaped
    // as "&amp;". CFBundleName itself is untouched.
    EXPECT_EQ(legacy.read("ios/Runner/Info.plist"),
              replaced(plist, {{"\t<key>CFBundleName</key>\n",
                                "\t<key>CFBundleDisplayName</key>\n\t<string>Legacy &amp; Co</string>\n"
                                "\t<key>CFBundleName</key>\n"}}));
    // All three bundle ids move together, keeping their quotes: the app's own, and the ones ending
    // in .RunnerTests and .ShareExtension.
    EXPECT_EQ(legacy.read("ios/Runner.xcodeproj/project.pbxproj"),
              replaced(pbxproj,
                       {{"\"com.example.legacy-app\"", "\"com.example.legacy-shop\""},
                        {"\"com.example.legacy-app.RunnerTests\"", "\"com.example.legacy-shop.RunnerTests\""},
                        {"\"com.example.legacy-app.ShareExtension\"", "\"com.example.legacy-shop.ShareExtension\""}}));
    // Only the build number was edited, so the pubspec gains "+34" after the unchanged version
    // name.
    EXPECT_EQ(legacy.read("pubspec.yaml"), replaced(pubspec, {{"version: 0.33.0\n", "version: 0.33.0+34\n"}}));

    const ShownValues shown = shownValues(*reloaded);
    // The reloaded project starts with no edits: what was saved is now what was loaded.
    EXPECT_FALSE(reloaded->hasEdits());
    EXPECT_EQ(shown.appName.of(SupportedPlatform::ios), "Legacy & Co");
    EXPECT_EQ(shown.applicationId.of(SupportedPlatform::android), "com.example.legacy_shop");
    EXPECT_EQ(shown.applicationId.of(SupportedPlatform::ios), "com.example.legacy-shop");
    EXPECT_EQ(shown.visibleVersion.of(SupportedPlatform::android), "0.34.0");
    // Once Android's versionName is a literal, the visible version no longer counts as coming from
    // the pubspec. The internal version still reads the new build number from it.
    EXPECT_FALSE(shown.visibleVersion.fromPubspec);
    EXPECT_EQ(shown.internalVersion.pubspec, "34");
    // With CFBundleDisplayName now written, the display name no longer falls back to CFBundleName.
    EXPECT_FALSE(reloaded->iosInfoPlist()->isDisplayNameFromBundleName());

    // The quoted fixture writes its values differently from legacy, and each file's own form must
    // survive the save: quotes around the pubspec version, and bare "= id;" values in the pbxproj.
    TempProject quoted("quoted");
    const std::string quotedPubspec = quoted.read("pubspec.yaml");
    const std::string quotedPbxproj = quoted.read("ios/Runner.xcodeproj/project.pbxproj");
    // Only versionName changes here, so the existing build number 72 is kept in the rewritten
    // quoted string.
    auto edited = applyEdit(*open(quoted), PubspecEdit{.versionName = "0.7.0"});
    edited = applyEdit(*edited, ApplicationIdEdit{"com.example.quoted-shop", SupportedPlatform::ios});
    ASSERT_TRUE(saveProject(*edited));
    EXPECT_EQ(quoted.read("pubspec.yaml"), replaced(quotedPubspec, {{"\"0.6.1+72\"", "\"0.7.0+72\""}}));
    // This Xcode project holds two unquoted ids, the app's and the RunnerTests one, and both
    // change.
    EXPECT_EQ(
        quoted.read("ios/Runner.xcodeproj/project.pbxproj"),
        replaced(quotedPbxproj, {{"= com.example.quoted-app;", "= com.example.quoted-shop;"},
                                 {"= com.example.quoted-app.RunnerTests;", "= com.example.quoted-shop.RunnerTests;"}}));
}

// Each case damages a fresh legacy copy in one way. It then checks the exact message, which names
// the platform set aside, the file, and what that file lacks.
TEST(OlderProjects, APlatformThatStillCannotBeReadIsSetAsideSayingWhichFileLacksWhat)
{
    struct Case {
        const char* name;
        std::function<void(const TempProject&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"no build script at all", [](const TempProject& p) { p.remove("android/app/build.gradle"); },
         "android set aside: android/app has no build.gradle or build.gradle.kts"},
        {"no app module", [](const TempProject& p) { p.remove("android/app"); },
         "android set aside: android has no app folder: Lockstep edits the app module, android/app, and its "
         "build.gradle or "
         "build.gradle.kts"},
        {"only a copy of the build script kept aside",
         [](const TempProject& p) {
             // The copy must be written before the original is removed, since its text is read
             // from the original.
             p.write("android/app/build.gradle.bak", p.read("android/app/build.gradle"));
             p.remove("android/app/build.gradle");
         },
         "android set aside: android/app has no build.gradle or build.gradle.kts; found build.gradle.bak. Lockstep "
         "edits the module's own script, or the scripts of its flavours (build.gradle.<flavour>.kts): name the one "
         "your builds use build.gradle.kts (or build.gradle for Groovy)"},
        {"a Groovy script without a version code",
         [](const TempProject& p) { p.replace("android/app/build.gradle", "versionCode flutterVersionCode", "//"); },
         "android set aside: android/app/build.gradle: versionCode not found"},
        {"an Info.plist that names the app nowhere",
         [](const TempProject& p) { p.replace("ios/Runner/Info.plist", "<key>CFBundleName</key>", ""); },
         "ios set aside: ios/Runner/Info.plist: neither CFBundleDisplayName nor CFBundleName found"},
        {"bundle ids from a build setting alone",
         [](const TempProject& p) {
             // The loop runs once per bundle id, three in this fixture, matching the three
             // build-setting values the expected message lists.
             for (int i = 0; i < 3; ++i)
                 p.replace("ios/Runner.xcodeproj/project.pbxproj", "\"com.example.legacy-app", "\"$(APP_BUNDLE_ID)");
         },
         "ios set aside: ios/Runner.xcodeproj/project.pbxproj: PRODUCT_BUNDLE_IDENTIFIER is set only from other build "
         "settings "
         "($(APP_BUNDLE_ID), $(APP_BUNDLE_ID).RunnerTests, $(APP_BUNDLE_ID).ShareExtension), which Lockstep does not "
         "follow: write the id itself in the Runner target's build settings to edit it here"},
        {"no bundle id at all",
         [](const TempProject& p) {
             // The same three-fold loop renames every PRODUCT_BUNDLE_IDENTIFIER key to
             // PRODUCT_NAME, so no id key remains.
             for (int i = 0; i < 3; ++i)
                 p.replace("ios/Runner.xcodeproj/project.pbxproj", "PRODUCT_BUNDLE_IDENTIFIER", "PRODUCT_NAME");
         },
         "ios set aside: ios/Runner.xcodeproj/project.pbxproj: PRODUCT_BUNDLE_IDENTIFIER not found"},
        {"a manifest without a label",
         [](const TempProject& p) { p.replace("android/app/src/main/AndroidManifest.xml", "android:label", "label"); },
         "android set aside: android/app/src/main/AndroidManifest.xml: android:label not found"},
    };
    // A new TempProject per case keeps one case's damage from carrying into the next. The case
    // name is appended to any failure.
    for (const Case& c : cases) {
        TempProject legacy("legacy");
        c.damage(legacy);
        EXPECT_EQ(reasonOf(projectFromDir(legacy.path())), c.reason) << c.name;
    }
}

// The module-wide applicationId line is deleted, and the staging flavour's applicationIdSuffix
// becomes a full applicationId, so the id exists only per flavour.
TEST(OlderProjects, IdsGivenOnlyInTheFlavoursAreShownReadOnlyAndEverythingElseStaysEditable)
{
    TempProject legacy("legacy");
    legacy.replace("android/app/build.gradle", "applicationId \"com.example.legacy_app\"", "");
    legacy.replace("android/app/build.gradle", "applicationIdSuffix \".staging\"",
                   "applicationId \"com.example.staging\"");
    const std::string script = legacy.read("android/app/build.gradle");
    const auto project = open(legacy);
    // Ids found only in flavours do not set Android aside: the platform stays supported.
    ASSERT_TRUE(project->supports(SupportedPlatform::android));
    const ShownValues values = shownValues(*project);
    // No single id is shown. readOnly carries "set per flavour:" followed by each flavour's name
    // and id.
    EXPECT_EQ(values.applicationId.of(SupportedPlatform::android), std::nullopt);
    EXPECT_EQ(values.applicationId.readOnly(SupportedPlatform::android),
              "set per flavour: staging com.example.staging");

    // An id for every platform cannot reach Android's flavours: refused with the reason.
    try {
        // An ApplicationIdEdit without a platform targets every platform. Planning it must throw
        // Error; reaching ADD_FAILURE means a write was planned.
        planSave(*applyEdit(*project, ApplicationIdEdit{"com.example.other"}));
        ADD_FAILURE() << "planned";
    } catch (const Error& error) {
        // The refusal repeats the value, the target file and the same read-only text that the view
        // shows.
        EXPECT_EQ(std::string(error.what()),
                  "cannot write applicationId \"com.example.other\" to android/app/build.gradle: set per flavour: "
                  "staging com.example.staging");
    }
    // The versions are the script's as ever.
    saveProject(
        *applyEdit(*project, PlatformVersionEdit{.platform = SupportedPlatform::android, .versionNumber = "77"}));
    std::string expected = script;
    // 42 is the length of "versionCode flutterVersionCode.toInteger()" (11 + 1 + 18 + 12). The
    // whole expression becomes the literal 77, and nothing else in the script may differ.
    expected.replace(expected.find("versionCode flutterVersionCode.toInteger()"), 42, "versionCode 77");
    EXPECT_EQ(legacy.read("android/app/build.gradle"), expected);
}
