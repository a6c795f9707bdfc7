#include "error.h"
#include "fs/access/app_build_gradle.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {

std::shared_ptr<const AppBuildGradle> load(std::string text)
{
    return AppBuildGradle::fromKts(std::make_shared<const std::string>(std::move(text)));
}

// Values taken from the pubspec, CRLF line ends, no final newline.
const std::string fromPubspec = "android {\r\n"
                                "    namespace = \"com.example.shop\"\r\n"
                                "    defaultConfig {\r\n"
                                "        applicationId = \"com.example.shop\" // store id\r\n"
                                "        versionCode = flutter.versionCode\r\n"
                                "        versionName = flutter.versionName\r\n"
                                "    }\r\n"
                                "}";

// Literal values.
const std::string literal = "defaultConfig {\n"
                            "    applicationId = \"com.example.shop\"\n"
                            "    versionCode = 7\n"
                            "    versionName = \"1.2.3\"\n"
                            "}\n";

}  // namespace

TEST(AppBuildGradle, ReadsReferencesToThePubspec)
{
    const auto record = load(fromPubspec);
    EXPECT_EQ(record->appId(), "com.example.shop");
    EXPECT_EQ(record->versionCode(), "flutter.versionCode");
    EXPECT_EQ(record->versionName(), "flutter.versionName");
    EXPECT_EQ(record->rawVersionName(), "flutter.versionName");
    EXPECT_TRUE(record->isVersionCodeFromPubspec());
    EXPECT_TRUE(record->isVersionNameFromPubspec());
}

TEST(AppBuildGradle, ValuesAreReadWithTheBlanksBeforeATrailingComment)
{
    const auto record = load("applicationId = \"a.b\"\n"
                             "versionCode = flutter.versionCode // from pubspec\n"
                             "versionName = \"1.0\"  // shown with quotes\n");
    EXPECT_EQ(record->versionCode(), "flutter.versionCode ");
    EXPECT_FALSE(record->isVersionCodeFromPubspec());
    EXPECT_EQ(record->versionName(), "\"1.0\"  ");
}

TEST(AppBuildGradle, EditsOneLineEachAndKeepsEveryOtherByte)
{
    const auto record = load(fromPubspec)->edit({.appId = "com.example.store"})->edit({.versionCode = "12"});
    EXPECT_EQ(record->newAppId(), "com.example.store");
    EXPECT_EQ(record->newVersionCode(), "12");
    EXPECT_FALSE(record->newVersionName());
    EXPECT_TRUE(record->isVersionCodeFromPubspec()) << "judged on the values as read";
    EXPECT_EQ(record->updatedContent(), "android {\r\n"
                                        "    namespace = \"com.example.shop\"\r\n"
                                        "    defaultConfig {\r\n"
                                        "        applicationId = \"com.example.store\" // store id\r\n"
                                        "        versionCode = 12\r\n"
                                        "        versionName = flutter.versionName\r\n"
                                        "    }\r\n"
                                        "}");
}

TEST(AppBuildGradle, AVersionNameIsWrittenQuotedUnlessItIsAReference)
{
    struct Case {
        const char* shown;
        const char* line;
    };
    const auto loaded = load(literal);
    EXPECT_EQ(loaded->versionName(), "1.2.3");
    for (const Case& c : {
             Case{"1.2.4", "    versionName = \"1.2.4\""},
             Case{"flutter.versionName", "    versionName = flutter.versionName"},
             Case{"appVersion", "    versionName = appVersion"},
             Case{"1.0 \"beta\" $x \\y", R"(    versionName = "1.0 \"beta\" \$x \\y")"},
         }) {
        SCOPED_TRACE(c.shown);
        const auto edited = loaded->edit({.versionName = c.shown});
        EXPECT_EQ(edited->updatedContent(), "defaultConfig {\n"
                                            "    applicationId = \"com.example.shop\"\n"
                                            "    versionCode = 7\n" +
                                                std::string(c.line) + "\n}\n");
        EXPECT_TRUE(edited->readBackProblems(edited->updatedContent()).empty());
        EXPECT_EQ(load(edited->updatedContent())->versionName(), c.shown);
    }
}

TEST(AppBuildGradle, AnUneditedVersionNameIsWrittenAsItStood)
{
    // Shown decoded; written back with its own quotes and escapes.
    for (const char* line : {R"(versionName = "1.0-\$rc")", R"(versionName = "flutter.versionName")",
                             R"(versionName = "1.0-\u0041")"}) {
        SCOPED_TRACE(line);
        const std::string text = "applicationId = \"a.b\"\nversionCode = 1\n" + std::string(line) + "\n";
        const auto loaded = load(text);
        const auto edited = loaded->edit({.appId = "a.c", .versionName = loaded->versionName()});
        EXPECT_EQ(edited->updatedContent(), "applicationId = \"a.c\"\nversionCode = 1\n" + std::string(line) + "\n");
    }
    EXPECT_EQ(load("applicationId = \"a\"\nversionCode = 1\nversionName = \"1.0-\\$rc\"")->versionName(), "1.0-$rc");
}

TEST(AppBuildGradle, EachLineFeedsTheFirstSettingItHoldsInScanOrder)
{
    // A commented-out assignment before the real one is the line read and rewritten.
    // A line that holds two settings feeds only the first of them.
    const auto record = load("// applicationId = \"old.id\"\n"
                             "applicationId = \"com.example.shop\"\n"
                             "versionName = \"1.0\"; versionCode = 3\n"
                             "versionCode = 4\n")
                            ->edit({.appId = "new.id", .versionCode = "5"});
    EXPECT_EQ(record->loadedAppId(), "old.id");
    EXPECT_EQ(record->loadedVersionCode(), "4");
    EXPECT_EQ(record->updatedContent(), "// applicationId = \"new.id\"\n"
                                        "applicationId = \"com.example.shop\"\n"
                                        "versionName = \"1.0\"; versionCode = 3\n"
                                        "versionCode = 5\n");
}

TEST(AppBuildGradle, FailsNamingTheFirstSettingMissing)
{
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{"", "android/app/build.gradle.kts: applicationId not found"},
             Case{"applicationId = 'a.b'\nversionCode = 1\nversionName = \"1\"",
                  "android/app/build.gradle.kts: applicationId not found"},
             Case{"applicationId = \"a.b\"\nversionCode = 1\n", "android/app/build.gradle.kts: versionName not found"},
             Case{"applicationId = \"a.b\"; versionCode = 1\nversionName = \"1\"",
                  "android/app/build.gradle.kts: versionCode not found"},
         }) {
        SCOPED_TRACE(c.text);
        try {
            load(c.text);
            ADD_FAILURE() << "loaded";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST(AppBuildGradle, EditReturnsTheSameRecordWhenNothingChangesAndSharesTheContent)
{
    const auto loaded = load(literal);
    EXPECT_EQ(loaded->edit({}), loaded);
    EXPECT_EQ(loaded->edit({.appId = "com.example.shop", .versionCode = "7", .versionName = "1.2.3"}), loaded);
    const auto edited = loaded->edit({.versionName = "2.0.0"});
    EXPECT_EQ(edited->sharedContent(), loaded->sharedContent());
    EXPECT_EQ(edited->newRawVersionName(), "\"2.0.0\"");
    const auto back = edited->edit({.versionName = "1.2.3"});
    EXPECT_FALSE(back->isModified());
    EXPECT_EQ(back->updatedContent(), literal);
}

TEST(AppBuildGradle, ValuesThatWouldNotReadBackAreProblems)
{
    struct Case {
        AppBuildGradle::Changes changes;
        Setting setting;
        const char* key;
        const char* reason;
    };
    const auto loaded = load(literal);
    for (const Case& c : {
             Case{{.appId = ""}, Setting::applicationId, "applicationId", "cannot be empty"},
             Case{{.appId = "com.\"x"}, Setting::applicationId, "applicationId", "cannot contain \""},
             Case{{.versionCode = "1,2"}, Setting::internalVersion, "versionCode", "cannot contain a comma or a slash"},
             Case{{.versionCode = " 7"}, Setting::internalVersion, "versionCode", "cannot begin with a blank"},
             Case{{.versionCode = ""}, Setting::internalVersion, "versionCode", "cannot be empty"},
             Case{{.versionName = "1.0/2"}, Setting::visibleVersion, "versionName",
                  "cannot contain a comma or a slash"},
         }) {
        SCOPED_TRACE(c.reason);
        const auto edited = loaded->edit(c.changes);
        for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].setting, c.setting);
            EXPECT_EQ(problems[0].source, SettingSource::android);
            EXPECT_EQ(problems[0].key, c.key);
            EXPECT_EQ(problems[0].reason, c.reason);
        }
    }
    EXPECT_EQ(loaded->edit({.versionCode = "1,2"})->problems()[0].message(),
              "cannot write versionCode \"1,2\" to android/app/build.gradle.kts: cannot contain a comma or a slash");
    EXPECT_TRUE(loaded->edit({.appId = "x", .versionCode = "8 ", .versionName = ""})->problems().empty());
}

TEST(AppBuildGradle, AValueThatAnEarlierSettingWouldTakeIsAProblem)
{
    // The version code comes first: written there, an application id would
    // feed the application id and leave the version code unfound.
    const auto loaded = load("versionCode = 1\napplicationId = \"a.b\"\nversionName = \"1\"\n");
    const auto edited = loaded->edit({.versionCode = "applicationId = \"x\""});
    for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].key, "versionCode");
        EXPECT_EQ(problems[0].reason, "would not be found in the file again");
    }
}
