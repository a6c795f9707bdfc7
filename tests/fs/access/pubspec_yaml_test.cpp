/*
 * Tests how a parsed pubspec.yaml record reads the top-level version line into a name and a build
 * number, which lines it refuses and with what message, and how edits produce new records and
 * rewritten text. Each test loads text through the local helper and then either inspects the
 * record or calls edit. edit returns a record, the same one when nothing changes, whose
 * updatedContent, problems and readBackProblems are then checked. A record's form is the strict
 * name-and-number line of the first tests, topLevel or absent, and it decides both the rules a
 * typed value must pass and how it is written back.
 */
#include "error.h"
#include "fs/access/pubspec_yaml.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {

// Wraps the text in a shared const string, which is what fromYaml takes; records made from it by
// edit share that same string, as EditSetsBothValuesAndSharesTheContent checks through
// sharedContent.
std::shared_ptr<const PubspecYaml> load(std::string text)
{
    return PubspecYaml::fromYaml(std::make_shared<const std::string>(std::move(text)));
}

// A fixture with CRLF endings, an indented commented-out version, a trailing comment on the real
// version line and no final newline, so a rewrite must keep each of these bytes and change only
// the version value.
const std::string shop = "name: shop\r\n"
                         "  # version: 0.0.1+1 old\r\n"
                         "version: 1.2.3+4 # release\r\n"
                         "environment:\r\n"
                         "  sdk: ^3.0.0";

}  // namespace

// Each case must yield the name and number of the unindented version key, while indented lines are
// skipped, whether they are nested keys or block-scalar text; a freshly loaded record is never
// modified.
TEST(PubspecYaml, ReadsOnlyTheTopLevelVersionLine)
{
    struct Case {
        const char* text;
        const char* name;
        const char* number;
    };
    for (const Case& c : {
             // The blank after the colon is optional, as the second case shows, and the last case
             // shows that a trailing "\r" does not become part of the number.
             Case{"version: 1.2.3+4\n", "1.2.3", "4"},
             Case{"name: a\nversion:1.2.3+4", "1.2.3", "4"},
             // Indented: another mapping's key, or the text of a block scalar.
             Case{"  app_version: 10.20.30+400 # note\nversion: 1.0.0+1\n", "1.0.0", "1"},
             Case{"description: |\n  An app.\n  version: 9.9.9+9\nversion: 1.0.0+1\n", "1.0.0", "1"},
             Case{"flutter:\n  version: 3.0.0+1\nversion: 1.0.0+2\n", "1.0.0", "2"},
             Case{"version: 1.2.3+4\r\n", "1.2.3", "4"},
         }) {
        SCOPED_TRACE(c.text);
        const auto record = load(c.text);
        EXPECT_EQ(record->versionName(), c.name);
        EXPECT_EQ(record->versionNumber(), c.number);
        EXPECT_FALSE(record->isModified());
    }
}

TEST(PubspecYaml, FailsWithoutACompleteVersionLine)
{
    // A top-level version of another form is read (see below); one of no form
    // Lockstep can write is not (a file without any is, further below), and
    // the message says what the line holds and where.
    const std::string notAVersion =
        "\" is not a version: it must be three numbers like 1.2.3, then optionally -prerelease and +build";
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"version: 1.2.3-beta+", "pubspec.yaml line 1: version \"1.2.3-beta+" + notAVersion},
        {"name: shop\nversion: 1.2+4", "pubspec.yaml line 2: version \"1.2+4" + notAVersion},
        {"name: shop\n\nversion: banana  # soon\r\n", "pubspec.yaml line 3: version \"banana" + notAVersion},
        {"version:\n", "pubspec.yaml line 1: version has no value; write one like 1.2.3+1"},
        {"version: ~\n", "pubspec.yaml line 1: version has no value; write one like 1.2.3+1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A case fails if load returns; otherwise the what() text must match exactly. An exception
        // of any type other than Error escapes the loop and fails the test.
        try {
            load(c.text);
            ADD_FAILURE() << "loaded";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(PubspecYaml, SaveRewritesTheVersionLineAndKeepsTheRest)
{
    // edit takes the build number first and the name second, so here 1.2.3+4 becomes 1.3.0+5.
    const auto record = load(shop)->edit("5", "1.3.0");
    EXPECT_TRUE(record->isModified());
    // Only the value between "version: " and " # release" changes. The CRLF endings, the commented
    // line that also holds a version and the missing final newline all stay.
    EXPECT_EQ(record->updatedContent(), "name: shop\r\n"
                                        "  # version: 0.0.1+1 old\r\n"
                                        "version: 1.3.0+5 # release\r\n"
                                        "environment:\r\n"
                                        "  sdk: ^3.0.0");
    // An empty list from readBackProblems on the record's own output means the saved text raises
    // no problem when it is read back.
    EXPECT_TRUE(record->readBackProblems(record->updatedContent()).empty());
}

TEST(PubspecYaml, EditSetsBothValuesAndSharesTheContent)
{
    const auto loaded = load(shop);
    // Editing to the loaded values returns the very same pointer, so pointer equality tells a
    // caller that nothing changed; the commented-out 0.0.1+1 line does not count as the loaded
    // values.
    EXPECT_EQ(loaded->edit("4", "1.2.3"), loaded) << "the comment gives no values";

    const auto same = load("version: 1.2.3+4\n");
    EXPECT_EQ(same->edit("4", "1.2.3"), same);

    // Changing only the name gives a new record over the same content string, with both new values
    // set and the loaded name still available.
    const auto nameOnly = same->edit("4", "2.0.0");
    EXPECT_NE(nameOnly, same);
    EXPECT_EQ(nameOnly->sharedContent(), same->sharedContent());
    EXPECT_EQ(nameOnly->newVersionNumber(), "4");
    EXPECT_EQ(nameOnly->newVersionName(), "2.0.0");
    EXPECT_TRUE(nameOnly->isModified());
    EXPECT_EQ(nameOnly->loadedVersionName(), "1.2.3");

    // Editing back to the loaded values gives an unmodified record whose updatedContent equals the
    // original text byte for byte.
    const auto back = nameOnly->edit("4", "1.2.3");
    EXPECT_FALSE(back->isModified());
    EXPECT_EQ(back->updatedContent(), "version: 1.2.3+4\n");
}

// For a name-and-number line, each bad value yields exactly one problem that names the setting
// (visibleVersion for the name, internalVersion for the number), the pubspec source, the file and
// the key. A number with a leading blank such as " 5" is refused rather than trimmed.
TEST(PubspecYaml, ValuesThatWouldNotReadBackAreProblems)
{
    struct Case {
        const char* number;
        const char* name;
        Setting setting;
        const char* reason;
    };
    const auto record = load("version: 1.2.3+4\n");
    for (const Case& c : {
             Case{"4", "1.2", Setting::visibleVersion, "must be three numbers, like 1.2.3"},
             Case{"4", "v1.2.3", Setting::visibleVersion, "must be three numbers, like 1.2.3"},
             Case{"4", "", Setting::visibleVersion, "cannot be empty"},
             Case{"4a", "1.2.3", Setting::internalVersion, "must be a whole number"},
             Case{" 5", "1.2.3", Setting::internalVersion, "must be a whole number"},
             Case{"", "1.2.3", Setting::internalVersion, "cannot be empty"},
         }) {
        SCOPED_TRACE(std::string(c.number) + " " + c.name);
        const auto edited = record->edit(c.number, c.name);
        // The same checks run over both lists, so what edit reports up front matches what a reload
        // of the written text would report.
        for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].setting, c.setting);
            EXPECT_EQ(problems[0].source, SettingSource::pubspec);
            EXPECT_EQ(problems[0].file, "pubspec.yaml");
            EXPECT_EQ(problems[0].key, "version");
            EXPECT_EQ(problems[0].reason, c.reason);
        }
    }
    // message() joins the value as typed, the file and the reason into one sentence.
    const auto bad = record->edit("4", "1.2");
    EXPECT_EQ(bad->problems()[0].message(),
              "cannot write version \"1.2\" to pubspec.yaml: must be three numbers, like 1.2.3");
    EXPECT_TRUE(record->edit("10", "2.0.0")->problems().empty());

    // Both values changed, one of them broken: only that one is to blame.
    const auto both = load(shop)->edit("5", "1.2");
    // shop holds 1.2.3+4, so this edit gives 1.2+5: only the name breaks the rules, so there is
    // one visibleVersion problem and none for the valid number 5.
    ASSERT_EQ(both->problems().size(), 1u);
    EXPECT_EQ(both->problems()[0].setting, Setting::visibleVersion);
    ASSERT_EQ(both->readBackProblems(both->updatedContent()).size(), 1u);
}

// When no line holds both a name and a number, a top-level version of another form is still read:
// a quoted value, one without a build part, one with a hyphenated prerelease, or one whose build
// part contains dots.
TEST(PubspecYaml, ReadsATopLevelVersionOfAnotherFormWhenNoLineHasNameAndNumber)
{
    struct Case {
        const char* text;
        const char* name;
        const char* number;
        PubspecYaml::Form form;
    };
    for (const Case& c : {
             // Quotes and trailing comments are not part of the value, and a version without "+"
             // gives an empty number.
             Case{"name: a\nversion: 0.33.0\n", "0.33.0", "", PubspecYaml::Form::topLevel},
             Case{"version: \"0.6.1+72\"\r\n", "0.6.1", "72", PubspecYaml::Form::topLevel},
             Case{"version: '1.2.3' # released", "1.2.3", "", PubspecYaml::Form::topLevel},
             Case{"version: 1.2.3-beta.2+7\n", "1.2.3-beta.2", "7", PubspecYaml::Form::topLevel},
             // A build part with a dot is one part, not the number 4 and ".5" after it.
             Case{"version: 1.2.3+4.5\n", "1.2.3", "4.5", PubspecYaml::Form::topLevel},
             // A commented-out name-and-number line is no version.
             Case{"# version: 0.0.1+1\nversion: 2.0.0\n", "2.0.0", "", PubspecYaml::Form::topLevel},
         }) {
        SCOPED_TRACE(c.text);
        const auto record = load(c.text);
        EXPECT_EQ(record->versionName(), c.name);
        EXPECT_EQ(record->versionNumber(), c.number);
        EXPECT_EQ(record->form(), c.form);
    }
    // These forms still throw: quotes that do not match, text after a blank, and a leading "v".
    for (const char* text : {"version: \"1.2.3'\n", "version: 1.2.3 beta\n", "version: v1.2.3\n"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(load(text), Error);
    }
}

// Edits to a topLevel version keep its quotes, comment and line endings. They append "+N" only
// when a number is typed and drop the build part when the number is emptied, and each result must
// load back as the typed values.
TEST(PubspecYaml, ATopLevelVersionIsWrittenInItsOwnForm)
{
    struct Case {
        const char* text;
        const char* number;
        const char* name;
        const char* updated;
    };
    for (const Case& c : {
             // A number typed where there was none appends "+N".
             Case{"name: a\nversion: 1.2.3 # release\n", "5", "1.2.3", "name: a\nversion: 1.2.3+5 # release\n"},
             Case{"version: \"1.2.3\"\r\nname: a", "5", "1.3.0", "version: \"1.3.0+5\"\r\nname: a"},
             // An empty number writes none.
             Case{"version: '1.2.3+4'", "", "1.2.3", "version: '1.2.3'"},
             Case{"version: 1.2.3\n", "", "1.2.4", "version: 1.2.4\n"},
             Case{"version: 1.2.3-beta.2+7\n", "8", "1.2.3-rc.1", "version: 1.2.3-rc.1+8\n"},
         }) {
        SCOPED_TRACE(c.text);
        const auto edited = load(c.text)->edit(c.number, c.name);
        EXPECT_EQ(edited->updatedContent(), c.updated);
        EXPECT_TRUE(edited->problems().empty());
        EXPECT_TRUE(edited->readBackProblems(edited->updatedContent()).empty());
        // Loading the written text again proves that the name and number round-trip, not just that
        // the bytes match.
        const auto again = load(edited->updatedContent());
        EXPECT_EQ(again->versionName(), c.name);
        EXPECT_EQ(again->versionNumber(), c.number);
    }
}

// The topLevel form has wider rules: the name may carry a prerelease but may not end in a bare
// hyphen, and the number is checked as a build part, so "4 5" fails with the character-set reason
// rather than "must be a whole number".
TEST(PubspecYaml, ValuesThatATopLevelVersionWouldNotReadBackAreProblems)
{
    struct Case {
        const char* number;
        const char* name;
        Setting setting;
        const char* reason;
    };
    const auto record = load("version: \"1.2.3\"\n");
    for (const Case& c : {
             Case{"", "1.2", Setting::visibleVersion,
                  "must be three numbers, like 1.2.3, with an optional part like -beta.1"},
             Case{"", "1.2.3-", Setting::visibleVersion,
                  "must be three numbers, like 1.2.3, with an optional part like -beta.1"},
             Case{"4 5", "1.2.3", Setting::internalVersion, "can hold only letters, digits, dots and hyphens"},
         }) {
        SCOPED_TRACE(std::string(c.number) + " " + c.name);
        const auto edited = record->edit(c.number, c.name);
        for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].setting, c.setting);
            EXPECT_EQ(problems[0].reason, c.reason);
        }
    }
    // "+4a" is a build part of its own, not the number 4 and the text "a" after it.
    const auto bare = load("version: 1.2.3\n")->edit("4a", "1.2.3");
    EXPECT_EQ(bare->updatedContent(), "version: 1.2.3+4a\n");
    EXPECT_TRUE(bare->problems().empty());
    EXPECT_TRUE(bare->readBackProblems(bare->updatedContent()).empty());
    // A name-and-number line stays one: its rules let no other form through.
    const auto strict = load("version: 1.2.3+4\n")->edit("4", "1.2.3-beta");
    // The prerelease name that a topLevel record would accept is one problem for a name-and-number
    // record, both up front and on read-back.
    EXPECT_EQ(strict->problems().size(), 1u);
    EXPECT_EQ(strict->readBackProblems(strict->updatedContent()).size(), 1u);
}

// Without a version key, the record's form is absent, its values are empty and it offers a hint. A
// typed version is inserted as a new line after the description, including a folded block scalar's
// indented and blank lines, or else after a final name line, or else at the top, and it uses the
// file's own line ending.
TEST(PubspecYaml, WithoutAVersionShowsNoneAndATypedOneGoesOnANewLineAfterTheDescription)
{
    struct Case {
        const char* name;
        const char* text;
        const char* versionName;
        const char* versionNumber;
        const char* saved;
    };
    // In the third case the file has no final newline, so the version is joined with "\n" and also
    // gets none. With neither a description nor a name, the version goes first.
    const Case cases[] = {
        {"after the description", "name: shop\ndescription: A shop.\n\nenvironment:\n  version: 3\n", "1.2.3", "4",
         "name: shop\ndescription: A shop.\nversion: 1.2.3+4\n\nenvironment:\n  version: 3\n"},
        {"after a folded description, in its line ending",
         "name: shop\r\ndescription: >\r\n  A shop\r\n\r\n  for tests.\r\ndependencies:\r\n", "1.0.0", "1",
         "name: shop\r\ndescription: >\r\n  A shop\r\n\r\n  for tests.\r\nversion: 1.0.0+1\r\ndependencies:\r\n"},
        {"after a last name line, without a number", "name: shop", "2.0.0-beta.1", "",
         "name: shop\nversion: 2.0.0-beta.1"},
        {"first, with neither", "environment:\n", "0.1.0", "7", "version: 0.1.0+7\nenvironment:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = load(c.text);
        EXPECT_EQ(record->form(), PubspecYaml::Form::absent);
        EXPECT_EQ(record->versionName(), "");
        EXPECT_EQ(record->versionNumber(), "");
        EXPECT_EQ(record->hint(), "builds use 1.0.0+1");
        const auto edited = record->edit(c.versionNumber, c.versionName);
        // The streamed message is built only when the check fails, so front() is read only when
        // the list has an entry.
        EXPECT_TRUE(edited->problems().empty()) << edited->problems().front().message();
        EXPECT_EQ(edited->updatedContent(), c.saved);
        EXPECT_TRUE(edited->readBackProblems(edited->updatedContent()).empty());
    }
    // A build number with an empty name is refused, with a reason of its own that mentions the
    // number.
    const auto numberAlone = load("name: shop\n")->edit("5", "");
    ASSERT_EQ(numberAlone->problems().size(), 1u);
    EXPECT_EQ(numberAlone->problems().front().message(),
              "cannot write version \"\" to pubspec.yaml: cannot be empty when a build number is given");
}
