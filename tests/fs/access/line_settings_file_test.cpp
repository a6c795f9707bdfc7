/*
 * Tests for DescribedFile, which reads settings from a file described by a FileDescription. Each
 * setting pairs a Setting, key and value rule with a line pattern whose group 2 is the value.
 * Reading takes each setting from the first line its pattern matches and throws NotFoundError when
 * one is missing. edit takes one optional value per setting, in description order, and problems
 * report values that are refused or that the pattern would not find again.
 */
#include "fs/access/line_settings_file.h"
#include "fs/access/not_found_error.h"
#include "fs/access/value_rules.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {

// A small file of build settings, "KEY = value" on a line each, described as
// any new file of settings held on lines is.
const FileDescription& buildSettings()
{
    // The APP_NAME pattern takes the value lazily, up to trailing blanks, an optional // comment
    // and a CR, so an edit keeps " // shown" and the line end.
    static const FileDescription description{
        .path = "app/Build.cfg",
        .source = SettingSource::ios,
        .settings =
            {
                {.definition = {Setting::appName, "APP_NAME", &requiredTextRule},
                 .literal = "APP_NAME",
                 .pattern = linePattern(R"((^APP_NAME = )(.+?)(\s*(?://.*)?\r?$))")},
                {.definition = {Setting::applicationId, "APP_ID", &requiredTextRule},
                 .literal = "APP_ID",
                 .pattern = linePattern(R"((^APP_ID = )([\w.]+)(;))")},
            },
    };
    return description;
}

std::shared_ptr<const DescribedFile> load(std::string text)
{
    return DescribedFile::read(buildSettings(), std::make_shared<const std::string>(std::move(text)));
}

const std::string shop = "// shop\r\nAPP_NAME = Shop // shown\r\nAPP_ID = com.example.shop;\r\nAPP_NAME = Old\r\n";

}  // namespace

TEST(DescribedFile, ReadsEditsAndWritesEachSettingOnTheFirstLineItsPatternFinds)
{
    const auto loaded = load(shop);
    // The later APP_NAME = Old line is never read, because the first match wins.
    EXPECT_EQ(loaded->value(0).shown(), "Shop");
    EXPECT_EQ(loaded->value(1).shown(), "com.example.shop");
    // A value equal to the one read, with nullopt for APP_ID, changes nothing, so the same record
    // comes back.
    EXPECT_EQ(loaded->edit({"Shop", std::nullopt}), loaded);

    const auto edited = loaded->edit({"Shop & Co", "com.example.store"});
    EXPECT_EQ(edited->updatedContent(),
              "// shop\r\nAPP_NAME = Shop & Co // shown\r\nAPP_ID = com.example.store;\r\nAPP_NAME = Old\r\n");
    EXPECT_TRUE(edited->problems().empty());
    EXPECT_TRUE(edited->readBackProblems(edited->updatedContent()).empty());
    // The edited record holds the same content object as the loaded one.
    EXPECT_EQ(edited->sharedContent(), loaded->sharedContent());
}

TEST(DescribedFile, AMissingSettingNamesTheFileAndTheKey)
{
    try {
        load("APP_NAME = Shop\n");
        ADD_FAILURE() << "loaded";
    } catch (const NotFoundError& error) {
        // The message and the detail both name the path and the missing key.
        EXPECT_STREQ(error.what(), "app/Build.cfg: APP_ID not found");
        EXPECT_EQ(error.detail(), "app/Build.cfg: APP_ID not found");
    }
}

TEST(DescribedFile, AValueThatWouldNotReadBackIsAProblemOfItsSetting)
{
    const auto loaded = load(shop);
    struct Case {
        const char* name;
        const char* id;
        const char* message;
    };
    for (const Case& c : {
             // The hyphen in com.example-shop falls outside the [\w.] of the APP_ID pattern, so
             // the written line would not be found again.
             Case{"", nullptr, "cannot write APP_NAME \"\" to app/Build.cfg: cannot be empty"},
             Case{"A\nB", nullptr, "cannot write APP_NAME \"A\\nB\" to app/Build.cfg: cannot contain a line break"},
             Case{nullptr, "com.example-shop",
                  "cannot write APP_ID \"com.example-shop\" to app/Build.cfg: would not be found in the file again"},
         }) {
        SCOPED_TRACE(c.message);
        // Values go in the order of the description's settings, name first and then id, and
        // nullopt leaves a setting as read.
        const auto edited = loaded->edit({c.name ? std::optional<std::string>(c.name) : std::nullopt,
                                          c.id ? std::optional<std::string>(c.id) : std::nullopt});
        for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].message(), c.message);
        }
    }
}
