/*
 * Checks a macOS-only project whose bundle id and versions are build-setting references, resolved
 * through xcconfig includes and project.pbxproj. The tests open the fixture straight from its
 * directory and compare shown values. They then apply an edit, save, and compare the whole file
 * map with the expected one, so any other changed byte fails. An id or version whose definition is
 * found is written at that definition, and a per-target definition in the project file overrides
 * the xcconfig one. An undefined name is read-only and its edit is refused, and a pubspec version
 * edit reports where macOS keeps its own version.
 */
#include "../support/temp_project.h"
#include "project_test_support.h"
#include "error.h"
#include "projects/project.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "projects/shown_values.h"
#include "projects/version_reach.h"

#include <gtest/gtest.h>

using namespace lockstep;
using namespace lockstep::testing;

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

constexpr SupportedPlatform macos = SupportedPlatform::macos;

}  // namespace

TEST(MacosBuildSettings, AnIdFromAnIncludedFileShowsResolvedAndAnEditIsWrittenThere)
{
    TempProject shop("macbuildsettings");
    const std::map<std::string, std::string> before = shop.files();
    auto project = ValidProject::fromDir(shop.path());
    ASSERT_TRUE(project->unreadablePlatforms().empty());
    EXPECT_EQ(shownValues(*project).applicationId.of(macos), "com.example.shop.mac");
    EXPECT_EQ(shownValues(*project).appName.of(macos), "Shop");
    EXPECT_EQ(shownValues(*project).visibleVersion.of(macos), "1.2.5");
    EXPECT_EQ(shownValues(*project).internalVersion.of(macos), "125");

    project = applyEdit(*project, ApplicationIdEdit{"com.example.store", macos});
    EXPECT_EQ(shownValues(*project).applicationId.of(macos), "com.example.store");
    ASSERT_EQ(saveError(*project), "(saved)");
    // The defining line, and the tests' id that extended it; the references stay.
    std::map<std::string, std::string> expected = before;
    // Base.xcconfig's defining line takes the new id, keeping its CRLF ending and comment. The
    // tests' id in the project file, which extended the old id, follows it.
    expected[std::string(base)] = "// The id every build starts from.\r\n"
                                  "BASE_BUNDLE_IDENTIFIER = com.example.store // the tests extend it\r\n";
    expected[std::string(pbxproj)] =
        replaced(before.at(std::string(pbxproj)), "com.example.shop.mac.RunnerTests", "com.example.store.RunnerTests");
    EXPECT_EQ(shop.files(), expected);
    EXPECT_EQ(shownValues(*ValidProject::fromDir(shop.path())).applicationId.of(macos), "com.example.store");
}

TEST(MacosBuildSettings, ANameNothingDefinesIsReadOnlyAndAnEditOfItRefused)
{
    TempProject shop("macbuildsettings");
    // Base.xcconfig keeps only a comment, so BASE_BUNDLE_IDENTIFIER has no definition.
    shop.write(base, "// Set by the build machine.\r\n");
    auto project = ValidProject::fromDir(shop.path());
    ASSERT_TRUE(project->unreadablePlatforms().empty());
    EXPECT_EQ(shownValues(*project).applicationId.of(macos), "$(BASE_BUNDLE_IDENTIFIER)");
    EXPECT_EQ(shownValues(*project).applicationId.readOnly(macos), "set at build time by $(BASE_BUNDLE_IDENTIFIER)");

    const std::map<std::string, std::string> before = shop.files();
    project = applyEdit(*project, ApplicationIdEdit{"com.example.store", macos});
    // The refusal names AppInfo.xcconfig, where the id is given by reference, not the
    // Base.xcconfig that no longer defines it.
    EXPECT_EQ(saveError(*project), "cannot write PRODUCT_BUNDLE_IDENTIFIER \"com.example.store\" to " +
                                       std::string(appInfo) + ": set at build time by $(BASE_BUNDLE_IDENTIFIER)");
    EXPECT_EQ(shop.files(), before);
}

TEST(MacosBuildSettings, AnIdTheAppTargetGivesByReferenceOverridesTheBuildSettingsFile)
{
    TempProject shop("macbuildsettings");
    // Anchored at the end of the Release configuration block, the replace adds a bundle id given
    // as $(STORE_ID), with STORE_ID defined beside it. The test expects this to take precedence
    // over the id from AppInfo.xcconfig.
    shop.replace(pbxproj, "\t\t\t\tMARKETING_VERSION = 1.2.5;\n\t\t\t};\n\t\t\tname = Release;",
                 "\t\t\t\tMARKETING_VERSION = 1.2.5;\n\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = \"$(STORE_ID)\";\n"
                 "\t\t\t\tSTORE_ID = com.example.mac.store;\n\t\t\t};\n\t\t\tname = Release;");
    const std::string text = shop.read(pbxproj);
    auto project = ValidProject::fromDir(shop.path());
    EXPECT_EQ(shownValues(*project).applicationId.of(macos), "com.example.mac.store");
    project = applyEdit(*project, ApplicationIdEdit{"com.example.mac.shop", macos});
    ASSERT_EQ(saveError(*project), "(saved)");
    // The edit rewrites the STORE_ID definition and leaves the reference in place.
    EXPECT_EQ(shop.read(pbxproj),
              replaced(text, "STORE_ID = com.example.mac.store;", "STORE_ID = com.example.mac.shop;"));
    EXPECT_EQ(shownValues(*ValidProject::fromDir(shop.path())).applicationId.of(macos), "com.example.mac.shop");
}

TEST(MacosBuildSettings, VersionsAreReadInEachFormAndAVersionSetForEveryPlatformNamesMacosWhenItKeepsItsOwn)
{
    // Info.plist takes three forms: references the project defines, literals, and the Flutter
    // build name and number. The Flutter pair is left unresolved and counts as coming from the
    // pubspec.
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
        auto project = ValidProject::fromDir(shop.path());
        const ShownValues v = shownValues(*project);
        EXPECT_EQ(v.visibleVersion.of(macos), c.shownName);
        EXPECT_EQ(v.internalVersion.of(macos), c.shownNumber);
        EXPECT_EQ(v.visibleVersion.fromPubspecOn(macos), c.fromPubspec);

        // A pubspec version edit reaches macOS only in the Flutter form. Otherwise one message per
        // value names the Info.plist key that keeps its own.
        project = applyEdit(*project, PubspecEdit{.versionName = "3.0.0", .versionNumber = "300"});
        const std::vector<std::string> kept =
            c.fromPubspec ? std::vector<std::string>{}
                          : std::vector<std::string>{
                                "macos keeps version name " + c.shownName +
                                    ": macos/Runner/Info.plist holds its own (CFBundleShortVersionString), which the "
                                    "pubspec's does not reach",
                                "macos keeps build number " + c.shownNumber +
                                    ": macos/Runner/Info.plist holds its own (CFBundleVersion), which the pubspec's "
                                    "does not reach"};
        EXPECT_EQ(versionsKeptByPlatforms(*project), kept);
    }
}

TEST(MacosBuildSettings, AVersionOfItsOwnIsWrittenWhereItIsDefined)
{
    TempProject shop("macbuildsettings");
    // The build number becomes a literal in Info.plist, so the edit writes it there, while the
    // version name goes to MARKETING_VERSION in the project file.
    shop.replace(plist, "${CURRENT_PROJECT_VERSION}", "125");
    const std::map<std::string, std::string> before = shop.files();
    auto project = ValidProject::fromDir(shop.path());
    project = applyEdit(*project, PlatformVersionEdit{macos, "2.0.0", "200"});
    EXPECT_EQ(shownValues(*project).visibleVersion.of(macos), "2.0.0");
    ASSERT_EQ(saveError(*project), "(saved)");
    // The Runner target's two configurations for the reference; the literal in place.
    std::map<std::string, std::string> expected = before;
    expected[std::string(pbxproj)] =
        replaced(before.at(std::string(pbxproj)), "MARKETING_VERSION = 1.2.5;", "MARKETING_VERSION = 2.0.0;");
    expected[std::string(plist)] =
        replaced(before.at(std::string(plist)), "<string>125</string>", "<string>200</string>");
    EXPECT_EQ(shop.files(), expected);

    // A reference nothing defines is read-only, and says so.
    shop.replace(pbxproj, "MARKETING_VERSION = 2.0.0;", "");
    shop.replace(pbxproj, "MARKETING_VERSION = 2.0.0;", "");
    project = ValidProject::fromDir(shop.path());
    EXPECT_EQ(shownValues(*project).visibleVersion.readOnly(macos), "set at build time by $(MARKETING_VERSION)");
    // nullopt leaves the build number alone, so only the version name edit is tried, and it is
    // refused.
    project = applyEdit(*project, PlatformVersionEdit{macos, "2.1.0", std::nullopt});
    EXPECT_EQ(saveError(*project), "cannot write CFBundleShortVersionString \"2.1.0\" to macos/Runner/Info.plist: set "
                                   "at build time by $(MARKETING_VERSION)");
}
