#include "error.h"
#include "fs/access/ecma_regex.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {

// The text of group `group` of the first match, or "(none)".
std::string find(std::string_view pattern, std::string_view subject, size_t group = 0)
{
    const EcmaRegex regex(pattern);
    const auto match = regex.search(subject);
    return match ? std::string(match->group(subject, group)) : "(none)";
}

}  // namespace

TEST(EcmaRegex, EscapesMeanWhatTheyMeanInECMAScript)
{
    struct Case {
        const char* pattern;
        const char* subject;
        const char* found;
    };
    const Case cases[] = {
        {"a.*", "abc\r", "abc"},  // '.' stops before a carriage return
        {"a.c",
         "a\xE2\x80\xA8"
         "c",
         "(none)"},  // nor does it match U+2028
        {"a.c",
         "a\xC3\xA9"
         "c",
         "a\xC3\xA9"
         "c"},                                       // one character, two bytes
        {"x\\s*$", "x \r", "x \r"},                  // \s takes a carriage return
        {"x\\s", "x\xC2\xA0", "x\xC2\xA0"},          // and a no-break space
        {"x\\s", "x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},  // and U+FEFF
        {"\\d+",
         "\xD9\xA3"
         "42",
         "42"},                              // Arabic-Indic digits are not \d
        {"\\w+", "\xC3\xA9t\xC3\xA9", "t"},  // \w is ASCII only
        {"[^\"]+", "a\nb\"", "a\nb"},        // a negated class takes line terminators
        {"[\\s,]+", "a \t,b", " \t,"},
        {"b$", "ab\n", "(none)"},  // '$' is the end of the text only
        {"^b", "a\nb", "(none)"},  // not multi-line
        {"a?"
         "?",
         "aa", ""},            // ?? prefers no repetition
        {"A", "a", "(none)"},  // case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.pattern, c.subject), c.found) << c.pattern << " on " << c.subject;
}

TEST(EcmaRegex, GroupsAreByteOffsetsAndUnsetGroupsAreEmpty)
{
    const EcmaRegex regex("(x)|(\xC3\xA9+)");
    const std::string subject = "ab\xC3\xA9\xC3\xA9";
    const auto match = regex.search(subject);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->start(), 2u);
    EXPECT_EQ(match->end(), 6u);
    EXPECT_EQ(match->group(subject, 1), "");
    EXPECT_EQ(match->groups[1].first, EcmaRegex::Match::unset);
    EXPECT_EQ(match->group(subject, 2), "\xC3\xA9\xC3\xA9");
}

TEST(EcmaRegex, AHundredKilobyteLineDoesNotCrash)
{
    const std::string line = "versionName = " + std::string(100 * 1024, 'x') + "\r";
    EXPECT_EQ(find(R"((\s*versionName\s*=\s*)([^,\n\r/]+)(\s*(?:[,/\n\r].*)??))", line, 2).size(), 100u * 1024);
    const std::string dots = "PRODUCT_BUNDLE_IDENTIFIER = " + std::string(50000, 'a') + std::string(20000, '.');
    EXPECT_EQ(find(R"((PRODUCT_BUNDLE_IDENTIFIER\s*=\s*)(\w+(?:\.(?!RunnerTests)\w+)*)(\.RunnerTests;|;))", dots),
              "(none)");
}

TEST(EcmaRegex, ReplaceAllIsLiteral)
{
    const EcmaRegex regex(R"(=(.*);)");
    EXPECT_EQ(regex.replaceAll("\tKEY = $(X); /* a; */", "= AppIcon;"), "\tKEY = AppIcon; */");
    EXPECT_EQ(EcmaRegex("x*").replaceAll("ab", "-"), "-a-b-");
}

TEST(EcmaRegex, AnInvalidPatternIsAnError)
{
    EXPECT_THROW(EcmaRegex("(unclosed"), Error);
}
