// A platform that is not built in, made here from a row of facts and a class,
// as a real seventh platform would be: the form, the command line and a save
// take it with no other change. It is added to the known platforms of this
// program only.

#include "../cli/run_lockstep.h"
#include "../support/temp_project.h"
#include "fs/access/line_settings_file.h"
#include "fs/access/value_rules.h"
#include "fs/icons/launcher_icon_plan.h"
#include "projects/available_projects.h"
#include "projects/platforms/platform_unit.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "projects/shown_values.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace lockstep;
using lockstep::testing::runLockstep;
using lockstep::testing::TempProject;

namespace {

// A kiosk app: kiosk/app.conf holds its name and id, one "key=value" a line;
// its icon is kiosk/icon.png, 256 pixels square.
constexpr SupportedPlatform kiosk = static_cast<SupportedPlatform>(6);

// Facts for the kiosk platform, built once on first call and kept for the life of the program, so
// every caller gets the same object.
const PlatformFacts& kioskFacts()
{
    static const PlatformFacts facts{
        .platform = kiosk, .folder = "kiosk", .title = "Kiosk", .hasId = true, .hasIcon = true};
    return facts;
}

// Describes kiosk/app.conf as two settings, name first and id second; KioskFiles::value and with()
// rely on this order. Each pattern captures the literal prefix, the value and an empty third
// group, so a line like "name=Shop" yields "Shop" and a save rewrites only the middle group.
const FileDescription& kioskConf()
{
    static const FileDescription conf{
        .path = "kiosk/app.conf",
        .source = settingSourceOf(kiosk),
        .settings = {{.definition = {Setting::appName, "name", &requiredTextRule},
                      .literal = "name=",
                      .pattern = linePattern(R"(^(name=)(.*)()$)")},
                     {.definition = {Setting::applicationId, "id", &requiredTextRule},
                      .literal = "id=",
                      .pattern = linePattern(R"(^(id=)(.*)()$)")}},
    };
    return conf;
}

// Loaded state of one kiosk project: the parsed conf plus whether its icon file exists. Edits
// never change an instance; with() returns a changed copy.
class KioskFiles final : public PlatformFiles {
public:
    // Copies share the same conf object, which is held as const and is only ever replaced, never
    // changed in place.
    std::shared_ptr<PlatformFiles> copy() const override { return std::make_shared<KioskFiles>(*this); }
    std::shared_ptr<const DescribedFile> conf;
    std::optional<DesktopIconFile> icon;

    SupportedPlatform platform() const override { return kiosk; }
    // A single record, since the conf is the only settings file this platform reads.
    std::vector<const SettingsRecord*> records() const override { return {conf.get()}; }
    // Answers only for the app name and the application id; every other setting has no kiosk
    // value.
    std::optional<PlatformValue> value(Setting setting) const override
    {
        // The index follows the order in kioskConf: appName gives 0, and applicationId gives 1.
        // Any other setting also gives 1 here, but the next line returns before that index is
        // used.
        const size_t index = setting == Setting::appName ? 0 : 1;
        if (setting != Setting::appName && setting != Setting::applicationId)
            return std::nullopt;
        const SettingValue& value = conf->value(index);
        return PlatformValue{value.shown(), value.loaded,     value.readOnly,
                             false,         "kiosk/app.conf", index ? "id" : "name"};
    }
    // Builds a new KioskFiles whose conf carries the edited value and leaves this one unchanged. A
    // setting the kiosk does not hold still yields a copy with the same conf.
    std::shared_ptr<const PlatformFiles> with(Setting setting, const std::string& value) const override
    {
        auto files = std::make_shared<KioskFiles>(*this);
        // The edit pair is positional and follows the settings in kioskConf; nullopt keeps that
        // setting's current value.
        if (setting == Setting::appName)
            files->conf = conf->edit({value, std::nullopt});
        else if (setting == Setting::applicationId)
            files->conf = conf->edit({std::nullopt, value});
        return files;
    }
    std::optional<DesktopIconFile> iconFile() const override { return icon; }
};

class KioskPlatform final : public PlatformUnit {
public:
    const PlatformFacts& facts() const override { return kioskFacts(); }
    // Reads the conf text and parses it against kioskConf. It then records whether kiosk/icon.png
    // is a regular file.
    std::shared_ptr<const PlatformFiles> load(const std::string& projectDir) const override
    {
        auto files = std::make_shared<KioskFiles>();
        files->conf = DescribedFile::read(
            kioskConf(), std::make_shared<const std::string>(readTextFile(projectDir, "kiosk/app.conf")));
        std::error_code ec;
        // The error_code overload turns a missing folder or a failed check into false instead of
        // an exception.
        files->icon =
            DesktopIconFile{"kiosk/icon.png", std::filesystem::is_regular_file(projectDir + "/kiosk/icon.png", ec)};
        return files;
    }
    // Only the conf is watched, so changes to the icon alone are not picked up this way.
    std::vector<std::string> watchedFiles() const override { return {"kiosk/app.conf"}; }
    // Asks for one square image of 256 pixels; aReplacementIconReachesIt checks for exactly that
    // size after a save.
    void planIcons(IconPlanWork& work) const override { work.addSquareImage("kiosk/icon.png", 256); }
};

// Holds a comment line and a screen= line that kioskConf does not describe. The save test checks
// that both survive unchanged.
constexpr std::string_view conf = "# the kiosk build reads this\nname=Shop\nid=com.example.shop\nscreen=portrait\n";

// The shop fixture with a kiosk folder beside its android and ios ones.
void addKiosk(TempProject& project)
{
    project.write("kiosk/app.conf", std::string(conf));
}

// Looks only in the current page of the window's stacked widget, matching by accessible name among
// inputs visible within the window. It returns nullptr until such an input exists, so QTRY_VERIFY
// can poll it while the project loads.
QLineEdit* input(QWidget* window, const QString& name)
{
    auto* panes = window->findChild<QStackedWidget*>();
    for (QLineEdit* edit : panes->currentWidget()->findChildren<QLineEdit*>()) {
        if (edit->accessibleName() == name && edit->isVisibleTo(window))
            return edit;
    }
    return nullptr;
}

}  // namespace

class StandInPlatformTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test, so the kiosk unit is known to every test in this program.
    void initTestCase() { addPlatformUnit(std::make_shared<KioskPlatform>()); }

    void theProjectReadsItAndAnEditForEveryPlatformReachesIt()
    {
        TempProject shop("shop");
        addKiosk(shop);
        const auto project = ValidProject::fromDir(shop.path());
        QVERIFY(project->supports(kiosk));
        QCOMPARE(shownValues(*project).appName.of(kiosk), std::optional<std::string>("Shop"));

        // The application id edit is applied to the result of the name edit, so the saved project
        // carries both.
        const auto renamed =
            applyEdit(*applyEdit(*project, AppNameEdit{"Store"}), ApplicationIdEdit{"com.example.store"});
        QVERIFY(saveProject(*renamed));
        // Only the values changed: the comment and the line it does not know stay.
        QCOMPARE(shop.read("kiosk/app.conf"),
                 std::string("# the kiosk build reads this\nname=Store\nid=com.example.store\nscreen=portrait\n"));
        // The app name edit reaches every platform, not only the kiosk.
        QVERIFY(shop.read("android/app/src/main/AndroidManifest.xml").find("Store") != std::string::npos);
    }

    void theCommandLineShowsItAndTakesItsOwnOptions()
    {
        TempProject shop("shop");
        addKiosk(shop);
        const auto json = runLockstep({"show", "--json", shop.path()});
        QCOMPARE(json.status, 0);
        // Kiosk is listed after the built-in platforms that the fixture holds.
        QVERIFY(json.out.find("\"platforms\": [\"android\", \"ios\", \"kiosk\"]") != std::string::npos);
        QVERIFY(json.out.find("\"kiosk\": \"Shop\"") != std::string::npos);
        QVERIFY(json.out.find("\"kiosk\": {\"state\": \"ok\"}") != std::string::npos);

        const auto set = runLockstep({"set", shop.path(), "--kiosk-name", "Kiosk Shop"});
        QCOMPARE(set.status, 0);
        QCOMPARE(set.out, std::string("Wrote kiosk/app.conf\n"));
        // After --kiosk-name, only the kiosk name differs, so the check reports a mismatch with a
        // status of 1.
        QCOMPARE(runLockstep({"check", shop.path()}).status, 1);  // its name now differs from the others'

        // Broken, it is set aside with its reason, and the others stay editable.
        shop.write("kiosk/app.conf", "screen=portrait\n");
        const auto unread = runLockstep({"show", "--json", shop.path()});
        QVERIFY(unread.out.find("\"kiosk\": {\"state\": \"unreadable\"") != std::string::npos);
        QCOMPARE(runLockstep({"set", shop.path(), "--android-name", "Shop"}).status, 0);
    }

    void aReplacementIconReachesIt()
    {
        TempProject shop("shop");
        addKiosk(shop);
        shop.write("ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json", "{}");
        // A 64-pixel source has to be scaled up to the 256 pixels that planIcons asks for.
        QImage source(64, 64, QImage::Format_ARGB32);
        source.fill(QColor(20, 120, 200));
        const std::string image = (shop.dir() / "new-icon.png").string();
        QVERIFY(source.save(QString::fromStdString(image)));
        const auto project = applyEdit(*ValidProject::fromDir(shop.path()), AppIconEdit{image});
        const auto saved = saveProject(*project);
        QVERIFY(saved);
        QCOMPARE(QImage(QString::fromStdString((shop.dir() / "kiosk/icon.png").string())).size(), QSize(256, 256));
        QVERIFY(saved->iconImage(kiosk));
    }

    void theFormShowsItsInputsAndAppliesThem()
    {
        TempProject shop("shop");
        addKiosk(shop);
        AvailableProjects projects;
        MainWindow window{projects};
        window.resize(900, 700);
        window.show();
        // Stands in for the folder dialog and returns the fixture's path at once.
        window.setFolderPicker([&](QWidget*) { return std::optional(QString::fromStdString(shop.path())); });
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("openProject")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(input(&window, QStringLiteral("App Name")), 10000);

        // The per-platform inputs stay hidden until this button is clicked; the loop keeps the
        // last button with that name.
        QAbstractButton* expand = nullptr;
        for (auto* button : window.findChildren<QAbstractButton*>()) {
            if (button->accessibleName() == QStringLiteral("Expand App Name"))
                expand = button;
        }
        QVERIFY(expand);
        QTest::mouseClick(expand, Qt::LeftButton);
        QLineEdit* name = input(&window, QStringLiteral("App Name (Kiosk)"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Shop"));
        name->setFocus();
        // Puts the caret at the end without selecting, so the typed text is appended.
        name->end(false);
        QTest::keyClicks(name, QStringLiteral(" Kiosk"));
        // Escape takes back its own input only.
        QLineEdit* android = input(&window, QStringLiteral("App Name (Android)"));
        android->setFocus();
        android->end(false);
        QTest::keyClicks(android, QStringLiteral("!"));
        // Escape reverts the Android input only; the kiosk name typed before keeps its edit.
        QTest::keyClick(android, Qt::Key_Escape);
        QTRY_COMPARE(android->text(), QStringLiteral("Shop"));
        QCOMPARE(name->text(), QStringLiteral("Shop Kiosk"));

        auto* apply =
            window.findChild<QStackedWidget*>()->currentWidget()->findChild<QPushButton*>(QStringLiteral("apply"));
        // Polls until the form has taken in the edits and enabled Apply.
        QTRY_VERIFY(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shop.read("kiosk/app.conf").find("name=Shop Kiosk\n") != std::string::npos, true,
                                  10000);
        // The kiosk-only edit must not reach the Android manifest.
        QCOMPARE(shop.read("android/app/src/main/AndroidManifest.xml").find("Shop Kiosk"), std::string::npos);
    }
};

QTEST_MAIN(StandInPlatformTest)
#include "stand_in_platform_test.moc"
