/*
 * Feeds bytes that are not valid UTF-8 into every text option and every other position on the
 * command line, and checks how the program answers. It also checks that the project on disk is
 * byte for byte unchanged afterwards. snapshot maps each regular file's path, relative to the
 * project, to its contents, so one map comparison catches any write, new file or deletion. The
 * malformed table supplies four kinds of bad sequence, each placed after a short ASCII prefix so
 * the reported offset is known in advance.
 */
#include "../support/temp_project.h"
#include "fs/access/value_rules.h"
#include "run_lockstep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace lockstep;
using lockstep::testing::Outcome;
using lockstep::testing::runLockstep;
using lockstep::testing::TempProject;

namespace {

// Every file of the project and its bytes.
std::map<std::string, std::string> snapshot(const TempProject& project)
{
    // Keys are relative paths, so two snapshots of the same folder compare equal whatever absolute
    // path TempProject chose.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(project.dir())) {
        if (entry.is_regular_file()) {
            const std::string relative = std::filesystem::relative(entry.path(), project.dir()).string();
            files[relative] = project.read(relative);
        }
    }
    return files;
}

// Byte sequences that are no UTF-8, each with where it first goes wrong in "ab" + bytes.
const struct {
    const char* name;
    std::string bytes;
} malformed[] = {
    {"a lone byte", "\xFF"},
    {"an overlong slash", "\xC0\xAF"},
    {"a lone surrogate", "\xED\xA0\x80"},
    {"a sequence cut short", "\xE2\x82"},
};

}  // namespace

TEST(MalformedInput, EveryTextOptionRefusesBytesThatAreNoUtf8BeforeAnyWrite)
{
    TempProject shop("sixplatforms");
    const auto before = snapshot(shop);
    // Each command ends with the option whose value is about to be appended; bump's --set-build is
    // checked the same way as set's options.
    const std::vector<std::vector<std::string>> commands = {
        {"set", shop.path(), "--name"},
        {"set", shop.path(), "--android-name"},
        {"set", shop.path(), "--ios-name"},
        {"set", shop.path(), "--macos-name"},
        {"set", shop.path(), "--web-name"},
        {"set", shop.path(), "--windows-name"},
        {"set", shop.path(), "--linux-name"},
        {"set", shop.path(), "--id"},
        {"set", shop.path(), "--android-id"},
        {"set", shop.path(), "--ios-id"},
        {"set", shop.path(), "--macos-id"},
        {"set", shop.path(), "--linux-id"},
        {"set", shop.path(), "--version-name"},
        {"set", shop.path(), "--build-number"},
        {"set", shop.path(), "--android-version-name"},
        {"set", shop.path(), "--android-version-code"},
        {"set", shop.path(), "--ios-version-name"},
        {"set", shop.path(), "--ios-version-number"},
        {"bump", shop.path(), "build", "--set-build"},
    };
    for (const auto& bad : malformed) {
        // args is a copy, so appending the value and then --json never leaks into the next
        // command.
        for (std::vector<std::string> args : commands) {
            // Command and option are read before the value is pushed, while back() is still the
            // option name.
            const std::string command = args[0];
            const std::string option = args.back();
            SCOPED_TRACE(option + " with " + bad.name);
            args.push_back("ab" + bad.bytes);
            Outcome run = runLockstep(args);
            // A bad value is a usage error: status 2, nothing on standard output, and the message
            // points to the command's help.
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "lockstep " + command + ": the value of " + option +
                                   " is not valid UTF-8 text (byte 2) (see 'lockstep " + command + " --help')\n");

            // With --json the same message loses the help pointer and moves to standard output as
            // an error object with a null path.
            args.push_back("--json");
            run = runLockstep(args);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "{\"error\": {\"message\": \"lockstep " + command + ": the value of " + option +
                                   " is not valid UTF-8 text (byte 2)\", \"path\": null}}\n");
            EXPECT_EQ(run.err, "");
        }
    }
    // This runs 152 times (4 kinds × 19 commands, each plain and with --json), and no file may
    // have changed.
    EXPECT_EQ(snapshot(shop), before);
}

TEST(MalformedInput, EveryCommandAnswersMalformedWordsWithAMessageOfText)
{
    // Wherever such bytes stand (a folder, a command, an option, a part), the
    // command ends with its status and a message; with --json, one error
    // object that is UTF-8 throughout.
    TempProject shop("sixplatforms");
    const auto before = snapshot(shop);
    for (const auto& bad : malformed) {
        // The "x" prefix keeps the word non-empty, so the bad bytes never stand alone as the whole
        // argument.
        const std::string word = "x" + bad.bytes;
        // The bad word stands as the command, as the folder of each command, as an option name, as
        // bump's part, and as an icon file path inside the project.
        const std::vector<std::vector<std::string>> runs = {
            {word},
            {"show", word},
            {"check", word},
            {"set", word, "--name", "Shop"},
            {"bump", word, "patch"},
            {"show", shop.path(), "--" + word},
            {"check", shop.path(), "--" + word},
            {"set", shop.path(), "--" + word, "Shop"},
            {"bump", shop.path(), word},
            {"bump", shop.path(), "patch", "--" + word},
            {"set", shop.path(), "--icon", shop.path(word).string()},
        };
        for (std::vector<std::string> args : runs) {
            std::string words;
            for (const std::string& arg : args)
                words += arg + " ";
            SCOPED_TRACE(echoedValue(words, words.size()));
            Outcome run = runLockstep(args);
            // Either status is accepted, because the position of the word decides whether the
            // failure is a usage error (2) or a failure to open or read (1).
            EXPECT_TRUE(run.status == 1 || run.status == 2) << run.status;
            EXPECT_FALSE(run.err.empty());
            args.push_back("--json");
            run = runLockstep(args);
            EXPECT_TRUE(run.status == 1 || run.status == 2) << run.status;
            // check and show given an unopenable folder answer with an array holding an error
            // entry, as json_test shows, rather than a bare error object.
            EXPECT_TRUE(run.out.starts_with("{\"error\": {\"message\": ") || run.out.starts_with("[{\"path\": "))
                << echoedValue(run.out);
            // The JSON must be valid UTF-8 throughout, even though it reports input that was not.
            EXPECT_EQ(invalidUtf8Offset(run.out), std::nullopt) << echoedValue(run.out);
            EXPECT_EQ(run.err, "");
        }
    }
    EXPECT_EQ(snapshot(shop), before);
}

TEST(MalformedInput, JsonEscapesTheBytesOfAFolderNameThatAreNoUtf8)
{
    TempProject shop("shop");
    // Renames the project folder to a name holding a byte that is not valid UTF-8.
    const std::filesystem::path odd = shop.dir().parent_path() / "sh\xF6p";
    std::filesystem::rename(shop.dir(), odd);
    const Outcome run = runLockstep({"check", "--json", odd.string()});
    // The folder is renamed back before any expectation runs, so the original path is restored
    // whatever the result.
    std::filesystem::rename(odd, shop.dir());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("sh\\udcf6p\""), std::string::npos) << echoedValue(run.out);
    EXPECT_EQ(invalidUtf8Offset(run.out), std::nullopt);
}
