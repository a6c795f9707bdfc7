/*
 * Checks how iOS values that Info.plist or project.pbxproj give as build-setting references,
 * $(NAME) or ${NAME}, are resolved for display, and where an edit of them is written. Each test
 * copies the fixture and opens it, then either reads the shown values or applies edits, saves, and
 * compares files byte for byte with the expected text. A reference whose definition is found
 * resolves and is editable at that definition. A reference with no definition, or one built from
 * text and references together, is shown as written with a read-only reason, and saving an edit to
 * it fails without writing.
 */
#include "../support/temp_project.h"
#include "project_test_support.h"
#include "error.h"
#include "fs/access/ios_info_plist.h"
#include "projects/project.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "projects/shown_values.h"

#include <gtest/gtest.h>

using namespace lockstep;
using namespace lockstep::testing;

// The fixture "buildsettings": Info.plist gives the versions as
// $(MARKETING_VERSION) (the Runner target's two configurations) and
// ${CURRENT_PROJECT_VERSION} (the project's two); the Runner target's id is
// $(BASE_BUNDLE_IDENTIFIER) (.debug in Debug), set in Flutter/Base.xcconfig,
// which Release.xcconfig and Debug.xcconfig include; the tests' id is written out.

namespace {

constexpr std::string_view pbxproj = "ios/Runner.xcodeproj/project.pbxproj";
constexpr std::string_view base = "ios/Flutter/Base.xcconfig";

}  // namespace

// readOnly giving nullopt means the value is editable. Here the id and both versions resolve
// through their references, and the visible version comes from the platform rather than the
// pubspec.
TEST(IosBuildSettings, ValuesGivenByReferenceShowAsTheBuildResolvesThem)
{
    TempProject shop("buildsettings");
    const auto project = open(shop);
    ASSERT_TRUE(project->unreadablePlatforms().empty());
    const ShownValues v = shownValues(*project);
    EXPECT_EQ(v.applicationId.of(SupportedPlatform::ios), "com.example.shop");
    EXPECT_EQ(v.applicationId.readOnly(SupportedPlatform::ios), std::nullopt);
    EXPECT_EQ(v.visibleVersion.of(SupportedPlatform::ios), "1.2.5");
    EXPECT_EQ(v.internalVersion.of(SupportedPlatform::ios), "125");
    EXPECT_EQ(v.visibleVersion.readOnly(SupportedPlatform::ios), std::nullopt);
    EXPECT_EQ(v.appName.of(SupportedPlatform::ios), "Shop");
    EXPECT_FALSE(v.visibleVersion.fromPubspec);
    EXPECT_TRUE(project->problems().empty());
}

TEST(IosBuildSettings, AnEditIsWrittenWhereTheSettingIsDefinedEveryOtherByteKept)
{
    TempProject shop("buildsettings");
    // Info.plist keeps its references, so it must come out byte for byte unchanged while the
    // definitions it points to change.
    const std::string plistBefore = shop.read("ios/Runner/Info.plist");
    const std::string pbxprojBefore = shop.read(pbxproj);
    auto project = open(shop);
    project = applyEdit(*project, ApplicationIdEdit{"com.example.store", SupportedPlatform::ios});
    project = applyEdit(
        *project,
        PlatformVersionEdit{.platform = SupportedPlatform::ios, .versionName = "9.8.7", .versionNumber = "987"});
    EXPECT_EQ(shownValues(*project).visibleVersion.of(SupportedPlatform::ios), "9.8.7");
    ASSERT_EQ(saveError(*project), "(saved)");

    EXPECT_EQ(shop.read("ios/Runner/Info.plist"), plistBefore);
    // The defining line in Base.xcconfig takes the new id, keeping its CRLF ending and trailing
    // comment; the macOS-only conditional line stays as it was.
    EXPECT_EQ(shop.read(base), "// The id both builds start from.\r\n"
                               "BASE_BUNDLE_IDENTIFIER = com.example.store // not the tests'\r\n"
                               "BASE_BUNDLE_IDENTIFIER[sdk=macosx*] = com.example.shop.mac\r\n");
    // Both configurations of the Runner target, both of the project, the
    // tests' id that extended the app's; the references stay.
    std::string expected = replaced(pbxprojBefore, "MARKETING_VERSION = 1.2.5;", "MARKETING_VERSION = 9.8.7;");
    expected = replaced(expected, "CURRENT_PROJECT_VERSION = 125;", "CURRENT_PROJECT_VERSION = 987;");
    expected = replaced(expected, "com.example.shop.RunnerTests", "com.example.store.RunnerTests");
    EXPECT_EQ(shop.read(pbxproj), expected);

    // Reopening from disk shows the new values, resolved through the same references.
    const ShownValues again = shownValues(*open(shop));
    EXPECT_EQ(again.applicationId.of(SupportedPlatform::ios), "com.example.store");
    EXPECT_EQ(again.visibleVersion.of(SupportedPlatform::ios), "9.8.7");
    EXPECT_EQ(again.internalVersion.of(SupportedPlatform::ios), "987");
}

TEST(IosBuildSettings, ANameNothingDefinesIsReadOnlyAndAnEditOfItRefused)
{
    TempProject shop("buildsettings");
    // Removing the id's definition from Base.xcconfig and the MARKETING_VERSION definitions from
    // the project file leaves both names undefined. The second replace is for the other of the
    // Runner target's two configurations.
    shop.replace(std::string(base), "BASE_BUNDLE_IDENTIFIER = com.example.shop // not the tests'\r\n", "");
    shop.replace(std::string(pbxproj), "MARKETING_VERSION = 1.2.5;", "");
    shop.replace(std::string(pbxproj), "MARKETING_VERSION = 1.2.5;", "");
    auto project = open(shop);
    ASSERT_TRUE(project->unreadablePlatforms().empty());
    const ShownValues v = shownValues(*project);
    EXPECT_EQ(v.applicationId.of(SupportedPlatform::ios), "$(BASE_BUNDLE_IDENTIFIER)");
    EXPECT_EQ(v.applicationId.readOnly(SupportedPlatform::ios), "set at build time by $(BASE_BUNDLE_IDENTIFIER)");
    EXPECT_EQ(v.visibleVersion.of(SupportedPlatform::ios), "$(MARKETING_VERSION)");
    EXPECT_EQ(v.visibleVersion.readOnly(SupportedPlatform::ios), "set at build time by $(MARKETING_VERSION)");
    // The build number still resolves, and is still editable.
    EXPECT_EQ(v.internalVersion.of(SupportedPlatform::ios), "125");

    // Both edits must fail at save and leave every file as it was. Each message names the setting,
    // the file holding the reference, and the read-only reason.
    const std::map<std::string, std::string> before = shop.files();
    const auto byId = applyEdit(*project, ApplicationIdEdit{"com.example.store", SupportedPlatform::ios});
    EXPECT_EQ(saveError(*byId), "cannot write PRODUCT_BUNDLE_IDENTIFIER \"com.example.store\" to " +
                                    std::string(pbxproj) + ": set at build time by $(BASE_BUNDLE_IDENTIFIER)");
    const auto byVersion =
        applyEdit(*project, PlatformVersionEdit{.platform = SupportedPlatform::ios, .versionName = "9.8.7"});
    EXPECT_EQ(saveError(*byVersion), "cannot write CFBundleShortVersionString \"9.8.7\" to ios/Runner/Info.plist: "
                                     "set at build time by $(MARKETING_VERSION)");
    EXPECT_EQ(shop.files(), before);
}

TEST(IosBuildSettings, AValueBuiltFromTextAndReferencesIsReadOnlyWithWhatItIsBuiltFrom)
{
    TempProject shop("buildsettings");
    // The id becomes the base id, a dot, and the product name lowered by Xcode's :lower modifier.
    // It resolves to com.example.shop.runner but cannot be written back as one value.
    shop.replace(std::string(pbxproj), "PRODUCT_BUNDLE_IDENTIFIER = \"$(BASE_BUNDLE_IDENTIFIER)\";",
                 "PRODUCT_BUNDLE_IDENTIFIER = \"$(BASE_BUNDLE_IDENTIFIER).$(PRODUCT_NAME:lower)\";");
    const ShownValues v = shownValues(*open(shop));
    EXPECT_EQ(v.applicationId.of(SupportedPlatform::ios), "com.example.shop.runner");
    EXPECT_EQ(v.applicationId.readOnly(SupportedPlatform::ios),
              "built from $(BASE_BUNDLE_IDENTIFIER).$(PRODUCT_NAME:lower) in " + std::string(pbxproj));
}

TEST(IosBuildSettings, APropertyListPerConfigurationNamedThroughConfigurationOpens)
{
    TempProject shop("buildsettings");
    const std::string plist = shop.read("ios/Runner/Info.plist");
    // Replaces the single Info.plist with one per configuration. The Debug copy holds a literal
    // 0.0.1, so reading the wrong file would show.
    shop.remove("ios/Runner/Info.plist");
    shop.write("ios/Runner/Info-Release.plist", plist);
    shop.write("ios/Runner/Info-Debug.plist", replaced(plist, "$(MARKETING_VERSION)", "0.0.1"));
    std::string text = replaced(shop.read(pbxproj), "INFOPLIST_FILE = Runner/Info.plist;",
                                "INFOPLIST_FILE = \"Runner/Info-$(CONFIGURATION).plist\";");
    shop.write(pbxproj, text);
    auto project = open(shop);
    ASSERT_TRUE(project->unreadablePlatforms().empty());
    // With $(CONFIGURATION) in the path, the Release file is the one opened and shown.
    EXPECT_EQ(project->iosInfoPlist()->path(), "ios/Runner/Info-Release.plist");
    EXPECT_EQ(shownValues(*project).visibleVersion.of(SupportedPlatform::ios), "1.2.5");

    project = applyEdit(*project, PlatformVersionEdit{.platform = SupportedPlatform::ios, .versionName = "2.0.0"});
    ASSERT_EQ(saveError(*project), "(saved)");
    // The version edit still lands on MARKETING_VERSION in the project file, and the Release
    // plist, which holds only the reference, is unchanged.
    EXPECT_EQ(shop.read(pbxproj), replaced(text, "MARKETING_VERSION = 1.2.5;", "MARKETING_VERSION = 2.0.0;"));
    EXPECT_EQ(shop.read("ios/Runner/Info-Release.plist"), plist);
}
