/*
 * Tests the identity file, a YAML or JSON text holding a project's name, ids, version, build,
 * translations, listings, flavours, targets and icon. Helpers export a fixture's identity, apply a
 * file's text as edits and save, list differences as "platform key: expected / found @line", and
 * turn a thrown Error into its message. The tests cover several cases. Every fixture must round
 * trip, and another brand's file, once applied, must export as itself. Icons are checked with and
 * without icon settings, and odd text must survive YAML quoting. Bad files, and values a project
 * cannot take, are refused with file, line and column.
 */
#include "fs/icons/image.h"
#include "project_test_support.h"
#include "projects/identity/identity_reader.h"
#include "projects/identity/identity_writer.h"
#include "projects/identity/project_identity.h"

#include <functional>

using namespace lockstep;
using namespace lockstep::testing;
namespace fs = std::filesystem;

namespace {

// An opaque RGB square; the red value lets two images of one size differ in content.
std::string png(int side, uint8_t red)
{
    std::vector<uint8_t> samples;
    for (int i = 0; i < side * side; ++i)
        samples.insert(samples.end(), {red, 90, 30});
    return Image(side, side, 3, std::move(samples)).encodePng();
}

// The project's identity as a file kept in the project folder.
std::string exported(const TempProject& p)
{
    // The project folder is the export's folder, so image paths come out relative to the project
    // root.
    return identityYaml(identityOf(*open(p), p.dir()));
}

// Applies the file's text (kept at the project folder's root) and saves.
void applyFile(const TempProject& p, const std::string& text)
{
    // "brand.yaml" is the name shown in messages; p.dir() is the folder image paths are resolved
    // against.
    const IdentityDocument document = readIdentity(text, "brand.yaml", p.dir());
    std::shared_ptr<const ValidProject> project = open(p);
    // Each edit applies to the project the previous one returned, in the order identityEdits gives
    // them.
    for (const ProjectEdit& edit : identityEdits(*project, document).edits)
        project = applyEdit(*project, edit);
    // A failed ASSERT in a void helper ends only the helper, not the calling test.
    ASSERT_EQ(firstProblem(*project), "(none)");
    // Saves only when some edit changed something, so a file that matches the project writes
    // nothing.
    if (project->hasEdits())
        saveProject(*project);
}

std::string differences(const TempProject& p, const std::string& text)
{
    std::string out;
    for (const IdentityDifference& d : identityDifferences(*open(p), readIdentity(text, "brand.yaml", p.dir())))
        out += d.platform + " " + d.key + ": " + d.expected + " / " + d.found + " @" + std::to_string(d.at.line) + "\n";
    return out;
}

std::string refusal(const std::function<void()>& run)
{
    // Only Error is caught; any other exception passes to the test.
    try {
        run();
    } catch (const Error& error) {
        return error.what();
    }
    return "(accepted)";
}

}  // namespace

// Every fixture: two exports are the same bytes, the file reads back as
// itself, and applying it asks for no edit and finds no difference.
TEST(IdentityFile, EveryFixtureRoundTrips)
{
    // Runs over every fixture folder found.
    for (const auto& entry : fs::directory_iterator(LOCKSTEP_FIXTURES_DIR)) {
        const std::string fixture = entry.path().filename().string();
        TempProject p(fixture);
        const std::map<std::string, std::string> before = p.files();
        const std::string text = exported(p);
        // Two exports must be the same bytes.
        EXPECT_EQ(exported(p), text) << fixture;
        const IdentityDocument document = readIdentity(text, "brand.yaml", p.dir());
        EXPECT_EQ(identityYaml(document), text) << fixture;
        EXPECT_TRUE(identityEdits(*open(p), document).edits.empty()) << fixture;
        EXPECT_EQ(differences(p, text), "") << fixture;
        // The JSON form of the same document is applied; it asks for nothing, so no file changes.
        applyFile(p, identityJson(document));
        EXPECT_EQ(p.files(), before) << fixture;
    }
}

// A second brand's file applied, then exported, gives that file back; the
// flavours, languages, listings and targets that followed the rename or the
// new id are set to what the file states.
TEST(IdentityFile, ASecondBrandAppliedExportsAsItsFile)
{
    // Each brand is a fixture plus text substitutions made on its export.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> brands = {
        {"flavoured",
         {{"Courier Dev", "Parcel Dev"},
          {"name: Courier\n", "name: Parcel\n"},
          {"version: 3.1.0", "version: 4.0.0"},
          {"build: \"31\"", "build: \"40\""}}},
        {"languages", {{"Shop", "Market"}, {"La Boutique", "Le Marché"}, {"ja: ショップ", "ja: マーケット"}}},
        {"extensions",
         {{"version: 1.2.3", "version: 2.0.0"},
          {"version: \"1.0\"", "version: 2.0.0"},
          {"build: \"45\"", "build: \"50\""},
          {"build: \"1\"", "build: \"50\""}}},
    };
    for (const auto& [fixture, changes] : brands) {
        TempProject p(fixture);
        std::string brand = exported(p);
        for (const auto& [from, to] : changes)
            brand = replaced(brand, from, to);
        // The flavoured brand also takes a new id, which the export must then show wherever it
        // follows.
        if (fixture == "flavoured")
            brand = replaced(brand, "com.example.courier", "com.example.parcel");
        applyFile(p, brand);
        EXPECT_EQ(exported(p), brand) << fixture;
        EXPECT_EQ(differences(p, brand), "") << fixture;
    }
}

// Targets can only be brought in step with their app: a target's version
// stated as the app's brings the platform's targets in step.
TEST(IdentityFile, ATargetStatedInStepBringsItsPlatformsTargetsInStep)
{
    TempProject p("extensions");
    // The targets' own version 1.0 and build 1 are stated as the app's 1.2.3 and 45.
    const std::string text =
        replaced(exported(p), {{"version: \"1.0\"\n      build: \"1\"", "version: 1.2.3\n      build: \"45\""},
                               {"version: \"1.0\"\n      build: \"1\"", "version: 1.2.3\n      build: \"45\""}});
    applyFile(p, text);
    EXPECT_EQ(exported(p), text);
}

// The icon: the image and layers the icon settings name, by path relative
// to the file; a brand's image applied is then held at the settings' path,
// and the project matches the file.
TEST(IdentityFile, ABrandsIconIsMadeIntoEveryIconAndMatchesAfterwards)
{
    TempProject p("icon-settings-pubspec");
    p.write("assets/icon/icon.jpg", "");
    p.write("assets/icon/icon.png", png(64, 10));
    // The pubspec is repointed from the JPEG to the PNG written above.
    p.replace("pubspec.yaml", "\"assets/icon/icon.jpg\" #", "\"assets/icon/icon.png\" #");
    p.write("assets/icon/foreground.png", png(64, 20));
    // Newlines become '|' so the whole export compares as one line.
    EXPECT_EQ(replaced(exported(p), "\n", "|"),
              "# Lockstep identity, format 1. Image paths are relative to this file's folder.|format: 1|name: "
              "Garden|id: org.garden.app|version: 2.0.1|build: \"7\"|icon:|  source: assets/icon/icon.png|  "
              "foreground: assets/icon/foreground.png|  background: \"#1B5E20\"|");

    p.write("brand/icon.png", png(1024, 200));
    const std::string brand = replaced(
        exported(p), {{"source: assets/icon/icon.png", "source: brand/icon.png"}, {"\"#1B5E20\"", "\"#336699\""}});
    EXPECT_EQ(differences(p, brand),
              "icon icon.source: brand/icon.png / assets/icon/icon.png @8\nicon icon.background: #336699 / #1B5E20 "
              "@10\n");
    applyFile(p, brand);
    EXPECT_EQ(differences(p, brand), "");
    // After applying, the path the settings name holds the brand image's bytes.
    EXPECT_EQ(p.read("assets/icon/icon.png"), p.read("brand/icon.png"));
}

// Without icon settings, each platform's current icon stands in the file;
// a brand's image there is made into every icon.
TEST(IdentityFile, WithoutIconSettingsTheCurrentIconsStandInTheFile)
{
    TempProject p("shop");
    p.write("android/app/src/main/res/mipmap-mdpi/ic_launcher.png", png(48, 10));
    // Two densities of the launcher icon; the export names the xxxhdpi one.
    p.write("android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.png", png(192, 10));
    const std::string text = exported(p);
    EXPECT_NE(text.find("icon:\n  current:\n    android: android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.png\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(identityEdits(*open(p), readIdentity(text, "brand.yaml", p.dir())).edits.empty());

    p.write("brand/icon.png", png(1024, 200));
    const std::string brand =
        replaced(text, "android: android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.png", "android: brand/icon.png");
    const IdentityEdits edits = identityEdits(*open(p), readIdentity(brand, "brand.yaml", p.dir()));
    // A single AppIconEdit, carrying the brand image as an absolute path.
    ASSERT_EQ(edits.edits.size(), 1u);
    EXPECT_EQ(std::get<AppIconEdit>(edits.edits.front()).iconPath, (p.dir() / "brand/icon.png").string());
}

// check --against's differences after an outside edit: each value the file
// states that the project no longer holds, where the file states it.
TEST(IdentityFile, AnOutsideEditIsNamedByPlatformKeyExpectedAndFound)
{
    TempProject p("languages");
    const std::string text = exported(p);
    p.replace("android/app/src/main/res/values-de/strings.xml", ">Shop<", ">Laden<");
    p.replace("pubspec.yaml", "1.2.3+4", "1.2.4+4");
    p.replace("ios/fastlane/metadata/en-US/name.txt", "Shop", "Shop!");
    // Each line gives the file's value, then the project's, then the file line that states it.
    EXPECT_EQ(differences(p, text), "pubspec version: 1.2.3 / 1.2.4 @5\n"
                                    "android translations.de: Shop / Laden @9\n"
                                    "ios listings.en-US: Shop / Shop! @22\n");
}

// Text a plain scalar would read otherwise is quoted, and reads back as itself.
TEST(IdentityFile, TextThatLooksLikeOtherYamlReadsBackAsWritten)
{
    IdentityDocument document;
    // Each name would read as something else as a plain scalar: booleans, null, numbers, a leading
    // dash, comment marks, colons, outer spaces, quotes, braces, a non-ASCII letter and a
    // backslash.
    const std::vector<std::string> names = {"yes",      "No",   "null",  "~",      "45",     "1.0",
                                            "-dev",     ".inf", "12:30", "a: b",   "C# app", "x #y",
                                            " padded ", "#1",   "'q'",   "\"dq\"", "{Beta}", "Caf\u00e9 \\ co",
                                            "key:"};
    for (size_t i = 0; i < names.size(); ++i)
        document.translations[SupportedPlatform::android]["l" + std::to_string(10 + i)] = {names[i]};
    // "yes" as a key must be quoted too.
    document.translations[SupportedPlatform::android]["yes"] = {"key"};
    const std::string yaml = identityYaml(document);
    const IdentityDocument read = readIdentity(yaml, "brand.yaml", ".");
    EXPECT_EQ(identityYaml(read), yaml);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(read.translations.at(SupportedPlatform::android).at("l" + std::to_string(10 + i)).value, names[i])
            << yaml;
    // The JSON form reads back to the same document, so it exports to the same YAML.
    EXPECT_EQ(identityYaml(readIdentity(identityJson(document), "brand.json", ".")), yaml);
}

// What a file may not hold is refused with the file, line and column.
TEST(IdentityFile, BadFilesAreRefusedWithFileLineAndColumn)
{
    TempProject p;
    p.write("icon.png", png(16, 1));
    // Columns are 1-based at the offending text: in "  android: com.1shop" the value starts after
    // 11 characters, at column 12.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"format: 1\nnam: Shop\n",
         "brand.yaml:2:1: unknown key 'nam' in the file (it takes format, name, names, id, ids, version, build, "
         "versions, translations, listings, flavours, targets, icon)"},
        {"names: Shop\n", "brand.yaml:1:8: names takes keys under it, not a value (\"Shop\")"},
        {"names:\n  ios:\n    de: Shop\n", "brand.yaml:3:5: names.ios takes text, not keys under it"},
        {"names:\n  tvos: Shop\n",
         "brand.yaml:2:3: unknown platform 'tvos' in names (the platforms are android, ios, macos, web, windows, "
         "linux)"},
        {"ids:\n  android: com.1shop\n",
         "brand.yaml:2:12: ids.android \"com.1shop\": must be two or more names joined by dots, each a letter "
         "followed by letters, digits or underscores, like com.example.app"},
        {"ids:\n  web: com.shop\n", "brand.yaml:2:8: Web has no application id"},
        {"icon:\n  source: brand/icon.png\n",
         "brand.yaml:2:11: icon.source brand/icon.png is not there (no such file beside the identity file)"},
        {"icon:\n  source: ../icon.png\n",
         "brand.yaml:2:11: icon.source ../icon.png is outside the folder of the file; image paths are relative to "
         "it and stay inside it"},
        {"icon:\n  background: \"#12345\"\n",
         "brand.yaml:2:15: icon.background \"#12345\" is no colour: write #RRGGBB"},
        {"format: 2\n", "brand.yaml:1:9: format 2 is not one this Lockstep reads (it reads format 1)"},
        {"name: [Shop]\n",
         "brand.yaml:1:7: '[' starts a YAML form an identity file does not take (lists, flow collections, anchors, "
         "aliases, tags, block scalars): write plain or quoted text, one key a line"},
        {"names:\n  - Shop\n", "brand.yaml:2:3: a list item: an identity file holds keys and values, one a line"},
        {"name: Shop\nname: Mart\n", "brand.yaml:2:1: 'name' is given twice (first on line 1)"},
        {"name: \"Shop\n", "brand.yaml:1:7: the quoted text does not end on its line"},
        {"name:\tShop\n", "brand.yaml:1:1: expected a key and a colon (KEY: VALUE)"},
        {"name: Shop\n\tid: x\n", "brand.yaml:2:1: a tab indents this line; YAML indents with spaces"},
        {"name: Shop\n  id: x\n",
         "brand.yaml:2:3: this line is indented more than the key before it, which holds a value already"},
        {"name: \"\"\n", "brand.yaml:1:7: name cannot be empty"},
        {"{\n  \"name\": \"Shop\",\n  \"build\": 45\n}\n", "brand.yaml:3:12: build takes text, not a number"},
        {"{\n  \"flavours\": {\"android\": {\"dev\": {\"suffix\": \".dev\"}}}\n}\n",
         "brand.yaml:2:36: unknown key 'suffix' in flavours.android.dev (it takes id, id-suffix, name, "
         "version-suffix)"},
        {"{\"name\": \"Shop\",}\n",
         "brand.yaml:1:17: not valid JSON: a key in double quotes is expected (a file that starts with '{' is read "
         "as JSON)"},
        {"{\n  \"name\": \"Shop\"\n  \"id\": \"com.shop\"\n}\n",
         "brand.yaml:3:3: not valid JSON: ',' or '}' is expected (a file that starts with '{' is read as JSON)"},
        {"{\"name\": \"Shop\"",
         "brand.yaml:1:16: not valid JSON: the text ends where ',' or '}' is expected (a file that starts with '{' "
         "is read as JSON)"},
        {"{\"name\": \"Sh\\u00\"}",
         "brand.yaml:1:13: not valid JSON: \\u is followed by four hexadecimal digits (a file that starts with '{' "
         "is read as JSON)"},
        {"{\"x\": " + std::string(70, '[') + std::string(70, ']') + "}",
         "brand.yaml:1:71: not valid JSON: nested deeper than 64 levels (a file that starts with '{' is read as "
         "JSON)"},
    };
    // Every case must throw; "(accepted)" would fail the comparison.
    for (const auto& [text, message] : cases)
        EXPECT_EQ(refusal([&] { readIdentity(text, "brand.yaml", p.dir()); }), message) << text;
}

// An image whose name only starts with two dots is inside the file's folder.
TEST(IdentityFile, AnImageNamedWithLeadingDotsIsInsideTheFilesFolder)
{
    TempProject p;
    // "..icon.png" is a file name in the folder, not a step up to the parent.
    p.write("..icon.png", png(16, 1));
    const IdentityDocument document = readIdentity("icon:\n  source: ..icon.png\n", "brand.yaml", p.dir());
    ASSERT_TRUE(document.icon && document.icon->source);
    EXPECT_EQ(document.icon->source->value, "..icon.png");
}

// What a project cannot take is refused before anything is written, where the file states it.
TEST(IdentityFile, ValuesTheProjectCannotTakeAreRefusedWhereTheFileStatesThem)
{
    // These texts read without error; only identityEdits, checking them against the fixture,
    // refuses them.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"languages", "translations:\n  android:\n    it: Negozio\n",
         "brand.yaml:3:9: no language it on Android (it has de, fr, pt-BR)"},
        {"languages", "names:\n  windows: Shop\n", "brand.yaml:2:12: the project has no windows folder"},
        {"flavoured", "flavours:\n  android:\n    qa:\n      name: Courier QA\n",
         "brand.yaml:3:5: no flavour qa on Android (it has dev, beta, partner, prod, debug)"},
        {"extensions", "targets:\n  ios:\n    Widget:\n      version: 3.0.0\n",
         "brand.yaml:4:16: the version 3.0.0 of Widget is neither the app's (1.2.3) nor the target's own (1.0): an "
         "embedded target can only be brought in step with its app"},
        {"extensions", "targets:\n  ios:\n    Widget:\n      id: com.example.other.Widget\n",
         "brand.yaml:4:11: the id of Widget follows the app's id, its suffix kept: it is com.example.habits.Widget, "
         "and cannot be set on its own"},
        {"extensions", "targets:\n  ios:\n    Widget:\n      version: 1.2.3\n      build: \"1\"\n",
         "brand.yaml:5:14: bringing the iOS targets in step with the app gives Widget the build 45, not 1: the "
         "targets of a platform are brought in step together"},
        {"extensions", "version: 2.0.0\ntargets:\n  ios:\n    Widget:\n      version: \"1.0\"\n",
         "brand.yaml:5:16: the version 1.0 of Widget follows the app's, to 2.0.0, and cannot stay as it was: state "
         "2.0.0"},
        {"languages", "listings:\n  android:\n    en-US: A name far longer than thirty characters\n",
         "brand.yaml:3:12: cannot write title \"A name far longer than thirty characters\" to "
         "fastlane/metadata/android/en-US/title.txt: a store listing's name is at most 30 characters, and this is "
         "40"},
        {"quoted", "id: com.example.quoted_app\n",
         "brand.yaml:1:5: \"com.example.quoted_app\" cannot be the iOS id: can hold only letters A to Z, digits, "
         "hyphens and dots"},
    };
    for (const auto& [fixture, text, message] : cases) {
        TempProject p(fixture);
        // Reading succeeds here; the refusal must come from identityEdits.
        const IdentityDocument document = readIdentity(text, "brand.yaml", p.dir());
        EXPECT_EQ(refusal([&] { identityEdits(*open(p), document); }), message) << text;
    }
}
