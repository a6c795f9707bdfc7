/*
 * Drives the command line in-process through runLockstep and checks the exact text it prints with
 * --json. It covers the version object, error objects for usage and file failures, the file lists
 * of set and bump, check's array of projects, and show's output wherever --json stands. Whole
 * output strings are compared, so any change to key order, spacing or the trailing newline fails
 * here. Under --json every error goes to standard output, and standard error stays empty.
 */
#include "../support/temp_project.h"
#include "run_lockstep.h"

#include <gtest/gtest.h>

using namespace lockstep;
using lockstep::testing::Outcome;
using lockstep::testing::runLockstep;
using lockstep::testing::TempProject;

TEST(CommandLine, VersionIsTheOneSetInTheBuild)
{
    // LOCKSTEP_EXPECTED_VERSION is a string-literal macro joined at compile time with the literals
    // beside it. Plain output reads "lockstep <version>", and --json wraps the same value in a
    // one-key object.
    EXPECT_EQ(runLockstep({"--version"}).out, "lockstep " LOCKSTEP_EXPECTED_VERSION "\n");
    EXPECT_EQ(runLockstep({"--version", "--json"}).out, "{\"version\": \"" LOCKSTEP_EXPECTED_VERSION "\"}\n");
}

TEST(JsonOutput, ErrorsOfEveryKindAreOneObjectOnStandardOutput)
{
    // Pairs the arguments with the exact status and the one-line JSON expected on standard output,
    // given without its trailing newline.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    // The first three cases are usage errors (no command, unknown option, unknown part): each
    // gives status 2 and a null path, and --json may come first, last or in between. The last two
    // name a missing folder: each gives status 1, and the error's path repeats that folder.
    const Case cases[] = {
        {{"--json"}, 2, R"({"error": {"message": "lockstep: no command given", "path": null}})"},
        {{"set", "/x", "--colour", "red", "--json"},
         2,
         R"({"error": {"message": "lockstep set: unknown option '--colour'", "path": null}})"},
        {{"--json", "bump", "/x", "sideways"},
         2,
         R"({"error": {"message": "lockstep bump: unknown part 'sideways': major, minor, patch or build", "path": null}})"},
        {{"bump", "/nowhere/shop", "patch", "--json"},
         1,
         R"({"error": {"message": "cannot open /nowhere/shop: No such file or directory", "path": "/nowhere/shop"}})"},
        {{"set", "--json", "/nowhere/shop", "--name", "Shop"},
         1,
         R"({"error": {"message": "cannot open /nowhere/shop: No such file or directory", "path": "/nowhere/shop"}})"},
    };
    for (const Case& c : cases) {
        const Outcome run = runLockstep(c.args);
        // Streaming c.out names the failing case, since the message would otherwise show only two
        // numbers.
        EXPECT_EQ(run.status, c.status) << c.out;
        EXPECT_EQ(run.out, c.out + "\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST(JsonOutput, RefusedValuesAreOneErrorNamingEach)
{
    TempProject shop("shop");
    // Two bad values in one run produce one message joined by an escaped newline, ending "Nothing
    // was written.", with the project folder as path. The android refusal comes first although
    // --version-name was given first, so the message does not follow option order.
    const Outcome run = runLockstep({"set", shop.path(), "--json", "--version-name", "1.2", "--android-name", ""});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              R"({"error": {"message": "cannot write android:label \"\" to android/app/src/main/AndroidManifest.xml: )"
              R"(cannot be empty\ncannot write version \"1.2\" to pubspec.yaml: must be three numbers, like 1.2.3\n)"
              R"(Nothing was written.", "path": ")" +
                  shop.path() + "\"}}\n");
}

TEST(JsonOutput, SetAndBumpListTheFilesTheyWrote)
{
    TempProject shop("shop");
    // Only the ios name changes, so the list holds just ios/Runner/Info.plist; icons is null
    // because no icon option was given.
    Outcome run = runLockstep({"set", "--json", shop.path(), "--ios-name", "Store"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"path\": \"" + shop.path() +
                           R"(", "dryRun": false, "changed": true, "files": [{"file": "ios/Runner/Info.plist"}], )"
                           R"("icons": null})"
                           "\n");

    run = runLockstep({"bump", shop.path(), "build", "--dry-run", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"path\": \"" + shop.path() +
                  R"(", "old": "1.2.3+4", "new": "1.2.3+5", "dryRun": true, "changed": true, )"
                  R"("files": [{"file": "pubspec.yaml", "diff": "--- a/pubspec.yaml\n+++ b/pubspec.yaml\n)"
                  R"(@@ -2,7 +2,7 @@\n description: A small shop for testing.\n publish_to: none\n \n)"
                  R"(-version: 1.2.3+4 # bumped by the release job\n+version: 1.2.3+5 # bumped by the release job\n)"
                  R"( \n environment:\n   sdk: \">=3.0.0 <4.0.0\"\n"}], "icons": null})"
                  "\n");
}

TEST(JsonOutput, CheckListsEachDisagreementAsAnObject)
{
    TempProject shop("shop");
    // A literal versionCode 7 against pubspec build 4, plus a changed label, gives exactly two
    // disagreements.
    shop.replace("android/app/build.gradle.kts", "flutter.versionCode", "7");
    shop.replace("android/app/src/main/AndroidManifest.xml", "android:label=\"Shop\"", "android:label=\"Store\"");
    // A second, untouched copy of the same fixture is expected to be in step.
    TempProject same("shop");
    // A folder that cannot be opened becomes an error object inside the array, not an error for
    // the whole run. Array elements are separated by a comma, a newline and a space.
    const Outcome run = runLockstep({"check", "--json", shop.path(), same.path(), "/nowhere/shop"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.out,
        "[{\"path\": \"" + shop.path() +
            R"(", "inStep": false, "disagreements": [)"
            R"({"setting": "appName", "android": "Store", "ios": "Shop", )"
            R"("message": "app name differs: android \"Store\", ios \"Shop\""}, )"
            R"({"setting": "internalVersion", "platform": "android", "key": "versionCode", "value": "7", )"
            R"("pubspec": "4", "message": "android versionCode \"7\" differs from the pubspec's build number \"4\""}], "unreadablePlatforms": []},)"
            "\n {\"path\": \"" +
            same.path() +
            R"(", "inStep": true, "disagreements": [], "unreadablePlatforms": []},)"
            "\n {\"path\": \"/nowhere/shop\", \"error\": {\"message\": "
            "\"cannot open /nowhere/shop: No such file or directory\", \"path\": \"/nowhere/shop\"}}]\n");
    // A project that cannot be opened still leaves standard error empty under --json.
    EXPECT_EQ(run.err, "");
}

TEST(JsonOutput, ShowTakesJsonBeforeTheCommandAsAfterIt)
{
    TempProject shop("shop");
    // show's JSON is an array of per-project objects; putting --json before the command or after
    // the path must give byte-identical output.
    const Outcome before = runLockstep({"--json", "show", shop.path()});
    const Outcome after = runLockstep({"show", shop.path(), "--json"});
    EXPECT_EQ(before.status, 0) << before.err;
    EXPECT_TRUE(before.out.starts_with("[{\"path\": ")) << before.out;
    EXPECT_EQ(before.out, after.out);
}
