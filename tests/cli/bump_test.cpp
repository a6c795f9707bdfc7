/*
 * Runs the bump command on throwaway copies of sample projects and checks its exit status, its
 * output and the files it leaves. Cases cover each part, the build override, pre-release parts,
 * literal platform versions, dry runs, a build number that is not a whole number, and usage
 * errors. Each case that writes gets a fresh TempProject, so no write leaks into the next case.
 */
#include "../support/temp_project.h"
#include "run_lockstep.h"

#include <gtest/gtest.h>

using namespace lockstep;
using lockstep::testing::Outcome;
using lockstep::testing::runLockstep;
using lockstep::testing::TempProject;

namespace {

// The pubspec's version line, without its trailing comment.
std::string pubspecVersion(const TempProject& project)
{
    const std::string text = project.read("pubspec.yaml");
    // Adds 10, the length of "\nversion: ", to land on the value's first character. The value ends
    // at the first space or newline, so "1.2.3+4 # bumped by the release job" gives "1.2.3+4", and
    // surrounding quotes are kept.
    const size_t start = text.find("\nversion: ") + 10;
    return text.substr(start, text.find_first_of(" \n", start) - start);
}

}  // namespace

TEST(BumpCommand, EachPartSavesThePubspecAndSaysOldAndNew)
{
    struct Case {
        std::vector<std::string> options;
        const char* version;
    };
    // Every case starts from the shop's 1.2.3+4. --set-build replaces the build number whether it
    // comes before or after the part, and whether its value follows a space or an equals sign.
    const Case cases[] = {
        {{"major"}, "2.0.0+4"},
        {{"minor"}, "1.3.0+4"},
        {{"patch"}, "1.2.4+4"},
        {{"build"}, "1.2.3+5"},
        {{"patch", "--set-build", "57"}, "1.2.4+57"},
        {{"--set-build=57", "build"}, "1.2.3+57"},
    };
    for (const Case& c : cases) {
        TempProject shop("shop");
        std::vector<std::string> args{"bump", shop.path()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome run = runLockstep(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "1.2.3+4 -> " + std::string(c.version) + "\nWrote pubspec.yaml\n");
        EXPECT_EQ(pubspecVersion(shop), c.version);
        // The rest of the line stays.
        EXPECT_NE(shop.read("pubspec.yaml").find(std::string(c.version) + " # bumped by the release job\n"),
                  std::string::npos);
    }
}

TEST(BumpCommand, APreReleasePartIsKeptUnlessReleased)
{
    TempProject shop("shop");
    // The quoted value stays quoted through both bumps. patch keeps -beta.2 and the build 7, while
    // minor with --release drops the pre-release part and still carries the build 7.
    shop.replace("pubspec.yaml", "1.2.3+4", "\"1.2.3-beta.2+7\"");
    Outcome run = runLockstep({"bump", shop.path(), "patch"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1.2.3-beta.2+7 -> 1.2.4-beta.2+7\nWrote pubspec.yaml\n");
    EXPECT_EQ(pubspecVersion(shop), "\"1.2.4-beta.2+7\"");

    run = runLockstep({"bump", shop.path(), "minor", "--release"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1.2.4-beta.2+7 -> 1.3.0+7\nWrote pubspec.yaml\n");
    EXPECT_EQ(pubspecVersion(shop), "\"1.3.0+7\"");
}

TEST(BumpCommand, LiteralPlatformVersionsThatFollowedThePubspecMoveWithIt)
{
    TempProject shop("shop");
    // Android's references and iOS's name reference become literals equal to the pubspec's, so
    // they move with it. The iOS build number 9 already differs from 4, so it is kept and
    // reported.
    shop.replace("android/app/build.gradle.kts", "flutter.versionCode", "4");
    shop.replace("android/app/build.gradle.kts", "flutter.versionName", "\"1.2.3\"");
    shop.replace("ios/Runner/Info.plist", "$(FLUTTER_BUILD_NAME)", "1.2.3");
    // This one had already gone its own way, and stays there.
    shop.replace("ios/Runner/Info.plist", "$(FLUTTER_BUILD_NUMBER)", "9");

    const Outcome run = runLockstep({"bump", shop.path(), "minor", "--set-build", "5"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The platform files are listed first, then the pubspec, and the kept value is reported after
    // all the writes.
    EXPECT_EQ(run.out, "1.2.3+4 -> 1.3.0+5\nWrote android/app/build.gradle.kts\nWrote ios/Runner/Info.plist\n"
                       "Wrote pubspec.yaml\n"
                       "ios keeps build number 9: ios/Runner/Info.plist holds its own (CFBundleVersion), which the "
                       "pubspec's does not reach\n");
    const std::string gradle = shop.read("android/app/build.gradle.kts");
    EXPECT_NE(gradle.find("        versionCode = 5\n        versionName = \"1.3.0\"\n"), std::string::npos) << gradle;
    // A check afterwards finds the one mismatch left behind: 9 against the new build 5.
    const Outcome check = runLockstep({"check", shop.path()});
    EXPECT_EQ(check.out, shop.path() + ": ios CFBundleVersion \"9\" differs from the pubspec's build number \"5\"\n");
}

TEST(BumpCommand, DryRunShowsTheChangeAndWritesNothing)
{
    TempProject legacy("legacy");
    const std::string before = legacy.read("pubspec.yaml");
    const Outcome run = runLockstep({"bump", legacy.path(), "build", "--dry-run"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The legacy pubspec has no build part, so bumping the build adds +1 to 0.33.0. The hunk of 7
    // lines is the changed line with three lines of context on each side.
    EXPECT_EQ(run.out, "0.33.0 -> 0.33.0+1\n"
                       "--- a/pubspec.yaml\n+++ b/pubspec.yaml\n@@ -2,7 +2,7 @@\n"
                       " description: An app made from an older template.\n publish_to: 'none'\n \n"
                       "-version: 0.33.0\n+version: 0.33.0+1\n \n environment:\n   sdk: \">=2.12.0 <3.0.0\"\n"
                       "Dry run: nothing was written.\n");
    EXPECT_EQ(legacy.read("pubspec.yaml"), before);
}

TEST(BumpCommand, AVersionItCannotRaiseIsRefusedBeforeAnyWrite)
{
    // 4.5 is one build part, not the number 4 followed by ".5".
    for (const std::string number : {"x", "4.5"}) {
        TempProject shop("shop");
        shop.replace("pubspec.yaml", "1.2.3+4", "1.2.3+" + number);
        const std::string before = shop.read("pubspec.yaml");
        const Outcome run = runLockstep({"bump", shop.path(), "build"});
        // A value the bump cannot raise exits 1, not the 2 of usage errors. The byte-for-byte
        // comparison below proves nothing was written.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "lockstep bump: cannot bump the build number \"" + number +
                               "\" in pubspec.yaml: it is not a whole number\n");
        EXPECT_EQ(shop.read("pubspec.yaml"), before);
    }
}

TEST(BumpCommand, UsageErrorsExitWithTwo)
{
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"bump", "/x"}, "lockstep bump: no part given: major, minor, patch or build (see 'lockstep bump --help')\n"},
        {{"bump", "/x", "patch", "minor"}, "lockstep bump: too many arguments: 'minor' (see 'lockstep bump --help')\n"},
        {{"bump", "/x", "build", "--set-build"},
         "lockstep bump: option '--set-build' needs a value (see 'lockstep bump --help')\n"},
    };
    // The folder /x need not exist: each case expects the usage error and status 2, not an error
    // about the missing folder.
    for (const auto& [args, err] : cases) {
        const Outcome run = runLockstep(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, err);
    }
}
