// The command line over every platform of a project: show, set and check.
#include "../support/temp_project.h"
#include "cli/commands.h"
#include "run_lockstep.h"

#include <gtest/gtest.h>

using namespace lockstep;
using lockstep::testing::Outcome;
using lockstep::testing::runLockstep;
using lockstep::testing::TempProject;

TEST(PlatformsCli, ShowHasAColumnPerPlatformAndSaysWhatItCouldNotRead)
{
    // The file is written, and Runner.rc removed, so the windows platform is present but cannot be
    // read.
    TempProject desktop("desktoponly");
    desktop.write("windows/runner/main.cpp", "");
    desktop.remove("windows/runner/Runner.rc");
    const Outcome run = runLockstep({"show", desktop.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    // The android and ios columns appear filled with "-", although the JSON lists only macos and
    // linux as platforms. Web and windows get no column. Windows' failure to read is printed as a
    // closing line with its reason instead of a column.
    EXPECT_EQ(run.out, "shop  (" + desktop.path() +
                           ")\n"
                           "                    pubspec  android  ios  macos               linux\n"
                           "  App Name                   -        -    Ledger Pro          Ledger Pro\n"
                           "  App ID                     -        -    org.example.ledger  org.example.ledger\n"
                           "  Visible version   0.9.0    -        -    -                   -\n"
                           "  Internal version  12       -        -    -                   -\n"
                           "  Icon                       -        -    -                   -\n"
                           "  windows not read: cannot read windows/runner/Runner.rc: No such file or directory\n");

    const Outcome json = runLockstep({"show", "--json", desktop.path()});
    // In JSON, appName has one key for each of the six platforms, null where a platform gives no
    // name.
    EXPECT_NE(json.out.find("\"platforms\": [\"macos\", \"linux\"], \"appName\": {\"android\": null, \"ios\": null, "
                            "\"macos\": \"Ledger Pro\", \"web\": null, \"windows\": null, \"linux\": \"Ledger Pro\"}"),
              std::string::npos)
        << json.out;
    // An unreadable platform is listed with its reason as a string, not as a nested error object.
    EXPECT_NE(json.out.find("\"unreadablePlatforms\": [{\"platform\": \"windows\", \"error\": \"cannot read "
                            "windows/runner/Runner.rc: No such file or directory\"}]"),
              std::string::npos);
}

TEST(PlatformsCli, SetNamesEveryPlatformAndEachPlatformsOwnOptionWins)
{
    TempProject six("sixplatforms");
    // --name reaches all six platforms and --web-name overrides it for web. --id reaches android,
    // ios and macos, and --linux-id wins for linux even though it comes before --id, so precedence
    // does not follow argument order.
    const Outcome set = runLockstep({"set", six.path(), "--name", "Corner Shop", "--web-name", "Corner", "--linux-id",
                                     "org.example.corner", "--id", "com.example.corner"});
    EXPECT_EQ(set.status, 0) << set.err;
    const Outcome json = runLockstep({"show", "--json", six.path()});
    EXPECT_NE(json.out.find(
                  "\"appName\": {\"android\": \"Corner Shop\", \"ios\": \"Corner Shop\", \"macos\": "
                  "\"Corner Shop\", \"web\": \"Corner\", \"windows\": \"Corner Shop\", \"linux\": \"Corner Shop\"}"),
              std::string::npos)
        << json.out;
    // Web and windows stay null for the application id after --id.
    EXPECT_NE(json.out.find("\"applicationId\": {\"android\": \"com.example.corner\", \"ios\": \"com.example.corner\", "
                            "\"macos\": \"com.example.corner\", \"web\": null, \"windows\": null, \"linux\": "
                            "\"org.example.corner\"}"),
              std::string::npos)
        << json.out;
}

TEST(PlatformsCli, CheckReportsEveryPlatformThatDisagreesAndALiteralWindowsVersion)
{
    TempProject six("sixplatforms");
    // Only linux's title is lowercased, so it alone differs in the name.
    six.replace("linux/runner/my_application.cc", "header_bar, \"Shop\"", "header_bar, \"shop\"");
    const Outcome run = runLockstep({"check", six.path()});
    EXPECT_EQ(run.status, 1);
    // The name disagreement is one line listing all six values. The fixture's windows
    // ProductVersion "1.0.0" is reported against pubspec 1.2.3 on its own line.
    EXPECT_EQ(run.out, six.path() +
                           ": app name differs: android \"Shop\", ios \"Shop\", macos \"Shop\", web \"Shop\", "
                           "windows \"Shop\", linux \"shop\"\n" +
                           six.path() +
                           ": windows ProductVersion \"1.0.0\" differs from the pubspec's version name \"1.2.3\"\n");
}

TEST(PlatformsCli, APlatformThatCannotBeReadIsNeitherInStepNorPassedOver)
{
    TempProject desktop("desktoponly");
    desktop.remove("windows/runner/Runner.rc");
    const std::string reason = "cannot read windows/runner/Runner.rc: No such file or directory";

    const Outcome check = runLockstep({"check", desktop.path()});
    // An unreadable platform alone makes check fail with status 1; it is not skipped as if it were
    // in step.
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, desktop.path() + ": windows not read: " + reason + "\n");

    // Its own option says it cannot be set, rather than "nothing to change".
    const Outcome own = runLockstep({"set", desktop.path(), "--windows-name", "Till"});
    // Setting the unreadable platform's own name is refused with status 1, and nothing is written.
    EXPECT_EQ(own.status, 1);
    EXPECT_EQ(own.err, "lockstep set: windows not read (" + reason + "): its name cannot be set. Nothing was written.\n");

    // --name would reach windows, so the whole set is refused rather than writing the readable
    // platforms and leaving windows behind.
    const Outcome every = runLockstep({"set", desktop.path(), "--name", "Till"});
    EXPECT_EQ(every.status, 1);
    EXPECT_EQ(every.err, "lockstep set: windows not read (" + reason +
                             "): the new name would not reach it. Mend the file, or set the name of the other "
                             "platforms one by one. Nothing was written.\n");
    const Outcome other = runLockstep({"set", desktop.path(), "--macos-name", "Till"});
    // An option that does not touch windows still succeeds.
    EXPECT_EQ(other.status, 0) << other.err;
}

TEST(PlatformsCli, MacosKeepsAVersionOfItsOwnUntilItsOwnOptionsSetIt)
{
    TempProject shop("macbuildsettings");
    // Replacing the $(MARKETING_VERSION) reference with a literal gives macos a version of its
    // own. Its build number 125 comes from CURRENT_PROJECT_VERSION in the project file.
    shop.replace("macos/Runner/Info.plist", "$(MARKETING_VERSION)", "2.0.1");
    const Outcome check = runLockstep({"check", shop.path()});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, shop.path() +
                             ": macos CFBundleShortVersionString \"2.0.1\" differs from the pubspec's version name "
                             "\"1.2.3\"\n" +
                             shop.path() +
                             ": macos CFBundleVersion \"125\" differs from the pubspec's build number \"4\"\n");

    // A pubspec-only change still succeeds and reports that macos keeps 2.0.1. Both output streams
    // are searched, because the note may land on either.
    const Outcome pubspecOnly = runLockstep({"set", shop.path(), "--version-name", "3.0.0"});
    EXPECT_EQ(pubspecOnly.status, 0) << pubspecOnly.err;
    EXPECT_NE((pubspecOnly.out + pubspecOnly.err)
                  .find("macos keeps version name 2.0.1: macos/Runner/Info.plist holds its own "
                        "(CFBundleShortVersionString)"),
              std::string::npos)
        << pubspecOnly.out << pubspecOnly.err;

    // macos's own options rewrite its values, after which check finds the project in step.
    const Outcome own = runLockstep({"set", shop.path(), "--macos-version-name", "3.0.0", "--macos-build-number", "4"});
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(runLockstep({"check", shop.path()}).out, shop.path() + ": in step\n");
    // The build number was written on the line that defines it, in both of the project's configurations.
    const std::string pbxproj = shop.read("macos/Runner.xcodeproj/project.pbxproj");
    // 125 is gone and 4 is present. The comment above says both configurations were written; this
    // find only shows that one line holds 4 and that none still holds 125.
    EXPECT_EQ(pbxproj.find("CURRENT_PROJECT_VERSION = 125;"), std::string::npos);
    EXPECT_NE(pbxproj.find("CURRENT_PROJECT_VERSION = 4;"), std::string::npos);
}

TEST(PlatformsCli, EmbeddedTargetsAreShownCheckedAndKeptInStepBySetAndBump)
{
    TempProject habits("extensions");
    // In the extensions fixture, Widget and ShareExtension hold 1.0 (1) against the app's 1.2.3
    // (45), and each is reported on its own line.
    const Outcome check = runLockstep({"check", habits.path()});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, habits.path() +
                             ": ios target Widget is out of step: version 1.0 (the app's 1.2.3), build 1 "
                             "(the app's 45)\n" +
                             habits.path() +
                             ": ios target ShareExtension is out of step: version 1.0 (the app's 1.2.3), build 1 "
                             "(the app's 45)\n");

    const Outcome show = runLockstep({"show", habits.path()});
    // show lists all four targets; WatchApp and Clip already match the app, so only the first two
    // carry an out-of-step note.
    EXPECT_NE(show.out.find("  iOS embedded targets:\n"
                            "    Widget com.example.habits.Widget 1.0 (1), named Streaks, out of step: version 1.0 "
                            "(the app's 1.2.3), build 1 (the app's 45)\n"
                            "    ShareExtension com.example.habits.Share 1.0 (1), named Share to Habits, out of step: "
                            "version 1.0 (the app's 1.2.3), build 1 (the app's 45)\n"
                            "    WatchApp com.example.habits.watchkitapp 1.2.3 (45), named Habits\n"
                            "    Clip com.example.habits.Clip 1.2.3 (45), named Habits\n"),
              std::string::npos)
        << show.out;
    const Outcome json = runLockstep({"show", "--json", habits.path()});
    // Each target value comes with where it was read: file, key, whether it came from the pubspec,
    // and readOnly. The id comes from the project file, and the versions from the target's own
    // Info.plist.
    EXPECT_NE(json.out.find(
                  "\"targets\": {\"ios\": [{\"name\": \"Widget\", \"productType\": "
                  "\"com.apple.product-type.app-extension\", \"displayName\": \"Streaks\", \"companionId\": null, "
                  "\"id\": \"com.example.habits.Widget\", \"versionName\": "
                  "\"1.0\", \"versionNumber\": \"1\", \"places\": {\"id\": {\"value\": \"com.example.habits.Widget\", "
                  "\"file\": \"ios/Runner.xcodeproj/project.pbxproj\", \"key\": \"PRODUCT_BUNDLE_IDENTIFIER\", "
                  "\"fromPubspec\": false, \"readOnly\": null}, \"versionName\": {\"value\": \"1.0\", \"file\": "
                  "\"ios/Widget/Info.plist\", \"key\": \"CFBundleShortVersionString\", \"fromPubspec\": false, "
                  "\"readOnly\": null}, \"versionNumber\": {\"value\": \"1\", \"file\": \"ios/Widget/Info.plist\", "
                  "\"key\": \"CFBundleVersion\", \"fromPubspec\": false, \"readOnly\": null}}, \"inStep\": false}"),
              std::string::npos)
        << json.out;

    // The version the app already has, set again, brings the targets in step and leaves the pubspec.
    const std::string pubspec = habits.read("pubspec.yaml");
    // Setting the version the app already has writes only the project file and Widget's
    // Info.plist; the pubspec stays byte-identical.
    EXPECT_EQ(runLockstep({"set", habits.path(), "--version-name", "1.2.3", "--build-number", "45"}).out,
              "Wrote ios/Runner.xcodeproj/project.pbxproj\nWrote ios/Widget/Info.plist\n");
    EXPECT_EQ(runLockstep({"check", habits.path()}).out, habits.path() + ": in step\n");
    EXPECT_EQ(habits.read("pubspec.yaml"), pubspec);
    // Targets follow a new version 9.8.7+987, then a minor bump to 9.9.0 that keeps build 987.
    EXPECT_EQ(runLockstep({"set", habits.path(), "--version-name", "9.8.7", "--build-number", "987"}).status, 0);
    EXPECT_EQ(runLockstep({"check", habits.path()}).out, habits.path() + ": in step\n");
    EXPECT_EQ(runLockstep({"bump", habits.path(), "minor"}).status, 0);
    EXPECT_EQ(runLockstep({"check", habits.path()}).out, habits.path() + ": in step\n");
    EXPECT_NE(runLockstep({"show", habits.path()})
                  .out.find("    ShareExtension com.example.habits.Share 9.9.0 (987), named Share to Habits\n"),
              std::string::npos);

    // A watch app that names another app as its companion.
    habits.replace("ios/WatchApp/Info.plist", "<string>com.example.habits</string>",
                   "<string>com.example.other</string>");
    // A watch app whose companion id is not the app's id is out of step, even when its versions
    // match.
    EXPECT_EQ(runLockstep({"check", habits.path()}).out,
              habits.path() + ": ios target WatchApp is out of step: companion id com.example.other is not the "
                              "app's id com.example.habits\n");
}
