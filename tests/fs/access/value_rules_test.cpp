#include "fs/access/value_escaping.h"
#include "fs/access/value_rules.h"

#include <gtest/gtest.h>

using namespace lockstep;

TEST(ValueRules, WhatABuildAccepts)
{
    struct Case {
        std::optional<std::string> (*rule)(std::string_view);
        std::string value;
        bool accepted;
    };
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
        {iosBundleIdRule, "com.example.my_app", false},
        {iosBundleIdRule, "com.example app", false},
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(!c.rule(c.value).has_value(), c.accepted) << c.value;
    EXPECT_EQ(androidVersionCodeRule("abc"), "must be a whole number from 1 to 2100000000");
    EXPECT_EQ(appNameRule("a\nb"), "cannot contain a line break");
}

TEST(ValueRules, LongValuesAreEchoedCutAtACharacter)
{
    EXPECT_EQ(echoedValue("short"), "short");
    EXPECT_EQ(echoedValue(std::string(100, 'x')), std::string(60, 'x') + "...");
    // A two-byte character across the limit is not split.
    EXPECT_EQ(echoedValue(std::string(59, 'x') + "\xC3\xA9tc"), std::string(59, 'x') + "...");
    // Control characters are shown, not obeyed: a line break or a terminal escape stays on the line.
    EXPECT_EQ(echoedValue("Line\nbreak\tand\r\x1B[2J\x7F"), "Line\\nbreak\\tand\\r\\x1B[2J\\x7F");
}

TEST(ValueEscaping, AManifestNameThatLooksLikeAReferenceIsWrittenAsText)
{
    EXPECT_EQ(encodeValue(Escaping::xmlAttribute, "@Home"), "\\@Home");
    EXPECT_EQ(encodeValue(Escaping::xmlAttribute, "?Ask"), "\\?Ask");
    EXPECT_EQ(encodeValue(Escaping::xmlAttribute, "Me @ Home"), "Me @ Home");
    EXPECT_EQ(decodeValue(Escaping::xmlAttribute, "\\@Home"), "@Home");
    EXPECT_EQ(decodeValue(Escaping::xmlAttribute, "@string/app_name"), "@string/app_name");
}
