// The project list beyond appending and replacing: closing entries, the
// history of edits that undo walks, and following the files on disk.
#include "../support/temp_project.h"
#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/pubspec_yaml.h"
#include "projects/available_projects.h"

#include <QTest>

#include <filesystem>
#include <fstream>

using namespace lockstep;
using lockstep::testing::TempProject;

namespace {

// One notification from the list: the projects as published, with their entry keys in the same
// order.
struct Published {
    ProjectList list;
    std::vector<EntryKey> keys;
};

// Collects every published list so a test can count the notifications and inspect what each one
// carried.
struct Recorder {
    // Passed to listen as the callback's context. It lives exactly as long as the Recorder that
    // owns lists.
    QObject context;
    std::vector<Published> lists;
    void listenTo(AvailableProjects& projects)
    {
        // The callback captures this, so the Recorder must outlive any notification delivered to
        // it.
        projects.listen(&context, [this](const ProjectList& list, const std::vector<EntryKey>& keys) {
            lists.push_back({list, keys});
        });
    }
};

// add reports completion through a callback whose int argument is ignored here. qWaitFor runs the
// event loop for up to 10 seconds until that callback has fired. A QVERIFY failure returns only
// from this helper, so the calling test goes on and fails later.
void addAndWait(AvailableProjects& projects, const std::string& path)
{
    bool added = false;
    projects.add(path, [&](int) { added = true; });
    QVERIFY(QTest::qWaitFor([&] { return added; }, 10000));
}

// Throws std::bad_cast when the entry is not a ValidProject, such as an entry for a path that does
// not exist.
const ValidProject& valid(const ProjectPtr& project)
{
    return dynamic_cast<const ValidProject&>(*project);
}

// The Android label of the entry at position, which defaults to the first entry.
std::string label(const AvailableProjects& projects, size_t position = 0)
{
    return valid(projects.projects().at(position)).androidManifest()->label();
}

// Replaces a file the way editors and version control do: a new file renamed over the old one.
void replaceAtomically(const TempProject& project, const std::string& relative, const std::string& from,
                       const std::string& to)
{
    // Only the first occurrence of from is replaced. If from is absent, find returns npos and
    // replace throws std::out_of_range.
    std::string text = project.read(relative);
    text.replace(text.find(from), from.size(), to);
    const std::filesystem::path target = project.dir() / relative;
    // The temporary sits beside the target, so the rename stays in one directory and puts a new
    // file under the old name in one step.
    const std::filesystem::path temporary = target.string() + ".tmp";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the rename runs.
    std::ofstream(temporary, std::ios::binary) << text;
    std::filesystem::rename(temporary, target);
}

}  // namespace

class ProjectListChangesTest : public QObject {
    Q_OBJECT

private slots:
    // The same folder is added twice around a path that does not exist. That gives three entries
    // with distinct keys, the middle one not a valid project.
    void removingAnEntryKeepsTheOthersTheirOrderAndKeys()
    {
        TempProject shop("shop");
        AvailableProjects projects;
        addAndWait(projects, shop.path());
        addAndWait(projects, "/nowhere/b");
        addAndWait(projects, shop.path());
        const std::vector<EntryKey> keys = projects.keys();
        const ProjectPtr removed = projects.projects()[1];
        const ProjectPtr first = projects.projects()[0];

        Recorder recorder;
        recorder.listenTo(projects);
        // These calls do not notify immediately; notifications queue and arrive in order once the
        // event loop runs, as the zero count followed by QTRY_COMPARE shows.
        projects.edit(first, AppNameEdit{"Store", everyPlatform});
        projects.remove(removed);
        // After the remove, position 1 holds what was the third entry, keys[2].
        projects.edit(projects.projects()[1], AppNameEdit{"Third", everyPlatform});
        QCOMPARE(recorder.lists.size(), 0u);  // told later, in order
        QTRY_COMPARE(recorder.lists.size(), 3u);
        // The first notification still holds all three entries. From the second on, the removal
        // shows, and the survivors keep their original keys.
        QCOMPARE(recorder.lists[0].list.size(), 3u);
        QCOMPARE(recorder.lists[1].keys, (std::vector<EntryKey>{keys[0], keys[2]}));
        QCOMPARE(recorder.lists[2].keys, (std::vector<EntryKey>{keys[0], keys[2]}));
        QCOMPARE(valid(recorder.lists[2].list[1]).androidManifest()->label(), std::string("Third"));

        // A view that still shows the closed entry cannot edit or close it again;
        // the first entry's stale project still finds its place.
        QVERIFY_THROWS_EXCEPTION(Error, projects.remove(removed));
        // first was taken before any edit, yet edit still finds its entry through it and applies
        // on top of the Store name.
        projects.edit(first, AppNameEdit{"Stores", everyPlatform});
        QCOMPARE(label(projects, 0), std::string("Stores"));
        // The closed entry's key still answers status, reporting that it is not saving.
        QCOMPARE(projects.status(keys[1]).saving, false);
    }

    void aSaveOfAClosedEntryWritesAndChangesNoOtherEntry()
    {
        TempProject shop("shop");
        // Two copies of the same fixture give entries with identical content in different
        // directories.
        TempProject other("shop");
        AvailableProjects projects;
        addAndWait(projects, shop.path());
        addAndWait(projects, other.path());
        projects.edit(projects.projects()[0], PubspecEdit{.versionNumber = "9"});
        // The outer optional records whether the callback ran; the inner one is the error, with
        // nullopt meaning success.
        std::optional<std::optional<std::string>> outcome;
        projects.save(projects.projects()[0], [&](const std::optional<std::string>& error) { outcome = error; });
        // The entry is closed while its save is still running. The save still completes, writes
        // the file, and leaves the other entry alone.
        projects.remove(projects.projects()[0]);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(*outcome, std::nullopt);
        QCOMPARE(projects.projects().size(), 1u);
        QCOMPARE(valid(projects.projects()[0]).directory(), other.path());
        // The fixture's version 1.2.3 with the edited build number 9.
        QVERIFY(shop.read("pubspec.yaml").find("version: 1.2.3+9") != std::string::npos);
    }

    void undoTakesBackWholeStepsUntilTheSave()
    {
        TempProject shop("shop");
        AvailableProjects projects;
        addAndWait(projects, shop.path());
        const EntryKey key = projects.keys()[0];
        // A freshly added project has nothing to undo.
        QVERIFY(!projects.status(key).canUndo);
        // The view keeps naming the project it drew first: typing into one
        // input is one step, the next input another.
        const ProjectPtr drawn = projects.projects()[0];
        // Both names go into the same input, so they merge into one step; the second undo goes
        // straight from ShopXY back to Shop.
        for (const char* typed : {"ShopX", "ShopXY"})
            projects.edit(drawn, AppNameEdit{typed, everyPlatform});
        // The two build-number edits likewise form one step, so one undo takes 56 back to the
        // fixture's 4.
        projects.edit(drawn, PubspecEdit{.versionNumber = "5"});
        projects.edit(drawn, PubspecEdit{.versionNumber = "56"});

        projects.undo(drawn);
        QCOMPARE(valid(projects.projects()[0]).pubspecYaml()->versionNumber(), std::string("4"));
        QCOMPARE(label(projects), std::string("ShopXY"));
        projects.undo(drawn);
        QCOMPARE(label(projects), std::string("Shop"));
        QVERIFY(!valid(projects.projects()[0]).hasEdits());
        QVERIFY(!projects.status(key).canUndo);
        projects.undo(drawn);  // nothing left: nothing happens
        // Redo brings back only the name step; the version step stays available for a further
        // redo.
        projects.redo(drawn);
        QCOMPARE(label(projects), std::string("ShopXY"));
        QVERIFY(projects.status(key).canRedo);

        // Revert is one step too; a new edit drops what redo had.
        projects.revert(drawn);
        QVERIFY(!valid(projects.projects()[0]).hasEdits());
        projects.undo(drawn);
        QCOMPARE(label(projects), std::string("ShopXY"));
        // A new edit clears the redo stack, which still held the version step.
        projects.edit(drawn, PlatformVersionEdit{.platform = SupportedPlatform::ios, .versionNumber = "7"});
        QVERIFY(!projects.status(key).canRedo);
        // asRead gives the project as last read from disk, still "Shop" because nothing has been
        // saved.
        QCOMPARE(projects.asRead(drawn)->androidManifest()->label(), std::string("Shop"));

        bool saved = false;
        projects.save(drawn, [&](const std::optional<std::string>& error) { saved = !error; });
        QVERIFY(!projects.status(key).canUndo);  // not while it saves
        QTRY_VERIFY_WITH_TIMEOUT(saved, 10000);
        // A finished save ends the history: the saved state becomes the read one, and nothing
        // before it can be undone.
        QVERIFY(!projects.status(key).canUndo);
        QCOMPARE(projects.asRead(drawn)->androidManifest()->label(), std::string("ShopXY"));
        // With no history left, this undo changes nothing and the saved label stays.
        projects.undo(drawn);
        QCOMPARE(label(projects), std::string("ShopXY"));
    }

    // Edits given together (an identity file's) are one step, and all or none.
    void editsGivenTogetherAreOneStepOrNone()
    {
        TempProject shop("shop");
        AvailableProjects projects;
        addAndWait(projects, shop.path());
        const ProjectPtr drawn = projects.projects()[0];
        projects.edit(drawn, AppNameEdit{"Shop!", everyPlatform});
        // A list of edits is applied as one step: the name and the build number both change, and a
        // single undo reverts both.
        projects.edit(drawn, {AppNameEdit{"Store", everyPlatform}, PubspecEdit{.versionNumber = "9"}});
        QCOMPARE(label(projects), std::string("Store"));
        QCOMPARE(valid(projects.projects()[0]).pubspecYaml()->versionNumber(), std::string("9"));
        projects.undo(drawn);
        QCOMPARE(label(projects), std::string("Shop!"));
        QCOMPARE(valid(projects.projects()[0]).pubspecYaml()->versionNumber(), std::string("4"));

        const ProjectPtr before = projects.projects()[0];
        // One edit in the list throws Error, and the valid edit before it is not kept either.
        QVERIFY_THROWS_EXCEPTION(
            Error, projects.edit(drawn, {PubspecEdit{.versionNumber = "10"}, AppNameEdit{"Bad \xff", everyPlatform}}));
        // Compares pointers: the very same project object remains, so nothing was swapped in.
        QCOMPARE(projects.projects()[0], before);
    }

    void filesChangedOnDiskAreFollowed()
    {
        TempProject clean("shop");
        TempProject edited("shop");
        AvailableProjects projects;
        addAndWait(projects, clean.path());
        addAndWait(projects, edited.path());
        const std::vector<EntryKey> keys = projects.keys();
        // Only the second entry has pending edits when the files change.
        projects.edit(projects.projects()[1], PubspecEdit{.versionNumber = "5"});

        // Without pending edits the project is read again; with them it is marked.
        clean.replace("android/app/src/main/AndroidManifest.xml", "android:label=\"Shop\"", "android:label=\"Pulled\"");
        // The second copy's pubspec is replaced by a rename, the way many editors save.
        replaceAtomically(edited, "pubspec.yaml", "name: shop", "name: store");
        QTRY_COMPARE_WITH_TIMEOUT(label(projects, 0), std::string("Pulled"), 10000);
        // The entry with edits is not read again. Instead it lists the changed file by its path
        // relative to the project.
        QTRY_COMPARE_WITH_TIMEOUT(projects.status(keys[1]).changedOnDisk, std::vector<std::string>{"pubspec.yaml"},
                                  10000);
        QVERIFY(!valid(projects.projects()[0]).hasEdits());
        // Its pending build number 5 survives the change on disk.
        QCOMPARE(valid(projects.projects()[1]).pubspecYaml()->versionNumber(), std::string("5"));
        QVERIFY(projects.status(keys[0]).changedOnDisk.empty());

        // keepEdits marks the entry as keeping its edits despite the change on disk.
        projects.keepEdits(projects.projects()[1]);
        QVERIFY(projects.status(keys[1]).keepingEdits);

        // A file replaced by a rename is still watched: the next change is seen too.
        replaceAtomically(clean, "android/app/src/main/AndroidManifest.xml", "\"Pulled\"", "\"Pulled again\"");
        // Two renames in a row check that the watch moves to each new file, not just the first
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(label(projects, 0), std::string("Pulled again"), 10000);
        replaceAtomically(clean, "android/app/src/main/AndroidManifest.xml", "\"Pulled again\"", "\"Third\"");
        QTRY_COMPARE_WITH_TIMEOUT(label(projects, 0), std::string("Third"), 10000);

        // Reloading drops the edits and the mark.
        projects.reload(projects.projects()[1]);
        // The reload completes later, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!valid(projects.projects()[1]).hasEdits(), 10000);
        QVERIFY(projects.status(keys[1]).changedOnDisk.empty());
        QVERIFY(!projects.status(keys[1]).keepingEdits);
        // The reloaded pubspec carries the "name: store" that was written on disk earlier.
        QCOMPARE(valid(projects.projects()[1]).pubspecYaml()->content().substr(0, 11), std::string("name: store"));
    }

    void aSaveIsNotTakenForAChangeOnDisk()
    {
        TempProject shop("shop");
        AvailableProjects projects;
        addAndWait(projects, shop.path());
        projects.edit(projects.projects()[0], PubspecEdit{.versionNumber = "5"});
        bool saved = false;
        // The save itself rewrites pubspec.yaml, and that write must not be reported back as a
        // change on disk.
        projects.save(projects.projects()[0], [&](const std::optional<std::string>& error) { saved = !error; });
        QTRY_VERIFY_WITH_TIMEOUT(saved, 10000);
        projects.edit(projects.projects()[0], PubspecEdit{.versionNumber = "6"});
        // Waits four settle intervals, so a late notice of the save's own write would already have
        // arrived.
        QTest::qWait(AvailableProjects::settleMilliseconds * 4);
        QVERIFY(projects.status(projects.keys()[0]).changedOnDisk.empty());
        QCOMPARE(valid(projects.projects()[0]).pubspecYaml()->versionNumber(), std::string("6"));
    }
};

// QTEST_GUILESS_MAIN runs the slots with a QCoreApplication event loop, which the queued
// notifications and the waits depend on.
QTEST_GUILESS_MAIN(ProjectListChangesTest)
#include "project_list_changes_test.moc"
