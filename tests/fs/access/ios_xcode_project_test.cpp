#include "error.h"
#include "fs/access/ios_xcode_project.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {

std::shared_ptr<const IosXcodeProject> load(std::string text)
{
    return IosXcodeProject::fromPbxproj(std::make_shared<const std::string>(std::move(text)));
}

// The test target's line first, then the app's, an app extension's, a line
// with an identifier of its own, and lines the pattern does not read.
const std::string shop = "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example.shop.RunnerTests;\n"
                         "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example.shop;\n"
                         "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example.shop.ShareExtension; /* share */\n"
                         "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER=org.other.app;\n"
                         "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = \"com.example.shop\";\n"
                         "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example-shop;\n";

}  // namespace

TEST(IosXcodeProject, ReadsTheAppsIdentifierWhicheverTargetComesFirst)
{
    struct Case {
        const char* text;
        const char* bundleId;
    };
    for (const Case& c : {
             Case{"PRODUCT_BUNDLE_IDENTIFIER = com.example.shop.RunnerTests;\n", "com.example.shop"},
             Case{"PRODUCT_BUNDLE_IDENTIFIER = a.b.Share;\nPRODUCT_BUNDLE_IDENTIFIER = a.b;\n", "a.b"},
             Case{"PRODUCT_BUNDLE_IDENTIFIER = a.b.Share;\nPRODUCT_BUNDLE_IDENTIFIER = a.b.Widget;\n", "a.b.Share"},
             Case{"PRODUCT_BUNDLE_IDENTIFIER = a.b;\nPRODUCT_BUNDLE_IDENTIFIER = x.y;\n", "a.b"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(load(c.text)->bundleId(), c.bundleId);
    }
}

TEST(IosXcodeProject, SaveGivesEveryMatchingLineTheNewIdentifierKeepingSuffixes)
{
    const auto loaded = load(shop);
    EXPECT_EQ(loaded->bundleId(), "com.example.shop");
    const auto record = loaded->edit("com.example.store");
    EXPECT_EQ(record->updatedContent(),
              "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example.store.RunnerTests;\n"
              "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example.store;\n"
              "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example.store.ShareExtension; /* share */\n"
              "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER=com.example.store;\n"
              "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = \"com.example.shop\";\n"
              "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example-shop;\n");
    EXPECT_TRUE(record->readBackProblems(record->updatedContent()).empty());
}

TEST(IosXcodeProject, AnExtensionsLineThatComesFirstKeepsItsSuffix)
{
    const auto record = load("PRODUCT_BUNDLE_IDENTIFIER = a.b.Share;\r\n"
                             "PRODUCT_BUNDLE_IDENTIFIER = a.b;\r\n"
                             "PRODUCT_BUNDLE_IDENTIFIER = a.b.RunnerTests;")
                            ->edit("c.d");
    EXPECT_EQ(record->updatedContent(), "PRODUCT_BUNDLE_IDENTIFIER = c.d.Share;\r\n"
                                        "PRODUCT_BUNDLE_IDENTIFIER = c.d;\r\n"
                                        "PRODUCT_BUNDLE_IDENTIFIER = c.d.RunnerTests;");
    EXPECT_TRUE(record->problems().empty());
    EXPECT_TRUE(record->readBackProblems(record->updatedContent()).empty());
}

TEST(IosXcodeProject, FailsWhenNoLineMatches)
{
    // Identifiers in quotes or with hyphens are read (see below); references are not.
    for (const char* text : {"", "PRODUCT_BUNDLE_IDENTIFIER = \"$(APP_BUNDLE_ID)\";\n",
                             "PRODUCT_BUNDLE_IDENTIFIER = \"com.example-shop;\n"}) {
        SCOPED_TRACE(text);
        try {
            load(text);
            ADD_FAILURE() << "loaded";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "PRODUCT_BUNDLE_IDENTIFIER not found in pbxproj");
        }
    }
}

TEST(IosXcodeProject, EditReturnsTheSameRecordWhenNothingChangesAndSharesTheContent)
{
    const auto loaded = load(shop);
    EXPECT_EQ(loaded->edit("com.example.shop"), loaded);
    const auto edited = loaded->edit("com.example.store");
    EXPECT_EQ(edited->sharedContent(), loaded->sharedContent());
    EXPECT_EQ(edited->newBundleId(), "com.example.store");
    const auto back = edited->edit("com.example.shop");
    EXPECT_FALSE(back->isModified());
    EXPECT_EQ(back->updatedContent(), shop);
}

TEST(IosXcodeProject, AnIdentifierThatWouldNotReadBackIsAProblem)
{
    struct Case {
        const char* bundleId;
        const char* reason;
    };
    // Both fixtures: the app's line first, and an extension's line first.
    for (const std::string& text : {shop, std::string("PRODUCT_BUNDLE_IDENTIFIER = com.example.shop.Share;\n"
                                                      "PRODUCT_BUNDLE_IDENTIFIER = com.example.shop;\n")}) {
        const auto loaded = load(text);
        for (const Case& c : {
                 Case{"", "cannot be empty"},
                 Case{"com.example-shop", "can hold only letters A to Z, digits and dots"},
                 Case{"com.example shop", "can hold only letters A to Z, digits, hyphens and dots"},
                 Case{"com.example_shop", "can hold only letters A to Z, digits, hyphens and dots"},
                 Case{"com..shop", "must be names joined by single dots, like com.example.app"},
                 Case{"com.shop.", "must be names joined by single dots, like com.example.app"},
                 Case{"com.shop.RunnerTests", "cannot have a part that begins with RunnerTests"},
             }) {
            SCOPED_TRACE(c.bundleId);
            const auto edited = loaded->edit(c.bundleId);
            for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
                ASSERT_EQ(problems.size(), 1u);
                EXPECT_EQ(problems[0].setting, Setting::applicationId);
                EXPECT_EQ(problems[0].source, SettingSource::ios);
                EXPECT_EQ(problems[0].key, "PRODUCT_BUNDLE_IDENTIFIER");
                EXPECT_EQ(problems[0].reason, c.reason);
            }
        }
        EXPECT_TRUE(loaded->edit("com.example.Shop2")->problems().empty());
    }
}

TEST(IosXcodeProject, IdentifiersInQuotesOrWithHyphensAreReadAndWrittenInTheirOwnForm)
{
    // No plain identifier anywhere: quoted and hyphenated ones are read, the
    // test target's and an extension's included; references are left alone.
    const std::string text = "\t\tPRODUCT_BUNDLE_IDENTIFIER = \"com.example.my-app.RunnerTests\";\r\n"
                             "\t\tPRODUCT_BUNDLE_IDENTIFIER = \"com.example.my-app\";\r\n"
                             "\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example.my-app.ShareExtension;\r\n"
                             "\t\tPRODUCT_BUNDLE_IDENTIFIER = \"$(APP_BUNDLE_ID)\";\r\n";
    const auto loaded = load(text);
    EXPECT_EQ(loaded->bundleId(), "com.example.my-app");
    EXPECT_EQ(loaded->form(), IosXcodeProject::Form::quotedOrHyphenated);

    const auto edited = loaded->edit("org.example.their-app");
    EXPECT_EQ(edited->updatedContent(), "\t\tPRODUCT_BUNDLE_IDENTIFIER = \"org.example.their-app.RunnerTests\";\r\n"
                                        "\t\tPRODUCT_BUNDLE_IDENTIFIER = \"org.example.their-app\";\r\n"
                                        "\t\tPRODUCT_BUNDLE_IDENTIFIER = org.example.their-app.ShareExtension;\r\n"
                                        "\t\tPRODUCT_BUNDLE_IDENTIFIER = \"$(APP_BUNDLE_ID)\";\r\n");
    EXPECT_TRUE(edited->problems().empty());
    EXPECT_TRUE(edited->readBackProblems(edited->updatedContent()).empty());
    EXPECT_EQ(load(edited->updatedContent())->bundleId(), "org.example.their-app");

    const auto quoted = load("PRODUCT_BUNDLE_IDENTIFIER = \"com.example.shop\";\n");
    EXPECT_TRUE(quoted->edit("com.example.my-shop")->problems().empty());
    for (const char* id : {"com.example.\"shop\"", "com.example shop"}) {
        SCOPED_TRACE(id);
        const auto refused = quoted->edit(id);
        for (const auto& problems : {refused->problems(), refused->readBackProblems(refused->updatedContent())}) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].reason, "can hold only letters A to Z, digits, hyphens and dots");
        }
    }
}

TEST(IosXcodeProject, AnUnquotedLineThatLosesItsHyphensIsReadAloneAfterwards)
{
    // Written without hyphens, the extension's unquoted line becomes a plain
    // one, which a later load reads in place of the quoted app's line.
    const auto loaded = load("PRODUCT_BUNDLE_IDENTIFIER = \"com.example.my-app\";\n"
                             "PRODUCT_BUNDLE_IDENTIFIER = com.example.my-app.Share;\n");
    const auto plain = loaded->edit("com.example.shop");
    for (const auto& problems : {plain->problems(), plain->readBackProblems(plain->updatedContent())}) {
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].reason, "would read back as \"com.example.shop.Share\"");
    }
    EXPECT_TRUE(loaded->edit("com.example.my-shop")->problems().empty());
}
