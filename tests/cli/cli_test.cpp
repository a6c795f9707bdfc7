/*
 * Runs the show, set and check commands end to end through runLockstep on temporary copies of
 * sample projects, comparing exact output, errors and exit codes. Across these tests, status 0 is
 * success, 1 a problem with a project or a value, and 2 a usage error. Image fixtures are built in
 * code: bmp writes a one-colour 24-bit bitmap, and makeAdaptive gives the shop an adaptive
 * launcher icon and an icon set with a dark entry, which the icon tests then change.
 */
#include "../support/temp_project.h"
#include "cli/commands.h"
#include "run_lockstep.h"

#include <gtest/gtest.h>

using namespace lockstep;
using lockstep::testing::Outcome;
using lockstep::testing::runLockstep;
using lockstep::testing::TempProject;

TEST(ShowCommand, JsonHasAnObjectPerFolderInTheOrderGiven)
{
    TempProject shop("shop");
    // Without the android folder, ios is the only platform listed and every android value is null.
    shop.remove("android");
    const Outcome run = runLockstep({"show", "--json", shop.path(), "/nowhere/shop"});
    // One folder that cannot be opened makes the run exit 1, even though the first project loaded.
    EXPECT_EQ(run.status, 1);
    // The objects come in argument order, joined by a comma and a newline with a leading space.
    // The iOS versions appear as the reference text that Info.plist holds, and the invalid entry
    // carries only its path, name and error.
    EXPECT_EQ(
        run.out,
        "[{\"path\": \"" + shop.path() +
            "\", \"valid\": true, \"name\": \"shop\", \"platforms\": [\"ios\"], "
            "\"appName\": {\"android\": null, \"ios\": \"Shop\", \"macos\": null, \"web\": null, \"windows\": null, "
            "\"linux\": null}, "
            "\"applicationId\": {\"android\": null, \"ios\": \"com.example.shop\", \"macos\": null, \"web\": null, "
            "\"windows\": null, \"linux\": null}, "
            "\"visibleVersion\": {\"pubspec\": \"1.2.3\", \"android\": null, \"ios\": \"$(FLUTTER_BUILD_NAME)\", "
            "\"macos\": null, \"web\": null, \"windows\": null, \"linux\": null, \"fromPubspec\": false}, "
            "\"internalVersion\": {\"pubspec\": \"4\", \"android\": null, \"ios\": \"$(FLUTTER_BUILD_NUMBER)\", "
            "\"macos\": null, \"web\": null, \"windows\": null, \"linux\": null, \"fromPubspec\": false}, "
            "\"icons\": {\"android\": null, \"ios\": null, \"macos\": null, \"web\": null, \"windows\": null, "
            "\"linux\": null}, \"androidIcon\": null, \"iosIconSet\": null, "
            "\"flavors\": [], \"unreadablePlatforms\": [], \"platformStates\": {\"ios\": {\"state\": \"ok\"}}, "
            "\"iconSettings\": [], \"targets\": {}, \"translations\": []},\n"
            " {\"path\": \"/nowhere/shop\", \"valid\": false, \"name\": \"shop\", \"error\": "
            "{\"message\": \"cannot open /nowhere/shop: No such file or directory\", \"path\": \"/nowhere/shop\"}}]\n");
}

TEST(ShowCommand, TellsWhereTheIconSettingsAreAndWhatTheyName)
{
    TempProject shop("shop");
    // Appends a flutter_launcher_icons section to the end of the pubspec. Text output lists its
    // values in file order, and the JSON gives the file, the section and a values object.
    shop.write("pubspec.yaml", shop.read("pubspec.yaml") +
                                   "flutter_launcher_icons:\n  image_path: \"assets/icon.png\"\n"
                                   "  adaptive_icon_background: \"#1B5E20\"\n");
    const Outcome text = runLockstep({"show", shop.path()});
    EXPECT_NE(text.out.find("  Icon settings in pubspec.yaml (flutter_launcher_icons): image_path assets/icon.png, "
                            "adaptive_icon_background #1B5E20\n"),
              std::string::npos)
        << text.out;
    const Outcome json = runLockstep({"show", "--json", shop.path()});
    EXPECT_NE(
        json.out.find("\"iconSettings\": [{\"file\": \"pubspec.yaml\", \"section\": \"flutter_launcher_icons\", "
                      "\"values\": {\"image_path\": \"assets/icon.png\", \"adaptive_icon_background\": \"#1B5E20\"}}]"),
        std::string::npos)
        << json.out;
}

TEST(ShowCommand, TextSaysWhatFailedToOpenOnTheErrorStream)
{
    const Outcome run = runLockstep({"show", "/nowhere/shop"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // In text mode a failed load goes to the error stream, with its reason indented on the next
    // line, and nothing goes to standard output. In JSON mode the same error is an entry in the
    // output, as the first test shows.
    EXPECT_EQ(run.err, "Error loading /nowhere/shop\n  cannot open /nowhere/shop: No such file or directory\n");
}

TEST(SetCommand, DryRunPrintsTheDiffAndWritesNothing)
{
    TempProject shop("shop");
    const std::string before = shop.read("pubspec.yaml");
    const Outcome run = runLockstep({"set", shop.path(), "--build-number", "5", "--dry-run"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Only +4 becomes +5. The comment after the version survives, and the diff headers use the a/
    // and b/ prefixes.
    EXPECT_EQ(run.out, "--- a/pubspec.yaml\n+++ b/pubspec.yaml\n@@ -2,7 +2,7 @@\n"
                       " description: A small shop for testing.\n publish_to: none\n \n"
                       "-version: 1.2.3+4 # bumped by the release job\n"
                       "+version: 1.2.3+5 # bumped by the release job\n"
                       " \n environment:\n   sdk: \">=3.0.0 <4.0.0\"\n"
                       "Dry run: nothing was written.\n");
    EXPECT_EQ(shop.read("pubspec.yaml"), before);
}

TEST(SetCommand, SavesEveryOptionInOneGo)
{
    TempProject shop("shop");
    // --name=Store and --ios-name give android and ios different names, so the write succeeds but
    // the check that follows fails with status 1.
    const Outcome run = runLockstep({"set", shop.path(), "--name=Store", "--ios-name", "Store for iOS", "--id",
                                     "com.example.store", "--version-name", "2.0.0"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Files are listed in the order written: the android manifest and build script, then the iOS
    // plist and project, then the pubspec.
    EXPECT_EQ(run.out, "Wrote android/app/src/main/AndroidManifest.xml\nWrote android/app/build.gradle.kts\n"
                       "Wrote ios/Runner/Info.plist\nWrote ios/Runner.xcodeproj/project.pbxproj\n"
                       "Wrote pubspec.yaml\n");
    const Outcome check = runLockstep({"check", shop.path()});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, shop.path() + ": app name differs: android \"Store\", ios \"Store for iOS\"\n");
}

TEST(SetCommand, RefusesValuesThatWouldNotReadBack)
{
    TempProject shop("shop");
    const std::string before = shop.read("android/app/src/main/AndroidManifest.xml");
    // The version 1.2 is refused for pubspec.yaml, and the valid --name is then not written
    // either. The unchanged manifest proves that nothing was written.
    const Outcome run = runLockstep({"set", shop.path(), "--name", "Store", "--version-name", "1.2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("lockstep set: cannot write version \"1.2\" to pubspec.yaml")) << run.err;
    EXPECT_TRUE(run.err.ends_with("Nothing was written.\n"));
    EXPECT_EQ(shop.read("android/app/src/main/AndroidManifest.xml"), before);
}

TEST(SetCommand, NameInSetsOneLanguageBesideARenameAndRefusesALocaleTheProjectLacks)
{
    TempProject shop("languages");
    // --name-in de=Eckladen sets the German name alone, while --name renames each other place that
    // held the old name. The Japanese name differed from the old one, so it is kept and the output
    // says so.
    const Outcome run = runLockstep({"set", shop.path(), "--name-in", "de=Eckladen", "--name", "Corner Shop"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("ios keeps the name in ja (\"ショップ\"): it was not the old name \"Shop\".\n"),
              std::string::npos)
        << run.out;
    const Outcome json = runLockstep({"show", "--json", shop.path()});
    EXPECT_NE(json.out.find("{\"platform\": \"android\", \"kind\": \"translation\", \"locale\": \"de\", "
                            "\"name\": \"Eckladen\", \"file\": \"android/app/src/main/res/values-de/strings.xml\", "
                            "\"key\": \"string\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"platform\": \"ios\", \"kind\": \"listing\", \"locale\": \"en-US\", "
                            "\"name\": \"Corner Shop\", \"file\": \"ios/fastlane/metadata/en-US/name.txt\""),
              std::string::npos)
        << json.out;

    // xx is neither a language nor a store listing of the project. The error lists the ones it
    // has, and nothing is written.
    const Outcome unknown = runLockstep({"set", shop.path(), "--name-in", "xx=Laden"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "lockstep set: no language or store listing xx to name: the project has de, fr, pt-BR, "
                           "de-DE, en-US, es, ja. Nothing was written.\n");
    // A --name-in value without a locale and an equals sign is a usage error.
    EXPECT_EQ(runLockstep({"set", shop.path(), "--name-in", "Laden"}).status, 2);
}

TEST(SetCommand, FlavorScopesTheOptionsAfterItToThatFlavourOnEachPlatform)
{
    TempProject courier("flavoured");
    const std::string script = courier.read("android/app/build.gradle");
    // Each --flavor scopes the options after it until the next --flavor: dev gets a new suffix and
    // name, beta a new id and name.
    const Outcome run =
        runLockstep({"set", courier.path(), "--flavor", "dev", "--id-suffix", ".develop", "--name", "Courier Develop",
                     "--flavor", "beta", "--id", "com.example.beta", "--name", "Courier Beta"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The expected build script is the original with exactly four replacements, so any other
    // change to the file fails the comparison. The beta name loses its braces.
    std::string expected = script;
    for (const auto& [from, to] : std::initializer_list<std::pair<std::string, std::string>>{
             {"\".dev\"", "\".develop\""},
             {"\"Courier Dev\"", "\"Courier Develop\""},
             {"\"com.example.courier.beta\"", "\"com.example.beta\""},
             {"\"Courier {Beta}\"", "\"Courier Beta\""}})
        expected.replace(expected.find(from), from.size(), to);
    EXPECT_EQ(courier.read("android/app/build.gradle"), expected);
    const std::string pbxproj = courier.read("ios/Runner.xcodeproj/project.pbxproj");
    // The iOS configurations follow: dev's id is the base id plus the new suffix, and beta's id is
    // replaced outright.
    EXPECT_NE(pbxproj.find("PRODUCT_BUNDLE_IDENTIFIER = com.example.courier.develop;"), std::string::npos);
    EXPECT_NE(pbxproj.find("PRODUCT_BUNDLE_IDENTIFIER = com.example.beta;"), std::string::npos);

    const Outcome unknown = runLockstep({"set", courier.path(), "--flavor", "qa", "--id", "com.example.qa"});
    EXPECT_EQ(unknown.status, 1);
    // The error lists the android flavours and the build type, then the iOS configurations.
    EXPECT_EQ(unknown.err, "lockstep set: no flavour qa to set: the project has dev, beta, partner, prod, debug, "
                           "Debug-dev, Release-prod, Release-beta. Nothing was written.\n");
    // A version option inside a flavour, --version-suffix with no flavour, and a --flavor with
    // nothing after it are all usage errors.
    EXPECT_EQ(runLockstep({"set", courier.path(), "--flavor", "dev", "--version-name", "2.0.0"}).status, 2);
    EXPECT_EQ(runLockstep({"set", courier.path(), "--version-suffix", "-x"}).status, 2);
    EXPECT_EQ(runLockstep({"set", courier.path(), "--flavor", "dev"}).status, 2);
}

// One project with targets, languages, listings and flavours: a rename, a
// new id and a new version reach each of them that showed the old value, and
// name the others as kept.
TEST(SetCommand, ARenameAndANewVersionReachEveryTargetLanguageListingAndFlavour)
{
    TempProject habits("habits");
    // The sample starts out of step, so check fails before the set and passes after it.
    EXPECT_EQ(runLockstep({"check", habits.path()}).status, 1);
    const Outcome run = runLockstep({"set", habits.path(), "--name", "Routine", "--id", "com.example.routine",
                                     "--version-name", "2.0.0", "--build-number", "50"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Kept values are reported per platform and kind. Two kept languages are joined by "and" with
    // a plural verb; one takes "it was".
    EXPECT_NE(run.out.find("android keeps the name in fr (\"La Boutique\") and pt-BR (\"Shop\"): they were not the "
                           "old name \"Habits\".\n"
                           "android keeps the store listing name in de-DE (\"Habits - Einkaufen leicht\"): it was not "
                           "the old name \"Habits\".\n"
                           "ios keeps the name in ja (\"ショップ\"): it was not the old name "
                           "\"Habits\".\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("The flavour dev keeps its name \"Habits Dev\": it was not the old name \"Habits\".\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("ios target ShareExtension keeps its name \"Share to Habits\": it was not the old name "
                           "\"Habits\".\n"),
              std::string::npos)
        << run.out;
    const Outcome check = runLockstep({"check", habits.path()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const Outcome show = runLockstep({"show", habits.path()});
    // Each line shows one place that took the new name, id, version or build: translations, store
    // listings, flavours and each embedded target. The Widget and ShareExtension keep names that
    // were not the old name.
    for (const char* line :
         {"    values-de/strings.xml: Routine\n", "    fastlane/metadata/android/en-US/title.txt: Routine\n",
          "    de.lproj/InfoPlist.strings: Routine\n", "    InfoPlist.xcstrings (es): Routine\n",
          "    ios/fastlane/metadata/en-US/name.txt: Routine\n",
          "    dev: com.example.routine.dev, version suffix -dev, named Habits Dev\n",
          "    prod: com.example.routine, named Routine\n",
          "    Widget com.example.routine.Widget 2.0.0 (50), named Streaks\n",
          "    ShareExtension com.example.routine.Share 2.0.0 (50), named Share to Habits\n",
          "    WatchApp com.example.routine.watchkitapp 2.0.0 (50), named Routine\n"})
        EXPECT_NE(show.out.find(line), std::string::npos) << line << show.out;

    // A flavour given a name of its own in the same run is not told as keeping its old one.
    const Outcome named =
        runLockstep({"set", habits.path(), "--name", "Habit", "--flavor", "dev", "--name", "Habit Dev"});
    // The first --name renames the app and the second only the dev flavour, so dev is not reported
    // as keeping its old name.
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out.find("The flavour dev keeps"), std::string::npos) << named.out;
    EXPECT_NE(habits.read("android/app/build.gradle.kts").find("\"Habit Dev\""), std::string::npos);
}

TEST(CheckCommand, LiteralPlatformVersionsAreComparedWithThePubspec)
{
    TempProject shop("shop");
    EXPECT_EQ(runLockstep({"check", shop.path()}).out, shop.path() + ": in step\n");
    shop.replace("android/app/build.gradle.kts", "flutter.versionCode", "7");
    // Info.plist's literal 1.2.3 equals the pubspec's version, so only versionCode 7 against the
    // build number 4 is reported.
    shop.replace("ios/Runner/Info.plist", "$(FLUTTER_BUILD_NAME)", "1.2.3");
    const Outcome run = runLockstep({"check", shop.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, shop.path() + ": android versionCode \"7\" differs from the pubspec's build number \"4\"\n");
}

TEST(CommandLine, UsageErrorsExitWithTwoAndOneLine)
{
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    // Every case fails while the arguments are parsed: standard output stays empty, and the error
    // is one line that names the command and points to its --help.
    const Case cases[] = {
        {{}, "lockstep: no command given (see 'lockstep --help')\n"},
        {{"open"}, "lockstep: unknown command 'open' (see 'lockstep --help')\n"},
        {{"show"}, "lockstep show: no folder given (see 'lockstep show --help')\n"},
        {{"set", "/x", "--colour", "red"}, "lockstep set: unknown option '--colour' (see 'lockstep set --help')\n"},
        {{"set", "/x", "--name"}, "lockstep set: option '--name' needs a value (see 'lockstep set --help')\n"},
        {{"set", "/x"}, "lockstep set: nothing to set: give at least one option (see 'lockstep set --help')\n"},
        {{"check", "--all"}, "lockstep check: unknown option '--all' (see 'lockstep check --help')\n"},
    };
    for (const Case& c : cases) {
        const Outcome run = runLockstep(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    // Asking for help is not an error and exits 0.
    EXPECT_EQ(runLockstep({"set", "--help"}).status, 0);
}

TEST(ShowCommand, AnOlderProjectShowsItsValuesAndIcons)
{
    TempProject legacy("legacy");
    const Outcome run = runLockstep({"show", "--json", legacy.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    // The legacy pubspec has no build number, so internalVersion's pubspec value is the empty
    // string. The Gradle expressions appear as written, and flavours without a name of their own
    // have null for appName.
    EXPECT_EQ(run.out,
              "[{\"path\": \"" + legacy.path() +
                  "\", \"valid\": true, \"name\": \"shop\", \"platforms\": [\"android\", \"ios\"], "
                  "\"appName\": {\"android\": \"Legacy\", \"ios\": \"legacy_app\", \"macos\": null, \"web\": null, "
                  "\"windows\": null, \"linux\": null}, "
                  "\"applicationId\": {\"android\": \"com.example.legacy_app\", \"ios\": \"com.example.legacy-app\", "
                  "\"macos\": null, \"web\": null, \"windows\": null, \"linux\": null}, "
                  "\"visibleVersion\": {\"pubspec\": \"0.33.0\", \"android\": \"flutterVersionName\", "
                  "\"ios\": \"$(FLUTTER_BUILD_NAME)\", \"macos\": null, \"web\": null, \"windows\": null, "
                  "\"linux\": null, \"fromPubspec\": true}, "
                  "\"internalVersion\": {\"pubspec\": \"\", \"android\": \"flutterVersionCode.toInteger()\", "
                  "\"ios\": \"$(FLUTTER_BUILD_NUMBER)\", \"macos\": null, \"web\": null, \"windows\": null, "
                  "\"linux\": null, \"fromPubspec\": true}, "
                  "\"icons\": {\"android\": \"android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.webp\", "
                  "\"ios\": \"ios/Runner/Assets.xcassets/AppIcon.appiconset/AppStore.png\", \"macos\": null, \"web\": "
                  "null, \"windows\": null, \"linux\": null}, "
                  "\"androidIcon\": {\"legacy\": \"android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.webp\", "
                  "\"round\": null, \"adaptive\": null}, "
                  "\"iosIconSet\": {\"name\": \"AppIcon\", \"entries\": 2, \"appearances\": []}, "
                  "\"flavors\": [{\"platform\": \"android\", \"kind\": \"flavor\", \"name\": \"staging\", "
                  "\"applicationId\": \"com.example.legacy_app.staging\", \"ownApplicationId\": false, "
                  "\"applicationIdSuffix\": \".staging\", \"versionNameSuffix\": \"-staging\", \"appName\": null}, "
                  "{\"platform\": \"android\", \"kind\": \"flavor\", \"name\": \"production\", "
                  "\"applicationId\": \"com.example.legacy_app\", \"ownApplicationId\": false, "
                  "\"applicationIdSuffix\": null, \"versionNameSuffix\": null, \"appName\": null}], "
                  "\"unreadablePlatforms\": [], "
                  "\"platformStates\": {\"android\": {\"state\": \"ok\"}, \"ios\": {\"state\": \"ok\"}}, "
                  "\"iconSettings\": [], \"targets\": {}, \"translations\": []}]\n");
}

TEST(CheckCommand, OlderProjectsAreCheckedAndSetLikeAnyOther)
{
    TempProject legacy("legacy");
    TempProject quoted("quoted");
    // With two folders, check reports every mismatch of each folder in argument order; quoted
    // differs only in its id.
    const Outcome before = runLockstep({"check", legacy.path(), quoted.path()});
    EXPECT_EQ(before.status, 1);
    EXPECT_EQ(before.out, legacy.path() + ": app name differs: android \"Legacy\", ios \"legacy_app\"\n" +
                              legacy.path() +
                              ": application id differs: android \"com.example.legacy_app\", ios "
                              "\"com.example.legacy-app\"\n" +
                              quoted.path() +
                              ": application id differs: android \"com.example.quoted_app\", ios "
                              "\"com.example.quoted-app\"\n");

    // Giving the name Legacy still changes iOS, whose name was legacy_app. No manifest write is
    // listed, since android already held that name.
    const Outcome set = runLockstep({"set", legacy.path(), "--name", "Legacy", "--id", "com.example.legacyapp"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(
        set.out,
        "Wrote android/app/build.gradle\nWrote ios/Runner/Info.plist\nWrote ios/Runner.xcodeproj/project.pbxproj\n");
    EXPECT_EQ(runLockstep({"check", legacy.path()}).out, legacy.path() + ": in step\n");
}

TEST(ShowCommand, TellsTranslationsAndWhatCannotBeEdited)
{
    TempProject translated("translated");
    // Pointing applicationId at an expression makes the id read-only. show gives the reason, and
    // set refuses with status 1.
    translated.replace("android/app/build.gradle", "applicationId appId", "applicationId = flavorIds.main");
    const Outcome run = runLockstep({"show", translated.path()});
    EXPECT_EQ(run.status, 0);
    // A platform without a value in a row shows "-" in its column.
    EXPECT_NE(run.out.find("  App Name                   Tom's Notes     -\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  The Android app id cannot be edited here: set by code in android/app/build.gradle\n"
                           "  The Android app name is translated:\n"
                           "    values-de/strings.xml: Toms Notizen\n"
                           "    values-fr-rCA/strings.xml: Notes de Tom & Cie\n"),
              std::string::npos)
        << run.out;

    const Outcome json = runLockstep({"show", "--json", translated.path()});
    EXPECT_NE(
        json.out.find("\"appName\": {\"android\": \"Tom's Notes\", \"ios\": null, \"macos\": null, \"web\": null, "
                      "\"windows\": null, \"linux\": null, \"translations\": "
                      "[{\"file\": \"android/app/src/main/res/values-de/strings.xml\", \"text\": \"Toms Notizen\"}, "
                      "{\"file\": \"android/app/src/main/res/values-fr-rCA/strings.xml\", \"text\": "
                      "\"Notes de Tom & Cie\"}]}, \"applicationId\": {\"android\": \"flavorIds.main\", \"ios\": null, "
                      "\"macos\": null, \"web\": null, \"windows\": null, \"linux\": null, \"readOnly\": {\"android\": "
                      "\"set by code in android/app/build.gradle\"}}"),
        std::string::npos)
        << json.out;

    const std::string before = translated.read("android/app/build.gradle");
    // A refused set names the file and the reason, writes nothing, and exits 1.
    const Outcome refused = runLockstep({"set", translated.path(), "--id", "com.example.notes"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "lockstep set: cannot write applicationId \"com.example.notes\" to android/app/build.gradle: "
              "set by code in android/app/build.gradle\nNothing was written.\n");
    EXPECT_EQ(translated.read("android/app/build.gradle"), before);
}

TEST(ShowCommand, ListsFlavoursAndSetTellsTheIdsThatStay)
{
    TempProject flavoured("flavoured");
    const Outcome run = runLockstep({"show", flavoured.path()});
    EXPECT_EQ(run.status, 0);
    // Text output lists the android flavours, marking the build type, and then the iOS build
    // configurations. partner has an id of its own instead of a suffix.
    EXPECT_NE(run.out.find("  Android flavours:\n"
                           "    dev: com.example.courier.dev, version suffix -dev, named Courier Dev\n"
                           "    beta: com.example.courier.beta, named Courier {Beta}\n"
                           "    partner: org.partner.courier\n"
                           "    prod: com.example.courier\n"
                           "    debug (build type): com.example.courier.debug\n"
                           "  iOS build configurations:\n"
                           "    Debug-dev: com.example.courier.dev\n"),
              std::string::npos)
        << run.out;
    const Outcome json = runLockstep({"show", "--json", flavoured.path()});
    EXPECT_NE(
        json.out.find(
            "\"flavors\": [{\"platform\": \"android\", \"kind\": \"flavor\", \"name\": \"dev\", "
            "\"applicationId\": \"com.example.courier.dev\", \"ownApplicationId\": false, "
            "\"applicationIdSuffix\": \".dev\", \"versionNameSuffix\": \"-dev\", \"appName\": \"Courier Dev\"}, "),
        std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"platform\": \"ios\", \"kind\": \"configuration\", \"name\": \"Release-beta\", "
                            "\"applicationId\": \"com.example.courier.beta\", \"ownApplicationId\": false, "
                            "\"applicationIdSuffix\": null, \"versionNameSuffix\": null, \"appName\": null}], "
                            "\"unreadablePlatforms\": [], "
                            "\"platformStates\": {\"android\": {\"state\": \"ok\"}, \"ios\": {\"state\": \"ok\"}}, "
                            "\"iconSettings\": [], \"targets\": {}, \"translations\": []}]\n"),
              std::string::npos)
        << json.out;

    // --json may come before the command, and set then reports its notes in a messages array.
    // partner's id does not extend the old base id, so it stays.
    const Outcome set = runLockstep({"--json", "set", flavoured.path(), "--android-id", "org.courier.app"});
    EXPECT_EQ(set.status, 0) << set.out;
    EXPECT_NE(set.out.find("\"messages\": [\"The flavour partner keeps its application id org.partner.courier: it "
                           "does not extend com.example.courier.\"]}\n"),
              std::string::npos)
        << set.out;
    // beta's literal id extended the old base and is moved onto the new one, while the comment
    // after it on the line is kept.
    EXPECT_NE(flavoured.read("android/app/build.gradle").find("applicationId \"org.courier.app.beta\" // its own id"),
              std::string::npos);
}

namespace {

// A 4 x 4 BMP of one colour, written by hand.
// A width x height BMP of one colour (4 x 4 unless said).
std::string bmp(unsigned char red, unsigned char green, unsigned char blue, uint32_t width = 4, uint32_t height = 4)
{
    // Appends value as `bytes` little-endian bytes, low byte first.
    auto le = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>(value >> (8 * i)));
    };
    // Each pixel row is padded to a multiple of 4 bytes: width 6 gives 18 bytes, rounded up to 20,
    // and width 4 gives exactly 12.
    const uint32_t row = (width * 3 + 3) / 4 * 4;
    std::string out = "BM";
    // The file size is the 54 header bytes written here and below plus the padded rows: 4 x 4
    // gives 54 + 48 = 102.
    le(out, 54 + row * height, 4);
    le(out, 0, 4);
    le(out, 54, 4);
    // 40 is the length of this block, counting this field and the ten fields after it.
    le(out, 40, 4);
    le(out, width, 4);
    le(out, height, 4);
    le(out, 1, 2);
    // 24 bits per pixel, which matches the three bytes pushed for each pixel below.
    le(out, 24, 2);
    le(out, 0, 4);
    le(out, row * height, 4);
    le(out, 2835, 4);
    le(out, 2835, 4);
    le(out, 0, 4);
    le(out, 0, 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Each pixel is written blue, green, red, so bmp(200, 30, 30) stores 30, 30, 200.
            out.push_back(static_cast<char>(blue));
            out.push_back(static_cast<char>(green));
            out.push_back(static_cast<char>(red));
        }
        // Pads each row to `row` bytes with zeros: 2 bytes for width 6, none for width 4.
        out.append(row - width * 3, '\0');
    }
    return out;
}

// The shop with an adaptive launcher icon and an iOS set with a dark variant.
void makeAdaptive(const TempProject& shop)
{
    // Makes the manifest name @mipmap/ic_launcher, the resource that the adaptive definition
    // written next provides.
    shop.replace("android/app/src/main/AndroidManifest.xml", "<application",
                 "<application android:icon=\"@mipmap/ic_launcher\"");
    shop.write("android/app/src/main/res/mipmap-anydpi-v26/ic_launcher.xml",
               "<adaptive-icon xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
               "    <background android:drawable=\"@color/ic_launcher_background\"/>\n"
               "    <foreground android:drawable=\"@drawable/ic_launcher_foreground\"/>\n"
               "    <monochrome android:drawable=\"@drawable/ic_launcher_foreground\"/>\n"
               "</adaptive-icon>\n");
    shop.write("android/app/src/main/res/values/colors.xml",
               "<resources>\n    <color name=\"ic_launcher_background\">#FFFFFF</color>\n</resources>\n");
    // Two 1024 entries, the second marked for the dark appearance, which show then reports as
    // appearances ["dark"].
    shop.write(
        "ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json",
        R"({"images":[{"filename":"a.png","idiom":"universal","platform":"ios","size":"1024x1024"},)"
        R"({"appearances":[{"appearance":"luminosity","value":"dark"}],"filename":"d.png","idiom":"universal","platform":"ios","size":"1024x1024"}]})");
    // icon.bmp is 200, 30, 30, which the later icon test reads back as the adaptive background
    // #C81E1E.
    shop.write("icon.bmp", bmp(200, 30, 30));
    shop.write("glyph.bmp", bmp(0, 0, 0));
}

}  // namespace

TEST(SetCommand, TheChosenImageIsDecodedFirstRefusedByNameOrTakenWithWarnings)
{
    TempProject shop("shop");
    makeAdaptive(shop);
    const std::string pubspec = shop.read("pubspec.yaml");
    // A .png file that holds text fails to decode. Both a real run, even one that also sets
    // --name, and a dry run are refused before anything is written.
    shop.write("notes.png", "not an image\n");
    const std::string notes = (shop.dir() / "notes.png").string();
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"set", shop.path(), "--icon", notes, "--name", "Store"},
                                               {"set", shop.path(), "--icon", notes, "--dry-run"}}) {
        const Outcome refused = runLockstep(args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err,
                  "lockstep set: cannot decode " + notes + ": not an image in a known format. Nothing was written.\n");
    }
    EXPECT_EQ(shop.read("pubspec.yaml"), pubspec);

    // Not square and small: taken, and said.
    shop.write("wide.bmp", bmp(200, 30, 30, 6, 4));
    const std::string wide = (shop.dir() / "wide.bmp").string();
    // A 6 x 4 image is accepted with status 0. The warning is one line on the error stream that
    // joins the not-square and the too-small points with a semicolon.
    const Outcome taken = runLockstep({"set", shop.path(), "--icon", wide, "--dry-run"});
    EXPECT_EQ(taken.status, 0) << taken.err;
    EXPECT_EQ(taken.err, "lockstep set: warning: wide.bmp is 6 x 4 pixels, not square: every icon stretches it to a "
                         "square; and smaller than 1024 x 1024: the larger icons enlarge it and look blurred\n");
}

TEST(SetCommand, IconOptionsListEveryFileAndSayWhatKeepsAnOldImageOrIsTakenOut)
{
    TempProject shop("shop");
    makeAdaptive(shop);
    const std::string icon = (shop.dir() / "icon.bmp").string();

    // An --icon-* option without --icon is a usage error.
    const Outcome orphan = runLockstep({"set", shop.path(), "--icon-dark", icon});
    EXPECT_EQ(orphan.status, 2);
    EXPECT_NE(orphan.err.find("the --icon-* options go with --icon IMAGE"), std::string::npos) << orphan.err;

    const std::string definition = shop.read("android/app/src/main/res/mipmap-anydpi-v26/ic_launcher.xml");
    // The dry run lists every file it would write, including the dark iOS entry d.png, and says
    // the dark icon comes from the main image. The unchanged definition file below proves nothing
    // was written.
    const Outcome dry = runLockstep({"set", shop.path(), "--icon", icon, "--icon-background", "#102030",
                                     "--icon-monochrome", (shop.dir() / "glyph.bmp").string(), "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    for (const char* line :
         {"  android/app/src/main/res/mipmap-xxxhdpi/ic_launcher_foreground.png\n",
          "  android/app/src/main/res/mipmap-xxxhdpi/ic_launcher_monochrome.png\n",
          "  android/app/src/main/res/mipmap-anydpi-v26/ic_launcher.xml\n",
          "  android/app/src/main/res/values/colors.xml\n", "  ios/Runner/Assets.xcassets/AppIcon.appiconset/d.png\n",
          "ios: the dark icon is made from the main image; choose a dark image to give it its own\n"})
        EXPECT_NE(dry.out.find(line), std::string::npos) << line << dry.out;
    EXPECT_EQ(shop.read("android/app/src/main/res/mipmap-anydpi-v26/ic_launcher.xml"), definition);

    // Without --icon-monochrome, the existing <monochrome> layer is taken out and the output says
    // so. The JSON then shows a background colour taken from the image and a null monochrome.
    const Outcome saved = runLockstep({"set", shop.path(), "--icon", icon});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.out.find("android: the themed icon (<monochrome>) was taken out of "
                             "android/app/src/main/res/mipmap-anydpi-v26/ic_launcher.xml"),
              std::string::npos)
        << saved.out;
    const Outcome show = runLockstep({"show", "--json", shop.path()});
    EXPECT_NE(
        show.out.find("\"androidIcon\": {\"legacy\": \"android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.png\", "
                      "\"round\": null, \"adaptive\": {\"background\": \"#C81E1E\", "
                      "\"foreground\": \"android/app/src/main/res/mipmap-xxxhdpi/ic_launcher_foreground.png\", "
                      "\"monochrome\": null}}, "
                      "\"iosIconSet\": {\"name\": \"AppIcon\", \"entries\": 2, \"appearances\": [\"dark\"]}"),
        std::string::npos)
        << show.out;
}

TEST(SetCommand, IconFromSettingsMakesEveryIconFromTheImageAndLayersTheSettingsName)
{
    // The settings in p name images that are not there yet, so the first run is refused.
    TempProject p("icon-settings-files");
    TempProject images("legacy");
    // Borrows the legacy sample's PNG as a real image to place where the settings point.
    const std::string png = images.read("ios/Runner/Assets.xcassets/AppIcon.appiconset/AppStore.png");
    const std::string refused = runLockstep({"set", p.path(), "--icon-from-settings"}).err;
    EXPECT_NE(refused.find("the icon settings in flutter_launcher_icons.yaml name assets/launcher.png (image_path), "
                           "which is not there. Nothing was written."),
              std::string::npos)
        << refused;

    TempProject shop("shop");
    const Outcome none = runLockstep({"set", shop.path(), "--icon-from-settings"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("the project keeps no icon settings (in pubspec.yaml or a YAML file of its own at the "
                            "root) to make the icons from; give --icon IMAGE. Nothing was written."),
              std::string::npos)
        << none.err;
    // --icon-from-settings and --icon together are a usage error.
    EXPECT_EQ(runLockstep({"set", shop.path(), "--icon-from-settings", "--icon", "x.png"}).status, 2);

    for (const char* file : {"assets/launcher.png", "assets/background.png", "assets/mono.png"})
        p.write(file, png);
    // Records every file so the comparison below can show which files the run left as they were.
    const auto yaml = p.files();
    const Outcome made = runLockstep({"set", p.path(), "--icon-from-settings"});
    EXPECT_EQ(made.status, 0) << made.err;
    // The declared layers made the adaptive icon; the settings and their
    // images are as they were, but for the files the settings name that did
    // not hold the image yet.
    const std::string res = "android/app/src/main/res/";
    for (const char* file : {"mipmap-xxxhdpi/ic_launcher.png", "mipmap-xxxhdpi/ic_launcher_background.png",
                             "mipmap-xxxhdpi/ic_launcher_monochrome.png"})
        EXPECT_TRUE(p.exists(res + file)) << file;
    EXPECT_NE(p.read(res + "mipmap-anydpi-v26/ic_launcher.xml").find("@mipmap/ic_launcher_monochrome"),
              std::string::npos);
    for (const char* file : {"flutter_launcher_icons.yaml", "flutter_launcher_icons-dev.yaml", "assets/launcher.png",
                             "assets/background.png", "assets/mono.png"})
        EXPECT_EQ(p.read(file), yaml.at(file)) << file;
    // This file did not exist before the run, and now holds the same bytes as the image.
    EXPECT_EQ(p.read("assets/dev/launcher.png"), png);
}
