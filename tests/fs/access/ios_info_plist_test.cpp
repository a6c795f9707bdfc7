/*
 * Tests for IosInfoPlist, which reads the display name and the two version strings from an
 * Info.plist's text and writes edited values back into that same text. Each test loads a record,
 * edits it with Changes whose unset fields stay as read, and compares updatedContent byte for
 * byte, so line ends, tabs, comments and untouched values must survive. An edit returns a new
 * record that shares the loaded text. For a value that should not be written, problems and
 * readBackProblems must report the same fault. Loading throws Error, or NotFoundError with a
 * detail naming the key and line, when a value cannot be found.
 */
#include "error.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/not_found_error.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {

// fromXml takes shared content, so the text is wrapped in a shared string; later tests compare
// that content between the loaded and edited records.
std::shared_ptr<const IosInfoPlist> load(std::string text)
{
    return IosInfoPlist::fromXml(std::make_shared<const std::string>(std::move(text)));
}

// Tabs, CRLF line ends, a blank line between a key and its value, versions
// taken from the pubspec, no final newline.
const std::string shop = "<plist version=\"1.0\">\r\n"
                         "<dict>\r\n"
                         "\t<key>CFBundleDisplayName</key>\r\n"
                         "\r\n"
                         "\t<string>Tom &amp; Jerry</string>\r\n"
                         "\t<key>CFBundleShortVersionString</key>\r\n"
                         "\t<string>$(FLUTTER_BUILD_NAME)</string>\r\n"
                         "\t<key>CFBundleVersion</key>\r\n"
                         "\t<string>$(FLUTTER_BUILD_NUMBER)</string> <!-- build -->\r\n"
                         "</dict>\r\n"
                         "</plist>";

}  // namespace

TEST(IosInfoPlist, ReadsEachValueFromTheFirstStringAfterItsKey)
{
    const auto record = load(shop);
    // The &amp; entity is decoded on reading, so the name is compared in its plain form.
    EXPECT_EQ(record->displayName(), "Tom & Jerry");
    EXPECT_EQ(record->versionName(), "$(FLUTTER_BUILD_NAME)");
    EXPECT_EQ(record->versionNumber(), "$(FLUTTER_BUILD_NUMBER)");
    // Both are true because the values read are the $(FLUTTER_BUILD_...) references rather than
    // literal versions.
    EXPECT_TRUE(record->isVersionNameFromPubspec());
    EXPECT_TRUE(record->isVersionNumberFromPubspec());
}

TEST(IosInfoPlist, FailsWhenAKeyOrItsValueIsMissing)
{
    // Each text lacks a value. The empty text has no keys. The second has neither
    // CFBundleDisplayName nor CFBundleName. In the third, CFBundleVersion is followed by an
    // <integer>, so the <string> after that is not taken as its value.
    for (const char* text : {
             "",
             "<key>CFBundleShortVersionString</key>\n<string>1.0</string>\n"
             "<key>CFBundleVersion</key>\n<string>1</string>",
             // A key followed by another element holds no value.
             "<key>CFBundleDisplayName</key>\n<string>Shop</string>\n<key>CFBundleShortVersionString</key>\n"
             "<string>1.0</string>\n<key>CFBundleVersion</key>\n<integer>1</integer>\n<string>2</string>",
         }) {
        SCOPED_TRACE(text);
        try {
            load(text);
            ADD_FAILURE() << "loaded";
        } catch (const Error& error) {
            // Every missing-value case throws this same message; which key is missing is left to
            // the error's detail.
            EXPECT_STREQ(error.what(), "values missing in xml");
        }
    }
}

TEST(IosInfoPlist, SaveRewritesTheValuesInPlaceAndEscapesNewOnes)
{
    // Two chained edits each change one version, and the second keeps the first's pending
    // versionName, as newVersionName shows.
    const auto record = load(shop)->edit({.versionName = "2.0.0"})->edit({.versionNumber = "7"});
    EXPECT_EQ(record->newVersionName(), "2.0.0");
    // newDisplayName is empty because no edit touched the name; only edited fields carry a new
    // value.
    EXPECT_FALSE(record->newDisplayName());
    EXPECT_TRUE(record->isVersionNameFromPubspec()) << "judged on the values as read";
    // The display name was not edited: it comes back exactly as it stood.
    EXPECT_EQ(record->updatedContent(), "<plist version=\"1.0\">\r\n"
                                        "<dict>\r\n"
                                        "\t<key>CFBundleDisplayName</key>\r\n"
                                        "\r\n"
                                        "\t<string>Tom &amp; Jerry</string>\r\n"
                                        "\t<key>CFBundleShortVersionString</key>\r\n"
                                        "\t<string>2.0.0</string>\r\n"
                                        "\t<key>CFBundleVersion</key>\r\n"
                                        "\t<string>7</string> <!-- build -->\r\n"
                                        "</dict>\r\n"
                                        "</plist>");

    const auto renamed = record->edit({.displayName = "A<B> & \"C\""});
    EXPECT_EQ(renamed->newVersionName(), "2.0.0") << "earlier pending values stay";
    const std::string updated = renamed->updatedContent();
    // The new name is escaped for <, > and &, while the double quotes stay as they are, and the
    // line keeps its tab and CRLF.
    EXPECT_NE(updated.find("\t<string>A&lt;B&gt; &amp; \"C\"</string>\r\n"), std::string::npos);
    EXPECT_TRUE(renamed->problems().empty());
    // readBackProblems parses the written text again, so an empty list means the escaped name
    // reads back as given.
    EXPECT_TRUE(renamed->readBackProblems(updated).empty());
    EXPECT_EQ(load(updated)->displayName(), "A<B> & \"C\"");
}

TEST(IosInfoPlist, EditReturnsTheSameRecordWhenNothingChangesAndSharesTheContent)
{
    const auto loaded = load(shop);
    // Values equal to those already read change nothing, so edit hands back the very same record
    // pointer.
    EXPECT_EQ(loaded->edit({.displayName = "Tom & Jerry", .versionName = "$(FLUTTER_BUILD_NAME)"}), loaded);
    const auto edited = loaded->edit({.displayName = "Shop"});
    EXPECT_EQ(edited->sharedContent(), loaded->sharedContent());
    const auto back = edited->edit({.displayName = "Tom & Jerry"});
    // Editing a value back to what was read leaves nothing pending, and the written text is the
    // loaded text unaltered.
    EXPECT_FALSE(back->isModified());
    EXPECT_EQ(back->updatedContent(), shop);
}

TEST(IosInfoPlist, AnEmptyValueIsAProblem)
{
    const auto loaded = load(shop);
    struct Case {
        // Each case empties one field and names the Setting and the plist key that its problem
        // must carry.
        IosInfoPlist::Changes changes;
        Setting setting;
        const char* key;
    };
    for (const Case& c : {
             Case{{.displayName = ""}, Setting::appName, "CFBundleDisplayName"},
             Case{{.versionName = ""}, Setting::visibleVersion, "CFBundleShortVersionString"},
             Case{{.versionNumber = ""}, Setting::internalVersion, "CFBundleVersion"},
         }) {
        SCOPED_TRACE(c.key);
        const auto edited = loaded->edit(c.changes);
        // The problem must be found both on the pending values and by reading the written text
        // back, with exactly that one entry in each list.
        for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].setting, c.setting);
            EXPECT_EQ(problems[0].source, SettingSource::ios);
            // The path is fixed for this record, whatever text was loaded.
            EXPECT_EQ(problems[0].file, "ios/Runner/Info.plist");
            EXPECT_EQ(problems[0].key, c.key);
            EXPECT_EQ(problems[0].reason, "cannot be empty");
        }
    }
}

namespace {

// An older file: the app is named by CFBundleName alone.
const std::string withoutDisplayName = "<dict>\r\n"
                                       "  <key>CFBundleName</key>\r\n"
                                       "  <string>shop &amp; go</string>\r\n"
                                       "  <key>CFBundleShortVersionString</key>\r\n"
                                       "  <string>$(FLUTTER_BUILD_NAME)</string>\r\n"
                                       "  <key>CFBundleVersion</key>\r\n"
                                       "  <string>$(FLUTTER_BUILD_NUMBER)</string>\r\n"
                                       "</dict>";

}  // namespace

TEST(IosInfoPlist, WithoutADisplayNameShowsTheBundleNameAndInsertsADisplayNameWhenChanged)
{
    const auto loaded = load(withoutDisplayName);
    // With no CFBundleDisplayName key, the name shown is CFBundleName's value, decoded from &amp;.
    EXPECT_EQ(loaded->displayName(), "shop & go");
    EXPECT_TRUE(loaded->isDisplayNameFromBundleName());

    // A version alone changes: nothing is inserted.
    const auto versioned = loaded->edit({.versionNumber = "7"});
    std::string expected = withoutDisplayName;
    // 23 is the length of $(FLUTTER_BUILD_NUMBER), so only that reference becomes "7" and the rest
    // of the text must stay untouched.
    expected.replace(expected.find("$(FLUTTER_BUILD_NUMBER)"), 23, "7");
    EXPECT_EQ(versioned->updatedContent(), expected);

    const auto renamed = versioned->edit({.displayName = "Shop <Go>"});
    // The new CFBundleDisplayName pair goes in before CFBundleName, with the same two-space indent
    // and CRLF, and CFBundleName keeps its value.
    EXPECT_EQ(renamed->updatedContent(), "<dict>\r\n"
                                         "  <key>CFBundleDisplayName</key>\r\n"
                                         "  <string>Shop &lt;Go&gt;</string>\r\n"
                                         "  <key>CFBundleName</key>\r\n"
                                         "  <string>shop &amp; go</string>\r\n"
                                         "  <key>CFBundleShortVersionString</key>\r\n"
                                         "  <string>$(FLUTTER_BUILD_NAME)</string>\r\n"
                                         "  <key>CFBundleVersion</key>\r\n"
                                         "  <string>7</string>\r\n"
                                         "</dict>");
    EXPECT_TRUE(renamed->problems().empty());
    EXPECT_TRUE(renamed->readBackProblems(renamed->updatedContent()).empty());
    const auto again = load(renamed->updatedContent());
    EXPECT_EQ(again->displayName(), "Shop <Go>");
    // Once the inserted key is present, the name is read from it and no longer from CFBundleName.
    EXPECT_FALSE(again->isDisplayNameFromBundleName());

    // Emptying the name when no display name key exists still reports CFBundleDisplayName, the key
    // an edit would write.
    const auto emptied = loaded->edit({.displayName = ""});
    for (const auto& problems : {emptied->problems(), emptied->readBackProblems(emptied->updatedContent())}) {
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].key, "CFBundleDisplayName");
        EXPECT_EQ(problems[0].reason, "cannot be empty");
    }
}

TEST(IosInfoPlist, ADisplayNameKeyWithoutAStringLeavesTheNameToCFBundleNameRewrittenInPlace)
{
    // The display name key comes last and holds <true/>. It has no <string> to read, so
    // CFBundleName supplies the name.
    const std::string text = "<key>CFBundleName</key>\n<string>a</string>\n<key>CFBundleShortVersionString</key>\n"
                             "<string>1.0</string>\n<key>CFBundleVersion</key>\n<string>1</string>\n"
                             "<key>CFBundleDisplayName</key>\n<true/>\n";
    const auto loaded = load(text);
    EXPECT_EQ(loaded->displayName(), "a");
    const auto renamed = loaded->edit({.displayName = "Shop"});
    std::string expected = text;
    // 10 is the length of "<string>a<". The edit rewrites CFBundleName's string in place and
    // leaves the <true/> key as it was.
    expected.replace(expected.find("<string>a<"), 10, "<string>Shop<");
    EXPECT_EQ(renamed->updatedContent(), expected);
    EXPECT_TRUE(renamed->readBackProblems(renamed->updatedContent()).empty());
}

// Each text fails to load, and the NotFoundError's detail must name the file, the key and, where a
// key was found, its line counted from 1.
TEST(IosInfoPlist, AFileThatCannotBeReadSaysWhichKeyIsMissing)
{
    struct Case {
        const char* text;
        const char* detail;
    };
    for (const Case& c : {
             Case{"<key>CFBundleShortVersionString</key>\n<string>1.0</string>\n"
                  "<key>CFBundleVersion</key>\n<string>1</string>",
                  "ios/Runner/Info.plist: neither CFBundleDisplayName nor CFBundleName found"},
             // A display name key without a string, and no CFBundleName to stand in.
             Case{"<key>CFBundleShortVersionString</key>\n<string>1.0</string>\n<key>CFBundleVersion</key>\n"
                  "<string>1</string>\n<key>CFBundleDisplayName</key>\n<true/>\n",
                  "ios/Runner/Info.plist line 5: CFBundleDisplayName holds <true/>, not the <string> that can be "
                  "read and written"},
             Case{"<key>CFBundleName</key>\n<string>a</string>\n<key>CFBundleShortVersionString</key>\n"
                  "<string>1.0</string>\n<key>CFBundleVersion</key> <!-- counted -->\n<integer>7</integer>",
                  "ios/Runner/Info.plist line 5: CFBundleVersion holds <integer>, not the <string> that can be read "
                  "and written"},
             Case{"<key>CFBundleName</key>\n<string>a</string>\n<key>CFBundleVersion</key>\n<string>1</string>",
                  "ios/Runner/Info.plist: CFBundleShortVersionString not found"},
             // A key given twice: which value builds take is not certain, so neither is written.
             Case{"<key>CFBundleDisplayName</key>\n<string>Other</string>\n<!-- <key>CFBundleDisplayName</key> -->\n"
                  "<key>CFBundleDisplayName</key>\n<string>Shop</string>\n<key>CFBundleShortVersionString</key>\n"
                  "<string>1.0</string>\n<key>CFBundleVersion</key>\n<string>1</string>",
                  "ios/Runner/Info.plist line 4: CFBundleDisplayName is given a second time (first on line 1); keep "
                  "one, since a build reads only one"},
         }) {
        SCOPED_TRACE(c.text);
        try {
            load(c.text);
            ADD_FAILURE() << "loaded";
        } catch (const NotFoundError& error) {
            EXPECT_STREQ(error.what(), "values missing in xml");
            // The line given is the key's own line. In the <integer> case, a comment after the key
            // does not change which element counts as its value.
            EXPECT_EQ(error.detail(), c.detail);
        }
    }
}

// A key's value is the element right after it, even when that element is an empty string, and an
// edit fills that empty element.
TEST(IosInfoPlist, AKeysValueIsTheElementAfterItAndAnEmptyOneIsEditedInPlace)
{
    // An empty display name: a new one goes there, never into the next key's string.
    struct Case {
        const char* name;
        std::string displayName;
        std::string written;
    };
    for (const Case& c : {
             Case{"empty string", "<string></string>", "<string>Shop</string>"},
             Case{"empty element", "<string/>", "<string>Shop</string>"},
             Case{"empty element with a blank", "<string />", "<string>Shop</string>"},
         }) {
        SCOPED_TRACE(c.name);
        // The commented-out key, the blank line after the real key, the CFBundleExecutable pair on
        // one line and the comment between the version key and its string all test that only the
        // element after an uncommented key is its value.
        const std::string text = "<dict>\r\n"
                                 "\t<!-- <key>CFBundleDisplayName</key><string>Old</string> -->\r\n"
                                 "\t<key>CFBundleDisplayName</key>\r\n\r\n\t" +
                                 c.displayName +
                                 "\r\n"
                                 "\t<key>CFBundleExecutable</key><string>Runner</string>\r\n"
                                 "\t<key>CFBundleShortVersionString</key> <!-- c --> <string>1.0</string>\r\n"
                                 "\t<key>CFBundleVersion</key><string>1</string>\r\n"
                                 "</dict>";
        const auto loaded = load(text);
        // An empty value, in each of the three forms, reads as the empty string rather than
        // failing or borrowing the next key's string.
        EXPECT_EQ(loaded->displayName(), "");
        EXPECT_EQ(loaded->versionName(), "1.0");
        const auto edited = loaded->edit({.displayName = "Shop"});
        std::string expected = text;
        // The expected text swaps only the empty element for <string>Shop</string>, so a
        // self-closing form is opened into a full element.
        expected.replace(expected.find(c.displayName), c.displayName.size(), c.written);
        EXPECT_EQ(edited->updatedContent(), expected);
        EXPECT_TRUE(edited->problems().empty());
        EXPECT_EQ(load(expected)->displayName(), "Shop");
    }
}
