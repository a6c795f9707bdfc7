/*
 * Drives saveProject and savePlanned through failures, races and odd files to check that a save
 * changes all of its files or none. SaveOptions.hook is called with each TransactionStep and path
 * as the save runs. A nonzero return makes that step fail with that errno, which lets a test fail
 * any one step, record the order of steps, or pause a save part way. treeOf snapshots every path
 * and its bytes, so the tree after a failed save can be compared with the tree before it.
 * saveError turns a thrown Error into its message.
 */
#include "../support/temp_project.h"
#include "error.h"
#include "fs/access/project_lock.h"
#include "project_test_support.h"
#include "projects/project_edit.h"
#include "projects/save.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <sys/stat.h>

using namespace lockstep;
using lockstep::testing::bmp;
using lockstep::testing::TempProject;
namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

// Every file of the project, hidden ones included, with its bytes.
Tree treeOf(const TempProject& p)
{
    // Keys are relative paths with forward slashes, the same form the hook reports and the
    // messages name.
    Tree files;
    for (const auto& entry : fs::recursive_directory_iterator(p.dir())) {
        const std::string relative = entry.path().lexically_relative(p.dir()).generic_string();
        // Folders and non-regular entries get placeholder values, so a folder or special file left
        // behind by a save still shows up as a difference; only regular files are read.
        files[relative] = entry.is_directory() ? "(folder)" : entry.is_regular_file() ? p.read(relative) : "(special)";
    }
    return files;
}

// New values for all five settings files.
std::shared_ptr<const ValidProject> editedShop(const TempProject& p, const std::string& name = "Store")
{
    // Edits the name and the application id on every platform and sets the pubspec version name to
    // 2.0.0. The name parameter lets two saves carry different, recognisable values.
    auto project = ValidProject::fromDir(p.path());
    project = applyEdit(*project, AppNameEdit{name, everyPlatform});
    project = applyEdit(*project, ApplicationIdEdit{"com.example.store", everyPlatform});
    return applyEdit(*project, PubspecEdit{.versionName = "2.0.0"});
}

// Returns "(saved)" when nothing is thrown. Only Error is caught, so any other exception escapes
// and fails the test.
std::string saveError(const std::function<void()>& save)
{
    try {
        save();
    } catch (const Error& error) {
        return error.what();
    }
    return "(saved)";
}

}  // namespace

// First records every step of one successful save. It then replays the save on fresh copies,
// failing one recorded step each time, and checks that the tree is as it was or that the message
// names what was left written.
TEST(SaveTransaction, AFailureAtAnyStepLeavesTheProjectAsItWasOrSaysWhatItHolds)
{
    // The steps of one save, as it runs them.
    std::vector<std::pair<TransactionStep, std::string>> steps;
    {
        // This recording run uses its own copy, removed at the end of the block, so the loop below
        // starts from clean fixtures.
        TempProject shop("shop");
        SaveOptions recording;
        recording.hook = [&](TransactionStep step, std::string_view path) {
            steps.emplace_back(step, std::string(path));
            return 0;
        };
        ASSERT_TRUE(saveProject(*editedShop(shop), recording));
    }
    // More than 15 steps are expected, so the loop below covers many distinct failure points.
    ASSERT_GT(steps.size(), 15u);
    std::string lastFile;  // the last one renamed
    for (const auto& [step, path] : steps) {
        if (step == TransactionStep::rename)
            lastFile = path;
    }
    // The loop below relies on pubspec.yaml being renamed last: failing that rename forces every
    // earlier rename to be restored.
    ASSERT_EQ(lastFile, "pubspec.yaml");

    for (const auto& [failingStep, failingPath] : steps) {
        if (failingStep == TransactionStep::syncFolder || failingStep == TransactionStep::keepAside ||
            failingStep == TransactionStep::finish)
            continue;  // reported after the fact, made up for by a copy, or past failing: the transaction's own tests
        // Each failure gets a fresh copy, and its tree is taken before any edit is applied.
        TempProject shop("shop");
        const Tree before = treeOf(shop);
        const auto project = editedShop(shop);
        SaveOptions options;
        // step and path are captured by value, so each lambda keeps the step it should fail.
        options.hook = [&, step = failingStep, path = failingPath](TransactionStep s, std::string_view p) {
            // A restore runs only after a failed rename: the last one fails.
            if (step == TransactionStep::restore && s == TransactionStep::rename && p == lastFile)
                return ENOSPC;
            return s == step && p == path ? EIO : 0;
        };
        const std::string message = saveError([&] { saveProject(*project, options); });
        Tree after = treeOf(shop);
        // When the restore fails, the file keeps the new text and the message lists it as written.
        // That one file is set back to its old bytes so the rest of the tree can still be
        // compared.
        if (failingStep == TransactionStep::restore) {
            EXPECT_NE(
                message.find("could not put back: " + failingPath + " (Input/output error); written: " + failingPath),
                std::string::npos)
                << message;
            EXPECT_NE(after[failingPath], before.at(failingPath));
            after[failingPath] = before.at(failingPath);
        } else {
            // Any other failed step must undo everything, and the message must end by saying so.
            EXPECT_TRUE(message.ends_with("no file was changed")) << message;
        }
        EXPECT_EQ(after, before) << message;
    }
}

// Once a plan is made, a change on disk to a planned file must stop savePlanned before it writes
// anything, and that change must be kept.
TEST(SaveTransaction, AnEditMadeAfterPlanningIsNotOverwritten)
{
    TempProject shop("shop");
    const auto project = editedShop(shop);
    const SavePlan plan = planSave(*project);
    // Adds a key after the first <dict>, standing for an edit made by another program.
    shop.replace("ios/Runner/Info.plist", "<dict>", "<dict>\n\t<key>Edited</key><true/>");
    const Tree edited = treeOf(shop);
    EXPECT_EQ(saveError([&] { savePlanned(*project, plan); }),
              "ios/Runner/Info.plist changed on disk since the project was opened; no file was changed");
    // The tree must equal the edited one, the foreign edit included.
    EXPECT_EQ(treeOf(shop), edited);
}

// The first save holds the project while paused at its first rename. A second save with little
// patience gives up; a patient one waits, then finds its planned files changed.
TEST(SaveTransaction, ASecondSaveWaitsItsTurnAndThenFindsTheFilesChanged)
{
    TempProject shop("shop");
    const auto first = editedShop(shop, "First");
    const auto second = editedShop(shop, "Second");

    // The first save stops before its renames until told to go on.
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
    bool goOn = false;
    SaveOptions held;
    // Pauses at the first rename until goOn is set. Once goOn is true the wait predicate holds, so
    // later renames pass straight through.
    held.hook = [&](TransactionStep step, std::string_view) {
        if (step == TransactionStep::rename) {
            std::unique_lock lock(mutex);
            stopped = true;
            changed.notify_all();
            changed.wait(lock, [&] { return goOn; });
        }
        return 0;
    };
    // Runs the first save on its own thread so the main thread can act while it is paused.
    auto firstSave = std::async(std::launch::async, [&] { return saveProject(*first, held); });
    {
        std::unique_lock lock(mutex);
        // Waits until the first save has reached its renames, so it is mid-save when the second
        // one starts.
        changed.wait(lock, [&] { return stopped; });
    }
    // Planning still works while the other save is paused, and it reads the files as they were
    // before either save.
    const SavePlan secondPlan = planSave(*second);

    SaveOptions impatient;
    // 50 ms is not enough to wait out the paused save, so this attempt fails with the busy
    // message.
    impatient.lockPatience = std::chrono::milliseconds(50);
    EXPECT_EQ(saveError([&] { savePlanned(*second, secondPlan, nullptr, impatient); }),
              "another Lockstep is saving " + shop.path() + "; try again when it has finished");

    SaveOptions patient;
    patient.lockPatience = std::chrono::seconds(30);
    // Started on its own thread so it can wait for the lock while the main thread lets the first
    // save go on.
    auto secondSave = std::async(
        std::launch::async, [&] { return saveError([&] { savePlanned(*second, secondPlan, nullptr, patient); }); });
    {
        // goOn is set under the mutex, so the paused thread cannot miss it between checking the
        // predicate and waiting.
        std::lock_guard lock(mutex);
        goOn = true;
    }
    changed.notify_all();
    ASSERT_TRUE(firstSave.get());
    // Once the first save is done the manifest no longer matches the second plan, so the second
    // save writes nothing and names that file.
    EXPECT_EQ(
        secondSave.get(),
        "android/app/src/main/AndroidManifest.xml changed on disk since the project was opened; no file was changed");
    // The first save's values, and only those, in every file.
    for (const std::string file : {"android/app/src/main/AndroidManifest.xml", "ios/Runner/Info.plist"}) {
        EXPECT_NE(shop.read(file).find("First"), std::string::npos) << file;
        EXPECT_EQ(shop.read(file).find("Second"), std::string::npos) << file;
    }
}

// Paths whose names look like the save's backups or temporaries, but which no record of an
// interrupted save names, must be neither reported nor removed.
TEST(SaveTransaction, FilesNamedLikeTemporariesStayWhenNoRecordNamesThem)
{
    TempProject six("sixplatforms");
    // A backup-like name at the top and temporary-like names in two subfolders, each holding text
    // the save did not write.
    for (const char* file : {".notes.lockstep-backup", "web/.manifest.json.lockstep-a1B2c3",
                             "linux/runner/.my_application.cc.lockstep-a1B2c3"})
        six.write(file, "theirs");
    const Tree before = treeOf(six);
    const ProjectPtr opened = projectFromDir(six.path());
    ASSERT_TRUE(std::dynamic_pointer_cast<const ValidProject>(opened));
    // These names alone do not count as an interrupted save.
    EXPECT_FALSE(opened->interruptedSave());
    ASSERT_TRUE(saveProject(
        *applyEdit(*std::static_pointer_cast<const ValidProject>(opened), AppNameEdit{"Store", everyPlatform})));
    Tree after = treeOf(six);
    // after[file] would be empty for a deleted file, so a removed or rewritten one fails here.
    for (const auto& [file, bytes] : before) {
        if (file.find("lockstep") != std::string::npos) {
            EXPECT_EQ(after[file], bytes) << file;
        }
    }
}

// A fifo as pubspec.yaml makes the project invalid without blocking on a read. A fifo, or a
// symlink to /dev/zero, chosen as the icon makes the save refuse before touching any file.
TEST(SaveTransaction, SpecialFilesAreRefusedWithoutWaitingOnThem)
{
    TempProject shop("shop");
    shop.remove("pubspec.yaml");
    ASSERT_EQ(::mkfifo((shop.dir() / "pubspec.yaml").c_str(), 0600), 0);
    // The cast yields null unless projectFromDir returned an InvalidProject.
    const auto invalid = std::dynamic_pointer_cast<const InvalidProject>(projectFromDir(shop.path()));
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->reason(), "cannot read pubspec.yaml: not a regular file");

    TempProject other("shop");
    const fs::path fifo = other.dir() / "icon.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Reading this link would never reach an end of file, so the save has to reject it by its file
    // type instead.
    fs::create_symlink("/dev/zero", other.dir() / "zero.png");
    const Tree before = treeOf(other);
    // Each icon gets a project freshly opened from disk, and the tree must be unchanged after each
    // refusal.
    for (const fs::path& icon : {fifo, other.dir() / "zero.png"}) {
        auto project = applyEdit(*ValidProject::fromDir(other.path()), AppNameEdit{"Store", everyPlatform});
        project = applyEdit(*project, AppIconEdit{icon.string()});
        EXPECT_EQ(saveError([&] { saveProject(*project); }), "cannot read " + icon.string() + ": not a regular file");
        EXPECT_EQ(treeOf(other), before);
    }
}

// Icon files and settings files go through one transaction. A failure late in it puts back the
// images as well, and a retry writes the manifest once with both the name and the icon.
TEST(SaveTransaction, TheIconsAndTheSettingsAreOneSave)
{
    TempProject shop("shop");
    // A Contents.json with no images, so the save has to write a new description for the icon set.
    shop.write("ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json",
               "{\"images\":[],\"info\":{\"version\":1,\"author\":\"xcode\"}}");
    shop.write("icon.bmp", bmp(64));
    const Tree before = treeOf(shop);
    auto project = editedShop(shop);
    project = applyEdit(*project, AppIconEdit{(shop.dir() / "icon.bmp").string()});

    // The manifest carries both the new name and the icon, and is written
    // once; the icon set's description goes after the images.
    const std::string contents = "ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json";
    std::vector<std::string> renamed;
    SaveOptions recording;
    recording.hook = [&](TransactionStep step, std::string_view path) {
        if (step == TransactionStep::rename)
            renamed.emplace_back(path);
        // Records every rename and fails only the rename of Contents.json. Because it comes after
        // the images, they must all be put back.
        return step == TransactionStep::rename && path == contents ? ENOSPC : 0;
    };
    const std::string message = saveError([&] { saveProject(*project, recording); });
    EXPECT_TRUE(
        message.starts_with("cannot replace " + contents + ": No space left on device; put back as they were: "))
        << message;
    EXPECT_TRUE(message.ends_with("; so no file was changed")) << message;
    EXPECT_EQ(treeOf(shop), before);
    // More than five renames had already run, the images among them, before the failure.
    EXPECT_GT(renamed.size(), 5u);  // images among them
    // The manifest is renamed once even though two edits change it.
    EXPECT_EQ(std::count(renamed.begin(), renamed.end(), "android/app/src/main/AndroidManifest.xml"), 1);

    // Without a hook the same project saves in full.
    const auto reloaded = saveProject(*project);
    ASSERT_TRUE(reloaded);
    const std::string manifest = shop.read("android/app/src/main/AndroidManifest.xml");
    EXPECT_NE(manifest.find("android:label=\"Store\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("android:icon=\"@mipmap/ic_launcher\""), std::string::npos) << manifest;
    EXPECT_TRUE(fs::exists(shop.dir() / "android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.png"));
    EXPECT_NE(shop.read("ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json").find("Icon-App"),
              std::string::npos);
}
