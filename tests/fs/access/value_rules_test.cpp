/*
 * Tests the value rules that decide whether a setting value may be written; each rule returns
 * nullopt to accept a value or a reason string to refuse it. The file also covers
 * invalidUtf8Offset, echoedValue, which shows a value safely in messages, and the escaping of
 * manifest names that look like references. The first test runs a table of values through rules
 * that take only the text, while the Xcode rules also take a SettingValue, here default-built.
 * Reasons are compared word for word.
 */
#include "fs/access/name_rules.h"
#include "fs/access/value_escaping.h"
#include "fs/access/value_rules.h"

#include <gtest/gtest.h>

using namespace lockstep;

TEST(ValueRules, WhatABuildAccepts)
{
    struct Case {
        // rule is a plain function pointer, so only rules that take one string_view fit this
        // table.
        std::optional<std::string> (*rule)(std::string_view);
        std::string value;
        bool accepted;
    };
    // Android application ids need at least two segments, each starting with a letter, and may use
    // underscores but not hyphens. iOS bundle ids allow hyphens and a single segment but not
    // underscores, up to 155 characters ("com." plus 151 is 155). Linux ids need two or more
    // segments, each starting with a letter or underscore and allowing hyphens after that, up to
    // 255 characters ("com." plus 251). Version codes run from 1 to 2100000000.
    const std::vector<Case> cases{
        {androidApplicationIdRule, "com.example.app", true},
        {androidApplicationIdRule, "a.B_2", true},
        {androidApplicationIdRule, "app", false},       // one segment
        {androidApplicationIdRule, "com.$x", false},    // a Kotlin string template
        {androidApplicationIdRule, "com.1app", false},  // a segment that begins with a digit
        {androidApplicationIdRule, "com..app", false},
        {androidApplicationIdRule, "com.example.", false},
        {androidApplicationIdRule, "com.ex-ample", false},
        {iosBundleIdRule, "com.example.my-app", true},
        {iosBundleIdRule, "app", true},
        {iosBundleIdRule, "com.example.my_app", false},
        {iosBundleIdRule, "com.example app", false},
        {iosBundleIdRule, "com..x", false},
        {iosBundleIdRule, ".com.x", false},
        {iosBundleIdRule, "com.x.", false},
        {iosBundleIdRule, "com." + std::string(151, 'a'), true},  // 155 characters
        {iosBundleIdRule, "com." + std::string(152, 'a'), false},
        {linuxApplicationIdRule, "com.example.my_app-2", true},
        {linuxApplicationIdRule, "_x._y", true},
        {linuxApplicationIdRule, "com.1x", false},
        {linuxApplicationIdRule, "com.-x", false},
        {linuxApplicationIdRule, "a", false},
        {linuxApplicationIdRule, "com", false},
        {linuxApplicationIdRule, "com..x", false},
        {linuxApplicationIdRule, "com.x y", false},
        {linuxApplicationIdRule, "com." + std::string(251, 'a'), true},  // 255 characters
        {linuxApplicationIdRule, "com." + std::string(252, 'a'), false},
        {androidVersionCodeRule, "1", true},
        {androidVersionCodeRule, "2100000000", true},
        {androidVersionCodeRule, "2100000001", false},
        {androidVersionCodeRule, "99999999999", false},
        {androidVersionCodeRule, "0", false},
        {androidVersionCodeRule, "-3", false},
        {androidVersionCodeRule, "1.5", false},
        {androidVersionCodeRule, "abc", false},
        {androidVersionCodeRule, "1; applicationId = \"evil\"", false},
        {appNameRule, "Caf\xC3\xA9 & Co", true},
        {appNameRule, "Two\nlines", false},
        {appNameRule, "Return\r", false},
        {appNameRule, "Tab\tbed", false},
        {appNameRule, std::string("Nul\0x", 5), false},
        {appNameRule, "Right\u200Fmark \u05E9\u05DC\u05D5\u05DD", true},
        {appNameRule, "Line\u2028separator", false},
        {appNameRule, "C1\u0085control", false},
        {appNameRule, "Non\uFFFEcharacter", false},
        {appNameRule, "Non\uFFFFcharacter", false},
        {appNameRule, "Over\u202Eride", false},
        {appNameRule, "Iso\u2066late", false},
        {appNameRule, "Lone\xFF", false},
    };
    // A rule accepts a value exactly when it returns no reason.
    for (const Case& c : cases)
        EXPECT_EQ(!c.rule(c.value).has_value(), c.accepted) << c.value;
    EXPECT_EQ(androidVersionCodeRule("abc"), "must be a whole number from 1 to 2100000000");
    EXPECT_EQ(appNameRule("a\nb"), "cannot contain a line break");
    EXPECT_EQ(appNameRule("a\u2029b"), "cannot contain a line break");
    EXPECT_EQ(appNameRule("a\uFFFF"), "cannot contain U+FFFE or U+FFFF, which XML does not allow");
    // Bidirectional controls are refused with a reason that lists both ranges the rule covers.
    EXPECT_EQ(appNameRule("a\u202Bb"), "cannot contain a bidirectional embedding, override or isolate (U+202A to "
                                       "U+202E, U+2066 to U+2069): it would show the text in another order than it "
                                       "holds");
    // The offset counts bytes: "ab" fills offsets 0 and 1, so the cut-off lead byte is reported at
    // byte 2.
    EXPECT_EQ(appNameRule("ab\xC3"), "is not valid UTF-8 text (byte 2)");
    EXPECT_EQ(iosBundleIdRule("com..x"), "must be names joined by single dots, like com.example.app");
    // A single segment is allowed for bundle ids, so 156 letters fail only on length.
    EXPECT_EQ(iosBundleIdRule(std::string(156, 'a')), "can be at most 155 characters long");
    EXPECT_EQ(linuxApplicationIdRule("com.1x"),
              "must be two or more names joined by dots, each a letter or underscore followed by letters, digits, "
              "underscores or hyphens, like com.example.app");
}

TEST(ValueRules, NamesXcodeExpandsOrThatNameTheBundle)
{
    // expandedNameRule refuses "$(" and "${" but lets a lone "$" through, as in "Save $5".
    const SettingValue read;
    EXPECT_EQ(expandedNameRule("My App (Beta)", read), std::nullopt);
    EXPECT_EQ(expandedNameRule("$(HOME)", read), "cannot contain $( or ${: Xcode's build reads a build setting there");
    EXPECT_EQ(expandedNameRule("Shop ${X}", read),
              "cannot contain $( or ${: Xcode's build reads a build setting there");
    EXPECT_EQ(expandedNameRule("Save $5", read), std::nullopt);
    EXPECT_EQ(bundleNameRule("$(HOME)", read), "cannot contain $( or ${: Xcode's build reads a build setting there");
    // bundleNameRule adds its own checks on top of the expansion check and sees the raw text, so
    // "a&amp;b" fails on the ";" inside the entity as written.
    EXPECT_EQ(bundleNameRule("a;b", read), "names the app's bundle: cannot contain /, \\, \" or ;");
    EXPECT_EQ(bundleNameRule("a&amp;b", read), "names the app's bundle: cannot contain /, \\, \" or ;");
    EXPECT_EQ(bundleNameRule(" Shop", read), "names the app's bundle: cannot begin or end with a blank");
}

TEST(ValueRules, TheFirstByteThatIsNoUtf8IsFound)
{
    // Each offset is the index of the first byte that begins no valid sequence: ten ASCII bytes
    // put the lone byte at 10, and a continuation byte alone fails at 0.
    const struct {
        std::string text;
        std::optional<size_t> offset;
    } cases[] = {
        {"plain ASCII, longer than eight bytes", std::nullopt},
        {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", std::nullopt},
        {"abcdefghij\xFF", 10},   // a lone byte after a run of ASCII
        {"a\xC0\xAF", 1},         // an overlong "/"
        {"ab\xED\xA0\x80", 2},    // a lone surrogate
        {"abc\xE2\x82", 3},       // cut short
        {"\x80", 0},              // a continuation byte alone
        {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(invalidUtf8Offset(c.text), c.offset) << echoedValue(c.text);
}

// Values longer than 60 bytes are cut and end in "...", and the cut backs off to a character
// boundary, so 59 x's followed by a two-byte character keep just the 59 x's. Control bytes, bytes
// that are not UTF-8, and characters that reorder text or break the line are shown as backslash
// escapes.
TEST(ValueRules, LongValuesAreEchoedCutAtACharacter)
{
    EXPECT_EQ(echoedValue("short"), "short");
    EXPECT_EQ(echoedValue(std::string(100, 'x')), std::string(60, 'x') + "...");
    // A two-byte character across the limit is not split.
    EXPECT_EQ(echoedValue(std::string(59, 'x') + "\xC3\xA9tc"), std::string(59, 'x') + "...");
    // Control characters are shown, not obeyed: a line break or a terminal escape stays on the line.
    EXPECT_EQ(echoedValue("Line\nbreak\tand\r\x1B[2J\x7F"), "Line\\nbreak\\tand\\r\\x1B[2J\\x7F");
    // Bytes that are no UTF-8, and characters that would reorder or break the line, too.
    EXPECT_EQ(echoedValue("a\xFF\xC3 \u202E\u2028\u00E9"), "a\\xFF\\xC3 \\u202E\\u2028\u00E9");
}

// With xmlAttribute escaping, a leading @ or ? gets a backslash so the value reads as text rather
// than a reference, while one elsewhere is kept as it is. Decoding removes only that leading
// escape, so a value that really is a reference, such as "@string/app_name", comes back unchanged.
TEST(ValueEscaping, AManifestNameThatLooksLikeAReferenceIsWrittenAsText)
{
    EXPECT_EQ(encodeValue(Escaping::xmlAttribute, "@Home"), "\\@Home");
    EXPECT_EQ(encodeValue(Escaping::xmlAttribute, "?Ask"), "\\?Ask");
    EXPECT_EQ(encodeValue(Escaping::xmlAttribute, "Me @ Home"), "Me @ Home");
    EXPECT_EQ(decodeValue(Escaping::xmlAttribute, "\\@Home"), "@Home");
    EXPECT_EQ(decodeValue(Escaping::xmlAttribute, "@string/app_name"), "@string/app_name");
}
