/*
 * Checks how the command line recovers from a save that was killed partway, by building that
 * save's leftovers by hand and recording them in a save journal. The helper hard-links each target
 * aside as its old copy, writes a new copy, renames only the pubspec's into place, and stores each
 * new file's device and inode in the journal. The first test expects the next command to put the
 * pubspec back and clear every leftover. The second deletes the old copy so undo cannot succeed
 * and expects the journal to stay.
 */
#include "../support/temp_project.h"
#include "fs/access/save_journal.h"
#include "run_lockstep.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace lockstep;
using lockstep::testing::Outcome;
using lockstep::testing::runLockstep;
using lockstep::testing::TempProject;
namespace fs = std::filesystem;

namespace {

// What a save killed after renaming the pubspec leaves: the pubspec new, its
// old version aside, the property list's new version not yet renamed, and
// the record of all of it.
void interruptAfterThePubspec(const TempProject& shop)
{
    const std::string pubspec = shop.read("pubspec.yaml");
    SaveJournal journal;
    journal.root = fs::canonical(shop.dir()).string();
    journal.state = SaveJournal::State::renaming;
    // The hard link keeps the original pubspec's content under the old name after the rename
    // replaces pubspec.yaml.
    ASSERT_EQ(::link(shop.path("pubspec.yaml").c_str(), shop.path(".pubspec.yaml.lockstep-OLDold").c_str()), 0);
    shop.write(".pubspec.yaml.lockstep-NEWnew", pubspec + "# new\n");
    fs::rename(shop.path(".pubspec.yaml.lockstep-NEWnew"), shop.path("pubspec.yaml"));
    struct stat renamed {};
    ASSERT_EQ(::stat(shop.path("pubspec.yaml").c_str(), &renamed), 0);
    // Device and inode are read after the rename, so they identify the new pubspec now sitting at
    // pubspec.yaml.
    journal.targets.push_back({"pubspec.yaml", ".pubspec.yaml.lockstep-NEWnew", ".pubspec.yaml.lockstep-OLDold", true,
                               renamed.st_dev, renamed.st_ino});
    ASSERT_EQ(
        ::link(shop.path("ios/Runner/Info.plist").c_str(), shop.path("ios/Runner/.Info.plist.lockstep-OLDold").c_str()),
        0);
    shop.write("ios/Runner/.Info.plist.lockstep-NEWnew", "new");
    struct stat waiting {};
    // The property list's new copy is read at its temporary name because it was never renamed;
    // journal names are relative to each target's directory.
    ASSERT_EQ(::stat(shop.path("ios/Runner/.Info.plist.lockstep-NEWnew").c_str(), &waiting), 0);
    journal.targets.push_back({"ios/Runner/Info.plist", ".Info.plist.lockstep-NEWnew", ".Info.plist.lockstep-OLDold",
                               true, waiting.st_dev, waiting.st_ino});
    // The journal is written last, so its renaming state describes files already on disk.
    writeJournal(journalFileOf(shop.dir()), journal);
}

}  // namespace

TEST(InterruptedSaveCommandLine, TheNextCommandUndoesItAndSaysSoOnTheErrorStream)
{
    TempProject shop("shop");
    const std::string pubspec = shop.read("pubspec.yaml");
    interruptAfterThePubspec(shop);
    const Outcome run = runLockstep({"show", shop.path()});
    EXPECT_EQ(run.status, 0);
    // Only pubspec.yaml is listed because it is the only target already renamed; the command still
    // succeeds and reports the recovery on the error stream.
    EXPECT_EQ(run.err, shop.path() +
                           ": The last save of this project was interrupted; the files it had replaced were put back "
                           "as they were: pubspec.yaml\n");
    EXPECT_EQ(shop.read("pubspec.yaml"), pubspec);
    EXPECT_FALSE(shop.exists("ios/Runner/.Info.plist.lockstep-NEWnew"));
    EXPECT_FALSE(shop.exists(".pubspec.yaml.lockstep-OLDold"));
    EXPECT_FALSE(fs::exists(journalFileOf(shop.dir())));

    // With the journal gone, the next command reports nothing.
    const Outcome again = runLockstep({"check", shop.path()});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
}

TEST(InterruptedSaveCommandLine, CheckFailsWhileTheSaveCanBeNeitherFinishedNorUndone)
{
    TempProject shop("shop");
    interruptAfterThePubspec(shop);
    shop.remove(".pubspec.yaml.lockstep-OLDold");  // the old pubspec is gone: nothing to put back
    const std::string record = journalFileOf(shop.dir()).string();
    // Two runs show that a failed undo keeps the record, so each later command reports the same
    // failure.
    for (int run = 0; run < 2; ++run) {
        const Outcome check = runLockstep({"check", shop.path()});
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.err, shop.path() +
                                 ": The last save of this project was interrupted and could not be undone: cannot put "
                                 "back pubspec.yaml: No such file or directory; its record, " +
                                 record +
                                 ", stays until it can be, and is tried again when the project is next opened\n");
    }
    EXPECT_TRUE(fs::exists(record));
    // The test removes the record itself because recovery never clears it here.
    fs::remove(record);
}
