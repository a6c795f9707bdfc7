// The Android build scripts in the forms that once closed a project or
// half-renamed it: the app's name set by resValue in the build script, and an
// app module with only the scripts of its flavours. Each opens, shows its
// values, saves exactly the values changed, and refuses what it cannot write.
#include "../support/temp_project.h"
#include "project_test_support.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "projects/shown_values.h"

#include <gtest/gtest.h>

using namespace lockstep;
using namespace lockstep::testing;

namespace {

constexpr SupportedPlatform android = SupportedPlatform::android;
constexpr const char* script = "android/app/build.gradle.kts";
constexpr const char* manifest = "android/app/src/main/AndroidManifest.xml";
constexpr const char* devScript = "android/app/build.gradle.dev.kts";
constexpr const char* prodScript = "android/app/build.gradle.prod.kts";

std::vector<std::string> flavourLines(const ValidProject& project)
{
    std::vector<std::string> lines;
    for (const ShownValues::Flavour& flavour : shownValues(project).flavours)
        lines.push_back(flavourLine(flavour));
    return lines;
}

}  // namespace

TEST(NameSetByResValue, IsShownFromTheDefaultConfigAndARenameWritesItThereAndInTheFlavoursThatHadIt)
{
    TempProject p("resvalue-label");
    const std::string before = p.read(script);
    const std::string manifestBefore = p.read(manifest);
    const auto project = open(p);
    ASSERT_TRUE(project->unreadablePlatforms().empty());
    EXPECT_EQ(shownValues(*project).appName.of(android), "Ledger");
    EXPECT_FALSE(shownValues(*project).appName.readOnly(android));
    EXPECT_EQ(appDisplayName(shownValues(*project)), "Ledger");

    const auto renamed = applyEdit(*project, AppNameEdit{"Tom's \"Ledger\"", android});
    EXPECT_EQ(firstProblem(*renamed),
              "cannot write resValue app_name \"Tom's \"Ledger\"\" to " + std::string(script) +
                  ": cannot contain \\ or \": the resource compiler would read them as escapes");

    const auto edited = applyEdit(*project, AppNameEdit{"Tom's $ Ledger", android});
    ASSERT_EQ(firstProblem(*edited), "(none)");
    EXPECT_EQ(flavourLines(*edited), (std::vector<std::string>{"beta: org.ledger.app.beta, named Tom's $ Ledger",
                                                               "demo: org.ledger.app.demo, named Ledger Demo"}));
    const SavePlan plan = planSave(*edited);
    EXPECT_EQ(plan.messages, std::vector<std::string>{"The flavour demo keeps its name \"Ledger Demo\": it was not "
                                                      "the old name \"Ledger\"."});
    const auto reloaded = savePlanned(*edited, plan);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(p.read(script),
              replaced(before, {{"\"app_name\", \"Ledger\") // the", "\"app_name\", \"Tom's \\$ Ledger\") // the"},
                                {"\"app_name\", \"Ledger\")\n", "\"app_name\", \"Tom's \\$ Ledger\")\n"}}));
    EXPECT_EQ(p.read(manifest), manifestBefore);
    EXPECT_EQ(shownValues(*reloaded).appName.of(android), "Tom's $ Ledger");
}

TEST(NameSetByResValue, OnlyInFlavoursIsReadOnlyWithThemListed)
{
    TempProject p("resvalue-label");
    p.replace(script, "        resValue(\"string\", \"app_name\", \"Ledger\") // the launcher's name\n", "");
    const auto project = open(p);
    ASSERT_TRUE(project->unreadablePlatforms().empty());
    EXPECT_EQ(shownValues(*project).appName.readOnly(android),
              "set per flavour: beta \"Ledger\", demo \"Ledger Demo\"");
    EXPECT_EQ(shownValues(*project).applicationId.of(android), "org.ledger.app") << "every other value editable";
    EXPECT_FALSE(shownValues(*project).applicationId.readOnly(android));
    EXPECT_EQ(firstProblem(*applyEdit(*project, AppNameEdit{"Other", android})),
              "cannot write resValue app_name \"Other\" to " + std::string(script) +
                  ": set per flavour: beta \"Ledger\", demo \"Ledger Demo\"");
}

TEST(FlavourScripts, OpenWithTheValuesTheyShareEditedInAllAndTheOthersReadOnly)
{
    TempProject p("flavour-scripts");
    const std::string dev = p.read(devScript);
    const std::string prod = p.read(prodScript);
    const auto project = open(p);
    ASSERT_TRUE(project->unreadablePlatforms().empty());
    const ShownValues shown = shownValues(*project);
    EXPECT_EQ(shown.appName.of(android), "Tally");
    EXPECT_EQ(shown.applicationId.readOnly(android),
              "differs between the flavours' scripts: android/app/build.gradle.dev.kts \"org.tally.app.dev\", "
              "android/app/build.gradle.prod.kts \"org.tally.app\"");
    EXPECT_EQ(shown.visibleVersion.of(android), "flutter.versionName");
    EXPECT_FALSE(shown.visibleVersion.readOnly(android));
    EXPECT_TRUE(shown.visibleVersion.fromPubspecOn(android));

    EXPECT_EQ(firstProblem(*applyEdit(*project, ApplicationIdEdit{"org.tally.next", android})),
              "cannot write applicationId \"org.tally.next\" to " + std::string(devScript) + ": " +
                  *shown.applicationId.readOnly(android));

    // One edit writes every script, each byte around the value kept.
    const auto edited = applyEdit(*project, PlatformVersionEdit{android, "3.1.0", "31"});
    ASSERT_EQ(firstProblem(*edited), "(none)");
    const auto reloaded = saveProject(*edited);
    ASSERT_TRUE(reloaded);
    const std::vector<std::pair<std::string, std::string>> versions = {
        {"versionCode = flutter.versionCode", "versionCode = 31"},
        {"versionName = flutter.versionName", "versionName = \"3.1.0\""}};
    EXPECT_EQ(p.read(devScript), replaced(dev, versions));
    EXPECT_EQ(p.read(prodScript), replaced(prod, versions));
    EXPECT_EQ(shownValues(*reloaded).internalVersion.of(android), "31");

    // The same id in every script is edited in all.
    p.replace(devScript, "\"org.tally.app.dev\"", "\"org.tally.app\"");
    const auto sameId = applyEdit(*open(p), ApplicationIdEdit{"org.tally.next", android});
    ASSERT_EQ(firstProblem(*sameId), "(none)");
    ASSERT_TRUE(saveProject(*sameId));
    EXPECT_NE(p.read(devScript).find("applicationId = \"org.tally.next\" // dev builds"), std::string::npos);
    EXPECT_NE(p.read(prodScript).find("applicationId = \"org.tally.next\"\n"), std::string::npos);
}
