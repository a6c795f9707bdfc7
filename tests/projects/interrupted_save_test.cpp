/*
 * Checks that a save touching many files can be cut short at any step and then be put right, that
 * a file changed from outside during a save keeps its outside edit, and that oversized inputs are
 * refused before any write. The fixture builds a project with icon sets on six platforms, plus an
 * icon image outside the project directory, and edited() applies four edits to a fresh read of
 * that directory. treeOf snapshots every path under the project, so whole-tree equality catches
 * any file added, removed or altered, and saveError turns a save's outcome into one string. The
 * hook in SaveOptions is called at each transaction step with a path, which lets the tests count
 * the steps, kill the process or edit files mid-save.
 */
#include "../support/temp_project.h"
#include "error.h"
#include "fs/access/project_lock.h"
#include "fs/access/save_journal.h"
#include "projects/project_edit.h"
#include "projects/save.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lockstep;
using lockstep::testing::TempProject;
namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

// Maps each path under the project, relative and with forward slashes, to its contents, to
// "(folder)" for a directory or to "(special)" for anything else. Comparing two trees therefore
// catches a file added, removed or changed, including a leftover temporary file or an empty
// folder.
Tree treeOf(const TempProject& p)
{
    Tree files;
    for (const auto& entry : fs::recursive_directory_iterator(p.dir())) {
        const std::string relative = entry.path().lexically_relative(p.dir()).generic_string();
        files[relative] = entry.is_directory() ? "(folder)" : entry.is_regular_file() ? p.read(relative) : "(special)";
    }
    return files;
}

// Runs the save and returns the message of any Error it throws, or "(saved)" if it returns. Any
// other exception passes through, and the save's return value is ignored.
std::string saveError(const std::function<void()>& save)
{
    try {
        save();
    } catch (const Error& error) {
        return error.what();
    }
    return "(saved)";
}

// A small opaque BMP, written out by hand.
std::string bmp(int side)
{
    // BMP requires each pixel row to hold three bytes per pixel, rounded up to a multiple of four:
    // side 8 gives 24 bytes, and side 5 gives 15, rounded to 16. The whole file is the 54-byte
    // header plus the rows, which is 246 bytes for side 8.
    const int row = (side * 3 + 3) / 4 * 4;
    const int size = 54 + row * side;
    std::string out(static_cast<size_t>(size), '\0');
    // Writes value little-endian into the given number of bytes, starting at offset at.
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    out[0] = 'B';
    out[1] = 'M';
    // These are the standard BMP header fields: file size, offset of the pixels, the 40-byte info
    // header's size, width, height, one plane and 24 bits per pixel; every other header byte stays
    // zero.
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, side, 4);
    put(22, side, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // Each pixel's value grows with its column, so the image is not a single colour.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            put(54 + y * row + x * 3, 0x2060C0 + x, 3);
    }
    return out;
}

// The six platforms with icon sets to replace, and the source image beside
// the project.
struct SixWithIcons {
    TempProject six{"sixplatforms"};
    fs::path source;
    SixWithIcons()
    {
        const std::string emptySet = "{\"images\":[],\"info\":{\"version\":1,\"author\":\"xcode\"}}";
        six.write("ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json", emptySet);
        six.write("macos/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json", emptySet);
        six.write("web/favicon.png", bmp(16));
        six.write("ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-1024x1024@1x.png", bmp(8));
        six.write("android/app/src/main/res/mipmap-hdpi/ic_launcher.png", bmp(8));
        // The source image sits in the project's parent folder, so treeOf never sees it, and
        // reading it during a save changes no compared file.
        source = six.dir().parent_path() / "icon.bmp";
        std::ofstream(source, std::ios::binary) << bmp(48);
    }
    std::shared_ptr<const ValidProject> edited() const
    {
        // Reads the project afresh from disk on each call, so after an interrupted save it starts
        // from whatever the directory now holds. It then applies the name, id, version and icon
        // edits in turn, each to the result of the last.
        auto project = ValidProject::fromDir(six.path());
        project = applyEdit(*project, AppNameEdit{"Store", everyPlatform});
        project = applyEdit(*project, ApplicationIdEdit{"com.example.store", everyPlatform});
        project = applyEdit(*project, PubspecEdit{.versionName = "2.0.0"});
        return applyEdit(*project, AppIconEdit{source.string()});
    }
};

}  // namespace

// A save killed at any of its steps leaves the project wholly old or wholly
// new once it is next opened, and the opener says which; the same save run
// again then reaches what an uninterrupted one does.
TEST(InterruptedSave, AKillAtAnyStepIsFinishedOrUndoneAtTheNextOpenAndARepeatMends)
{
    Tree old;
    Tree saved;
    std::vector<std::pair<TransactionStep, std::string>> steps;
    {
        SixWithIcons p;
        old = treeOf(p.six);
        SaveOptions recording;
        // The recording run's hook only logs each step and its path, and returns 0 so the save
        // goes on. The log fixes how many kill points the loop below tries.
        recording.hook = [&](TransactionStep step, std::string_view path) {
            steps.emplace_back(step, std::string(path));
            return 0;
        };
        ASSERT_TRUE(saveProject(*p.edited(), recording));
        saved = treeOf(p.six);
        // A finished save leaves neither its journal nor the project lock behind.
        EXPECT_FALSE(fs::exists(journalFileOf(p.six.dir())));
        EXPECT_FALSE(fs::exists(ProjectLock::lockFileOf(p.six.dir())));
    }
    // Over a hundred steps and over twenty-five changed files ensure the kills land inside a save
    // of real breadth.
    ASSERT_GT(steps.size(), 100u);
    // Counts the files that are new in the saved tree or whose contents differ from the old one.
    const auto changed = std::count_if(saved.begin(), saved.end(), [&](const auto& file) {
        return !old.count(file.first) || old.at(file.first) != file.second;
    });
    ASSERT_GT(changed, 25);  // settings, images and icon descriptions of six platforms

    // Runs once per recorded step, on a fresh fixture each time, and kills the save at exactly
    // that step's hook call.
    for (size_t kill = 0; kill < steps.size(); ++kill) {
        const std::string at = std::to_string(kill) + " (" + steps[kill].second + ")";
        SixWithIcons p;
        // The edited project is built before the fork, so the child saves the very plan the parent
        // later checks against.
        const auto project = p.edited();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            size_t calls = 0;
            SaveOptions options;
            // The hook's kill-th call raises SIGKILL, which cannot be caught, so none of the
            // save's own cleanup runs. Because calls counts from zero, kill 0 stops the save at
            // its first step.
            options.hook = [&](TransactionStep, std::string_view) {
                if (calls++ == kill)
                    ::raise(SIGKILL);
                return 0;
            };
            // Errors are swallowed and the child leaves by _exit, which runs no destructors or
            // exit handlers, so the fixture's files stay for the parent. A child that gets this
            // far was never killed, and it fails the WIFSIGNALED check.
            try {
                saveProject(*project, options);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A death by signal proves the save reached the chosen step.
        ASSERT_TRUE(WIFSIGNALED(status)) << at;

        const ProjectPtr reopened = projectFromDir(p.six.path());
        ASSERT_TRUE(std::dynamic_pointer_cast<const ValidProject>(reopened)) << at;
        const Tree now = treeOf(p.six);
        // There are three outcomes. A kill while writing the "preparing" record means nothing was
        // written and nothing should be reported. Otherwise a report must exist, and the tree must
        // equal either the saved tree (finished) or the old one (undone).
        if (steps[kill] == std::pair(TransactionStep::writeRecord, std::string("preparing"))) {
            // Killed before it wrote anything: nothing to say.
            EXPECT_FALSE(reopened->interruptedSave()) << at;
            EXPECT_EQ(now, old) << at;
        } else if (!reopened->interruptedSave()) {
            ADD_FAILURE() << "nothing said after a kill at " << at;
        } else if (const SaveRecovery& recovery = *reopened->interruptedSave(); now == saved) {
            EXPECT_TRUE(recovery.resolved) << at;
            EXPECT_EQ(recovery.message,
                      "The last save of this project was interrupted after it had written every file; it is now "
                      "complete")
                << at;
        } else {
            EXPECT_TRUE(recovery.resolved) << at;
            ASSERT_EQ(now, old) << at;
            EXPECT_TRUE(recovery.message.starts_with("The last save of this project was interrupted"))
                << recovery.message;
            // An undone save either reports that nothing had changed yet or lists the files it
            // restored; both messages are accepted, since which one applies depends on the step
            // killed.
            EXPECT_TRUE(recovery.message.ends_with("before it changed any file; nothing was changed") ||
                        recovery.message.find("; the files it had replaced were put back as they were: ") !=
                            std::string::npos)
                << recovery.message;
        }
        // Whichever way recovery went, opening the project removes the journal.
        EXPECT_FALSE(fs::exists(journalFileOf(p.six.dir()))) << at;

        // The same save once more reaches the project an uninterrupted one
        // made; nothing is said a second time.
        ASSERT_TRUE(saveProject(*p.edited()) || now == saved) << at;
        EXPECT_EQ(treeOf(p.six), saved) << at;
        EXPECT_FALSE(projectFromDir(p.six.path())->interruptedSave()) << at;
    }
}

// A file edited from outside after the plan was made, up to the moment its
// new version would take its place, is not overwritten: the save stops, the
// edit stays, and what was already replaced is put back.
TEST(GuardedSave, AnOutsideEditUpToEachFilesOwnRenameIsKept)
{
    // Two text files and three images that the edited project's save rewrites.
    const std::vector<std::string> files{"web/index.html", "linux/runner/my_application.cc", "web/favicon.png",
                                         "ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-1024x1024@1x.png",
                                         "android/app/src/main/res/mipmap-hdpi/ic_launcher.png"};
    enum class Moment { firstRename, ownRename };
    enum class Edit { inPlace, replaced };
    // Every file is edited at both moments and in both ways, which makes twenty runs, each on a
    // fresh fixture.
    for (const std::string& file : files) {
        for (const Moment moment : {Moment::firstRename, Moment::ownRename}) {
            for (const Edit edit : {Edit::inPlace, Edit::replaced}) {
                const std::string what = file +
                                         (moment == Moment::firstRename ? " at the first rename" : " at its own") +
                                         (edit == Edit::inPlace ? ", in place" : ", replaced");
                SixWithIcons p;
                const Tree old = treeOf(p.six);
                const auto project = p.edited();
                const std::string theirs = "edited elsewhere, " + what;
                bool edited = false;
                SaveOptions options;
                // The hook acts once. For firstRename it acts at the save's first rename; for
                // ownRename it acts at the rename whose path is this file, just before the new
                // version would take its place.
                options.hook = [&](TransactionStep step, std::string_view path) {
                    if (edited || step != TransactionStep::rename || (moment == Moment::ownRename && path != file))
                        return 0;
                    edited = true;
                    // The in-place edit opens with in as well as out, so the file is not
                    // truncated: the new text overwrites its start and the old tail may remain,
                    // which is why only the prefix is compared below. The replacement writes a
                    // separate file and renames it over the path.
                    if (edit == Edit::inPlace) {
                        std::ofstream(p.six.path(file), std::ios::binary | std::ios::in) << theirs;
                    } else {
                        p.six.write("theirs.tmp", theirs);
                        fs::rename(p.six.path("theirs.tmp"), p.six.path(file));
                    }
                    return 0;
                };
                const std::string message = saveError([&] { saveProject(*project, options); });
                // The refusal names the file, and the tree check below shows that anything renamed
                // before the edit was put back.
                EXPECT_TRUE(message.starts_with(file + " changed on disk since the project was opened; ")) << message;
                EXPECT_TRUE(message.ends_with("no file was changed")) << message;
                Tree now = treeOf(p.six);
                const std::string held = now[file];
                EXPECT_EQ(held.substr(0, theirs.size()), theirs) << what;
                // Setting the edited file back to its old contents lets the rest of the tree be
                // compared whole against the snapshot: every other file must be old and no
                // temporary file may remain.
                now[file] = old.at(file);
                EXPECT_EQ(now, old) << what;
            }
        }
    }
}

// A description with more entries than any icon set is refused by name, at
// once, and so is an image too large to be an icon; nothing is written.
TEST(BoundedSave, AHugeIconSetDescriptionAndAHugeImageAreRefusedByName)
{
    SixWithIcons p;
    std::string huge = "{\"images\":[";
    // Eight thousand entries, with sizes cycling from 20x20 to 79x79, far over the 256 the message
    // names.
    for (int i = 0; i < 8000; ++i)
        huge += std::string(i ? "," : "") + "{\"idiom\":\"iphone\",\"scale\":\"2x\",\"size\":\"" +
                std::to_string(20 + i % 60) + "x" + std::to_string(20 + i % 60) + "\"}";
    huge += "],\"info\":{\"version\":1,\"author\":\"xcode\"}}";
    const std::string contents = "ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json";
    p.six.write(contents, huge);
    const Tree before = treeOf(p.six);
    const auto started = std::chrono::steady_clock::now();
    // The description is refused by its count, before any write, and its path is named in the
    // message.
    EXPECT_EQ(saveError([&] { saveProject(*p.edited()); }),
              contents + " lists 8000 images, more than any icon set holds (at most 256); mend it or remove it to have "
                         "it written anew");
    // Measured for the record, not asserted.
    std::cout
        << "a save refusing a Contents.json of 8000 entries: "
        << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
        << " ms\n";
    EXPECT_EQ(treeOf(p.six), before);

    SixWithIcons q;
    // Grows the source image with zero bytes to one byte over 64 MiB. Because the source lies
    // outside the project, the refused read leaves the tree unchanged.
    fs::resize_file(q.source, (std::uintmax_t{64} << 20) + 1);
    const Tree unchanged = treeOf(q.six);
    EXPECT_EQ(saveError([&] { saveProject(*q.edited()); }), "cannot read " + q.source.string() + ": larger than 64 MB");
    EXPECT_EQ(treeOf(q.six), unchanged);
}
