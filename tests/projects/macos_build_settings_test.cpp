#include "../support/temp_project.h"
#include "error.h"
#include "fs/access/macos_info_plist.h"
#include "projects/project.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "projects/shown_values.h"

#include <gtest/gtest.h>

using namespace lockstep;
using lockstep::testing::TempProject;

// The fixture "macbuildsettings", a project with macOS alone: AppInfo.xcconfig
// (the project's configurations' base) gives the id as
// $(BASE_BUNDLE_IDENTIFIER), set in Configs/Base.xcconfig, which it includes;
// the tests' id extends it. Info.plist gives the versions as
// $(MARKETING_VERSION) (the Runner target's two configurations) and
// ${CURRENT_PROJECT_VERSION} (the project's two).

namespace {

constexpr std::string_view pbxproj = "macos/Runner.xcodeproj/project.pbxproj";
constexpr std::string_view appInfo = "macos/Runner/Configs/AppInfo.xcconfig";
constexpr std::string_view base = "macos/Runner/Configs/Base.xcconfig";
constexpr std::string_view plist = "macos/Runner/Info.plist";

std::string saveError(const ValidProject& project)
{
    try {
        saveProject(project);
    } catch (const Error& error) {
        return error.what();
    }
    return "(saved)";
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

const SettingValue& version(const ValidProject& project, MacosInfoPlist::Value which)
{
    return project.desktop().macosInfoPlist->value(which);
}

}  // namespace

TEST(MacosBuildSettings, AnIdFromAnIncludedFileShowsResolvedAndAnEditIsWrittenThere)
{
    TempProject shop("macbuildsettings");
    const std::map<std::string, std::string> before = shop.files();
    auto project = ValidProject::fromDir(shop.path());
    ASSERT_TRUE(project->unreadablePlatforms().empty());
    EXPECT_EQ(shownValues(*project).applicationId.macos, "com.example.shop.mac");
    EXPECT_EQ(shownValues(*project).appName.macos, "Shop");
    EXPECT_EQ(version(*project, MacosInfoPlist::versionName).shown(), "1.2.5");
    EXPECT_EQ(version(*project, MacosInfoPlist::versionNumber).shown(), "125");

    project = applyEdit(*project, ApplicationIdEdit{"com.example.store", EditTarget::macos});
    EXPECT_EQ(shownValues(*project).applicationId.macos, "com.example.store");
    ASSERT_EQ(saveError(*project), "(saved)");
    // The defining line, and the tests' id that extended it; the references stay.
    std::map<std::string, std::string> expected = before;
    expected[std::string(base)] = "// The id every build starts from.\r\n"
                                  "BASE_BUNDLE_IDENTIFIER = com.example.store // the tests extend it\r\n";
    expected[std::string(pbxproj)] =
        replaced(before.at(std::string(pbxproj)), "com.example.shop.mac.RunnerTests", "com.example.store.RunnerTests");
    EXPECT_EQ(shop.files(), expected);
    EXPECT_EQ(shownValues(*ValidProject::fromDir(shop.path())).applicationId.macos, "com.example.store");
}

TEST(MacosBuildSettings, ANameNothingDefinesIsReadOnlyAndAnEditOfItRefused)
{
    TempProject shop("macbuildsettings");
    shop.write(base, "// Set by the build machine.\r\n");
    auto project = ValidProject::fromDir(shop.path());
    ASSERT_TRUE(project->unreadablePlatforms().empty());
    EXPECT_EQ(shownValues(*project).applicationId.macos, "$(BASE_BUNDLE_IDENTIFIER)");
    EXPECT_EQ(project->desktop().macosAppInfo->readOnlyReason(1), "set at build time by $(BASE_BUNDLE_IDENTIFIER)");

    const std::map<std::string, std::string> before = shop.files();
    project = applyEdit(*project, ApplicationIdEdit{"com.example.store", EditTarget::macos});
    EXPECT_EQ(saveError(*project), "cannot write PRODUCT_BUNDLE_IDENTIFIER \"com.example.store\" to " +
                                       std::string(appInfo) + ": set at build time by $(BASE_BUNDLE_IDENTIFIER)");
    EXPECT_EQ(shop.files(), before);
}

TEST(MacosBuildSettings, AnIdTheAppTargetGivesByReferenceOverridesTheBuildSettingsFile)
{
    TempProject shop("macbuildsettings");
    shop.replace(pbxproj, "\t\t\t\tMARKETING_VERSION = 1.2.5;\n\t\t\t};\n\t\t\tname = Release;",
                 "\t\t\t\tMARKETING_VERSION = 1.2.5;\n\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = \"$(STORE_ID)\";\n"
                 "\t\t\t\tSTORE_ID = com.example.mac.store;\n\t\t\t};\n\t\t\tname = Release;");
    const std::string text = shop.read(pbxproj);
    auto project = ValidProject::fromDir(shop.path());
    EXPECT_EQ(shownValues(*project).applicationId.macos, "com.example.mac.store");
    project = applyEdit(*project, ApplicationIdEdit{"com.example.mac.shop", EditTarget::macos});
    ASSERT_EQ(saveError(*project), "(saved)");
    EXPECT_EQ(shop.read(pbxproj),
              replaced(text, "STORE_ID = com.example.mac.store;", "STORE_ID = com.example.mac.shop;"));
    EXPECT_EQ(shownValues(*ValidProject::fromDir(shop.path())).applicationId.macos, "com.example.mac.shop");
}

TEST(MacosBuildSettings, VersionsAreReadInEachForm)
{
    const struct {
        std::string name;
        std::string number;
        std::string shownName;
        std::string shownNumber;
        bool fromPubspec;
    } cases[] = {
        {"$(MARKETING_VERSION)", "${CURRENT_PROJECT_VERSION}", "1.2.5", "125", false},
        {"2.0.1", "201", "2.0.1", "201", false},
        {"$(FLUTTER_BUILD_NAME)", "$(FLUTTER_BUILD_NUMBER)", "$(FLUTTER_BUILD_NAME)", "$(FLUTTER_BUILD_NUMBER)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempProject shop("macbuildsettings");
        shop.replace(plist, "$(MARKETING_VERSION)", c.name);
        shop.replace(plist, "${CURRENT_PROJECT_VERSION}", c.number);
        const auto project = ValidProject::fromDir(shop.path());
        const MacosInfoPlist& list = *project->desktop().macosInfoPlist;
        EXPECT_EQ(list.value(MacosInfoPlist::versionName).shown(), c.shownName);
        EXPECT_EQ(list.value(MacosInfoPlist::versionNumber).shown(), c.shownNumber);
        EXPECT_EQ(list.isVersionNameFromPubspec(), c.fromPubspec);
        EXPECT_EQ(list.isVersionNumberFromPubspec(), c.fromPubspec);
    }
}
