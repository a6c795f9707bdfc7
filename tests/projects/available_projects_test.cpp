#include "../support/temp_project.h"
#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/pubspec_yaml.h"
#include "projects/available_projects.h"

#include <QSignalSpy>
#include <QTest>

using namespace lockstep;
using lockstep::testing::TempProject;

namespace {

// Records every list a listener is told.
struct Recorder {
    QObject context;
    std::vector<ProjectList> lists;
    void listenTo(AvailableProjects& projects)
    {
        projects.listen(&context, [this](const ProjectList& list) { lists.push_back(list); });
    }
};

int addAndWait(AvailableProjects& projects, const std::string& path)
{
    int count = -1;
    projects.add(path, [&](int n) { count = n; });
    (void)QTest::qWaitFor([&] { return count != -1; }, 10000);
    return count;
}

std::optional<std::string> saveAndWait(AvailableProjects& projects, const ProjectPtr& project)
{
    bool finished = false;
    std::optional<std::string> error;
    projects.save(project, [&](const std::optional<std::string>& e) {
        error = e;
        finished = true;
    });
    if (!QTest::qWaitFor([&] { return finished; }, 10000))
        return "(the save did not finish)";
    return error;
}

const ValidProject& valid(const ProjectPtr& project)
{
    return dynamic_cast<const ValidProject&>(*project);
}

}  // namespace

class AvailableProjectsTest : public QObject {
    Q_OBJECT

private slots:
    void notificationsComeLaterInOrderAndAreNotReplayed()
    {
        TempProject shop("shop");
        AvailableProjects projects;
        QCOMPARE(projects.projects().size(), 0u);
        Recorder early;
        early.listenTo(projects);
        QCOMPARE(addAndWait(projects, shop.path()), 1);
        QCOMPARE(addAndWait(projects, "/nowhere/at/all"), 2);
        QTRY_COMPARE(early.lists.size(), 2u);
        QCOMPARE(early.lists[0].size(), 1u);  // a copy: it kept its length
        QCOMPARE(early.lists[1].size(), 2u);
        QCOMPARE(early.lists[1][1]->name(), std::string("all"));

        Recorder late;
        late.listenTo(projects);
        projects.edit(projects.projects()[0], AppNameEdit{"Store", everyPlatform});
        // Not in the middle of the operation that published.
        QCOMPARE(late.lists.size(), 0u);
        QTRY_COMPARE(late.lists.size(), 1u);
        QCOMPARE(early.lists.size(), 3u);
        QCOMPARE(valid(late.lists[0][0]).androidManifest()->label(), std::string("Store"));
    }

    void replacementIsByIdentity()
    {
        TempProject shop("shop");
        AvailableProjects projects;
        addAndWait(projects, shop.path());
        addAndWait(projects, shop.path());
        const ProjectPtr equal = ValidProject::fromDir(shop.path());
        Recorder recorder;
        recorder.listenTo(projects);
        QVERIFY_THROWS_EXCEPTION(Error, projects.replaceProject(equal, equal));
        // Opening a folder twice gives two entries; editing one leaves the other.
        projects.edit(projects.projects()[1], AppNameEdit{"Store", everyPlatform});
        QCOMPARE(valid(projects.projects()[0]).androidManifest()->label(), std::string("Shop"));
        QTRY_COMPARE(recorder.lists.size(), 1u);
    }

    void aBurstOfEditsWithAStaleProjectLosesNone()
    {
        TempProject shop("shop");
        AvailableProjects projects;
        addAndWait(projects, shop.path());
        // The view drew this one, and keeps sending it until it catches up.
        const ProjectPtr drawn = projects.projects()[0];
        std::string typed = "Shop";
        for (const char c : std::string(" & Co")) {
            typed += c;
            projects.edit(drawn, AppNameEdit{typed, everyPlatform});
        }
        projects.edit(drawn, PubspecEdit{.versionNumber = "5"});
        const ValidProject& current = valid(projects.projects()[0]);
        QCOMPARE(current.androidManifest()->label(), std::string("Shop & Co"));
        QCOMPARE(current.pubspecYaml()->versionNumber(), std::string("5"));
        QVERIFY_THROWS_EXCEPTION(Error,
                                 projects.edit(ValidProject::fromDir(shop.path()), AppNameEdit{"x", everyPlatform}));
    }

    void editsDuringASaveSurviveIt()
    {
        TempProject shop("shop");
        AvailableProjects projects;
        addAndWait(projects, shop.path());
        projects.edit(projects.projects()[0], AppNameEdit{"Store", everyPlatform});
        const ProjectPtr saving = projects.projects()[0];

        bool finished = false;
        projects.save(saving, [&](const std::optional<std::string>& error) {
            QVERIFY(!error);
            finished = true;
        });
        QVERIFY(projects.isSaving(0));
        std::optional<std::string> refused;
        projects.save(saving, [&](const std::optional<std::string>& error) { refused = error; });
        QCOMPARE(refused, std::optional<std::string>("a save of shop is already running"));
        projects.edit(saving, PubspecEdit{.versionName = "2.0.0"});
        QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);

        QVERIFY(!projects.isSaving(0));
        const ValidProject& after = valid(projects.projects()[0]);
        QCOMPARE(after.androidManifest()->loadedLabel(), std::string("Store"));
        QVERIFY(!after.androidManifest()->isModified());
        QCOMPARE(after.pubspecYaml()->loadedVersionName(), std::string("1.2.3"));
        QCOMPARE(after.pubspecYaml()->versionName(), std::string("2.0.0"));
        QVERIFY(after.hasEdits());
    }

    void aFailedSaveKeepsTheProjectAndSaysWhy()
    {
        TempProject shop("shop");
        AvailableProjects projects;
        addAndWait(projects, shop.path());
        projects.edit(projects.projects()[0], PubspecEdit{.versionNumber = "5"});
        shop.replace("pubspec.yaml", "name: shop", "name: store");
        const ProjectPtr edited = projects.projects()[0];
        QCOMPARE(saveAndWait(projects, edited),
                 std::optional<std::string>("pubspec.yaml changed on disk since the project was opened"));
        QCOMPARE(projects.projects()[0], edited);
        QCOMPARE(projects.saveError(0),
                 std::optional<std::string>("pubspec.yaml changed on disk since the project was opened"));

        shop.replace("pubspec.yaml", "name: store", "name: shop");
        QCOMPARE(saveAndWait(projects, edited), std::nullopt);
        QCOMPARE(projects.saveError(0), std::nullopt);
        QCOMPARE(valid(projects.projects()[0]).pubspecYaml()->loadedVersionNumber(), std::string("5"));
    }
};

QTEST_GUILESS_MAIN(AvailableProjectsTest)
#include "available_projects_test.moc"
