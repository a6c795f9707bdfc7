/*
 * Exercises AppBuildGradle, which reads the application id, version code, version name and
 * optionally a resValue label from a Kotlin or Groovy app build script. It then applies edits as
 * new records and checks whether values would read back and build. A record is loaded from a
 * shared const string, queried through its accessors, and edited with a Changes value; edit()
 * returns another record whose updatedContent() is the script with only the changed values
 * replaced. Most tests close the loop by running readBackProblems on that text or reloading it and
 * comparing the values. The last tests join the records of flavour scripts through
 * sharedScriptValues.
 */
#include "error.h"
#include "fs/access/app_build_gradle.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {

// Wraps the text in the shared const string that fromKts takes, so each test can pass a plain
// literal to the Kotlin reader.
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

// Unquoted values are returned as written, not resolved, and the trailing comment and CRLF ends
// never leak into a value.
TEST(AppBuildGradle, ReadsReferencesToThePubspec)
{
    const auto record = load(fromPubspec);
    EXPECT_EQ(record->appId(), "com.example.shop");
    EXPECT_EQ(record->versionCode(), "flutter.versionCode");
    EXPECT_EQ(record->versionName(), "flutter.versionName");
    // The raw form matches the decoded one here only because the value is unquoted; for a quoted
    // literal the raw form keeps its quotes, as newRawVersionName shows later.
    EXPECT_EQ(record->rawVersionName(), "flutter.versionName");
    EXPECT_TRUE(record->isVersionCodeFromPubspec());
    EXPECT_TRUE(record->isVersionNameFromPubspec());
}

// The value ends where the blanks before a trailing comment begin, so a rewrite keeps those
// blanks, one or two, and the comment exactly.
TEST(AppBuildGradle, TheBlanksBeforeATrailingCommentAreNotPartOfTheValueAndStay)
{
    const auto record = load("applicationId = \"a.b\"\n"
                             "versionCode = flutter.versionCode // from pubspec\n"
                             "versionName = \"1.0\"  // shown with quotes\n");
    EXPECT_EQ(record->versionCode(), "flutter.versionCode");
    EXPECT_TRUE(record->isVersionCodeFromPubspec());
    EXPECT_EQ(record->versionName(), "1.0");
    // The new version name is quoted because the old one was, while the bare reference in
    // versionCode is replaced by a bare number.
    EXPECT_EQ(record->edit({.versionCode = "3", .versionName = "2.0"})->updatedContent(),
              "applicationId = \"a.b\"\n"
              "versionCode = 3 // from pubspec\n"
              "versionName = \"2.0\"  // shown with quotes\n");
}

TEST(AppBuildGradle, EditsOneLineEachAndKeepsEveryOtherByte)
{
    // The second edit builds on the first, so the record carries both the new id and the new code;
    // versionName was never edited and stays unset.
    const auto record = load(fromPubspec)->edit({.appId = "com.example.store"})->edit({.versionCode = "12"});
    EXPECT_EQ(record->newAppId(), "com.example.store");
    EXPECT_EQ(record->newVersionCode(), "12");
    EXPECT_FALSE(record->newVersionName());
    // Pubspec origin is judged on the loaded values, so it stays true although the pending version
    // code is a plain 12.
    EXPECT_TRUE(record->isVersionCodeFromPubspec()) << "judged on the values as read";
    // Only the two value spans change: CRLF ends, the id's comment and the missing final newline
    // all survive.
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
        // The whole script is compared so that any stray change to the other lines fails too.
        EXPECT_EQ(edited->updatedContent(), "defaultConfig {\n"
                                            "    applicationId = \"com.example.shop\"\n"
                                            "    versionCode = 7\n" +
                                                std::string(c.line) + "\n}\n");
        // Each written form must read back without problems and decode to exactly the value shown,
        // closing the round trip.
        EXPECT_TRUE(edited->readBackProblems(edited->updatedContent()).empty());
        EXPECT_EQ(load(edited->updatedContent())->versionName(), c.shown);
    }
}

TEST(AppBuildGradle, AnUneditedVersionNameIsWrittenAsItStood)
{
    // Shown decoded; written back with its own quotes and escapes.
    for (const char* line :
         {R"(versionName = "1.0-\$rc")", R"(versionName = "flutter.versionName")", R"(versionName = "1.0-\u0041")"}) {
        SCOPED_TRACE(line);
        const std::string text = "applicationId = \"a.b\"\nversionCode = 1\n" + std::string(line) + "\n";
        const auto loaded = load(text);
        // Only the id differs from what was loaded, so only the id's line may change.
        const auto edited = loaded->edit({.appId = "a.c", .versionName = loaded->versionName()});
        EXPECT_EQ(edited->updatedContent(), "applicationId = \"a.c\"\nversionCode = 1\n" + std::string(line) + "\n");
    }
    // Reading decodes the \$ escape to a plain $.
    EXPECT_EQ(load("applicationId = \"a\"\nversionCode = 1\nversionName = \"1.0-\\$rc\"")->versionName(), "1.0-$rc");
}

// The third line feeds versionName only, so its versionCode is ignored and the code is read as 4
// from the fourth line; the edit likewise rewrites that fourth line.
TEST(AppBuildGradle, EachLineFeedsTheFirstSettingItHoldsInScanOrder)
{
    // A commented-out assignment is neither read nor rewritten.
    // A line that holds two settings feeds only the first of them.
    const auto record = load("// applicationId = \"old.id\"\n"
                             "applicationId = \"com.example.shop\"\n"
                             "versionName = \"1.0\"; versionCode = 3\n"
                             "versionCode = 4\n")
                            ->edit({.appId = "new.id", .versionCode = "5"});
    EXPECT_EQ(record->loadedAppId(), "com.example.shop");
    EXPECT_EQ(record->loadedVersionCode(), "4");
    EXPECT_EQ(record->updatedContent(), "// applicationId = \"old.id\"\n"
                                        "applicationId = \"new.id\"\n"
                                        "versionName = \"1.0\"; versionCode = 3\n"
                                        "versionCode = 5\n");
}

// Load failures throw Error: a setting never found is named with the file's path, and a key whose
// value cannot be read is reported with its 1-based line number and the whole line's text.
TEST(AppBuildGradle, FailsNamingTheFirstSettingMissing)
{
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             // With nothing found, applicationId is the one named; a key such as
             // applicationIdSuffix does not count as applicationId.
             Case{"", "android/app/build.gradle.kts: applicationId not found"},
             Case{"applicationIdSuffix = \".b\"\nversionCode = 1\nversionName = \"1\"",
                  "android/app/build.gradle.kts: applicationId not found"},
             Case{"applicationId = \"a.b\"\nversionCode = 1\n", "android/app/build.gradle.kts: versionName not found"},
             // A line feeds one setting: the key is there, its value is not read.
             Case{"applicationId = \"a.b\"; versionCode = 1\nversionName = \"1\"",
                  "android/app/build.gradle.kts line 1: versionCode holds no value that can be read there: "
                  "applicationId = \"a.b\"; versionCode = 1"},
             Case{"applicationId = \"a.b\"\nversionCode =\nversionName = \"1\"",
                  "android/app/build.gradle.kts line 2: versionCode holds no value that can be read there: versionCode "
                  "="},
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

// An edit that changes nothing, whether empty or equal to the loaded values, returns the very same
// record pointer, and an edited record shares the loaded content instead of holding its own.
TEST(AppBuildGradle, EditReturnsTheSameRecordWhenNothingChangesAndSharesTheContent)
{
    const auto loaded = load(literal);
    EXPECT_EQ(loaded->edit({}), loaded);
    EXPECT_EQ(loaded->edit({.appId = "com.example.shop", .versionCode = "7", .versionName = "1.2.3"}), loaded);
    const auto edited = loaded->edit({.versionName = "2.0.0"});
    EXPECT_EQ(edited->sharedContent(), loaded->sharedContent());
    // The raw new value is the text that goes into the script, quotes included.
    EXPECT_EQ(edited->newRawVersionName(), "\"2.0.0\"");
    const auto back = edited->edit({.versionName = "1.2.3"});
    // Editing a value back to what was loaded leaves the record unmodified and its output byte for
    // byte the input.
    EXPECT_FALSE(back->isModified());
    EXPECT_EQ(back->updatedContent(), literal);
}

// Each bad value must be caught both by problems(), the check made on the changes alone, and by
// readBackProblems(), which reads the written text again, and both must give one problem with the
// same setting, source, key and reason.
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
             Case{
                 {.versionName = "1.0/2"}, Setting::visibleVersion, "versionName", "cannot contain a comma or a slash"},
         }) {
        SCOPED_TRACE(c.reason);
        const auto edited = loaded->edit(c.changes);
        // The two lists come from different checks, so agreement between them is part of what is
        // tested.
        for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].setting, c.setting);
            EXPECT_EQ(problems[0].source, SettingSource::android);
            EXPECT_EQ(problems[0].key, c.key);
            EXPECT_EQ(problems[0].reason, c.reason);
        }
    }
    // A message reads "cannot write <key> "<value>" to <path>: <reason>".
    EXPECT_EQ(loaded->edit({.versionCode = "1,2"})->problems()[0].message(),
              "cannot write versionCode \"1,2\" to android/app/build.gradle.kts: cannot contain a comma or a slash");
    // An empty version name is accepted although an empty id or version code is not.
    EXPECT_TRUE(loaded->edit({.appId = "a.x", .versionCode = "8", .versionName = ""})->problems().empty());
    // Values that read back well but that no build takes.
    const auto unbuildable =
        loaded->edit({.appId = "com.$x", .versionCode = "1; applicationId = \"evil\""})->problems();
    ASSERT_EQ(unbuildable.size(), 2u);
    EXPECT_EQ(
        unbuildable[0].message(),
        "cannot write applicationId \"com.$x\" to android/app/build.gradle.kts: must be two or more names joined by "
        "dots, each a letter followed by letters, digits or underscores, like com.example.app");
    EXPECT_EQ(unbuildable[1].reason, "must be a whole number from 1 to 2100000000");
    // A bare name no script defines fails the build; references stay.
    EXPECT_EQ(loaded->edit({.versionCode = "abc"})->problems().at(0).reason,
              "must be a whole number from 1 to 2100000000, or a reference such as flutter.versionCode");
    for (const char* reference : {"flutter.versionCode", "flutterVersionCode", "project.ext.code"})
        EXPECT_TRUE(loaded->edit({.versionCode = reference})->problems().empty()) << reference;
}

// In this script versionCode comes first; the reason reported is the number rule, not the effect
// of the written assignment on the scan.
TEST(AppBuildGradle, AValueThatAnEarlierSettingWouldTakeIsAProblem)
{
    // The version code comes first: written there, an application id would
    // feed the application id and leave the version code unfound.
    const auto loaded = load("versionCode = 1\napplicationId = \"a.b\"\nversionName = \"1\"\n");
    // (No build takes such a version code either, which is what is said.)
    const auto edited = loaded->edit({.versionCode = "applicationId = \"x\""});
    for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].key, "versionCode");
        EXPECT_EQ(problems[0].reason, "must be a whole number from 1 to 2100000000");
    }
}

TEST(AppBuildGradle, AValueWhoseQuotesChangeHowTheRestReadsIsAProblemToTheCheapCheckToo)
{
    // Text no real script holds: an unquoted version name with a raw string's
    // quotes in it, which hide a comment opener further down. Replaced, the
    // quotes go, the comment swallows the id, and the save would refuse:
    // so must the check made at each keystroke.
    const auto loaded = load("versionCode = 1\nversionName = v\"\"\"x\n/*\"\"\"\napplicationId = \"a.b\"\n");
    const auto edited = loaded->edit({.versionName = "2"});
    EXPECT_FALSE(edited->readBackProblems(edited->updatedContent()).empty());
    EXPECT_FALSE(edited->problems().empty());
}

namespace {

// Like load, but through the Groovy reader.
std::shared_ptr<const AppBuildGradle> loadGroovy(std::string text)
{
    return AppBuildGradle::fromGroovy(std::make_shared<const std::string>(std::move(text)));
}

// An older template: versions through local properties, flavours with an
// application id suffix and an id of their own, a comment that names a key.
const std::string olderTemplate = "def flutterVersionCode = localProperties.getProperty('flutter.versionCode')\n"
                                  "if (flutterVersionCode == null) {\n"
                                  "    flutterVersionCode = '1'\n"
                                  "}\n"
                                  "android {\n"
                                  "    defaultConfig {\n"
                                  "        // versionName and versionCode come from the pubspec\n"
                                  "        applicationId \"com.example.app\"\n"
                                  "        minSdkVersion flutter.minSdkVersion\n"
                                  "        versionCode flutterVersionCode.toInteger()\n"
                                  "        versionName flutterVersionName\n"
                                  "    }\n"
                                  "    productFlavors {\n"
                                  "        dev {\n"
                                  "            applicationIdSuffix \".dev\"\n"
                                  "            versionNameSuffix \"-dev\"\n"
                                  "        }\n"
                                  "        demo {\n"
                                  "            applicationId \"com.example.demo\"\n"
                                  "        }\n"
                                  "    }\n"
                                  "}\n";

}  // namespace

// The commented line naming keys is skipped, applicationIdSuffix is not the id, and the
// defaultConfig id, coming before the demo flavour's, is the one read.
TEST(AppBuildGradle, ReadsAGroovyScriptFromAnOlderTemplate)
{
    const auto record = loadGroovy(olderTemplate);
    EXPECT_EQ(record->language(), AppBuildGradle::Language::groovy);
    EXPECT_EQ(record->path(), "android/app/build.gradle");
    EXPECT_EQ(record->appId(), "com.example.app");
    EXPECT_EQ(record->versionCode(), "flutterVersionCode.toInteger()");
    EXPECT_EQ(record->versionName(), "flutterVersionName");
    EXPECT_TRUE(record->isVersionCodeFromPubspec());
    EXPECT_TRUE(record->isVersionNameFromPubspec());

    const auto edited = record->edit({.appId = "com.example.shop", .versionCode = "3"});
    std::string expected = olderTemplate;
    // 17 is the length of "com.example.app" with its two quotes.
    expected.replace(expected.find("\"com.example.app\""), 17, "\"com.example.shop\"");
    // 30 is the length of flutterVersionCode.toInteger().
    expected.replace(expected.find("flutterVersionCode.toInteger()"), 30, "3");
    EXPECT_EQ(edited->updatedContent(), expected);
    EXPECT_TRUE(edited->problems().empty());
    EXPECT_TRUE(edited->readBackProblems(expected).empty());
}

// Groovy values keep the line's own form: with or without =, single or double quotes, so an
// apostrophe is escaped as \' in single quotes and $ as \$ in double quotes.
TEST(AppBuildGradle, GroovyValuesAreWrittenInTheScriptsOwnForm)
{
    struct Case {
        const char* name;
        std::string text;
        AppBuildGradle::Changes changes;
        std::string updated;
    };
    const Case cases[] = {
        {"with =, single quotes",
         "applicationId = 'a.b'\nversionCode = 1\nversionName = '1.0'\n",
         {.appId = "c.d", .versionName = "it's 2"},
         "applicationId = 'c.d'\nversionCode = 1\nversionName = 'it\\'s 2'\n"},
        {"without =, double quotes, comments",
         "applicationId \"a.b\" // id\r\nversionCode 12 // note\r\n"
         "versionName \"1.2.3\"\r\n",
         {.versionCode = "13", .versionName = "1.0 $x"},
         "applicationId \"a.b\" // id\r\nversionCode 13 // note\r\nversionName \"1.0 \\$x\"\r\n"},
        {"a reference takes the application id's quotes",
         "applicationId 'a.b'\nversionCode 1\nversionName flutterVersionName",
         {.versionName = "2.0.0"},
         "applicationId 'a.b'\nversionCode 1\nversionName '2.0.0'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto edited = loadGroovy(c.text)->edit(c.changes);
        EXPECT_EQ(edited->updatedContent(), c.updated);
        EXPECT_TRUE(edited->problems().empty());
        EXPECT_TRUE(edited->readBackProblems(c.updated).empty());
        // Reloading the written script must give the same values the edited record reports.
        const auto again = loadGroovy(c.updated);
        EXPECT_EQ(again->appId(), edited->appId());
        EXPECT_EQ(again->versionName(), edited->versionName());
        EXPECT_EQ(again->versionCode(), edited->versionCode());
    }
}

// What counts as coming from the pubspec depends on the language: Kotlin takes
// flutterVersionCode.toInt() but not .toInteger(), Groovy takes .toInteger() and
// flutter.versionCode but not a bare flutterVersionCode.
TEST(AppBuildGradle, ValuesTakenFromThePubspecInEitherLanguage)
{
    struct Case {
        AppBuildGradle::Language language;
        const char* versionCode;
        const char* versionName;
        bool fromPubspec;
    };
    for (const Case& c : {
             Case{AppBuildGradle::Language::kotlin, "flutterVersionCode.toInt()", "flutterVersionName", true},
             Case{AppBuildGradle::Language::kotlin, "flutterVersionCode.toInteger()", "flutterVersionName", false},
             Case{AppBuildGradle::Language::groovy, "flutterVersionCode.toInteger()", "flutter.versionName", true},
             Case{AppBuildGradle::Language::groovy, "flutter.versionCode", "flutterVersionName", true},
             Case{AppBuildGradle::Language::groovy, "flutterVersionCode", "versionNameOf(x)", false},
         }) {
        SCOPED_TRACE(c.versionCode);
        const std::string text = "applicationId = \"a.b\"\nversionCode = " + std::string(c.versionCode) +
                                 "\nversionName = " + c.versionName + "\n";
        const auto record = c.language == AppBuildGradle::Language::kotlin ? load(text) : loadGroovy(text);
        EXPECT_EQ(record->isVersionCodeFromPubspec(), c.fromPubspec);
        // Either flutterVersionName or flutter.versionName marks the version name as from the
        // pubspec in both languages; versionNameOf(x) is the only case that does not.
        EXPECT_EQ(record->isVersionNameFromPubspec(), std::string(c.versionName) != "versionNameOf(x)");
    }
}

TEST(AppBuildGradle, GroovyFailuresAndProblemsNameTheGroovyScript)
{
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{"", "android/app/build.gradle: applicationId not found"},
             Case{"applicationIdSuffix \".b\"\nversionCode 1\nversionName \"1\"",
                  "android/app/build.gradle: applicationId not found"},
             Case{"applicationIdSuffix \".dev\"\napplicationId 'a.b'\nversionName \"1\"\nversionCodeSuffix 2",
                  "android/app/build.gradle: versionCode not found"},
         }) {
        SCOPED_TRACE(c.text);
        try {
            loadGroovy(c.text);
            ADD_FAILURE() << "loaded";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }

    struct ProblemCase {
        AppBuildGradle::Changes changes;
        const char* key;
        const char* reason;
    };
    // Groovy rules differ from Kotlin's: a quote of the line's own kind is refused in the id, a
    // trailing blank in the code, and a semicolon as well as a comma or slash in the version name.
    const auto loaded = loadGroovy("applicationId 'a.b'\nversionCode 1\nversionName \"1.0\"\n");
    for (const ProblemCase& c : {
             ProblemCase{{.appId = "a'b"}, "applicationId", "cannot contain '"},
             ProblemCase{{.versionCode = "8 "}, "versionCode", "cannot end with a blank"},
             ProblemCase{{.versionName = "1;2"}, "versionName", "cannot contain a comma, a semicolon or a slash"},
         }) {
        SCOPED_TRACE(c.reason);
        const auto edited = loaded->edit(c.changes);
        for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
            ASSERT_EQ(problems.size(), 1u);
            // Problems carry the Groovy path in their file field.
            EXPECT_EQ(problems[0].file, "android/app/build.gradle");
            EXPECT_EQ(problems[0].key, c.key);
            EXPECT_EQ(problems[0].reason, c.reason);
        }
    }
}

// withLabelString picks the resValue whose name is given; a label set in defaultConfig is decoded
// for display and rewritten in the line's own quotes, so Tom's $5 becomes "Tom's \$5" in double
// quotes and 'Tom\'s $5' in single ones.
TEST(AppBuildGradle, ALabelSetByResValueInTheDefaultConfigIsShownAndWrittenInTheLinesOwnForm)
{
    struct Case {
        AppBuildGradle::Language language;
        const char* line;     // the default config's resValue, as read
        const char* shown;    // what it shows
        const char* written;  // the line after a rename to Tom's $5 "Cafe"
    };
    const std::string id = "applicationId = \"a.b\"\nversionCode = 1\nversionName = \"1\"\n";
    for (const Case& c : {
             Case{AppBuildGradle::Language::kotlin, "    resValue(\"string\", \"app_name\", \"Ledger\") // launcher",
                  "Ledger", "    resValue(\"string\", \"app_name\", \"Tom's \\$5\") // launcher"},
             Case{AppBuildGradle::Language::kotlin, "resValue(\"string\",\"app_name\",\"A \\\"B\\\" \\$\")",
                  "A \"B\" $", "resValue(\"string\",\"app_name\",\"Tom's \\$5\")"},
             Case{AppBuildGradle::Language::groovy, "  resValue \"string\", \"app_name\", \"Ledger\"", "Ledger",
                  "  resValue \"string\", \"app_name\", \"Tom's \\$5\""},
             Case{AppBuildGradle::Language::groovy, "  resValue 'string', 'app_name', 'It\\'s $'", "It's $",
                  "  resValue 'string', 'app_name', 'Tom\\'s $5'"},
         }) {
        SCOPED_TRACE(c.line);
        const std::string text = "defaultConfig {\n" + id + c.line + "\n}\n";
        const auto read =
            AppBuildGradle::read(c.language, "android/app/build.gradle", std::make_shared<const std::string>(text))
                ->withLabelString("app_name");
        ASSERT_TRUE(read->hasLabel());
        EXPECT_EQ(read->label(), c.shown);
        EXPECT_FALSE(read->labelReadOnly());
        const auto renamed = read->edit({.label = "Tom's $5"});
        EXPECT_EQ(renamed->updatedContent(), "defaultConfig {\n" + id + c.written + "\n}\n");
        EXPECT_TRUE(renamed->problems().empty());
        EXPECT_TRUE(renamed->readBackProblems(renamed->updatedContent()).empty());
        // With a label the record holds four values, and an edit to another value keeps the label.
        EXPECT_EQ(renamed->edit({.versionCode = "2"})->values().size(), 4u) << "other edits keep the label";
    }
}

TEST(AppBuildGradle, ALabelOnlyFlavoursSetIsReadOnlyAndOneNothingSetsIsNone)
{
    // The resValue lines below sit only in flavours, never in defaultConfig.
    const std::string versions = "versionCode = 1\nversionName = \"1\"\napplicationId = \"a.b\"\n";
    const auto withLabel = [](const std::string& text) { return load(text)->withLabelString("app_name"); };
    const auto perFlavour =
        withLabel(versions + "productFlavors {\n  create(\"dev\") { resValue(\"string\", \"app_name\", \"L Dev\") }\n"
                             "  create(\"prod\") { resValue(\"string\", \"app_name\", \"L\") }\n}\n");
    ASSERT_TRUE(perFlavour->hasLabel());
    // A label set only per flavour shows as empty and is read-only, with a reason listing each
    // flavour and its value in the order found.
    EXPECT_EQ(perFlavour->label(), "");
    EXPECT_EQ(perFlavour->labelReadOnly(), "set per flavour: dev \"L Dev\", prod \"L\"");
    const auto refused = perFlavour->edit({.label = "X"})->problems();
    ASSERT_EQ(refused.size(), 1u);
    // Editing a read-only label is refused with the read-only reason as the problem's reason.
    EXPECT_EQ(refused[0].reason, *perFlavour->labelReadOnly());

    // A template, another string's resValue, a commented one: none gives the name.
    for (const char* line :
         {"resValue(\"string\", \"app_name\", \"${base} Dev\")", "resValue(\"string\", \"app_title\", \"L\")",
          "// resValue(\"string\", \"app_name\", \"L\")"}) {
        // A template, another resource name or a commented line gives no label at all.
        const auto none = withLabel(versions + line + "\n");
        EXPECT_FALSE(none->hasLabel()) << line;
    }
    // Any resource name can be asked for, not only app_name.
    EXPECT_EQ(load(versions + "resValue(\"string\", \"title\", \"T\")\n")->withLabelString("title")->label(), "T");
}

TEST(AppBuildGradle, ALabelTheResourceCompilerWouldReadOtherwiseIsAProblem)
{
    const auto read = load(literal + "resValue(\"string\", \"app_name\", \"Ledger\")\n")->withLabelString("app_name");
    // Each label is refused for what the resource compiler would make of it, not for whether the
    // script reads it back.
    for (const auto& [name, reason] : std::vector<std::pair<std::string, std::string>>{
             {"", "cannot be empty"},
             {"a\\b", "cannot contain \\ or \": the resource compiler would read them as escapes"},
             {"say \"hi\"", "cannot contain \\ or \": the resource compiler would read them as escapes"},
             {"@string/x", "cannot begin with @ or ?: the resource compiler would read a reference"},
             {"two\nlines", "cannot contain a line break"},
         }) {
        const auto problems = read->edit({.label = name})->problems();
        ASSERT_EQ(problems.size(), 1u) << name;
        EXPECT_EQ(problems[0].setting, Setting::appName);
        EXPECT_EQ(problems[0].reason, reason);
    }
    // A label's message names it as resValue followed by the resource name.
    EXPECT_EQ(read->edit({.label = ""})->problems()[0].message(),
              "cannot write resValue app_name \"\" to android/app/build.gradle.kts: cannot be empty");
}

TEST(AppBuildGradle, TheScriptsOfFlavoursShareTheValuesTheyHaveInCommon)
{
    // Builds a Kotlin flavour script that differs from the others only in its id and version code.
    const auto script = [](const char* path, const std::string& id, const char* code) {
        return AppBuildGradle::read(AppBuildGradle::Language::kotlin, path,
                                    std::make_shared<const std::string>("applicationId = " + id +
                                                                        "\nversionCode = " + code +
                                                                        "\nversionName = flutter.versionName\n"));
    };
    const auto shared = sharedScriptValues({script("android/app/build.gradle.dev.kts", "\"a.b.dev\"", "3"),
                                            script("android/app/build.gradle.prod.kts", "\"a.b\"", "3")});
    ASSERT_EQ(shared.size(), 2u);
    for (const auto& one : shared) {
        // The ids differ, so each record's id is read-only with a reason listing every script's
        // path and value.
        EXPECT_EQ(one->appIdReadOnly(), "differs between the flavours' scripts: android/app/build.gradle.dev.kts "
                                        "\"a.b.dev\", android/app/build.gradle.prod.kts \"a.b\"");
        // The version code and name agree across the scripts, so the values at indices 1 and 2
        // carry no read-only reason.
        EXPECT_FALSE(one->readOnlyReason(1));
        EXPECT_FALSE(one->readOnlyReason(2));
        const auto problems = one->edit({.appId = "x.y", .versionCode = "4"})->problems();
        // A refused id does not block the version code in the same edit.
        ASSERT_EQ(problems.size(), 1u) << "a read-only value refuses an edit, the others take theirs";
        EXPECT_EQ(problems[0].setting, Setting::applicationId);
    }
    // Each record still writes only its own script.
    EXPECT_EQ(shared[1]->edit({.versionCode = "4"})->updatedContent(),
              "applicationId = \"a.b\"\nversionCode = 4\nversionName = flutter.versionName\n");

    // A value one script sets by code is read-only in all, for that reason.
    const auto byCode = sharedScriptValues({script("android/app/build.gradle.dev.kts", "base + \".dev\"", "3"),
                                            script("android/app/build.gradle.prod.kts", "base + \".dev\"", "3")});
    EXPECT_EQ(byCode[1]->appIdReadOnly(), "set by code in android/app/build.gradle.dev.kts");

    // The messages of a flavour's script name it.
    try {
        // The given path is the one errors name; here both version settings are missing and
        // versionName is the one reported.
        AppBuildGradle::read(AppBuildGradle::Language::groovy, "android/app/build.gradle.dev",
                             std::make_shared<const std::string>("applicationId 'a.b'\n"));
        ADD_FAILURE();
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "android/app/build.gradle.dev: versionName not found");
    }
}
