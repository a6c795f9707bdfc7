/*
 * Tables of cases for bumpedVersion. It takes an AppVersion (version text and build number text),
 * the VersionPart to raise and optional BumpOptions, and returns the next AppVersion or throws an
 * Error with a fixed message. The first test covers raises, carries, pre-release tags and a build
 * number given from outside. The second covers malformed versions and build numbers and checks
 * each message exactly.
 */
#include "error.h"
#include "projects/version_bump.h"

#include <gtest/gtest.h>

using namespace lockstep;

TEST(VersionBump, RaisesThePartAskedFor)
{
    struct Case {
        AppVersion current;
        VersionPart part;
        BumpOptions options;
        AppVersion next;
    };
    // Raising a part sets every part below it to 0 and leaves the build number alone unless the
    // part is build. For example, major on 1.2.3+4 gives 2.0.0+4. The 20-digit build number
    // 99999999999999999999 becomes 100000000000000000000, which is past the range of a 64-bit
    // integer.
    const Case cases[] = {
        {{"1.2.3", "4"}, VersionPart::major, {}, {"2.0.0", "4"}},
        {{"1.2.3", "4"}, VersionPart::minor, {}, {"1.3.0", "4"}},
        {{"1.2.3", "4"}, VersionPart::patch, {}, {"1.2.4", "4"}},
        {{"1.2.3", "4"}, VersionPart::build, {}, {"1.2.3", "5"}},
        // Carries go on in decimal text, past any integer type.
        {{"9.99.9", "99999999999999999999"}, VersionPart::build, {}, {"9.99.9", "100000000000000000000"}},
        {{"9.99.9", "1"}, VersionPart::minor, {}, {"9.100.0", "1"}},
        {{"1.2.9", "1"}, VersionPart::patch, {}, {"1.2.10", "1"}},
        // A version without a build number gets its first one from build only.
        {{"0.33.0", ""}, VersionPart::build, {}, {"0.33.0", "1"}},
        {{"0.33.0", ""}, VersionPart::patch, {}, {"0.33.1", ""}},
        // The pre-release part stays unless it is released.
        {{"1.2.3-beta.2", "7"}, VersionPart::minor, {}, {"1.3.0-beta.2", "7"}},
        {{"1.2.3-beta.2", "7"}, VersionPart::major, {.release = true}, {"2.0.0", "7"}},
        {{"1.2.3-rc.1", "7"}, VersionPart::build, {.release = true}, {"1.2.3", "8"}},
        // A build number of the CI's own replaces the raised one, whatever the part.
        {{"1.2.3", "4"}, VersionPart::patch, {.buildNumber = "57"}, {"1.2.4", "57"}},
        {{"1.2.3", "4"}, VersionPart::build, {.buildNumber = "3"}, {"1.2.3", "3"}},
    };
    // On failure the output shows the version text and the part as its enum value.
    for (const Case& c : cases) {
        EXPECT_EQ(bumpedVersion(c.current, c.part, c.options), c.next)
            << c.current.text() << " part " << static_cast<int>(c.part);
    }
}

TEST(VersionBump, RefusesWhatItCannotRaise)
{
    struct Case {
        AppVersion current;
        VersionPart part;
        BumpOptions options;
        const char* message;
    };
    // "1.2" has too few parts, "1.2.x" has a part that is not digits, and "1.2.3-" has a dash with
    // nothing after it. The last two cases give a bad build number in the options rather than in
    // the version.
    const Case cases[] = {
        {{"1.2", "4"}, VersionPart::patch, {}, "cannot bump version \"1.2\": it is not of the form MAJOR.MINOR.PATCH"},
        {{"1.2.x", "4"},
         VersionPart::major,
         {},
         "cannot bump version \"1.2.x\": it is not of the form MAJOR.MINOR.PATCH"},
        {{"1.2.3-", "4"},
         VersionPart::major,
         {},
         "cannot bump version \"1.2.3-\": it is not of the form MAJOR.MINOR.PATCH"},
        {{"1.2.3", "4a"},
         VersionPart::build,
         {},
         "cannot bump the build number \"4a\" in pubspec.yaml: it is not a whole number"},
        {{"1.2.3", "4"}, VersionPart::patch, {.buildNumber = "-1"}, "build number \"-1\" is not a whole number"},
        {{"1.2.3", "4"}, VersionPart::build, {.buildNumber = ""}, "build number \"\" is not a whole number"},
    };
    for (const Case& c : cases) {
        try {
            bumpedVersion(c.current, c.part, c.options);
            // Reached only if no error was thrown, so a case that passes silently still fails the
            // test.
            ADD_FAILURE() << "no error for " << c.current.text();
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // Only the build number is read when only the build number changes.
    EXPECT_EQ(bumpedVersion({"2024.1", "4"}, VersionPart::build), (AppVersion{"2024.1", "5"}));
}
