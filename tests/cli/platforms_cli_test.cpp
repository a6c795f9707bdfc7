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
    TempProject desktop("desktoponly");
    desktop.write("windows/runner/main.cpp", "");
    desktop.remove("windows/runner/Runner.rc");
    const Outcome run = runLockstep({"show", desktop.path()});
    EXPECT_EQ(run.status, 0) << run.err;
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
    EXPECT_NE(json.out.find("\"platforms\": [\"macos\", \"linux\"], \"appName\": {\"android\": null, \"ios\": null, "
                            "\"macos\": \"Ledger Pro\", \"web\": null, \"windows\": null, \"linux\": \"Ledger Pro\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"unreadablePlatforms\": [{\"platform\": \"windows\", \"error\": \"cannot read "
                            "windows/runner/Runner.rc: No such file or directory\"}]"),
              std::string::npos);
}

TEST(PlatformsCli, SetNamesEveryPlatformAndEachPlatformsOwnOptionWins)
{
    TempProject six("sixplatforms");
    const Outcome set = runLockstep({"set", six.path(), "--name", "Corner Shop", "--web-name", "Corner", "--linux-id",
                                     "org.example.corner", "--id", "com.example.corner"});
    EXPECT_EQ(set.status, 0) << set.err;
    const Outcome json = runLockstep({"show", "--json", six.path()});
    EXPECT_NE(json.out.find(
                  "\"appName\": {\"android\": \"Corner Shop\", \"ios\": \"Corner Shop\", \"macos\": "
                  "\"Corner Shop\", \"web\": \"Corner\", \"windows\": \"Corner Shop\", \"linux\": \"Corner Shop\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"applicationId\": {\"android\": \"com.example.corner\", \"ios\": \"com.example.corner\", "
                            "\"macos\": \"com.example.corner\", \"web\": null, \"windows\": null, \"linux\": "
                            "\"org.example.corner\"}"),
              std::string::npos)
        << json.out;
}

TEST(PlatformsCli, CheckReportsEveryPlatformThatDisagreesAndALiteralWindowsVersion)
{
    TempProject six("sixplatforms");
    six.replace("linux/runner/my_application.cc", "header_bar, \"Shop\"", "header_bar, \"shop\"");
    const Outcome run = runLockstep({"check", six.path()});
    EXPECT_EQ(run.status, 1);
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
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, desktop.path() + ": windows not read: " + reason + "\n");

    // Its own option says it cannot be set, rather than "nothing to change".
    const Outcome own = runLockstep({"set", desktop.path(), "--windows-name", "Till"});
    EXPECT_EQ(own.status, 1);
    EXPECT_EQ(own.err, "lockstep set: windows not read (" + reason + "): its name cannot be set. Nothing was written.\n");

    const Outcome every = runLockstep({"set", desktop.path(), "--name", "Till"});
    EXPECT_EQ(every.status, 1);
    EXPECT_NE(every.err.find("the new name would not reach it"), std::string::npos) << every.err;
    const Outcome other = runLockstep({"set", desktop.path(), "--macos-name", "Till"});
    EXPECT_EQ(other.status, 0) << other.err;
}
