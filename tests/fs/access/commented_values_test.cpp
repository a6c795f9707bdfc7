/*
 * Checks that the Gradle script, Android manifest and string resource records ignore values inside
 * comments, both when reading and when editing. Each table case wraps its text in shared storage,
 * reads it through a record's factory, and edits the result. The case then compares the value read
 * and the full updated text byte for byte. The other tests check two things: a resource that
 * exists only inside a comment counts as absent, and a string defined twice is refused with a
 * message naming both lines.
 */
#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/not_found_error.h"
#include "fs/access/string_resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace lockstep;

namespace {

// The record factories take shared, immutable text, so every input is moved into a
// `shared_ptr<const std::string>` here before it is read.
std::shared_ptr<const std::string> text(std::string s)
{
    return std::make_shared<const std::string>(std::move(s));
}

// Lets each case's lambda hand back both results at once, so one loop can check every file kind
// the same way.
struct Outcome {
    std::string read;
    std::string updated;
};

}  // namespace

// A value in a comment is neither read nor rewritten; the real one is, and
// every other byte, the blanks before a trailing comment included, stays.
TEST(CommentedValues, AreNeitherReadNorWritten)
{
    // One row per file kind. `edit` reads the text, edits it and returns the `Outcome`. `read` and
    // `updated` are the expected results.
    const struct {
        const char* name;
        std::string text;
        std::function<Outcome(std::shared_ptr<const std::string>)> edit;
        std::string read;
        std::string updated;
    } cases[] = {
        {"kotlin script",
         "android {\n"
         "    /* applicationId = \"com.old\"\n"
         "       versionCode = 1 */\n"
         "    defaultConfig {\n"
         "        // applicationId = \"com.older\"\n"
         "        applicationId = \"com.example.app\" // store id\n"
         "        versionCode = 7  // bump\n"
         "        versionName = \"1.0\"\n"
         "    }\n"
         "}\n",
         [](auto content) {
             const auto r = AppBuildGradle::fromKts(content);
             // `versionName` is not in the edit, so "1.0" stays. The two blanks before "// bump"
             // and the trailing "// store id" must come through unchanged.
             return Outcome{r->appId() + " " + r->versionCode(),
                            r->edit({.appId = "com.example.new", .versionCode = "8"})->updatedContent()};
         },
         "com.example.app 7",
         "android {\n"
         "    /* applicationId = \"com.old\"\n"
         "       versionCode = 1 */\n"
         "    defaultConfig {\n"
         "        // applicationId = \"com.older\"\n"
         "        applicationId = \"com.example.new\" // store id\n"
         "        versionCode = 8  // bump\n"
         "        versionName = \"1.0\"\n"
         "    }\n"
         "}\n"},
        {"groovy script, a comment before the value on its line",
         "defaultConfig {\r\n"
         "    // applicationId 'com.old'\r\n"
         "    applicationId 'com.example.app'\r\n"
         "    versionCode 3 // store\r\n"
         "    /* versionName \"0.1\" */ versionName = \"1.0\"\r\n"
         "}\r\n",
         [](auto content) {
             // The Groovy text ends its lines with CRLF, and the expected text keeps every CR.
             const auto r = AppBuildGradle::fromGroovy(content);
             // Reads "com.example.app 1.0". The "0.1" in the block comment that opens the
             // `versionName` line is skipped, and only the value after it is rewritten.
             return Outcome{
                 r->appId() + " " + r->versionName(),
                 r->edit({.appId = "com.example.new", .versionCode = "4", .versionName = "2.0"})->updatedContent()};
         },
         "com.example.app 1.0",
         "defaultConfig {\r\n"
         "    // applicationId 'com.old'\r\n"
         "    applicationId 'com.example.new'\r\n"
         "    versionCode 4 // store\r\n"
         "    /* versionName \"0.1\" */ versionName = \"2.0\"\r\n"
         "}\r\n"},
        {"manifest",
         "<manifest>\n"
         "  <!-- <application android:label=\"Shop\"\n"
         "       android:icon=\"@mipmap/old\"> -->\n"
         "  <application android:label=\"Shop\">\n"
         "    <activity android:label=\"Shop\"/> <!-- android:label=\"Shop\" -->\n"
         "  </application>\n"
         "</manifest>\n",
         [](auto content) {
             // The expected text shows the edit relabelling both the application and the activity,
             // because both hold "Shop" outside a comment. The same label inside the trailing
             // `<!-- -->` and inside the multi-line comment stays.
             const auto r = AndroidManifest::fromXml(content);
             return Outcome{r->label(), r->edit("Store")->updatedContent()};
         },
         "Shop",
         "<manifest>\n"
         "  <!-- <application android:label=\"Shop\"\n"
         "       android:icon=\"@mipmap/old\"> -->\n"
         "  <application android:label=\"Store\">\n"
         "    <activity android:label=\"Store\"/> <!-- android:label=\"Shop\" -->\n"
         "  </application>\n"
         "</manifest>\n"},
        {"string resource",
         "<resources>\n"
         "    <!-- <string name=\"app_name\">Old</string> -->\n"
         "    <string name=\"app_name\">Shop</string>\n"
         "</resources>\n",
         [](auto content) {
             // The first argument is the file name used in messages, and "app_name" is the string
             // to look up.
             const auto r = StringResource::read("strings.xml", "app_name", content);
             return Outcome{r->text(), r->edit("Store")->updatedContent()};
         },
         "Shop",
         "<resources>\n"
         "    <!-- <string name=\"app_name\">Old</string> -->\n"
         "    <string name=\"app_name\">Store</string>\n"
         "</resources>\n"},
    };
    // `SCOPED_TRACE` names the case in any failure reported inside this iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reads from a fresh shared copy of its own text.
        const Outcome outcome = c.edit(text(c.text));
        EXPECT_EQ(outcome.read, c.read);
        EXPECT_EQ(outcome.updated, c.updated);
    }
}

TEST(CommentedValues, AStringOnlyCommentedOutIsNotDefined)
{
    const std::string commented =
        "<resources>\n  <!--\n  <string name=\"app_name\">Old</string>\n  -->\n</resources>\n";
    // The only `app_name` element sits inside `<!-- -->`, so neither `defines` nor `mentions`
    // counts it.
    EXPECT_FALSE(StringResource::defines(commented, "app_name"));
    EXPECT_FALSE(StringResource::mentions(commented, "app_name"));
    // The manifest's only application tag is commented out, so `fromXml` finds no label and throws
    // `Error`.
    EXPECT_THROW(AndroidManifest::fromXml(text("<!-- <application android:label=\"A\"> -->")), Error);
}

// A string defined twice fails the build; a rename would write only one of
// them, so the file is refused with both lines, a commented copy aside.
TEST(CommentedValues, AStringDefinedTwiceIsRefusedWithBothLines)
{
    const auto content = std::make_shared<const std::string>("<resources>\n"
                                                             "    <string name=\"app_name\">Shop</string>\n"
                                                             "    <!-- <string name=\"app_name\">Old</string> -->\n"
                                                             "    <string name=\"app_name\">Store</string>\n"
                                                             "</resources>\n");
    // The read must throw. `ADD_FAILURE` reports it if the read returns normally instead.
    try {
        StringResource::read("res/values/strings.xml", "app_name", content);
        ADD_FAILURE() << "read";
    } catch (const NotFoundError& error) {
        EXPECT_EQ(error.detail(), "res/values/strings.xml line 4: string app_name is defined a second time (first on "
                                  "line 2); keep one, since the build refuses a resource defined twice");
    }
}
