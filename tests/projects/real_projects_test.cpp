// Projects in the forms real ones take: names from string resources, values
// set by code, flavours and configurations, files per configuration. Each
// opens, shows its values, and saves exactly the values changed.
#include "../support/temp_project.h"
#include "error.h"
#include "fs/access/ios_info_plist.h"
#include "project_test_support.h"
#include "projects/disk_changes.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "projects/shown_values.h"

#include <gtest/gtest.h>

using namespace lockstep;
using namespace lockstep::testing;

namespace {

// Paths are relative to the fixture's root. strings is the default-locale resource file that holds
// app_name. manifest is the file an app-name edit targets as android:label, as the refusal
// messages below show.
constexpr const char* strings = "android/app/src/main/res/values/strings.xml";
constexpr const char* manifest = "android/app/src/main/AndroidManifest.xml";

}  // namespace

// The shown name is the resolved text of the string, not the reference. The file holds Tom\'s
// Notes, and undoing the Android escape of the apostrophe gives Tom's Notes.
TEST(NameFromAStringResource, IsShownWithItsTranslations)
{
    TempProject p("translated");
    const ShownValues shown = shownValues(*open(p));
    EXPECT_EQ(shown.appName.of(SupportedPlatform::android), "Tom's Notes");
    EXPECT_FALSE(shown.appName.readOnly(SupportedPlatform::android));
    // Each translation comes with its locale and file. A region sits in the folder name as -r plus
    // the region, so fr-CA is read from values-fr-rCA.
    ASSERT_EQ(shown.localizedNames.size(), 2u);
    EXPECT_EQ(shown.localizedNames[0].locale, "de");
    EXPECT_EQ(shown.localizedNames[0].value.file, "android/app/src/main/res/values-de/strings.xml");
    EXPECT_EQ(shown.localizedNames[0].value.shown, "Toms Notizen");
    EXPECT_EQ(shown.localizedNames[1].locale, "fr-CA");
    EXPECT_EQ(shown.localizedNames[1].value.file, "android/app/src/main/res/values-fr-rCA/strings.xml");
    EXPECT_EQ(shown.localizedNames[1].value.shown, "Notes de Tom & Cie");
}

// A rename rewrites only the default string. The manifest reference and every translation stay
// byte for byte as they were.
TEST(NameFromAStringResource, ARenameWritesTheStringAndKeepsTheReferenceAndTranslations)
{
    TempProject p("translated");
    const std::string before = p.read(strings);
    const std::string manifestBefore = p.read(manifest);
    const std::string german = p.read("android/app/src/main/res/values-de/strings.xml");
    // The new name holds each character strings.xml escapes: the apostrophe and quotes take a
    // backslash, and <, > and & become &lt;, &gt; and &amp;. An @ past the first character stays
    // as typed.
    auto project = applyEdit(*open(p), AppNameEdit{"Tom's \"Best\" <Notes> & @more", SupportedPlatform::android});
    // A pending problem would make the save throw, so the edit is checked clean first.
    ASSERT_EQ(firstProblem(*project), "(none)");
    const auto reloaded = saveProject(*project);
    ASSERT_TRUE(reloaded);
    // replaced fails the test if the old escaped text is missing, so this also checks where the
    // name was stored. Everything else in the file must stay the same.
    EXPECT_EQ(p.read(strings),
              replaced(before, {{">Tom\\'s Notes<", ">Tom\\'s \\\"Best\\\" &lt;Notes&gt; &amp; @more<"}}));
    EXPECT_EQ(p.read(manifest), manifestBefore);
    EXPECT_EQ(p.read("android/app/src/main/res/values-de/strings.xml"), german);
    // After reloading, the value reads back unescaped, equal to what was typed.
    EXPECT_EQ(shownValues(*reloaded).appName.of(SupportedPlatform::android), "Tom's \"Best\" <Notes> & @more");
}

TEST(NameFromAStringResource, ThatNoResourceFileDefinesIsReadOnlyWithTheReason)
{
    // Each case stops app_name from resolving to one readable line. The name then shows as the raw
    // reference, and readOnly equals the case's reason text.
    struct Case {
        const char* name;
        std::function<void(const TempProject&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"set by resValue from code",
         [](const TempProject& p) {
             // With the default strings file gone, the only definition left is the resValue added
             // after the script's versionCode line.
             p.remove("android/app/src/main/res/values/strings.xml");
             p.replace("android/app/build.gradle", "versionCode 12",
                       "versionCode 12\n        resValue \"string\", \"app_name\", \"${brand} Notes\"");
         },
         "set by resValue in android/app/build.gradle"},
        {"set at build time", [](const TempProject& p) { p.remove("android/app/src/main/res/values/strings.xml"); },
         "no file in android/app/src/main/res/values defines app_name"},
        {"written over two lines",
         [](const TempProject& p) { p.replace(strings, "translatable=\"true\">", "translatable=\"true\">\r\n"); },
         "the string app_name in android/app/src/main/res/values/strings.xml is not written on one line"},
    };
    // A fresh fixture copy per case, so one case's change never carries into the next.
    for (const Case& c : cases) {
        TempProject p("translated");
        c.change(p);
        const auto project = open(p);
        const ShownValues shown = shownValues(*project);
        EXPECT_EQ(shown.appName.of(SupportedPlatform::android), "@string/app_name") << c.name;
        EXPECT_EQ(shown.appName.readOnly(SupportedPlatform::android), c.reason) << c.name;
        // An edit of a read-only value does not throw. It yields a project whose first problem
        // names the manifest and ends with the same reason.
        const auto edited = applyEdit(*project, AppNameEdit{"Notes", SupportedPlatform::android});
        EXPECT_EQ(firstProblem(*edited),
                  "cannot write android:label \"Notes\" to " + std::string(manifest) + ": " + c.reason)
            << c.name;
    }
}

TEST(ApplicationIdSetByCode, ANameDefinedByAStringIsShownAndWrittenAtItsDefinition)
{
    // In both cases applicationId comes from a variable defined by a string literal. The shown id
    // is that literal, and an edit rewrites the definition while leaving the applicationId line as
    // it was.
    struct Case {
        const char* name;
        const char* file;
        const char* script;  // empty: the fixture's own
        const char* definitionBefore;
        const char* definitionAfter;
    };
    const Case cases[] = {
        {"Groovy def", "android/app/build.gradle", "", "def appId = \"com.example.translated\"",
         "def appId = \"com.example.notes\""},
        {"Kotlin val", "android/app/build.gradle.kts",
         "private val appId: String = \"com.example.translated\"\r\n\r\nandroid {\r\n    defaultConfig {\r\n"
         "        applicationId = appId\r\n        versionCode = 12\r\n        versionName = \"2.0.1\"\r\n    "
         "}\r\n}\r\n",
         "private val appId: String = \"com.example.translated\"", "private val appId: String = \"com.example.notes\""},
    };
    for (const Case& c : cases) {
        TempProject p("translated");
        // Only a non-empty script replaces the fixture's Groovy file. That file is removed first,
        // so the case's file is the one that sets the id.
        if (*c.script) {
            p.remove("android/app/build.gradle");
            p.write(c.file, c.script);
        }
        const std::string before = p.read(c.file);
        const auto project = open(p);
        EXPECT_EQ(shownValues(*project).applicationId.of(SupportedPlatform::android), "com.example.translated")
            << c.name;
        EXPECT_FALSE(shownValues(*project).applicationId.readOnly(SupportedPlatform::android)) << c.name;
        const auto edited = applyEdit(*project, ApplicationIdEdit{"com.example.notes", SupportedPlatform::android});
        // Asserted before saving, since a pending problem makes the save throw.
        ASSERT_EQ(firstProblem(*edited), "(none)") << c.name;
        const auto reloaded = saveProject(*edited);
        ASSERT_TRUE(reloaded) << c.name;
        // Exactly one change is made. For Kotlin, the CRLF line endings and the String type on the
        // val are kept.
        EXPECT_EQ(p.read(c.file), replaced(before, {{c.definitionBefore, c.definitionAfter}})) << c.name;
        EXPECT_EQ(shownValues(*reloaded).applicationId.of(SupportedPlatform::android), "com.example.notes") << c.name;
    }
}

TEST(ApplicationIdSetByCode, AnyOtherValueIsReadOnlyAndTheRestStaysEditable)
{
    // These ids come from no string literal. The shown value is the expression as written, with
    // the trailing comment dropped in the if case, and the reason says why it cannot be written.
    struct Case {
        const char* name;
        const char* file;
        const char* idLine;
        const char* shown;
        const char* reason;
    };
    const Case cases[] = {
        {"an if expression", "android/app/build.gradle.kts",
         "applicationId = if (isCi) \"com.example.ci\" else \"com.example.app\" // picked by the build",
         "if (isCi) \"com.example.ci\" else \"com.example.app\"", "set by code in android/app/build.gradle.kts"},
        {"a property of another object", "android/app/build.gradle.kts", "applicationId = dartDefines.APP_ID",
         "dartDefines.APP_ID", "set by code in android/app/build.gradle.kts"},
        {"a variable defined elsewhere", "android/app/build.gradle", "applicationId packageName", "packageName",
         "set by code in android/app/build.gradle: packageName is not defined by a string there"},
    };
    for (const Case& c : cases) {
        TempProject p("translated");
        p.remove("android/app/build.gradle");
        // The script is built around the case's id line. Its versionCode line is what the later
        // version edit changes.
        const std::string script = std::string("android {\n    defaultConfig {\n        ") + c.idLine +
                                   "\n        versionCode = 12\n        versionName = \"2.0.1\"\n    }\n}\n";
        p.write(c.file, script);
        const auto project = open(p);
        const ShownValues shown = shownValues(*project);
        EXPECT_EQ(shown.applicationId.of(SupportedPlatform::android), c.shown) << c.name;
        EXPECT_EQ(shown.applicationId.readOnly(SupportedPlatform::android), c.reason) << c.name;
        // The refused id becomes a problem on the returned project, prefixed with the key, the
        // typed value and the file, then the same reason readOnly gave.
        const auto refused = applyEdit(*project, ApplicationIdEdit{"com.example.notes", SupportedPlatform::android});
        EXPECT_EQ(firstProblem(*refused),
                  std::string("cannot write applicationId \"com.example.notes\" to ") + c.file + ": " + c.reason)
            << c.name;
        // Applied to the unedited project, a version edit still works: an id that cannot be
        // written does not lock the rest of the script.
        const auto edited =
            applyEdit(*project, PlatformVersionEdit{.platform = SupportedPlatform::android, .versionNumber = "13"});
        ASSERT_EQ(firstProblem(*edited), "(none)") << c.name;
        ASSERT_TRUE(saveProject(*edited)) << c.name;
        // Only versionCode changes; the unreadable id line is written back exactly as it stood.
        EXPECT_EQ(p.read(c.file), replaced(script, {{"versionCode = 12", "versionCode = 13"}})) << c.name;
    }
}

TEST(PerConfigurationFiles, APropertyListPerConfigurationAndAPubspecWithoutAVersionOpenAndSave)
{
    // The configured fixture has one Info property list per configuration and a pubspec with no
    // version line.
    TempProject p("configured");
    const std::string release = p.read("ios/Runner/Info-Release.plist");
    const std::string debug = p.read("ios/Runner/Info-Debug.plist");
    const std::string pubspec = p.read("pubspec.yaml");
    auto project = open(p);
    const ShownValues shown = shownValues(*project);
    // The Release list is the one read. Its version shows as the build variable as written, and
    // the hint gives what builds fall back to.
    EXPECT_EQ(project->iosInfoPlist()->path(), "ios/Runner/Info-Release.plist");
    EXPECT_EQ(shown.appName.of(SupportedPlatform::ios), "Courier");
    EXPECT_EQ(shown.visibleVersion.of(SupportedPlatform::ios), "$(FLUTTER_BUILD_NAME)");
    EXPECT_EQ(shown.visibleVersion.pubspec, "");
    EXPECT_EQ(shown.internalVersion.pubspecHint, "builds use 1.0.0+1");

    // The debug list names the app otherwise: it keeps its name, and takes the version both held.
    project = applyEdit(*project, AppNameEdit{"Courier & Co", SupportedPlatform::ios});
    // Each applyEdit returns a new project that replaces the last, so all four edits are pending
    // together when saved.
    project = applyEdit(*project, PlatformVersionEdit{.platform = SupportedPlatform::ios, .versionName = "2.0.0"});
    // Two pubspec edits set one field each. The second keeps the first's pending name, so together
    // they give the line version: 1.4.0+9.
    project = applyEdit(*project, PubspecEdit{.versionName = "1.4.0"});
    project = applyEdit(*project, PubspecEdit{.versionNumber = "9"});
    ASSERT_EQ(firstProblem(*project), "(none)");
    const auto reloaded = saveProject(*project);
    ASSERT_TRUE(reloaded);
    // The Release list takes both values, with the & escaped as &amp;. The Debug list takes only
    // the version.
    EXPECT_EQ(p.read("ios/Runner/Info-Release.plist"),
              replaced(release, {{"<string>Courier</string>", "<string>Courier &amp; Co</string>"},
                                 {"<string>$(FLUTTER_BUILD_NAME)</string>", "<string>2.0.0</string>"}}));
    EXPECT_EQ(p.read("ios/Runner/Info-Debug.plist"),
              replaced(debug, {{"<string>$(FLUTTER_BUILD_NAME)</string>", "<string>2.0.0</string>"}}));
    // With no version line before, the new one is inserted right after the line ending in every
    // time.
    EXPECT_EQ(p.read("pubspec.yaml"), replaced(pubspec, {{"  every time.\n", "  every time.\nversion: 1.4.0+9\n"}}));
    EXPECT_EQ(shownValues(*reloaded).internalVersion.pubspec, "9");
    // Once the pubspec holds a version number, no hint is given.
    EXPECT_FALSE(shownValues(*reloaded).internalVersion.pubspecHint);
}

// filesChangedOnDisk compares each file read at opening with what it held then, and lists the
// changed ones by relative path.
TEST(DiskChanges, AStringResourceAndAPropertyListPerConfigurationAreWatchedAsTheOtherFiles)
{
    TempProject translated("translated");
    const auto names = open(translated);
    translated.replace(strings, "Tom", "Tim");
    EXPECT_EQ(filesChangedOnDisk(*names), std::vector<std::string>{strings});

    TempProject configured("configured");
    const auto plists = open(configured);
    // The Debug list is not the one iosInfoPlist gives, yet a one-newline change to it is still
    // reported.
    configured.replace("ios/Runner/Info-Debug.plist", "<dict>", "<dict>\n");
    EXPECT_EQ(filesChangedOnDisk(*plists), std::vector<std::string>{"ios/Runner/Info-Debug.plist"});
}

namespace {

// Each flavour's line gets its platform as a prefix, so flavours of both platforms compare in one
// vector, in the order shownValues lists them. Any platform other than Android is labelled ios.
std::vector<std::string> flavourLines(const ValidProject& project)
{
    std::vector<std::string> lines;
    for (const ShownValues::Flavour& flavour : shownValues(project).flavours)
        lines.push_back(std::string(flavour.platform == SupportedPlatform::android ? "android " : "ios ") +
                        flavourLine(flavour));
    return lines;
}

constexpr const char* groovyScript = "android/app/build.gradle";
constexpr const char* pbxproj = "ios/Runner.xcodeproj/project.pbxproj";

}  // namespace

TEST(Flavours, AreShownWithTheIdsTheyBuildWithAndFollowAPendingDefaultId)
{
    TempProject p("flavoured");
    auto project = open(p);
    // Each line shows the id a flavour or build type builds with: either the default id plus a
    // suffix, or an id of its own.
    EXPECT_EQ(flavourLines(*project),
              (std::vector<std::string>{
                  "android dev: com.example.courier.dev, version suffix -dev, named Courier Dev",
                  "android beta: com.example.courier.beta, named Courier {Beta}",
                  "android partner: org.partner.courier",
                  "android prod: com.example.courier",
                  "android debug (build type): com.example.courier.debug",
                  "ios Debug-dev: com.example.courier.dev",
                  "ios Release-prod: com.example.courier",
                  "ios Release-beta: com.example.courier.beta",
              }));
    // An id edit with no platform reaches both platforms. Before any save, every id that extended
    // com.example.courier follows the new one, while partner keeps org.partner.courier.
    project = applyEdit(*project, ApplicationIdEdit{"org.courier.app"});
    EXPECT_EQ(flavourLines(*project), (std::vector<std::string>{
                                          "android dev: org.courier.app.dev, version suffix -dev, named Courier Dev",
                                          "android beta: org.courier.app.beta, named Courier {Beta}",
                                          "android partner: org.partner.courier",
                                          "android prod: org.courier.app",
                                          "android debug (build type): org.courier.app.debug",
                                          "ios Debug-dev: org.courier.app.dev",
                                          "ios Release-prod: org.courier.app",
                                          "ios Release-beta: org.courier.app.beta",
                                      }));

    // The default id is a variable; the flavours' ids written as strings
    // before its definition is found are theirs, not the default one.
    TempProject kts("flavoured-kts");
    const auto meter = open(kts);
    EXPECT_EQ(shownValues(*meter).applicationId.of(SupportedPlatform::android), "io.meter.app");
    EXPECT_FALSE(shownValues(*meter).applicationId.readOnly(SupportedPlatform::android));
    // mirror and legacy keep ids written as their own strings, and templated's id is made by code.
    // profile shows only a version suffix and builds with the default id.
    EXPECT_EQ(flavourLines(*meter), (std::vector<std::string>{
                                        "android nightly: io.meter.app.nightly, version suffix -nightly, "
                                        "named Meter \"Nightly\"",
                                        "android store: io.meter.app.store",
                                        "android mirror: io.meter.mirror",
                                        "android legacy: net.meter.legacy",
                                        "android templated: set by code",
                                        "android debug (build type): io.meter.app.debug",
                                        "android profile (build type): io.meter.app, version suffix -profile",
                                    }));
}

TEST(Flavours, ANewDefaultIdIsWrittenInTheFlavoursThatExtendedTheOldOne)
{
    TempProject p("flavoured");
    const std::string script = p.read(groovyScript);
    const std::string project = p.read(pbxproj);
    const auto edited = applyEdit(*open(p), ApplicationIdEdit{"org.courier.app"});
    ASSERT_EQ(firstProblem(*edited), "(none)");
    // planSave reports, before writing, each flavour that keeps its own id. savePlanned then
    // writes that same plan.
    const SavePlan plan = planSave(*edited);
    EXPECT_EQ(plan.messages, std::vector<std::string>{"The flavour partner keeps its application id "
                                                      "org.partner.courier: it does not extend com.example.courier."});
    // The expected Groovy text applies its pairs in order, each to the first match left. So the
    // first pair takes the default id's line, and the third takes an id line that closes its block
    // further on.
    ASSERT_TRUE(savePlanned(*edited, plan));
    // The commented-out flavour and the id in the partner's if block are not flavours' ids of their own.
    EXPECT_EQ(p.read(groovyScript),
              replaced(script, {{"applicationId \"com.example.courier\"", "applicationId \"org.courier.app\""},
                                {"\"com.example.courier.beta\" // its", "\"org.courier.app.beta\" // its"},
                                {"applicationId \"com.example.courier\"\n        }",
                                 "applicationId \"org.courier.app\"\n        }"}}));
    // In the Xcode project, each configuration's bundle id follows the default the same way. The
    // .dev and .beta ids move under org.courier.app, and prod's id becomes it.
    EXPECT_EQ(p.read(pbxproj), replaced(project, {{"com.example.courier.dev;", "org.courier.app.dev;"},
                                                  {"com.example.courier.beta;", "org.courier.app.beta;"},
                                                  {"com.example.courier;", "org.courier.app;"}}));

    // In Kotlin, with CRLF lines: the default id is written at its variable's definition.
    TempProject kts("flavoured-kts");
    const std::string ktsBefore = kts.read("android/app/build.gradle.kts");
    const auto meter = applyEdit(*open(kts), ApplicationIdEdit{"io.meter.next", SupportedPlatform::android});
    const SavePlan ktsPlan = planSave(*meter);
    // Two messages means two flavours kept ids that do not extend io.meter.app.
    EXPECT_EQ(ktsPlan.messages.size(), 2u);  // mirror and legacy keep theirs
    ASSERT_TRUE(savePlanned(*meter, ktsPlan));
    // Only the variable's definition and nightly's full id change. mirror and legacy, reported in
    // the plan, stay as they were.
    EXPECT_EQ(kts.read("android/app/build.gradle.kts"),
              replaced(ktsBefore, {{"val appId = \"io.meter.app\"", "val appId = \"io.meter.next\""},
                                   {"\"io.meter.app.nightly\"", "\"io.meter.next.nightly\""}}));
}

TEST(Flavours, EachValueIsWrittenInItsFlavourAloneAndWinsOverTheDefaultItFollowed)
{
    TempProject p("flavoured");
    const std::string script = p.read(groovyScript);
    const std::string project = p.read(pbxproj);
    // The new default id is pending while the flavour edits are applied on top of it. A flavour's
    // own value then wins over the default.
    auto edited = applyEdit(*open(p), ApplicationIdEdit{"org.courier.app"});
    // Each edit applies to the project the previous one returned, so all seven are pending
    // together.
    for (const FlavourEdit& edit : {
             FlavourEdit{SupportedPlatform::android, "dev", FlavourValue::applicationIdSuffix, ".develop"},
             FlavourEdit{SupportedPlatform::android, "dev", FlavourValue::versionNameSuffix, "-develop"},
             FlavourEdit{SupportedPlatform::android, "dev", FlavourValue::appName, "Courier \"Dev\" $1"},
             FlavourEdit{SupportedPlatform::android, "beta", FlavourValue::applicationId, "org.courier.beta"},
             FlavourEdit{SupportedPlatform::android, "debug", FlavourValue::applicationIdSuffix, ".dbg"},
             FlavourEdit{SupportedPlatform::ios, "beta", FlavourValue::applicationId, "org.courier.beta"},
             FlavourEdit{SupportedPlatform::ios, "dev", FlavourValue::applicationIdSuffix, ".develop"},
         })
        edited = applyEdit(*edited, edit);
    // Worked example: dev builds with org.courier.app plus its new .develop suffix. beta builds
    // with its own org.courier.beta, no longer the default plus .beta.
    EXPECT_EQ(flavourLines(*edited),
              (std::vector<std::string>{
                  "android dev: org.courier.app.develop, version suffix -develop, named Courier \"Dev\" $1",
                  "android beta: org.courier.beta, named Courier {Beta}",
                  "android partner: org.partner.courier",
                  "android prod: org.courier.app",
                  "android debug (build type): org.courier.app.dbg",
                  "ios Debug-dev: org.courier.app.develop",
                  "ios Release-prod: org.courier.app",
                  "ios Release-beta: org.courier.beta",
              }));
    ASSERT_TRUE(saveProject(*edited));
    // Groovy takes backslashes before the typed quotes and before the dollar, so Courier "Dev" $1
    // is written as Courier \"Dev\" \$1.
    EXPECT_EQ(p.read(groovyScript),
              replaced(script, {{"applicationId \"com.example.courier\"", "applicationId \"org.courier.app\""},
                                {"\".dev\"", "\".develop\""},
                                {"\"-dev\"", "\"-develop\""},
                                {"\"Courier Dev\"", "\"Courier \\\"Dev\\\" \\$1\""},
                                {"\"com.example.courier.beta\" // its", "\"org.courier.beta\" // its"},
                                {"applicationId \"com.example.courier\"\n        }",
                                 "applicationId \"org.courier.app\"\n        }"},
                                {"\".debug\"", "\".dbg\""}}));
    EXPECT_EQ(p.read(pbxproj), replaced(project, {{"com.example.courier.dev;", "org.courier.app.develop;"},
                                                  {"com.example.courier.beta;", "org.courier.beta;"},
                                                  {"com.example.courier;", "org.courier.app;"}}));
    // Reopening the saved files gives the same lines as the pending edits did.
    const auto reopened = open(p);
    EXPECT_EQ(flavourLines(*reopened), flavourLines(*edited));

    // Kotlin, in its own quotes and escapes; a flavour edit alone writes the script.
    TempProject kts("flavoured-kts");
    const std::string ktsBefore = kts.read("android/app/build.gradle.kts");
    // No id edit here, so flavour edits alone cause the Kotlin script to be written. The old
    // name's quotes had been escaped with backslashes.
    auto meter = applyEdit(*open(kts),
                           FlavourEdit{SupportedPlatform::android, "nightly", FlavourValue::appName, "Meter Nightly"});
    // An empty suffix is accepted and written as an empty string literal.
    meter = applyEdit(*meter, FlavourEdit{SupportedPlatform::android, "store", FlavourValue::applicationIdSuffix, ""});
    meter =
        applyEdit(*meter, FlavourEdit{SupportedPlatform::android, "profile", FlavourValue::versionNameSuffix, "-p"});
    ASSERT_TRUE(saveProject(*meter));
    EXPECT_EQ(kts.read("android/app/build.gradle.kts"),
              replaced(ktsBefore, {{"\"Meter \\\"Nightly\\\"\"", "\"Meter Nightly\""},
                                   {"applicationIdSuffix = \".store\"", "applicationIdSuffix = \"\""},
                                   {"\"-profile\"", "\"-p\""}}));
}

TEST(Flavours, AValueTheFlavourCannotTakeIsRefusedAndOneThatBreaksItsRuleStaysPending)
{
    TempProject p("flavoured");
    TempProject kts("flavoured-kts");
    const auto courier = open(p);
    const auto meter = open(kts);
    struct Case {
        // Each Case refers to a project held by courier or meter, both of which outlive the array.
        const ValidProject& project;
        FlavourEdit edit;
        const char* message;
    };
    const Case cases[] = {
        {*courier,
         {SupportedPlatform::android, "qa", FlavourValue::appName, "QA"},
         "cannot set the resValue \"QA\": no flavour or build type qa in android/app/build.gradle: it has dev, beta, "
         "partner, prod, debug"},
        {*courier,
         {SupportedPlatform::android, "partner", FlavourValue::versionNameSuffix, "-p"},
         "cannot set the versionNameSuffix \"-p\": the flavour partner sets no versionNameSuffix as a plain string: "
         "add the versionNameSuffix line in android/app/build.gradle first"},
        {*courier,
         {SupportedPlatform::android, "dev", FlavourValue::applicationId, "com.example.x"},
         "cannot set the applicationId \"com.example.x\": the flavour dev sets an applicationIdSuffix, not an "
         "applicationId of its own, in android/app/build.gradle: set its suffix"},
        {*courier,
         {SupportedPlatform::android, "beta", FlavourValue::applicationId, "com.example.1beta"},
         "cannot write applicationId \"com.example.1beta\" of beta to android/app/build.gradle: "},
        {*courier,
         {SupportedPlatform::android, "dev", FlavourValue::applicationIdSuffix, "-dev"},
         "cannot write applicationIdSuffix \"-dev\" of dev to android/app/build.gradle: "},
        {*courier,
         {SupportedPlatform::android, "dev", FlavourValue::appName, ""},
         "cannot write resValue \"\" of dev to android/app/build.gradle: must not be empty"},
        {*courier,
         {SupportedPlatform::ios, "qa", FlavourValue::applicationId, "com.example.qa"},
         "no configuration of the flavour qa in ios/Runner.xcodeproj/project.pbxproj: it has Debug-dev, Release-prod, "
         "Release-beta"},
        {*courier,
         {SupportedPlatform::ios, "prod", FlavourValue::applicationId, "com.example.p"},
         "the configuration Release-prod gives the app's own bundle id in ios/Runner.xcodeproj/project.pbxproj: set "
         "it as the app's id"},
        {*courier,
         {SupportedPlatform::ios, "dev", FlavourValue::appName, "Dev"},
         "the iOS configurations of the flavour dev keep no name of their own"},
        {*courier,
         {SupportedPlatform::ios, "beta", FlavourValue::applicationId, "com.example_beta"},
         "cannot write PRODUCT_BUNDLE_IDENTIFIER \"com.example_beta\" of beta to "
         "ios/Runner.xcodeproj/project.pbxproj: "},
        {*meter,
         {SupportedPlatform::android, "templated", FlavourValue::applicationId, "io.meter.t"},
         "cannot set the applicationId \"io.meter.t\": the flavour templated makes its applicationId by code in "
         "android/app/build.gradle.kts: edit it there"},
    };
    // A value that the flavour cannot take is refused; one that breaks its
    // rule stays pending, as typed, and a save refuses it.
    for (const Case& c : cases) {
        // Two outcomes are accepted. Either applyEdit throws for a value the flavour cannot take,
        // or it returns exactly one problem that makes planSave throw. Both messages are matched
        // by prefix, so any text after the expected prefix, such as the broken rule, is not
        // checked.
        try {
            const auto edited = applyEdit(c.project, c.edit);
            const std::vector<ValueProblem> problems = edited->problems();
            ASSERT_EQ(problems.size(), 1u) << c.message;
            EXPECT_TRUE(problems.front().message().starts_with(c.message)) << problems.front().message();
            EXPECT_THROW(planSave(*edited), Error);
        } catch (const Error& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(c.message)) << error.what();
        }
    }
}

TEST(FlavourIcons, AreShownAndAReplacementIsSavedInEachSourceSetThatHoldsThem)
{
    TempProject p("flavoured-kts");
    TempProject images("legacy");
    // The PNG bytes are borrowed from the legacy fixture's App Store icon. They are placed in two
    // flavour source sets at one density each, plus a copy to use as the new source.
    const std::string png = images.read("ios/Runner/Assets.xcassets/AppIcon.appiconset/AppStore.png");
    p.write("android/app/src/store/res/mipmap-xxxhdpi/ic_launcher.png", png);
    p.write("android/app/src/nightly/res/mipmap-hdpi/ic_launcher.png", png);
    p.write("source.png", png);
    const auto project = open(p);
    // The icon shown for Android is the nightly source set's hdpi file.
    EXPECT_EQ(shownValues(*project).icons.of(SupportedPlatform::android),
              "android/app/src/nightly/res/mipmap-hdpi/ic_launcher.png");

    // The replacement source is given as an absolute path inside the fixture copy.
    ASSERT_TRUE(saveProject(*applyEdit(*project, AppIconEdit{(p.dir() / "source.png").string()})));
    // Each source set that held an icon gets all five densities, though each held only one.
    for (const std::string set : {"nightly", "store"}) {
        for (const std::string density : {"mdpi", "hdpi", "xhdpi", "xxhdpi", "xxxhdpi"})
            EXPECT_TRUE(p.exists("android/app/src/" + set + "/res/mipmap-" + density + "/ic_launcher.png"))
                << set << " " << density;
    }
    // The main source set held no icon and gets no res folder at all.
    EXPECT_FALSE(p.exists("android/app/src/main/res"));
}
