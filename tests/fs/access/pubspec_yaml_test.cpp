#include "error.h"
#include "fs/access/pubspec_yaml.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {

std::shared_ptr<const PubspecYaml> load(std::string text)
{
    return PubspecYaml::fromYaml(std::make_shared<const std::string>(std::move(text)));
}

const std::string shop = "name: shop\r\n"
                         "  # version: 0.0.1+1 old\r\n"
                         "version: 1.2.3+4 # release\r\n"
                         "environment:\r\n"
                         "  sdk: ^3.0.0";

}  // namespace

TEST(PubspecYaml, ReadsTheFirstVersionLineWhereverTheKeyStands)
{
    struct Case {
        const char* text;
        const char* name;
        const char* number;
    };
    for (const Case& c : {
             Case{"version: 1.2.3+4\n", "1.2.3", "4"},
             Case{"name: a\nversion:1.2.3+4", "1.2.3", "4"},
             Case{"  app_version: 10.20.30+400 # note\nversion: 1.0.0+1\n", "10.20.30", "400"},
             Case{"version: 1.2.3+4\r\n", "1.2.3", "4"},
         }) {
        SCOPED_TRACE(c.text);
        const auto record = load(c.text);
        EXPECT_EQ(record->versionName(), c.name);
        EXPECT_EQ(record->versionNumber(), c.number);
        EXPECT_FALSE(record->isModified());
    }
}

TEST(PubspecYaml, FailsWithoutACompleteVersionLine)
{
    for (const char* text : {"", "name: shop\nversion: 1.2.3\n", "version: 1.2.3-beta+4", "version: 1.2+4"}) {
        SCOPED_TRACE(text);
        try {
            load(text);
            ADD_FAILURE() << "loaded";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "version not found in pubspec.yaml");
        }
    }
}

TEST(PubspecYaml, SaveRewritesEveryVersionLineAndKeepsTheRest)
{
    const auto record = load(shop)->edit("5", "1.3.0");
    EXPECT_TRUE(record->isModified());
    EXPECT_EQ(record->updatedContent(), "name: shop\r\n"
                                        "  # version: 1.3.0+5 old\r\n"
                                        "version: 1.3.0+5 # release\r\n"
                                        "environment:\r\n"
                                        "  sdk: ^3.0.0");
    EXPECT_TRUE(record->readBackProblems(record->updatedContent()).empty());
}

TEST(PubspecYaml, EditSetsBothValuesAndSharesTheContent)
{
    const auto loaded = load(shop);
    EXPECT_EQ(loaded->edit("1", "0.0.1"), loaded) << "the first line gives the values";

    const auto same = load("version: 1.2.3+4\n");
    EXPECT_EQ(same->edit("4", "1.2.3"), same);

    const auto nameOnly = same->edit("4", "2.0.0");
    EXPECT_NE(nameOnly, same);
    EXPECT_EQ(nameOnly->sharedContent(), same->sharedContent());
    EXPECT_EQ(nameOnly->newVersionNumber(), "4");
    EXPECT_EQ(nameOnly->newVersionName(), "2.0.0");
    EXPECT_TRUE(nameOnly->isModified());
    EXPECT_EQ(nameOnly->loadedVersionName(), "1.2.3");

    const auto back = nameOnly->edit("4", "1.2.3");
    EXPECT_FALSE(back->isModified());
    EXPECT_EQ(back->updatedContent(), "version: 1.2.3+4\n");
}

TEST(PubspecYaml, ValuesThatWouldNotReadBackAreProblems)
{
    struct Case {
        const char* number;
        const char* name;
        Setting setting;
        const char* reason;
    };
    const auto record = load("version: 1.2.3+4\n");
    for (const Case& c : {
             Case{"4", "1.2", Setting::visibleVersion, "must be three numbers, like 1.2.3"},
             Case{"4", "v1.2.3", Setting::visibleVersion, "must be three numbers, like 1.2.3"},
             Case{"4", "", Setting::visibleVersion, "cannot be empty"},
             Case{"4a", "1.2.3", Setting::internalVersion, "must be a whole number"},
             Case{" 5", "1.2.3", Setting::internalVersion, "must be a whole number"},
             Case{"", "1.2.3", Setting::internalVersion, "cannot be empty"},
         }) {
        SCOPED_TRACE(std::string(c.number) + " " + c.name);
        const auto edited = record->edit(c.number, c.name);
        for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].setting, c.setting);
            EXPECT_EQ(problems[0].source, SettingSource::pubspec);
            EXPECT_EQ(problems[0].file, "pubspec.yaml");
            EXPECT_EQ(problems[0].key, "version");
            EXPECT_EQ(problems[0].reason, c.reason);
        }
    }
    const auto bad = record->edit("4", "1.2");
    EXPECT_EQ(bad->problems()[0].message(),
              "cannot write version \"1.2\" to pubspec.yaml: must be three numbers, like 1.2.3");
    EXPECT_TRUE(record->edit("10", "2.0.0")->problems().empty());

    // Both values changed, one of them broken: only that one is to blame.
    const auto both = load(shop)->edit("5", "1.2");
    ASSERT_EQ(both->problems().size(), 1u);
    EXPECT_EQ(both->problems()[0].setting, Setting::visibleVersion);
    ASSERT_EQ(both->readBackProblems(both->updatedContent()).size(), 1u);
}
