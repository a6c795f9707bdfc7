/*
 * Tests for committing a set of file changes into a project folder, for the lock that lets one
 * process save a project at a time, and for the save journal's text form. Each FileChange gives a
 * relative path, new bytes and the TargetState the commit compares with what is on disk before it
 * replaces anything. A TransactionHook is called at each named step with the relative path and
 * returns an errno, 0 meaning go on. This lets a test fail one step on one file, or edit the
 * folder at that moment. The tests then check the Error message and, through TempDir::tree, every
 * file left behind.
 */
#include "error.h"
#include "fs/access/file_transaction.h"
#include "fs/access/project_lock.h"
#include "fs/access/save_journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace lockstep;

namespace {

// A folder with a unique name under the system temporary folder, removed with everything in it
// when the object is destroyed.
struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "lockstep-test-XXXXXX").string();
        // mkdtemp fills in the trailing XXXXXX inside the buffer itself, so the pattern has to be
        // a writable string passed through data().
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        // The error_code overload keeps the destructor from throwing when the folder cannot be
        // removed.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void write(const std::string& relative, const std::string& bytes) const
    {
        // Missing parent folders are made first, so a path such as "sub/b.txt" can be written into
        // a fresh folder.
        fs::create_directories((path / relative).parent_path());
        // Binary mode keeps bytes such as "\r" as given. The temporary stream flushes and closes
        // at the end of the statement.
        std::ofstream(path / relative, std::ios::binary) << bytes;
    }
    std::string read(const std::string& relative) const { return readFile(path, relative); }
    // Every file below the folder, hidden ones included, with its bytes:
    // two equal trees leave no temporary behind and no file changed.
    std::map<std::string, std::string> tree() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            // generic_string gives forward slashes, so the keys match the relative paths written
            // in the expectations.
            const std::string relative = entry.path().lexically_relative(path).generic_string();
            // A folder maps to "(folder)", so a folder left empty still shows up when two trees
            // are compared.
            files[relative] = entry.is_directory() ? "(folder)" : read(relative);
        }
        return files;
    }
};

// Runs the action and returns the message of the Error it throws, or "(no error)". Exceptions of
// other types pass through.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

// Three files: one replaced in the top folder, one in a subfolder, one new
// in a folder that does not exist yet.
struct ThreeFiles {
    TempDir dir;
    std::vector<FileChange> changes;
    ThreeFiles()
    {
        dir.write("a.txt", "old a");
        dir.write("sub/b.txt", "old b");
        changes.push_back(change("a.txt", "new a"));
        changes.push_back(change("sub/b.txt", "new b"));
        // The new file's TargetState is absent: the commit expects nothing at new/c.txt.
        changes.push_back({"new/c.txt", std::make_shared<const std::string>("new c"), TargetState::absent(), true});
    }
    FileChange change(const std::string& path, const std::string& bytes) const
    {
        // The bytes and stamp are read at the moment the change is built, so TargetState::read
        // records what the commit will later compare against the disk.
        const StampedBytes read = readFileStamped(dir.path, path);
        return {path, std::make_shared<const std::string>(bytes),
                TargetState::read(read.stamp, std::make_shared<const std::string>(read.bytes))};
    }
    // Fails `step` on `file` with EIO.
    static TransactionHook failing(TransactionStep step, std::string file)
    {
        // Any other step or path returns 0, so only the one named step fails. For syncFolder the
        // path is a folder such as "sub".
        return [step, file](TransactionStep s, std::string_view path) { return s == step && path == file ? EIO : 0; };
    }
};

}  // namespace

TEST(FileTransaction, WritesEveryFileAndLeavesNothingElse)
{
    ThreeFiles three;
    // A mode other than the default is set before the commit, so the check below shows that
    // replacing the file keeps its mode.
    fs::permissions(three.dir.path / "a.txt", fs::perms(0640));
    commitFiles(three.dir.path, three.changes);
    // Exactly these five entries: no temporary is left, the three files hold their new bytes and
    // the missing folder "new" was made.
    EXPECT_EQ(three.dir.tree(), (std::map<std::string, std::string>{{"a.txt", "new a"},
                                                                    {"new", "(folder)"},
                                                                    {"new/c.txt", "new c"},
                                                                    {"sub", "(folder)"},
                                                                    {"sub/b.txt", "new b"}}));
    EXPECT_EQ(fs::status(three.dir.path / "a.txt").permissions(), fs::perms(0640));
}

TEST(FileTransaction, AFailureBeforeTheRenamesLeavesTheFolderAsItWas)
{
    struct Case {
        TransactionStep step;
        std::string file;
        std::string message;
    };
    // a.txt is the first change, so failing its rename still falls before any file has been
    // replaced. All four cases end with "no file was changed".
    const std::vector<Case> cases{
        {TransactionStep::writeTemporary, "a.txt", "cannot write a.txt: Input/output error; no file was changed"},
        {TransactionStep::writeTemporary, "new/c.txt",
         "cannot write new/c.txt: Input/output error; no file was changed"},
        {TransactionStep::recheck, "sub/b.txt", "cannot read sub/b.txt: Input/output error; no file was changed"},
        {TransactionStep::rename, "a.txt", "cannot replace a.txt: Input/output error; no file was changed"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so one case's leftovers cannot hide another's.
        ThreeFiles three;
        const auto before = three.dir.tree();
        EXPECT_EQ(messageOf([&] { commitFiles(three.dir.path, three.changes, ThreeFiles::failing(c.step, c.file)); }),
                  c.message);
        EXPECT_EQ(three.dir.tree(), before) << c.message;
    }
}

TEST(FileTransaction, AFailureDuringTheRenamesPutsBackWhatWasReplaced)
{
    // sub/b.txt fails after a.txt was replaced, and new/c.txt fails after both were. The message
    // lists the files put back, in commit order.
    for (const std::string failing : {"sub/b.txt", "new/c.txt"}) {
        ThreeFiles three;
        auto before = three.dir.tree();
        const std::string message = messageOf(
            [&] { commitFiles(three.dir.path, three.changes, ThreeFiles::failing(TransactionStep::rename, failing)); });
        EXPECT_EQ(message,
                  failing == "sub/b.txt"
                      ? "cannot replace sub/b.txt: Input/output error; put back as they were: a.txt; so no file "
                        "was changed"
                      : "cannot replace new/c.txt: Input/output error; put back as they were: a.txt, sub/b.txt; "
                        "so no file was changed");
        // The folder made for the new file goes again too.
        EXPECT_EQ(three.dir.tree(), before) << failing;
    }

    // Where old files cannot be given a second name, their bytes are put back.
    ThreeFiles three;
    const auto before = three.dir.tree();
    // keepAside fails for every file, so the old files get no second name and the commit has to
    // put their bytes back. The rename of new/c.txt fails to force that rollback.
    const TransactionHook noLinks = [](TransactionStep step, std::string_view path) {
        return step == TransactionStep::keepAside || (step == TransactionStep::rename && path == "new/c.txt") ? EPERM
                                                                                                              : 0;
    };
    EXPECT_EQ(messageOf([&] { commitFiles(three.dir.path, three.changes, noLinks); }),
              "cannot replace new/c.txt: Operation not permitted; put back as they were: a.txt, sub/b.txt; so no file "
              "was changed");
    EXPECT_EQ(three.dir.tree(), before);
}

TEST(FileTransaction, AFileThatCannotBePutBackIsNamedWithWhatItHolds)
{
    ThreeFiles three;
    // The third rename fails, and then restoring a.txt fails too, so a.txt is left holding our
    // bytes while sub/b.txt goes back to its old ones.
    const TransactionHook hook = [](TransactionStep step, std::string_view path) {
        if (step == TransactionStep::rename && path == "new/c.txt")
            return ENOSPC;
        if (step == TransactionStep::restore && path == "a.txt")
            return EROFS;
        return 0;
    };
    // The message names a.txt twice: once with the restore error, and once under "written" because
    // it holds the new bytes.
    EXPECT_EQ(messageOf([&] { commitFiles(three.dir.path, three.changes, hook); }),
              "cannot replace new/c.txt: No space left on device; put back as they were: sub/b.txt; could not put "
              "back: a.txt (Read-only file system); written: a.txt");
    EXPECT_EQ(three.dir.read("a.txt"), "new a");
    EXPECT_EQ(three.dir.read("sub/b.txt"), "old b");
    EXPECT_FALSE(fs::exists(three.dir.path / "new/c.txt"));
    // No temporary stays behind, nor the folder made for the new file.
    EXPECT_EQ(three.dir.tree().size(), 3u);
}

TEST(FileTransaction, AFolderThatCannotBeFlushedIsReportedWithTheFilesWritten)
{
    ThreeFiles three;
    // The folder flush comes after every rename, so all three files are reported as written and
    // stay that way.
    EXPECT_EQ(messageOf([&] {
                  commitFiles(three.dir.path, three.changes, ThreeFiles::failing(TransactionStep::syncFolder, "sub"));
              }),
              "cannot flush the folder sub to disk: Input/output error; written: a.txt, sub/b.txt, new/c.txt");
    EXPECT_EQ(three.dir.read("sub/b.txt"), "new b");
    // The same five entries as after a successful commit.
    EXPECT_EQ(three.dir.tree().size(), 5u);
}

TEST(FileTransaction, AnEditMadeBeforeTheRenamesStopsTheCommit)
{
    struct Case {
        std::string name;
        std::function<void(const TempDir&)> edit;
        std::string changed;  // the file named, or "" when the commit goes on
    };
    // Only a real difference in bytes or presence stops the commit. A different file with equal
    // bytes, or a new modification time alone, lets it go on.
    const std::vector<Case> cases{
        {"same size, new bytes", [](const TempDir& d) { d.write("sub/b.txt", "OLD B"); }, "sub/b.txt"},
        {"removed", [](const TempDir& d) { fs::remove(d.path / "a.txt"); }, "a.txt"},
        {"made where there was none", [](const TempDir& d) { d.write("new/c.txt", "theirs"); }, "new/c.txt"},
        {"replaced by another file of the same bytes",
         [](const TempDir& d) {
             d.write("a.tmp", "old a");
             fs::rename(d.path / "a.tmp", d.path / "a.txt");
         },
         ""},
        {"touched only",
         [](const TempDir& d) {
             fs::last_write_time(d.path / "a.txt", fs::file_time_type::clock::now() + std::chrono::hours(1));
         },
         ""},
    };
    for (const Case& c : cases) {
        ThreeFiles three;
        bool edited = false;
        // The edit runs once, at the first recheck, after the stamps were taken and before any
        // rename. Later rechecks then see the edited folder.
        const TransactionHook hook = [&](TransactionStep step, std::string_view) {
            if (step == TransactionStep::recheck && !edited) {
                edited = true;
                c.edit(three.dir);
            }
            return 0;
        };
        const std::string message = messageOf([&] { commitFiles(three.dir.path, three.changes, hook); });
        if (c.changed.empty()) {
            EXPECT_EQ(message, "(no error)") << c.name;
            EXPECT_EQ(three.dir.read("a.txt"), "new a") << c.name;
        } else {
            EXPECT_EQ(message, c.changed + " changed on disk since the project was opened; no file was changed")
                << c.name;
            // Their edit stands, and nothing of ours is left.
            const auto tree = three.dir.tree();
            // a.txt still holds "old a", except in the "removed" case, where it stays absent (read
            // here as "").
            EXPECT_EQ(tree.count("a.txt") ? tree.at("a.txt") : "", c.name == "removed" ? "" : "old a") << c.name;
            // Temporaries carry "lockstep" in their names, like ".x.lockstep-abcdef" in the
            // journal test below. No path containing it may remain.
            for (const auto& [path, bytes] : tree)
                EXPECT_EQ(path.find("lockstep"), std::string::npos) << c.name << ": " << path;
        }
    }
}

TEST(FileTransaction, LinksAreWrittenAtTheirTargetOnlyInsideTheFolder)
{
    TempDir outside;
    outside.write("secret.txt", "theirs");
    TempDir dir;
    dir.write("real/Info.plist", "old");
    fs::create_directories(dir.path / "ios");
    fs::create_symlink("../real/Info.plist", dir.path / "ios/Info.plist");
    fs::create_symlink(outside.path / "secret.txt", dir.path / "escape.txt");

    // The link inside the folder is written through: it stays a link and its target gets the new
    // bytes. TargetState::unchecked skips the comparison with earlier bytes.
    commitFiles(dir.path, {{"ios/Info.plist", std::make_shared<const std::string>("new"), TargetState::unchecked()}});
    EXPECT_TRUE(fs::is_symlink(dir.path / "ios/Info.plist"));
    EXPECT_EQ(dir.read("real/Info.plist"), "new");

    EXPECT_EQ(
        messageOf([&] {
            // A link whose target is outside the project is refused before anything is written,
            // and the outside file keeps its bytes.
            commitFiles(dir.path, {{"escape.txt", std::make_shared<const std::string>("x"), TargetState::unchecked()}});
        }),
        "escape.txt links outside the project; no file was changed");
    EXPECT_EQ(outside.read("secret.txt"), "theirs");
}

TEST(ProjectLock, OneHolderAtATimeAcrossPathsThreadsAndProcesses)
{
    TempDir dir;
    fs::create_directories(dir.path / "app");
    // A second path to the same folder through a directory link, used to show that the lock
    // belongs to the folder and not to the path spelling.
    fs::create_directory_symlink(dir.path / "app", dir.path / "same-app");
    {
        // Held until the end of this block. tryAcquire through the other path gives an empty
        // optional, and acquire with a 50 ms wait throws the "another … is saving" Error.
        const ProjectLock held = ProjectLock::acquire(dir.path / "app");
        EXPECT_FALSE(ProjectLock::tryAcquire(dir.path / "same-app"));
        EXPECT_EQ(messageOf([&] { ProjectLock::acquire(dir.path / "same-app", std::chrono::milliseconds(50)); }),
                  "another Lockstep is saving " + (dir.path / "same-app").string() +
                      "; try again when it has finished");
        // The parent folder is a different project and can be locked while the child folder is
        // held.
        EXPECT_TRUE(ProjectLock::tryAcquire(dir.path));  // another project
    }
    EXPECT_TRUE(ProjectLock::tryAcquire(dir.path / "app"));

    // Another process holds it until it ends; its end, however abrupt, frees it.
    int ready[2];
    // The child writes a byte only after it holds the lock, so once read returns 1 the lock is
    // surely held by another process.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    // The child waits in pause until it is killed. SIGKILL runs no destructor, so only the
    // process's end can free the lock.
    if (child == 0) {
        const ProjectLock lock = ProjectLock::acquire(dir.path / "app");
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_FALSE(ProjectLock::tryAcquire(dir.path / "app"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The 500 ms wait gives time for the lock to come free after the child has been reaped.
    EXPECT_NO_THROW(ProjectLock::acquire(dir.path / "app", std::chrono::milliseconds(500)));
    ::close(ready[0]);
    ::close(ready[1]);

    // The lock file goes with the lock; one opened before it went is let go
    // of for the next, and still only one holds the lock at a time.
    const fs::path lockFile = ProjectLock::lockFileOf(dir.path / "app");
    // The ProjectLock made on the line before was a temporary and is gone, so nothing holds the
    // lock and its file has been removed.
    EXPECT_FALSE(fs::exists(lockFile));
    std::optional<ProjectLock> first = ProjectLock::tryAcquire(dir.path / "app");
    ASSERT_TRUE(first);
    EXPECT_TRUE(fs::exists(lockFile));
    // The second thread blocks in acquire. The 60 ms sleep lets it reach the lock file before the
    // first holder lets go.
    auto second = std::async(std::launch::async, [&] { return ProjectLock::acquire(dir.path / "app"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    first.reset();
    const ProjectLock secondLock = second.get();
    EXPECT_TRUE(fs::exists(lockFile));
    EXPECT_FALSE(ProjectLock::tryAcquire(dir.path / "app"));
}

TEST(FileTransaction, AReplacedFileKeepsItsOwnerGroupAndMode)
{
    ThreeFiles three;
    const fs::path a = three.dir.path / "a.txt";
    ASSERT_EQ(::chmod(a.c_str(), 0640), 0);
    // Changing owner and group to arbitrary ids needs root, so those checks run only as root. The
    // mode check always runs.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(a.c_str(), 4242, 4343), 0);
    }
    commitFiles(three.dir.path, {three.change("a.txt", "new a")});
    struct stat info {};
    ASSERT_EQ(::stat(a.c_str(), &info), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 4242u);
        EXPECT_EQ(info.st_gid, 4343u);
    }
    EXPECT_EQ(three.dir.read("a.txt"), "new a");
}

TEST(FileTransaction, WhatCannotBeWrittenSafelyIsRefusedBeforeAnythingIsMade)
{
    TempDir outside;
    struct Case {
        std::string name;
        std::function<void(const TempDir&)> arrange;
        std::vector<std::string> targets;  // relative paths, created with parents where missing
        std::string message;
    };
    // Three refusals made before any temporary exists: a read-only target, two targets that are
    // one file through a link, and a new file whose parent folder links outside the project.
    const std::vector<Case> cases{
        {"a read-only file",
         [](const TempDir& d) { fs::permissions(d.path / "sub/b.txt", fs::perms(0444)); },
         {"a.txt", "sub/b.txt"},
         "cannot write sub/b.txt: the file is read-only; no file was changed"},
        {"two names of one file",
         [](const TempDir& d) {
             fs::remove(d.path / "sub/b.txt");
             fs::create_symlink("../a.txt", d.path / "sub/b.txt");
         },
         {"a.txt", "sub/b.txt"},
         "a.txt and sub/b.txt are one file (a link leads from one to the other): the save would write one over the "
         "other; no file was changed"},
        {"a new file in a folder that leads outside",
         [&](const TempDir& d) { fs::create_directory_symlink(outside.path, d.path / "icons"); },
         {"a.txt", "icons/deeper/c.txt"},
         "icons/deeper/c.txt links outside the project; no file was changed"},
    };
    for (const Case& c : cases) {
        ThreeFiles three;
        c.arrange(three.dir);
        const auto before = three.dir.tree();
        std::vector<FileChange> changes;
        for (const std::string& target : c.targets)
            changes.push_back({target, std::make_shared<const std::string>("new"), TargetState::unchecked(), true});
        EXPECT_EQ(messageOf([&] { commitFiles(three.dir.path, changes); }), c.message) << c.name;
        EXPECT_EQ(three.dir.tree(), before) << c.name;
        // Nothing was made outside either.
        EXPECT_TRUE(fs::is_empty(outside.path)) << c.name;
    }
}

TEST(FileTransaction, AFileChangedBetweenItsCheckAndItsRenameIsLeftAsItWasMade)
{
    struct Case {
        std::string name;
        std::string file;
        std::function<void(const TempDir&)> edit;
        std::string holds;  // what the file holds after
    };
    const std::vector<Case> cases{
        {"written in place", "sub/b.txt",
         [](const TempDir& d) { std::ofstream(d.path / "sub/b.txt", std::ios::binary | std::ios::in) << "OLD B"; },
         "OLD B"},
        {"replaced", "sub/b.txt",
         [](const TempDir& d) {
             d.write("theirs", "their b");
             fs::rename(d.path / "theirs", d.path / "sub/b.txt");
         },
         "their b"},
        {"made where there was none", "new/c.txt", [](const TempDir& d) { d.write("new/c.txt", "their c"); },
         "their c"},
    };
    for (const Case& c : cases) {
        ThreeFiles three;
        // The edit happens when the rename of that file begins, after its recheck has passed. The
        // commit still notices it and puts back the files already replaced.
        const TransactionHook hook = [&](TransactionStep step, std::string_view path) {
            if (step == TransactionStep::rename && path == c.file)
                c.edit(three.dir);
            return 0;
        };
        EXPECT_EQ(messageOf([&] { commitFiles(three.dir.path, three.changes, hook); }),
                  c.file + " changed on disk since the project was opened; put back as they were: " +
                      (c.file == "sub/b.txt" ? "a.txt" : "a.txt, sub/b.txt") + "; so no file was changed")
            << c.name;
        // Their version stays in place instead of being overwritten or rolled back.
        EXPECT_EQ(three.dir.read(c.file), c.holds) << c.name;
        // a.txt was renamed before the failing file in every case, and is back to its old bytes.
        EXPECT_EQ(three.dir.read("a.txt"), "old a") << c.name;
        for (const auto& [path, bytes] : three.dir.tree()) {
            EXPECT_EQ(path.find("lockstep"), std::string::npos) << c.name << ": " << path;
        }
    }
}

TEST(SaveJournal, ARecordReadsBackAndADamagedOneIsRefused)
{
    SaveJournal journal;
    journal.root = "/home/a user/100% shop";
    journal.state = SaveJournal::State::renaming;
    journal.createdFolders = {"web/new icons"};
    // Each target lists its path, its temporary name, a second name ("" when there is none), a
    // flag and two numbers, the first of which is newDevice. The values are awkward on purpose: a
    // newline in a path and the largest 64-bit value.
    journal.targets = {{".notes-\n", ".x.lockstep-abcdef", "", false, 1, 2},
                       {"web/new icons/Icon-192.png", ".Icon-192.png.lockstep-abcdef", ".Icon-192.png.lockstep-ZYXWVU",
                        true, 18446744073709551615ull, 7}};
    const SaveJournal back = parseJournal(journalText(journal));
    // Writing the parsed record out again gives the same text, so the format loses nothing. That
    // includes the spaces and "%" in the root.
    EXPECT_EQ(journalText(back), journalText(journal));
    EXPECT_EQ(back.root, journal.root);
    EXPECT_EQ(back.targets[0].path, ".notes-\n");
    EXPECT_EQ(back.targets[1].newDevice, 18446744073709551615ull);

    const std::string whole = journalText(journal);
    // Four damaged records: one cut short, foreign text, a target path that climbs out with "..",
    // and a target whose second field is a bare "notes" instead of a ".lockstep-" name.
    for (const std::string& damaged : std::vector<std::string>{
             whole.substr(0, whole.size() - 4), "something else\n",
             "lockstep save record 1\nroot /p\nstate renaming\ntarget ../x .x.lockstep-abcdef - 0 1 2\nend\n",
             "lockstep save record 1\nroot /p\nstate renaming\ntarget x notes - 0 1 2\nend\n"}) {
        EXPECT_THROW(parseJournal(damaged), Error) << damaged;
    }
}
