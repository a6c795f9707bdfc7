/*
 * Tests the text file helpers: splitting and rewriting lines byte for byte, checking UTF-8,
 * reading a file under a project folder with errors that name the path and the reason, and
 * replacing a file atomically. Reads refuse anything but regular files, links that lead outside
 * the folder, and settings files over a size limit. Writes follow links to their targets, keep
 * permission bits and leave nothing extra in the folder, even when they fail. Each test builds its
 * own scratch folder through TempDir and turns thrown Errors into text with messageOf.
 */
#include "../../support/temp_project.h"
#include "error.h"
#include "fs/access/text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace lockstep;

namespace {

// The scratch folder, with the paths these tests name it by.
struct TempDir : lockstep::testing::TempProject {
    // read takes a path relative to the scratch folder, the same way the code under test is given
    // paths.
    const fs::path& path = dir();
    std::string read(const std::string& relative) const { return readFile(path, relative); }
};

// Returns the what() text of an Error thrown by action, or "(no error)" when action returns;
// exceptions of other types propagate and fail the test on their own.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace

// Splits only on "\n": a "\r" stays at the end of its line, and n newlines give n+1 lines, so
// "\n\n" gives three empty lines and "" gives one.
TEST(SplitLines, KeepsCarriageReturnsAndTheFinalEmptyLine)
{
    using V = std::vector<std::string_view>;
    EXPECT_EQ(splitLines(""), V{""});
    EXPECT_EQ(splitLines("a\r\nb"), (V{"a\r", "b"}));
    EXPECT_EQ(splitLines("a\n"), (V{"a", ""}));
    EXPECT_EQ(splitLines("\n\n"), (V{"", "", ""}));
}

TEST(RewriteLines, UntouchedBytesComeBackAsTheyWere)
{
    const std::string text = "keep\r\nchange\r\nkeep\n";
    // The callback sees each line without its "\n" and returns either a replacement or nullopt to
    // keep the line; a replacement must carry its own "\r", as this one does.
    const std::string out = rewriteLines(text, [](std::string_view line) -> std::optional<std::string> {
        if (line.starts_with("change"))
            return std::string("changed\r");
        return std::nullopt;
    });
    EXPECT_EQ(out, "keep\r\nchanged\r\nkeep\n");
    // A text without a final newline gets none added.
    EXPECT_EQ(rewriteLines("no final newline", [](std::string_view) { return std::nullopt; }), "no final newline");
}

TEST(Utf8, ValidAndInvalidSequences)
{
    EXPECT_TRUE(isValidUtf8("plain"));
    EXPECT_TRUE(isValidUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
    EXPECT_FALSE(isValidUtf8("\xC3"));          // truncated
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(isValidUtf8("\xFF"));
}

// Each read error has the form "cannot read <path as given>: <reason>". The reason comes from the
// system for a missing file or a directory, or is a byte offset for bad UTF-8: "version: " is nine
// bytes, so the bad byte is at offset 9.
TEST(ReadTextFile, FailuresNameTheFileAndTheReason)
{
    TempDir dir;
    dir.write("bad.txt", "version: \xFF");
    EXPECT_EQ(messageOf([&] { readTextFile(dir.path, "missing/pubspec.yaml"); }),
              "cannot read missing/pubspec.yaml: No such file or directory");
    EXPECT_EQ(messageOf([&] { readTextFile(dir.path, "bad.txt"); }),
              "cannot read bad.txt: not valid UTF-8 text (byte 9)");
    // A binary property list gets its own message, which includes the command to convert the file
    // to text.
    dir.write("Info.plist", std::string("bplist00\xD1\x01\x02", 11));
    EXPECT_EQ(messageOf([&] { readTextFile(dir.path, "Info.plist"); }),
              "cannot read Info.plist: a binary property list, not text; convert it with 'plutil -convert xml1 "
              "Info.plist'");
    fs::create_directories(dir.path / "folder");
    EXPECT_EQ(messageOf([&] { readTextFile(dir.path, "folder"); }), "cannot read folder: Is a directory");
}

// Only regular files are opened, since a FIFO would block and /dev/zero never ends. Under a root,
// paths are resolved through links and refused when they land outside it, while a link to a file
// inside the root is followed.
TEST(ReadFile, OnlyRegularFilesAndLinksInsideTheFolder)
{
    TempDir outside;
    outside.write("theirs.txt", "theirs");
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.path / "zero");
    fs::create_symlink(outside.path / "theirs.txt", dir.path / "escape.txt");
    dir.write("real/pubspec.yaml", "name: shop\n");
    fs::create_symlink("real/pubspec.yaml", dir.path / "pubspec.yaml");

    // Neither blocks nor reads forever.
    EXPECT_EQ(messageOf([&] { readTextFile(dir.path, "fifo"); }), "cannot read fifo: not a regular file");
    // With an empty root the path is used as given, so /dev/zero reaches the regular-file check
    // and is named by its full path.
    EXPECT_EQ(messageOf([&] { readFile({}, (dir.path / "zero").string()); }),
              "cannot read " + (dir.path / "zero").string() + ": not a regular file");
    // Under a root, the containment check comes before the file-type check: /dev/zero lies outside
    // the scratch folder, so the message is about the link.
    EXPECT_EQ(messageOf([&] { readTextFile(dir.path, "zero"); }), "zero links outside the project");
    EXPECT_EQ(messageOf([&] { readTextFile(dir.path, "escape.txt"); }), "escape.txt links outside the project");
    EXPECT_EQ(messageOf([&] { readTextFile(dir.path, "../x"); }), "../x links outside the project");
    EXPECT_EQ(readTextFile(dir.path, "pubspec.yaml"), "name: shop\n");
}

TEST(ReadFile, ASettingsFileOverTheLimitIsRefused)
{
    TempDir dir;
    dir.write("huge.pbxproj", "");
    // One byte over settingsFileSizeLimit is refused before the read, and the message states the
    // limit as 64 MB.
    fs::resize_file(dir.path / "huge.pbxproj", settingsFileSizeLimit + 1);  // sparse: costs no disk
    EXPECT_EQ(messageOf([&] { readTextFile(dir.path, "huge.pbxproj"); }),
              "cannot read huge.pbxproj: larger than 64 MB");
}

TEST(WriteFileAtomically, ReplacesTheFileAndKeepsItsPermissionBits)
{
    TempDir dir;
    dir.write("script.sh", "old");
    fs::permissions(dir.path / "script.sh", fs::perms(0750));
    // The new content must replace the old while the mode set above is kept, and a single entry in
    // the folder shows that no temporary file is left behind.
    writeFileAtomically(dir.path, "script.sh", "new");
    EXPECT_EQ(dir.read("script.sh"), "new");
    EXPECT_EQ(fs::status(dir.path / "script.sh").permissions(), fs::perms(0750));
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(WriteFileAtomically, WritesALinkAtItsTarget)
{
    TempDir dir;
    dir.write("real/Info.plist", "old");
    fs::create_directories(dir.path / "ios");
    // The link's target is relative to the link's own folder; the write must land at that target
    // and leave the link in place.
    fs::create_symlink("../real/Info.plist", dir.path / "ios/Info.plist");
    writeFileAtomically(dir.path, "ios/Info.plist", "new");
    EXPECT_TRUE(fs::is_symlink(dir.path / "ios/Info.plist"));
    EXPECT_EQ(dir.read("real/Info.plist"), "new");
}

// A path given without a project folder (an exported file) is written at
// its link's target too, and a FIFO or a device there is not replaced.
TEST(WriteFileAtomically, WithoutARootALinkIsWrittenAtItsTargetAndOnlyAFileIsReplaced)
{
    TempDir dir;
    dir.write("brands/shop.yaml", "old");
    fs::create_symlink("brands/shop.yaml", dir.path / "shop.yaml");
    writeFileAtomically({}, (dir.path / "shop.yaml").string(), "new");
    EXPECT_TRUE(fs::is_symlink(dir.path / "shop.yaml"));
    EXPECT_EQ(dir.read("brands/shop.yaml"), "new");

    const std::string fifo = (dir.path / "fifo.yaml").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(messageOf([&] { writeFileAtomically({}, fifo, "new"); }),
              "cannot write " + fifo + ": not a regular file");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(messageOf([&] { writeFileAtomically({}, "/dev/null", "new"); }),
              "cannot write /dev/null: not a regular file");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(WriteFileAtomically, AFailureLeavesTheOldFileAndNoTemporary)
{
    // Root ignores folder permissions, so the failure this test needs would not happen for root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    dir.write("locked/pubspec.yaml", "old");
    // A read-only folder stops anything new from being created beside the file, so the write fails
    // while the old content and the single entry stay.
    fs::permissions(dir.path / "locked", fs::perms(0555));
    EXPECT_EQ(messageOf([&] { writeFileAtomically(dir.path, "locked/pubspec.yaml", "new"); }),
              "cannot write locked/pubspec.yaml: Permission denied");
    EXPECT_EQ(dir.read("locked/pubspec.yaml"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "locked"), fs::directory_iterator()), 1);
}

TEST(WriteFileAtomically, AFolderInThePlaceOfTheFileIsAnError)
{
    TempDir dir;
    // A folder at the file's path is reported with the system's "Is a directory" reason.
    fs::create_directories(dir.path / "android/app/build.gradle.kts");
    EXPECT_EQ(messageOf([&] { writeFileAtomically(dir.path, "android/app/build.gradle.kts", "x"); }),
              "cannot write android/app/build.gradle.kts: Is a directory");
}

TEST(WriteFileAtomically, CreatesParentFoldersOnlyWhenAsked)
{
    TempDir dir;
    EXPECT_EQ(messageOf([&] { writeFileAtomically(dir.path, "a/b/c.png", "x"); }),
              "cannot write a/b/c.png: No such file or directory");
    // Missing parent folders are an error unless the createParentFolders option is set.
    writeFileAtomically(dir.path, "a/b/c.png", "x", {.createParentFolders = true});
    EXPECT_EQ(dir.read("a/b/c.png"), "x");
}
