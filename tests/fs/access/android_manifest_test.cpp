/*
 * Tests loading the app's label from an Android manifest and editing it. load wraps the text in a
 * shared string for AndroidManifest::fromXml. An edit returns a record whose updatedContent is the
 * whole text with only the matching labels replaced. problems and readBackProblems report values
 * that cannot be written, or that would not read back as written.
 */
#include "error.h"
#include "fs/access/android_manifest.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {

std::shared_ptr<const AndroidManifest> load(std::string text)
{
    return AndroidManifest::fromXml(std::make_shared<const std::string>(std::move(text)));
}

// The app's label, repeated on the main activity, and labels of their own on
// a share target and a tile service.
const std::string shop = "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\r\n"
                         "    <application android:label=\"Shop\" android:icon=\"@mipmap/ic_launcher\">\r\n"
                         "        <activity android:name=\".MainActivity\" android:label = \"Shop\">\r\n"
                         "            <intent-filter android:label=\"Share to Shop\">\r\n"
                         "            </intent-filter>\r\n"
                         "        </activity>\r\n"
                         "        <service android:label=\"Quick order\" android:name=\".Tile\"/>\r\n"
                         "    </application>\r\n"
                         "</manifest>";

}  // namespace

TEST(AndroidManifest, SaveRewritesTheAppsLabelAndLeavesOtherLabels)
{
    const auto loaded = load(shop);
    EXPECT_EQ(loaded->label(), "Shop");
    const auto record = loaded->edit("Shop Plus");
    // The application and activity labels, both "Shop", change. The intent-filter's "Share to
    // Shop" and the service's "Quick order" stay, and the CRLF endings survive.
    EXPECT_EQ(record->updatedContent(),
              "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\r\n"
              "    <application android:label=\"Shop Plus\" android:icon=\"@mipmap/ic_launcher\">\r\n"
              "        <activity android:name=\".MainActivity\" android:label = \"Shop Plus\">\r\n"
              "            <intent-filter android:label=\"Share to Shop\">\r\n"
              "            </intent-filter>\r\n"
              "        </activity>\r\n"
              "        <service android:label=\"Quick order\" android:name=\".Tile\"/>\r\n"
              "    </application>\r\n"
              "</manifest>");
    EXPECT_TRUE(record->readBackProblems(record->updatedContent()).empty());
}

TEST(AndroidManifest, OnlyTheFirstLabelOfALineIsRewritten)
{
    const auto record =
        load("<a android:label=\"@string/app_name\"/><b android:label=\"@string/app_name\"/>")->edit("Shop");
    EXPECT_EQ(record->loadedLabel(), "@string/app_name");
    EXPECT_EQ(record->updatedContent(), "<a android:label=\"Shop\"/><b android:label=\"@string/app_name\"/>");
}

TEST(AndroidManifest, FailsWithoutADoubleQuotedLabel)
{
    // Empty text, single quotes, an empty value and a line break between "=" and the value all
    // fail with the same message.
    for (const char* text : {"", "<application android:label='Shop'/>", "<application android:label=\"\"/>",
                             "<application android:label=\n\"Shop\"/>"}) {
        SCOPED_TRACE(text);
        try {
            load(text);
            ADD_FAILURE() << "loaded";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "android:label not found in xml");
        }
    }
}

TEST(AndroidManifest, LabelsAreShownDecodedAndWrittenEscaped)
{
    const auto loaded = load("<application android:label=\"Tom &amp; Jerry &#x2665;\">\n");
    // &amp; and the numeric entity are decoded for display.
    EXPECT_EQ(loaded->label(), "Tom & Jerry \u2665");
    // Editing to the decoded value already held returns the very same object, so no write is
    // planned.
    EXPECT_EQ(loaded->edit("Tom & Jerry \u2665"), loaded);

    const auto edited = loaded->edit("Tom & \"Jerry\" <3");
    // On writing, the ampersand, double quotes and "<" are escaped back into entities.
    EXPECT_EQ(edited->updatedContent(), "<application android:label=\"Tom &amp; &quot;Jerry&quot; &lt;3\">\n");
    EXPECT_TRUE(edited->problems().empty());
    EXPECT_TRUE(edited->readBackProblems(edited->updatedContent()).empty());
}

TEST(AndroidManifest, EditSharesTheContentAndAnEditBackIsNoChange)
{
    const auto loaded = load(shop);
    EXPECT_EQ(loaded->edit("Shop"), loaded);
    const auto edited = loaded->edit("Store");
    // The edited record shares the loaded text instead of holding its own copy.
    EXPECT_EQ(edited->sharedContent(), loaded->sharedContent());
    EXPECT_EQ(edited->loadedLabel(), "Shop");
    const auto back = edited->edit("Shop");
    // Editing back gives a new object that is not modified and whose text equals the original
    // exactly.
    EXPECT_NE(back, edited);
    EXPECT_FALSE(back->isModified());
    EXPECT_EQ(back->updatedContent(), shop);
}

TEST(AndroidManifest, ALabelThatWouldNotReadBackIsAProblem)
{
    const auto loaded = load(shop);
    struct Case {
        const char* label;
        const char* reason;
    };
    for (const Case& c : {Case{"", "cannot be empty"}, Case{"Shop\nPlus", "cannot contain a line break"}}) {
        SCOPED_TRACE(c.label);
        const auto edited = loaded->edit(c.label);
        // An empty label and a label with a line break each give exactly one problem, both before
        // writing and when the written text is read back.
        for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].setting, Setting::appName);
            EXPECT_EQ(problems[0].source, SettingSource::android);
            EXPECT_EQ(problems[0].reason, c.reason);
        }
    }
    // message() builds the text from setting, value, file and reason; it is the same text set
    // reports in json_test.
    EXPECT_EQ(loaded->edit("")->problems()[0].message(),
              "cannot write android:label \"\" to android/app/src/main/AndroidManifest.xml: cannot be empty");
}
