/*
 * Checks the app's name per language as read from Android resource files, iOS .strings files in
 * UTF-8 or UTF-16, an iOS string catalog, and the store listing text files of both platforms.
 * utf16 builds UTF-16 test data from ASCII, and namesOf flattens the shown localized names into
 * comparable lines. A rename reaches only entries that held the old name, and a per-language edit
 * made before a rename is kept. A listing name longer than the store allows is refused before any
 * write, and a file that is not valid in its encoding sets its platform aside while the others
 * still open.
 */
#include "fs/access/localized_name_files.h"
#include "project_test_support.h"
#include "projects/project_edit.h"
#include "projects/shown_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace lockstep;
using namespace lockstep::testing;

namespace {

constexpr const char* german = "ios/Runner/de.lproj/InfoPlist.strings";  // UTF-16 with its byte order mark
constexpr const char* french = "ios/Runner/fr.lproj/InfoPlist.strings";
constexpr const char* catalog = "ios/Runner/InfoPlist.xcstrings";
constexpr const char* androidListing = "fastlane/metadata/android/en-US/title.txt";
constexpr const char* appleListing = "ios/fastlane/metadata/en-US/name.txt";

// ASCII text as UTF-16 with its byte order mark.
std::string utf16(std::string_view ascii, bool bigEndian = false)
{
    // The byte order mark comes first: FF FE for little-endian, FE FF for big-endian. Each ASCII
    // character then becomes one two-byte unit with a zero high byte, so "A" is 41 00
    // little-endian and 00 41 big-endian.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        out.push_back(bigEndian ? '\0' : c);
        out.push_back(bigEndian ? c : '\0');
    }
    return out;
}

// The names shown, "platform kind locale: name".
std::vector<std::string> namesOf(const ValidProject& project)
{
    std::vector<std::string> lines;
    // One line per shown name, in shown order, with "listing" marking store listing names.
    for (const ShownValues::LocalizedName& name : shownValues(project).localizedNames)
        lines.push_back(std::string(platformName(name.platform)) +
                        (name.kind == LocalizedNameKind::listing ? " listing " : " ") + name.locale + ": " +
                        name.value.shown);
    return lines;
}

}  // namespace

TEST(LocalizedNames, AreReadFromEveryLanguageFileAndListingOfEachPlatform)
{
    TempProject p("languages");
    // Names that differ from the app name, such as the French and Japanese ones and the German
    // listing, are read as they stand.
    EXPECT_EQ(namesOf(*open(p)), (std::vector<std::string>{
                                     "android de: Shop",
                                     "android fr: La Boutique",
                                     "android pt-BR: Shop",
                                     "android listing de-DE: Shop - Einkaufen leicht",
                                     "android listing en-US: Shop",
                                     "ios de: Shop",
                                     "ios fr: Shop",
                                     "ios es: Shop",
                                     "ios ja: ショップ",
                                     "ios listing en-US: Shop",
                                 }));
}

TEST(LocalizedNames, FollowARenameWhereTheyWereTheOldNameAndKeepEveryOtherByte)
{
    TempProject p("languages");
    const std::map<std::string, std::string> before = p.files();
    // Planning alone reports every name the rename will skip because it was not the old name. The
    // save below is made from a fresh open with the same edit.
    SavePlan plan = planSave(*applyEdit(*open(p), AppNameEdit{"Corner Shop"}));
    EXPECT_EQ(plan.messages, (std::vector<std::string>{
                                 "android keeps the name in fr (\"La Boutique\"): it was not the old name \"Shop\".",
                                 "android keeps the store listing name in de-DE (\"Shop - Einkaufen leicht\"): it "
                                 "was not the old name \"Shop\".",
                                 "ios keeps the name in ja (\"ショップ\"): it was not the old name \"Shop\".",
                             }));
    ASSERT_TRUE(saveProject(*applyEdit(*open(p), AppNameEdit{"Corner Shop"})));

    const std::map<std::string, std::string> after = p.files();
    for (const auto& [file, text] : before) {
        if (file == german) {
            // Each character of the UTF-16 file stays as it was, the camera's emoji's surrogates too.
            const std::string oldName = utf16("\"Shop\"").substr(2);
            const std::string newName = utf16("\"Corner Shop\"").substr(2);
            EXPECT_EQ(after.at(file), replaced(text, {{oldName, newName}}));
        } else if (file == french) {
            EXPECT_EQ(after.at(file), replaced(text, "\"Shop\"", "\"Corner Shop\""));
        } else if (file == catalog) {
            EXPECT_EQ(after.at(file), replaced(text, {{"\"value\" : \"Shop\"", "\"value\" : \"Corner Shop\""}}));
        } else if (file == std::string(androidListing) || file == std::string(appleListing)) {
            // Listing files are rewritten whole, ending in a newline.
            EXPECT_EQ(after.at(file), "Corner Shop\n");
        } else if (file.find("/values") != std::string::npos && text.find(">Shop<") != std::string::npos) {
            EXPECT_EQ(after.at(file), replaced(text, {{">Shop<", ">Corner Shop<"}})) << file;
        } else if (file != "ios/Runner/Info.plist") {
            EXPECT_EQ(after.at(file), text) << file;
        }
    }
    EXPECT_EQ(namesOf(*open(p)), (std::vector<std::string>{
                                     "android de: Corner Shop",
                                     "android fr: La Boutique",
                                     "android pt-BR: Corner Shop",
                                     "android listing de-DE: Shop - Einkaufen leicht",
                                     "android listing en-US: Corner Shop",
                                     "ios de: Corner Shop",
                                     "ios fr: Corner Shop",
                                     "ios es: Corner Shop",
                                     "ios ja: ショップ",
                                     "ios listing en-US: Corner Shop",
                                 }));
}

TEST(LocalizedNames, AreEditedOneByOneAndALanguageSetBeforeARenameStays)
{
    TempProject p("languages");
    // Language edits made before the rename hold values other than the old name, so the rename
    // passes them by.
    auto project = applyEdit(*open(p), LocalizedNameEdit{"de", "Eckladen"});
    project = applyEdit(*project, LocalizedNameEdit{"es", "La Tienda"});
    project = applyEdit(*project, LocalizedNameEdit{"ja", "コーナー"});
    project = applyEdit(*project, AppNameEdit{"Corner Shop"});
    ASSERT_TRUE(saveProject(*project));
    // Entries 0 and 5 are the Android and iOS German names, in namesOf's order.
    EXPECT_EQ(namesOf(*open(p))[0], "android de: Eckladen");
    EXPECT_EQ(namesOf(*open(p))[5], "ios de: Eckladen");
    // The two languages of the one catalog both reach it.
    const std::string text = p.read(catalog);
    EXPECT_NE(text.find("\"value\" : \"La Tienda\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"value\" : \"コーナー\""), std::string::npos) << text;
    // No name exists for an unknown locale, nor for German on the web platform.
    EXPECT_FALSE(hasLocalizedName(*open(p), LocalizedNameEdit{"xx", "?"}));
    EXPECT_FALSE(hasLocalizedName(*open(p), LocalizedNameEdit{"de", "?", SupportedPlatform::web}));
}

TEST(LocalizedNames, AListingNameLongerThanTheStoreTakesIsRefusedBeforeAnythingIsWritten)
{
    TempProject p("languages");
    const std::map<std::string, std::string> before = p.files();
    const auto project = applyEdit(*open(p), AppNameEdit{"Corner Shop of Everything Useful"});
    // The 32-character name is refused for the Android listing before any file is written.
    EXPECT_EQ(saveError(*project), "cannot write title \"Corner Shop of Everything Useful\" to " +
                                       std::string(androidListing) +
                                       ": a store listing's name is at most 30 characters, and this is 32");
    EXPECT_EQ(p.files(), before);
    // Thirty characters, however many bytes, are taken.
    EXPECT_EQ(saveError(*applyEdit(*open(p), AppNameEdit{"Café Corner Shop of Everythin"})), "(saved)");
}

TEST(LocalizedNames, AFileThatIsNotTextInItsEncodingSetsItsPlatformAsideByName)
{
    TempProject p("languages");
    // Nine bytes, the mark and seven more, end halfway through a UTF-16 unit, so the German file
    // is not valid text. Only iOS is set aside, and Android's files still open.
    p.write(german, utf16("\"CFBundleDisplayName\" = \"Shop\";\n").substr(0, 9));
    const auto project = open(p);
    ASSERT_EQ(project->unreadablePlatforms().size(), 1u);
    EXPECT_EQ(project->unreadablePlatforms()[0].reason,
              std::string("cannot read ") + german + ": not valid UTF-16 text");
    EXPECT_TRUE(project->files(SupportedPlatform::android));

    // A big-endian file reads, and the save writes the new name back big-endian.
    p.write(german, utf16("\"CFBundleName\" = \"Shop\";", true));
    ASSERT_TRUE(open(p)->unreadablePlatforms().empty());
    ASSERT_TRUE(saveProject(*applyEdit(*open(p), AppNameEdit{"Corner Shop", SupportedPlatform::ios})));
    EXPECT_EQ(p.read(german), utf16("\"CFBundleName\" = \"Corner Shop\";", true));
}
