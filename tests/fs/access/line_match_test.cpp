/*
 * Tests for SingleLineMatch, scanLines and rewriteWithUpdates, which find a value as group 2 of a
 * line pattern. A matcher takes one value and then throws on further lines. The scan gives each
 * line to at most one matcher and keeps the first line each one matches. The rewrite replaces
 * group 2 on those same lines.
 */
#include "error.h"
#include "fs/access/line_match.h"
#include "fs/access/text_file.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {
const EcmaRegex& keyPattern(char key)
{
    // The patterns are built once and returned by reference, with the value in group 2.
    static const EcmaRegex a(R"((a\s*=\s*)(\w+)(;))");
    static const EcmaRegex b(R"((b\s*=\s*)(\w+)(;))");
    return key == 'a' ? a : b;
}
}  // namespace

TEST(SingleLineMatch, TakesGroupTwoOnceAndThenRefuses)
{
    SingleLineMatch matcher(keyPattern('a'));
    EXPECT_FALSE(matcher.tryLine("b = 1;"));
    EXPECT_FALSE(matcher.satisfied());
    EXPECT_TRUE(matcher.tryLine("  a = first; // note"));
    EXPECT_EQ(matcher.value(), "first");
    try {
        matcher.tryLine("a = second;");
        FAIL();
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "called tryLine when satisfied");
    }
}

TEST(ScanLines, ALineFeedsOneMatcherAndTheFirstLineWins)
{
    // The first line matches both patterns but feeds only the a matcher, so b's value comes from
    // the second line, and later lines change nothing.
    const std::string text = "a = one; b = two;\nb = three;\na = four;\nb = five;";
    std::vector<SingleLineMatch> matchers{SingleLineMatch(keyPattern('a')), SingleLineMatch(keyPattern('b'))};
    scanLines(splitLines(text), matchers);
    EXPECT_EQ(matchers[0].value(), "one");
    EXPECT_EQ(matchers[1].value(), "three");
}

TEST(RewriteWithUpdates, EachUpdateRewritesTheLineTheScanRead)
{
    const std::string text = "a = one; b = two;\r\nb = three;\r\na = four;\r\nb = five;";
    std::vector<SingleLineUpdate> updates{SingleLineUpdate(keyPattern('a'), "ONE"),
                                          SingleLineUpdate(keyPattern('b'), "THREE")};
    // Only group 2 changes on those two lines, and the CRLF ends stay.
    EXPECT_EQ(rewriteWithUpdates(text, updates), "a = ONE; b = two;\r\nb = THREE;\r\na = four;\r\nb = five;");
    EXPECT_TRUE(updates[0].satisfied());
    EXPECT_TRUE(updates[1].satisfied());
}
