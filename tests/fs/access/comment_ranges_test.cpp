/*
 * Tests CommentRanges::of, which finds the comment spans of a text for one syntax among Kotlin,
 * Groovy, XML, pbxproj and YAML, and searchOutsideComments, which runs a regex over one line and
 * skips matches that start inside those spans. Spans are offsets into the whole text, so a line
 * searched alone is passed with its start offset to line them up.
 */
#include "fs/access/comment_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lockstep;

namespace {

// Ranges are half-open begin and end offsets into text; each is turned into the text it covers for
// easy comparison.
std::vector<std::string> commented(std::string_view text, CommentSyntax syntax)
{
    std::vector<std::string> out;
    const CommentRanges comments = CommentRanges::of(text, syntax);
    for (const auto& [begin, end] : comments.ranges())
        out.emplace_back(text.substr(begin, end - begin));
    return out;
}

}  // namespace

TEST(CommentRanges, EachSyntaxFindsItsCommentsAndNothingInsideStrings)
{
    using V = std::vector<std::string>;
    const struct {
        const char* name;
        CommentSyntax syntax;
        std::string text;
        V expected;
    } cases[] = {
        {"kotlin line and block", CommentSyntax::kotlin,
         "// applicationId = \"old\"\napplicationId = \"new\" // note\r\n/* versionCode = 1\n */ versionCode = 2\n",
         V{"// applicationId = \"old\"", "// note\r", "/* versionCode = 1\n */"}},
        {"kotlin nests block comments", CommentSyntax::kotlin, "/* a /* b */ versionCode = 1 */ versionCode = 2",
         V{"/* a /* b */ versionCode = 1 */"}},
        {"groovy does not nest", CommentSyntax::groovy, "/* a /* b */ versionCode 1 */", V{"/* a /* b */"}},
        {"a url in a string is no comment", CommentSyntax::groovy,
         "url \"https://example.com/*x\" // real\nid 'a//b' /* c */", V{"// real", "/* c */"}},
        {"triple-quoted strings run over lines", CommentSyntax::kotlin, "val s = \"\"\"\n// not\n\"\"\" // yes",
         V{"// yes"}},
        {"a comment that does not end runs to the end", CommentSyntax::groovy, "a /* b\nc", V{"/* b\nc"}},
        {"xml comments outside tags", CommentSyntax::xml,
         "<a x=\"<!-- no -->\"/>\n<!-- <string name=\"app_name\">Old</string> -->\n<![CDATA[<!-- no -->]]><b/><!--x",
         V{"<!-- <string name=\"app_name\">Old</string> -->", "<!--x"}},
        {"pbxproj", CommentSyntax::pbxproj,
         "A /* Runner */ = { x = \"a/*b\"; // gone\n/* PRODUCT_BUNDLE_IDENTIFIER = c; */ };",
         V{"/* Runner */", "// gone", "/* PRODUCT_BUNDLE_IDENTIFIER = c; */"}},
        {"yaml comments, not in quotes or words", CommentSyntax::yaml,
         "# version: 0.0.1+1\nname: a#b\ndescription: \"x # y\" # real\nit's: 'a # b'\n",
         V{"# version: 0.0.1+1", "# real"}},
        {"yaml block scalar body", CommentSyntax::yaml,
         "description: |\n  An app.\n\n  version: 9.9.9+9\nversion: 1.0.0+1\n", V{"  An app.\n\n  version: 9.9.9+9"}},
        {"yaml folded scalar in a list, with a comment on its header", CommentSyntax::yaml,
         "list:\n  - a: >- # c\n      text\n    b: 1\n", V{"# c", "      text"}},
        {"yaml empty block scalar", CommentSyntax::yaml, "a: |\nversion: 1.0.0\n", V{}},
        {"yaml: a bar inside a value is no header", CommentSyntax::yaml, "a: x |\n  version: 1.0.0\n", V{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commented(c.text, c.syntax), c.expected) << c.name;
}

TEST(CommentRanges, SearchPassesOverMatchesInCommentsOnTheSameLine)
{
    const EcmaRegex pattern(R"((id\s*=\s*")([^"]*)("))");
    const std::string text = "x\n/* id = \"old\" */ id = \"new\" // id = \"other\"\n";
    const CommentRanges comments = CommentRanges::of(text, CommentSyntax::kotlin);
    // 2 is the offset just past "x\n", where the searched line starts in the whole text.
    const size_t lineStart = 2;
    const std::string_view line = std::string_view(text).substr(lineStart, text.size() - 3);
    // The first match lies inside the block comment and is passed over, so the one found is the id
    // holding "new".
    const std::optional<EcmaRegex::Match> match = searchOutsideComments(pattern, line, lineStart, comments);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->group(line, 2), "new");
    // The first 16 characters are exactly the block comment, so no match remains.
    EXPECT_FALSE(searchOutsideComments(pattern, line.substr(0, 16), lineStart, comments));
}
