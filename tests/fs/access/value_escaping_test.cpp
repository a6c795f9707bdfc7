#include "fs/access/value_escaping.h"

#include <gtest/gtest.h>

using namespace lockstep;

TEST(ValueEscaping, DecodesXmlReferencesAndLeavesAnythingElse)
{
    EXPECT_EQ(decodeXmlText("&amp;&lt;&gt;&quot;&apos;"), "&<>\"'");
    EXPECT_EQ(decodeXmlText("&#38;&#x26;&#x1F600;"), "&&\U0001F600");
    // Not references: kept as they stand.
    EXPECT_EQ(decodeXmlText("a & b &amp c &nbsp; &#0; &#xD800; &#; &#x; &#12a;"),
              "a & b &amp c &nbsp; &#0; &#xD800; &#; &#x; &#12a;");
    EXPECT_EQ(decodeXmlText("&amp;amp;"), "&amp;");
}

TEST(ValueEscaping, EscapedXmlDecodesToTheSameText)
{
    EXPECT_EQ(escapeXmlText("a&b<c>\"d\"", true), "a&amp;b&lt;c&gt;&quot;d&quot;");
    EXPECT_EQ(escapeXmlText("a&b<c>\"d\"", false), "a&amp;b&lt;c&gt;\"d\"");
    EXPECT_EQ(decodeXmlText(escapeXmlText("&amp; & &#38;", true)), "&amp; & &#38;");
}

TEST(ValueEscaping, DecodesKotlinEscapesAndLeavesUnknownOnes)
{
    EXPECT_EQ(decodeKotlinString(R"(\\ \" \$ \' \t \n \u0041 \uD83D\uDE00)"), "\\ \" $ ' \t \n A \U0001F600");
    EXPECT_EQ(decodeKotlinString(R"(\q \u12 \uD800 end\)"), R"(\q \u12 \uD800 end\)");
    EXPECT_EQ(escapeKotlinString("a\\b\"c$d"), R"(a\\b\"c\$d)");
    EXPECT_EQ(decodeKotlinString(escapeKotlinString(R"(\$x "\n")")), R"(\$x "\n")");
}

TEST(ValueEscaping, AndroidStringsReadAsTheAppShowsThemAndWriteBackAsTyped)
{
    // What the resource compiler makes of an element's body.
    EXPECT_EQ(decodeAndroidString(R"(Tom\'s \"Notes\" &amp; \\ \@x \n)"), "Tom's \"Notes\" & \\ @x \n");
    EXPECT_EQ(decodeAndroidString(R"("Tom's Notes")"), "Tom's Notes");
    // UTF-16 escapes, a pair of them beyond the first plane; an incomplete one stands for itself.
    EXPECT_EQ(decodeAndroidString(R"(Caf\u00e9 \uD83D\uDE00 \u12)"), "Café \xF0\x9F\x98\x80 u12");
    EXPECT_EQ(encodeAndroidString("@Tom's \"<Notes>\" & \\"), R"(\@Tom\'s \"&lt;Notes&gt;\" &amp; \\)");
    for (const char* text : {"?Tom", "a\tb", "it's \"x\" <&> \\n", "@string/other", "  My App ", "   ", "a  b"})
        EXPECT_EQ(decodeAndroidString(encodeAndroidString(text)), text) << text;
}

TEST(ValueEscaping, AndroidStringsKeepTheirBlanksOnlyInQuotes)
{
    // Outside quotes a run of blanks is one space and the ends lose theirs, as on a device.
    EXPECT_EQ(decodeAndroidString("  My \t App\n "), "My App");
    EXPECT_EQ(decodeAndroidString(R"("  My App ")"), "  My App ");
    EXPECT_EQ(decodeAndroidString(R"(My "  App")"), "My   App");
    // Text the compiler would trim or join is written quoted, and only then.
    EXPECT_EQ(encodeAndroidString("  My App "), R"("  My App ")");
    EXPECT_EQ(encodeAndroidString("   "), R"("   ")");
    EXPECT_EQ(encodeAndroidString("My  \"App\""), R"("My  \"App\"")");
    EXPECT_EQ(encodeAndroidString("My App"), "My App");
}
