/*
 * Tests how Android product flavours and build types are read from Groovy and Kotlin build
 * scripts. It also tests the rewrites that carry a changed default application id or app name into
 * flavours derived from it. summary flattens each flavour into one line, so a case can list its
 * expected flavours compactly. The rewrites take the flavours read earlier plus the script text
 * and return new text. They can fill an optional vector with the flavours they left alone, and
 * throw Error when the text no longer holds those flavours.
 */
#include "error.h"
#include "fs/access/android_flavours.h"
#include "fs/access/app_build_gradle.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {

// name: id (own|suffix|code) | versionNameSuffix | appName, for compact expectations.
std::vector<std::string> summary(std::string_view script)
{
    std::vector<std::string> out;
    for (const AndroidFlavour& f : readAndroidFlavours(script)) {
        // Build types carry a "type " prefix. Each optional field is appended only when set, so a
        // flavour with no identity setting reads "name:".
        std::string line = (f.kind == AndroidFlavour::Kind::buildType ? "type " : "") + f.name + ":";
        if (f.applicationId)
            line += " id=" + *f.applicationId;
        // idByCode marks an application id that is built by code rather than written as a literal
        // string.
        if (f.idByCode)
            line += " id=code";
        if (f.applicationIdSuffix)
            line += " suffix=" + *f.applicationIdSuffix;
        if (f.versionNameSuffix)
            line += " version=" + *f.versionNameSuffix;
        if (f.appName)
            line += " name=" + *f.appName;
        out.push_back(line);
    }
    return out;
}

}  // namespace

TEST(AndroidFlavours, AreReadInGroovyAndKotlinForms)
{
    struct Case {
        const char* name;
        const char* script;
        std::vector<std::string> expected;
    };
    // The cases cover both quote styles, escaped quotes decoded (M "N"), and the Kotlin forms
    // create, register, maybeCreate().apply, getByName and named. release is missing from the
    // build types because it sets no identity value. Braces inside strings and comments never open
    // or close a block.
    const std::vector<Case> cases = {
        {"groovy blocks",
         "android {\n  productFlavors {\n    dev {\n      applicationIdSuffix \".dev\"\n      versionNameSuffix "
         "'-dev'\n"
         "      resValue \"string\", \"app_name\", \"Dev {1}\"\n    }\n    beta { applicationId \"com.a.beta\" }\n  "
         "}\n}\n",
         {"dev: suffix=.dev version=-dev name=Dev {1}", "beta: id=com.a.beta"}},
        {"kotlin calls",
         "android {\n productFlavors {\n  create(\"nightly\") {\n   applicationId = \"io.m.nightly\"\n"
         "   resValue(\"string\", \"app_name\", \"M \\\"N\\\"\")\n  }\n  register(\"store\") { applicationIdSuffix = "
         "\".s\" }\n"
         "  maybeCreate(\"mirror\").apply { applicationId = \"io.mirror\" }\n }\n}\n",
         {"nightly: id=io.m.nightly name=M \"N\"", "store: suffix=.s", "mirror: id=io.mirror"}},
        {"build types only with identity",
         "buildTypes {\n  getByName(\"debug\") { applicationIdSuffix = \".debug\" }\n  release { minifyEnabled true }\n"
         "  named(\"profile\") { versionNameSuffix = \"-p\" }\n}\n",
         {"type debug: suffix=.debug", "type profile: version=-p"}},
        {"comments and strings are not blocks",
         "productFlavors {\n  // ghost { applicationId \"x.y\" }\n  /* gone {\n applicationId \"x.z\" } */\n"
         "  real { applicationId \"a.b\" // \"}\"\n  versionNameSuffix \"}{\" }\n}\n",
         {"real: id=a.b version=}{"}},
        {"ids made by code, and statements in nested blocks",
         "productFlavors {\n  t { applicationId = \"${base}.t\" }\n  u { applicationId base + \".u\" }\n"
         "  v {\n    applicationId \"a.v\"\n    if (x) { applicationId \"a.w\" }\n  }\n}\n",
         {"t: id=code", "u: id=code", "v: id=a.v"}},
        {"raw strings",
         "productFlavors {\n  r { applicationId = \"\"\"a.r\"\"\"\n    versionNameSuffix = \"\"\"\\d\"\"\" }\n"
         "  s { applicationId = \"\"\"a\\.s\"\"\" }\n}\n",
         {"r: id=a.r version=\\d", "s: id=code"}},
        {"no flavours", "android { defaultConfig { applicationId \"a.b\" } }\n", {}},
        {"unclosed block", "productFlavors {\n  dev { applicationId \"a.dev\"\n", {"dev: id=a.dev"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(summary(c.script), c.expected) << c.name;
}

TEST(AndroidFlavours, IdsThatExtendTheOldDefaultFollowTheNewOne)
{
    const std::string script = "productFlavors {\n  a { applicationId \"com.old.app\" }\n"
                               "  b { applicationId = \"com.old.app.beta\" }\n  c { applicationId 'com.old.apple' }\n"
                               "  d { applicationIdSuffix \".d\" }\n}\n";
    const std::vector<AndroidFlavour> read = readAndroidFlavours(script);
    std::vector<AndroidFlavour> unrelated;
    // a equals the old id and is replaced. b extends it after a dot and becomes org.new.app.beta.
    // c only shares letters (com.old.apple), so it is kept and reported as unrelated. d has just a
    // suffix and is neither changed nor reported.
    EXPECT_EQ(withFlavourIdsFollowing(read, script, "build.gradle", "com.old.app", "org.new.app", &unrelated),
              "productFlavors {\n  a { applicationId \"org.new.app\" }\n"
              "  b { applicationId = \"org.new.app.beta\" }\n  c { applicationId 'com.old.apple' }\n"
              "  d { applicationIdSuffix \".d\" }\n}\n");
    ASSERT_EQ(unrelated.size(), 1u);
    EXPECT_EQ(unrelated[0].name, "c");

    // A flavour whose line the default id's rewrite already changed is left as that rewrite wrote it.
    const std::string rewritten = "productFlavors {\n  a { applicationId \"com.old.app.x\" }\n}\n";
    // Here the text already holds the new id, so the rewrite returns it unchanged.
    EXPECT_EQ(
        withFlavourIdsFollowing(readAndroidFlavours("productFlavors {\n  a { applicationId \"com.old.app\" }\n}\n"),
                                rewritten, "build.gradle", "com.old.app", "com.old.app.x"),
        rewritten);
    // Text that lacks the flavours read earlier makes the rewrite throw instead of guessing.
    EXPECT_THROW(withFlavourIdsFollowing(read, "android {}\n", "build.gradle", "com.old.app", "org.new.app"), Error);
}

TEST(AndroidFlavours, TheirValuesAreNotTheScriptsDefaultOnes)
{
    const std::string script = "android {\n  productFlavors {\n    beta {\n      applicationId \"com.a.beta\"\n"
                               "      versionCode 7\n    }\n  }\n  defaultConfig {\n    applicationId \"com.a\"\n"
                               "    versionCode 3\n    versionName \"1.0\"\n  }\n}\n";
    const auto gradle = AppBuildGradle::fromGroovy(std::make_shared<const std::string>(script));
    // Only defaultConfig's values are read; beta's own applicationId and versionCode 7 are
    // ignored.
    EXPECT_EQ(gradle->appId(), "com.a");
    EXPECT_EQ(gradle->versionCode(), "3");
    const auto edited = gradle->edit({.appId = "com.b", .versionCode = "4"});
    const std::string updated = edited->updatedContent();
    // The edit changes defaultConfig alone and leaves beta's lines as they were.
    EXPECT_EQ(updated, "android {\n  productFlavors {\n    beta {\n      applicationId \"com.a.beta\"\n"
                       "      versionCode 7\n    }\n  }\n  defaultConfig {\n    applicationId \"com.b\"\n"
                       "    versionCode 4\n    versionName \"1.0\"\n  }\n}\n");
    EXPECT_TRUE(edited->problems().empty());
    EXPECT_TRUE(edited->readBackProblems(updated).empty());
}

TEST(AndroidFlavours, NamesThatWereTheOldNameFollowTheNewOneInTheirOwnQuotes)
{
    const std::string script = "productFlavors {\n  a { resValue \"string\", \"app_name\", \"Ledger\" }\n"
                               "  b { resValue 'string', 'app_name', 'Ledger' }\n"
                               "  c { resValue \"string\", \"app_name\", \"Ledger Demo\" }\n  d { }\n}\n";
    const std::vector<AndroidFlavour> read = readAndroidFlavours(script);
    std::vector<AndroidFlavour> kept;
    // Names equal to the old one are rewritten with escaping that fits each quote style: in double
    // quotes $ gets a backslash, and in single quotes the apostrophe does. c differs ("Ledger
    // Demo"), so it is kept and reported; d has no name and is not reported.
    EXPECT_EQ(withFlavourNamesFollowing(read, script, "build.gradle", "Ledger", "Tom's $", &kept),
              "productFlavors {\n  a { resValue \"string\", \"app_name\", \"Tom's \\$\" }\n"
              "  b { resValue 'string', 'app_name', 'Tom\\'s $' }\n"
              "  c { resValue \"string\", \"app_name\", \"Ledger Demo\" }\n  d { }\n}\n");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "c");

    // The string the manifest names, in Kotlin.
    const std::string kts = "productFlavors {\n  create(\"a\") { resValue(\"string\", \"title\", \"T\") }\n}\n";
    // The Kotlin form takes the resource key "title" for both reading and writing, not the default
    // app_name.
    EXPECT_EQ(withFlavourNamesFollowing(readAndroidFlavours(kts, CommentSyntax::kotlin, "title"), kts,
                                        "build.gradle.kts", "T", "U", nullptr, CommentSyntax::kotlin, "title"),
              "productFlavors {\n  create(\"a\") { resValue(\"string\", \"title\", \"U\") }\n}\n");
    // As with ids, text missing the flavours read earlier throws Error.
    EXPECT_THROW(withFlavourNamesFollowing(read, "android {}\n", "build.gradle", "Ledger", "X"), Error);
}
