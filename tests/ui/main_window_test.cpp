// The desktop app end to end: the main window on the one project list, driven
// with real key and mouse events, on hand-written projects in a temporary folder.
#include "../support/temp_project.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/icons/desktop_icon_plan.h"
#include "projects/available_projects.h"
#include "projects/shown_values.h"
#include "ui/app_icons_section.h"
#include "ui/field_input.h"
#include "ui/icon_frame.h"
#include "ui/linked_text_field.h"
#include "ui/main_window.h"
#include "ui/project_settings_form.h"
#include "ui/tri_source_text_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

using namespace lockstep;
using lockstep::testing::TempProject;

namespace {

// The visible input with this accessible name in the selected pane.
QLineEdit* input(QWidget* window, const QString& name)
{
    // findChild with no name takes the first QStackedWidget under the window, the pane stack; a
    // hidden input with the same name, such as a collapsed second input, is skipped by
    // isVisibleTo, and nullptr is returned when none matches.
    auto* panes = window->findChild<QStackedWidget*>();
    for (QLineEdit* edit : panes->currentWidget()->findChildren<QLineEdit*>()) {
        if (edit->accessibleName() == name && edit->isVisibleTo(window))
            return edit;
    }
    return nullptr;
}

QPushButton* applyButton(QWidget* window)
{
    // The button is looked up in the current pane on every call instead of being kept, so later
    // calls use whatever pane is current then.
    return window->findChild<QStackedWidget*>()->currentWidget()->findChild<QPushButton*>(QStringLiteral("apply"));
}

const ValidProject& firstProject(const AvailableProjects& projects)
{
    // The reference dynamic_cast throws std::bad_cast if the first entry is not a ValidProject;
    // callers use it only after a project has been opened.
    return dynamic_cast<const ValidProject&>(*projects.projects().at(0));
}

std::string shownName(const AvailableProjects& projects, SupportedPlatform platform)
{
    const ValidProject& project = firstProject(projects);
    // The name is read from the project's parsed files, not from the widget, so the assertions see
    // what the edit did to the data.
    return platform == SupportedPlatform::android ? project.androidManifest()->label()
                                                  : project.iosInfoPlist()->displayName();
}

void typeInto(QLineEdit* edit, const QString& text)
{
    // QVERIFY can only return from this void helper; the failure is still recorded against the
    // running test.
    QVERIFY(edit);
    // Focus first, then the caret to the end without a selection, so the typed text is appended
    // and replaces nothing.
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, text);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // projects is declared before window, so it is constructed first and destroyed after the
        // window that holds a reference to it.
        AvailableProjects projects;
        MainWindow window{projects};
        // Initialised after window in declaration order, so the window and its sidebar already
        // exist when it is searched for.
        QListWidget* sidebar = window.findChild<QListWidget*>(QStringLiteral("sidebar"));

        Fixture()
        {
            window.resize(900, 700);
            window.show();
        }
        // Opens `path` through "Open Project", with the folder picker answered.
        void open(const std::string& path)
        {
            // The lambda captures path by value, so the picker still answers after open returns.
            window.setFolderPicker([path](QWidget*) { return std::optional(QString::fromStdString(path)); });
            // A new project row goes at the end, so its index is the old count: with only Home
            // (count 1), the opened project is row 1.
            const int before = sidebar->count();
            QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("openProject")), Qt::LeftButton);
            // The row appears only once loading is done, not at the click, so it is polled with a
            // ten second limit.
            QTRY_COMPARE_WITH_TIMEOUT(sidebar->count(), before + 1, 10000);
            QTRY_COMPARE(window.selectedIndex(), before);
        }
    };

private slots:
    void startsWithHomeAlone()
    {
        Fixture f;
        QCOMPARE(f.sidebar->count(), 1);
        QCOMPARE(f.sidebar->item(0)->text(), QStringLiteral("Home"));
        QCOMPARE(f.window.selectedIndex(), 0);
        // Cancelling the picker changes nothing.
        f.window.setFolderPicker([](QWidget*) { return std::nullopt; });
        QTest::mouseClick(f.window.findChild<QPushButton*>(QStringLiteral("openProject")), Qt::LeftButton);
        // A short wait lets any queued work run before asserting that no row was added.
        QTest::qWait(50);
        QCOMPARE(f.sidebar->count(), 1);
    }

    void droppedFoldersOpenInTheirOrder()
    {
        TempProject first("shop");
        Fixture f;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(first.path())),
                      QUrl::fromLocalFile(QStringLiteral("/nowhere/second"))});
        // The drag enter must be accepted before a drop is delivered, so acceptance is checked
        // first.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.window, &drop);
        // Both URLs get a row, the missing folder too: Home plus two makes three, and the last one
        // opened ends up selected.
        QTRY_COMPARE_WITH_TIMEOUT(f.sidebar->count(), 3, 10000);
        // The loaded project is listed as "Shop", while the folder that could not be read is
        // listed under its folder name "second".
        QCOMPARE(f.sidebar->item(1)->text(), QStringLiteral("Shop"));
        QCOMPARE(f.sidebar->item(2)->text(), QStringLiteral("second"));
        QTRY_COMPARE(f.window.selectedIndex(), 2);
    }

    void anInvalidFolderSaysWhy()
    {
        Fixture f;
        f.open("/nowhere/shop");
        // A folder that cannot be read is still listed under its folder name, in lower case as
        // typed.
        QCOMPARE(f.sidebar->item(1)->text(), QStringLiteral("shop"));
        auto* pane = f.window.findChild<QStackedWidget*>()->currentWidget();
        QCOMPARE(pane->findChild<QLabel*>(QStringLiteral("errorLine"))->text(),
                 QStringLiteral("Error loading /nowhere/shop"));
        QCOMPARE(pane->findChild<QLabel*>(QStringLiteral("errorReason"))->text(), QStringLiteral("folder not found"));
    }

    void typingEditsBothPlatformsAndApplyWritesThem()
    {
        TempProject shop("shop");
        Fixture f;
        f.open(shop.path());
        QVERIFY(qobject_cast<ProjectSettingsForm*>(f.window.findChild<QStackedWidget*>()->currentWidget()));
        // Apply starts disabled because nothing has been edited yet.
        QVERIFY(!applyButton(&f.window)->isEnabled());

        // Both platforms hold the same name in this project, so the field is linked and its input
        // carries the bare name "App Name"; " & Co" is appended to "Shop".
        typeInto(input(&f.window, QStringLiteral("App Name")), QStringLiteral(" & Co"));
        QTRY_VERIFY(applyButton(&f.window)->isEnabled());
        QTRY_COMPARE(QString::fromStdString(shownName(f.projects, SupportedPlatform::android)),
                     QStringLiteral("Shop & Co"));
        QCOMPARE(QString::fromStdString(shownName(f.projects, SupportedPlatform::ios)), QStringLiteral("Shop & Co"));

        // Away to "Home" and back: the typed value is still pending.
        f.window.select(0);
        f.window.select(1);
        QCOMPARE(input(&f.window, QStringLiteral("App Name"))->text(), QStringLiteral("Shop & Co"));

        QTest::mouseClick(applyButton(&f.window), Qt::LeftButton);
        // hasEdits going false is the sign that the save finished.
        QTRY_VERIFY_WITH_TIMEOUT(!firstProject(f.projects).hasEdits(), 10000);
        // Drawn from the reloaded project, not still from the one being saved.
        QTRY_COMPARE(applyButton(&f.window)->text(), QStringLiteral("Apply"));
        QVERIFY(!applyButton(&f.window)->isEnabled());
        // The ampersand is written as &amp; in both XML files, as XML requires.
        QVERIFY(shop.read("android/app/src/main/AndroidManifest.xml").find("android:label=\"Shop &amp; Co\"") !=
                std::string::npos);
        QVERIFY(shop.read("ios/Runner/Info.plist").find("<string>Shop &amp; Co</string>") != std::string::npos);
        QCOMPARE(input(&f.window, QStringLiteral("App Name"))->text(), QStringLiteral("Shop & Co"));
        // The disabled button's focus went nowhere: no input stands selected for the next keystroke.
        QVERIFY(!input(&f.window, QStringLiteral("App Name"))->hasSelectedText());
    }

    // The flavours under the id follow a new default id as it is typed; each
    // value a flavour states is typed in on its own, a value that breaks its
    // rule stays as typed with its reason and holds Apply back, and Escape
    // puts back the one value.
    void flavoursFollowTheIdAndTakeTheirOwnValues()
    {
        TempProject flavoured("flavoured");
        Fixture f;
        f.open(flavoured.path());
        auto* pane = f.window.findChild<QStackedWidget*>()->currentWidget();
        auto* disclosure = pane->findChild<QAbstractButton*>(QStringLiteral("flavoursToggle"));
        QVERIFY(disclosure && disclosure->isVisibleTo(&f.window));
        QCOMPARE(disclosure->text(), QStringLiteral("Flavours and build configurations (8)"));
        // Before the disclosure is opened the flavour inputs are hidden, so the lookup returns
        // nullptr.
        QVERIFY(!input(&f.window, QStringLiteral("Android id of the flavour beta")));
        QTest::mouseClick(disclosure, Qt::LeftButton);
        QLineEdit* beta = input(&f.window, QStringLiteral("Android id of the flavour beta"));
        QLineEdit* iosBeta = input(&f.window, QStringLiteral("iOS id of the configuration Release-beta"));
        QLineEdit* betaName = input(&f.window, QStringLiteral("Android name of the flavour beta"));
        QLineEdit* devSuffix = input(&f.window, QStringLiteral("Android id suffix of the flavour dev"));
        QVERIFY(beta && iosBeta && betaName && devSuffix);
        QCOMPARE(betaName->text(), QStringLiteral("Courier {Beta}"));
        QCOMPARE(devSuffix->text(), QStringLiteral(".dev"));
        // The prod configuration's iOS id cannot be edited and comes up read-only.
        QVERIFY(input(&f.window, QStringLiteral("iOS id of the configuration Release-prod"))->isReadOnly());

        // Appending "s" turns the default id into "com.example.couriers"; the beta flavour follows
        // it with ".beta" on both platforms, while partner keeps its own id.
        typeInto(input(&f.window, QStringLiteral("App ID")), QStringLiteral("s"));
        QTRY_COMPARE(beta->text(), QStringLiteral("com.example.couriers.beta"));
        QCOMPARE(iosBeta->text(), QStringLiteral("com.example.couriers.beta"));
        QCOMPARE(input(&f.window, QStringLiteral("Android id of the flavour partner"))->text(),
                 QStringLiteral("org.partner.courier"));

        // The suffix becomes ".devx", and the tooltip shows the whole id it gives: default id plus
        // suffix.
        typeInto(devSuffix, QStringLiteral("x"));
        QTRY_COMPARE(devSuffix->toolTip(), QStringLiteral("dev builds com.example.couriers.devx"));
        betaName->setFocus();
        // Select all and Delete empties the name, which breaks its rule, so Apply is held back
        // while the input keeps its focus.
        betaName->selectAll();
        QTest::keyClick(betaName, Qt::Key_Delete);
        QTRY_VERIFY(!applyButton(&f.window)->isEnabled());
        QCOMPARE(betaName->text(), QString());
        QVERIFY(betaName->hasFocus());
        // Only the visible problem labels are gathered, and exactly one reason must stand.
        QStringList reasons;
        for (const QLabel* reason : pane->findChildren<QLabel*>(QStringLiteral("flavoursProblem")))
            if (reason->isVisibleTo(&f.window))
                reasons << reason->text();
        QCOMPARE(reasons, QStringList{QStringLiteral("must not be empty")});
        // Escape restores the emptied name only; the suffix edit made earlier stays.
        QTest::keyClick(betaName, Qt::Key_Escape);
        QTRY_COMPARE(betaName->text(), QStringLiteral("Courier {Beta}"));
        QCOMPARE(devSuffix->text(), QStringLiteral(".devx"));

        QTRY_VERIFY(applyButton(&f.window)->isEnabled());
        QTest::mouseClick(applyButton(&f.window), Qt::LeftButton);
        // The saved build.gradle must hold the new suffix, the derived beta id with its trailing
        // comment kept, and the name restored by Escape.
        QTRY_VERIFY(flavoured.read("android/app/build.gradle").find("applicationIdSuffix \".devx\"") !=
                    std::string::npos);
        QVERIFY(flavoured.read("android/app/build.gradle")
                    .find("applicationId \"com.example.couriers.beta\" // its own id") != std::string::npos);
        QVERIFY(flavoured.read("android/app/build.gradle").find("\"Courier {Beta}\"") != std::string::npos);
    }

    void separateModeEditsOnePlatform()
    {
        TempProject shop("shop");
        // With a different Android id, the id field starts separate, giving an "App ID (iOS)"
        // input.
        shop.replace("android/app/build.gradle.kts", "applicationId = \"com.example.shop\"",
                     "applicationId = \"com.example.shop.android\"");
        Fixture f;
        f.open(shop.path());
        typeInto(input(&f.window, QStringLiteral("App ID (iOS)")), QStringLiteral("x"));
        // Typing "x" changes only the iOS bundle id to "com.example.shopx"; the Android build file
        // must stay unmodified.
        QTRY_COMPARE(QString::fromStdString(firstProject(f.projects).iosXcodeProject()->bundleId()),
                     QStringLiteral("com.example.shopx"));
        QVERIFY(!firstProject(f.projects).appBuildGradle()->isModified());
    }

    void aFailedSaveShowsItsReason()
    {
        TempProject shop("shop");
        Fixture f;
        f.open(shop.path());
        // A "0" appended to the build number gives an edit that can be applied.
        typeInto(input(&f.window, QStringLiteral("Internal version")), QStringLiteral("0"));
        QTRY_VERIFY(applyButton(&f.window)->isEnabled());
        // The file is changed on disk after the project was opened, so the save must refuse to
        // overwrite it.
        shop.replace("pubspec.yaml", "name: shop", "name: store");
        QTest::mouseClick(applyButton(&f.window), Qt::LeftButton);
        // The message stands in the banner area, with what can be done.
        QWidget* pane = f.window.findChild<QStackedWidget*>()->currentWidget();
        // The status label does not exist until the save has failed, so its appearance is polled.
        QTRY_VERIFY_WITH_TIMEOUT(pane->findChild<QLabel*>(QStringLiteral("saveStatus")), 10000);
        auto* status = pane->findChild<QLabel*>(QStringLiteral("saveStatus"));
        QVERIFY(status->isVisible());
        QVERIFY(status->wordWrap());
        QVERIFY(pane->findChild<QPushButton*>(QStringLiteral("retryApply")));
        QCOMPARE(status->text(),
                 QStringLiteral("Apply failed: pubspec.yaml changed on disk since the project was opened"));
        // After the failure Apply stays enabled, so the edit can be tried again.
        QVERIFY(applyButton(&f.window)->isEnabled());
    }

    void aValueThatCannotBeWrittenKeepsApplyDisabled()
    {
        TempProject shop("shop");
        Fixture f;
        f.open(shop.path());
        QLineEdit* version = input(&f.window, QStringLiteral("Visible version"));
        // The value "1.2.3." reaches the project data, yet Apply must stay disabled.
        typeInto(version, QStringLiteral("."));
        QTRY_COMPARE(QString::fromStdString(firstProject(f.projects).pubspecYaml()->versionName()),
                     QStringLiteral("1.2.3."));
        // The short wait lets the form refresh; polling cannot prove that a button stays disabled,
        // so the state is checked after a delay.
        QTest::qWait(20);
        QVERIFY(!applyButton(&f.window)->isEnabled());
        // Backspace brings the value back to "1.2.3", after which a valid name edit is enough to
        // enable Apply again.
        QTest::keyClick(version, Qt::Key_Backspace);
        QTRY_COMPARE(QString::fromStdString(firstProject(f.projects).pubspecYaml()->versionName()),
                     QStringLiteral("1.2.3"));
        typeInto(input(&f.window, QStringLiteral("App Name")), QStringLiteral("!"));
        QTRY_VERIFY(applyButton(&f.window)->isEnabled());
    }

    void sixPlatformsAreEditedAsOneOrEachOnItsOwn()
    {
        TempProject six("sixplatforms");
        Fixture f;
        f.open(six.path());
        // Every platform holds the same name and id: both fields start linked.
        QVERIFY(input(&f.window, QStringLiteral("App Name")));
        QVERIFY(input(&f.window, QStringLiteral("App ID")));
        typeInto(input(&f.window, QStringLiteral("App Name")), QStringLiteral("!"));
        // Linux is polled first as a sign the edit went through, then every platform is checked to
        // hold "Shop!".
        QTRY_COMPARE(shownValues(firstProject(f.projects)).appName.of(SupportedPlatform::linuxDesktop),
                     std::optional<std::string>("Shop!"));
        const ShownValues linked = shownValues(firstProject(f.projects));
        for (const SupportedPlatform platform : allPlatforms())
            QCOMPARE(linked.appName.of(platform), std::optional<std::string>("Shop!"));
        QTRY_VERIFY(applyButton(&f.window)->isEnabled());  // the form is drawn from the edited project

        // Separate: one input per platform, each with the key it edits.
        QWidget* expand = nullptr;
        // The expand button is found by its accessible name across the whole window.
        for (auto* button : f.window.findChildren<QAbstractButton*>()) {
            if (button->accessibleName() == QStringLiteral("Expand App Name"))
                expand = button;
        }
        QVERIFY(expand);
        QTest::mouseClick(expand, Qt::LeftButton);
        QLineEdit* windows = input(&f.window, QStringLiteral("App Name (Windows)"));
        QVERIFY(windows);
        // The Windows input is labelled with the key it edits.
        QCOMPARE(static_cast<FieldInput*>(windows)->label()->caption(), QStringLiteral("ProductName"));
        typeInto(windows, QStringLiteral("?"));
        // Only Windows gets the "?", becoming "Shop!?"; the web keeps "Shop!".
        QTRY_COMPARE(shownValues(firstProject(f.projects)).appName.of(SupportedPlatform::windows),
                     std::optional<std::string>("Shop!?"));
        QCOMPARE(shownValues(firstProject(f.projects)).appName.of(SupportedPlatform::web),
                 std::optional<std::string>("Shop!"));
        // No id on the web or Windows.
        QVERIFY(!input(&f.window, QStringLiteral("App ID (Web)")));
    }

    void aPlatformThatCannotBeReadIsNamedAndANameForAllIsNotAppliedWithoutIt()
    {
        TempProject six("sixplatforms");
        // Removing the resource file leaves Windows unreadable while the other platforms load.
        six.remove("windows/runner/Runner.rc");
        Fixture f;
        f.open(six.path());
        QWidget* pane = f.window.findChild<QStackedWidget*>()->currentWidget();
        auto* unreadable = pane->findChild<QLabel*>(QStringLiteral("unreadablePlatforms"));
        QVERIFY(unreadable->isVisible());
        QCOMPARE(unreadable->text(),
                 QStringLiteral("Windows not read: cannot read windows/runner/Runner.rc: No such file or directory"));

        // Windows keeps its place in the name field, read-only with its own reason;
        // the rest can be edited each on its own.
        QLineEdit* windows = input(&f.window, QStringLiteral("App Name (Windows)"));
        QVERIFY(windows);
        QVERIFY(windows->isReadOnly());
        QCOMPARE(windows->toolTip(), QStringLiteral("Windows could not be read: cannot read windows/runner/Runner.rc: "
                                                    "No such file or directory"));
        // Windows has no id input at all.
        QVERIFY(!input(&f.window, QStringLiteral("App ID (Windows)")));
        typeInto(input(&f.window, QStringLiteral("App Name (Web)")), QStringLiteral("!"));
        QTRY_VERIFY(applyButton(&f.window)->isEnabled());
        QTest::mouseClick(applyButton(&f.window), Qt::LeftButton);
        // The web name is written even though Windows could not be read, since the edit was made
        // on the web alone.
        QTRY_VERIFY_WITH_TIMEOUT(six.read("web/manifest.json").find("Shop!") != std::string::npos, 10000);

        // Collapsed, the one input would write Windows too: it cannot, and says why.
        QTest::mouseClick(
            pane->findChild<LinkedTextField*>(QStringLiteral("appName"))->findChild<QWidget*>(QStringLiteral("toggle")),
            Qt::LeftButton);
        // Collapsed, the one input would write to Windows too, so it is read-only and its tooltip
        // starts with the Windows reason.
        QLineEdit* linked = input(&f.window, QStringLiteral("App Name"));
        QVERIFY(linked->isReadOnly());
        QVERIFY(linked->toolTip().startsWith(QStringLiteral("Windows could not be read")));
    }

    void macosVersionsOfItsOwnHaveTheirOwnInputs()
    {
        // Its version by reference (the Runner target's MARKETING_VERSION), its build number literal.
        TempProject shop("macbuildsettings");
        // Replacing the build setting reference with the literal 125 gives macOS a build number of
        // its own.
        shop.replace("macos/Runner/Info.plist", "${CURRENT_PROJECT_VERSION}", "125");
        Fixture f;
        f.open(shop.path());
        QLineEdit* name = input(&f.window, QStringLiteral("Visible version (macOS)"));
        QLineEdit* number = input(&f.window, QStringLiteral("Internal version (macOS)"));
        QVERIFY(name && number);
        // The visible version is shown as resolved from the referenced build setting.
        QCOMPARE(name->text(), QStringLiteral("1.2.5"));
        typeInto(name, QStringLiteral("1"));
        typeInto(number, QStringLiteral("6"));
        // Escape takes back only the input it is pressed in.
        QTest::keyClick(number, Qt::Key_Escape);
        QTRY_COMPARE(number->text(), QStringLiteral("125"));
        // Only the build number was taken back; the name keeps its typed "1", becoming "1.2.51".
        QCOMPARE(name->text(), QStringLiteral("1.2.51"));
        QTRY_VERIFY(applyButton(&f.window)->isEnabled());
        QTest::mouseClick(applyButton(&f.window), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!firstProject(f.projects).hasEdits(), 10000);
        const std::string pbxproj = shop.read("macos/Runner.xcodeproj/project.pbxproj");
        // The new value is written to the build setting and no copy of the old "1.2.5" remains.
        QVERIFY(pbxproj.find("MARKETING_VERSION = 1.2.51;") != std::string::npos);
        QVERIFY(pbxproj.find("MARKETING_VERSION = 1.2.5;") == std::string::npos);
        // The literal build number stays 125, as Escape restored it.
        QVERIFY(shop.read("macos/Runner/Info.plist").find("<string>125</string>") != std::string::npos);
    }

    void onePlatformShowsEmptyInputsAndExpandedVersions()
    {
        TempProject shop("shop");
        // Removing the ios folder leaves only Android with values.
        shop.remove("ios");
        Fixture f;
        f.open(shop.path());
        // Linked fields start separate: the iOS side is empty.
        QVERIFY(input(&f.window, QStringLiteral("App Name (iOS)")));
        QCOMPARE(input(&f.window, QStringLiteral("App Name (iOS)"))->text(), QString());
        QCOMPARE(input(&f.window, QStringLiteral("Visible version (iOS)"))->text(), QString());
        // The Android version shows the text as read, "flutter.versionName", rather than a
        // resolved number.
        QCOMPARE(input(&f.window, QStringLiteral("Visible version (Android)"))->text(),
                 QStringLiteral("flutter.versionName"));
        // With one platform missing, every three-source field starts expanded.
        for (auto* field : f.window.findChildren<TriSourceTextField*>())
            QVERIFY(field->isExpanded());
    }

    void choosingAnIconAndApplyingMakesTheIconSet()
    {
        TempProject shop("shop");
        // An empty Contents.json gives an icon set with no images listed.
        shop.write("ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json", "{}");
        // A 64 by 64 solid image serves as the chosen source.
        QImage source(64, 64, QImage::Format_ARGB32);
        source.fill(QColor(200, 40, 40, 255));
        const std::string image = (shop.dir() / "new-icon.png").string();
        QVERIFY(source.save(QString::fromStdString(image)));

        Fixture f;
        f.open(shop.path());
        auto* icons = f.window.findChild<QStackedWidget*>()->currentWidget()->findChild<AppIconsSection*>();
        icons->setFilePicker([image](QWidget*, const QString&) { return std::optional<std::filesystem::path>(image); });
        // findChild with no name takes the first button in the icons section.
        QTest::mouseClick(icons->findChild<QPushButton*>(), Qt::LeftButton);
        QTRY_VERIFY(applyButton(&f.window)->isEnabled());
        QTest::mouseClick(applyButton(&f.window), Qt::LeftButton);
        // Making the icon set takes longer, so the wait is twenty seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!firstProject(f.projects).hasEdits(), 20000);
        QVERIFY(firstProject(f.projects).iconImage(SupportedPlatform::android));
        QVERIFY(firstProject(f.projects).iconImage(SupportedPlatform::ios));
        // The Android icon is 192 by 192 whatever the source size, here scaled up from 64.
        QCOMPARE(QImage(QString::fromStdString(
                            firstProject(f.projects).iconImage(SupportedPlatform::android)->file.string()))
                     .size(),
                 QSize(192, 192));
    }

    void sixPlatformsShowEachItsOwnIcon()
    {
        TempProject six("sixplatforms");
        // Encodes a solid square of the given edge and colour as PNG bytes in memory through a
        // QBuffer.
        const auto png = [](int edge, const QColor& colour) {
            QImage image(edge, edge, QImage::Format_ARGB32);
            image.fill(colour);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes.toStdString();
        };
        six.write("macos/Runner/Assets.xcassets/AppIcon.appiconset/app_icon_1024.png", png(128, Qt::red));
        six.write("web/icons/Icon-192.png", png(192, Qt::green));
        // Its small image first, as icon files often hold them: the large one is shown.
        six.write("windows/runner/resources/app_icon.ico",
                  encodeIco({{16, png(16, Qt::blue)}, {64, png(64, Qt::yellow)}}));

        Fixture f;
        f.open(six.path());
        auto* icons = f.window.findChild<QStackedWidget*>()->currentWidget()->findChild<AppIconsSection*>();
        const auto image = [icons](const char* name) {
            return icons->findChild<IconFrame*>(QLatin1String(name))->image();
        };
        // The images load after the pane is drawn, so the first check polls.
        QTRY_VERIFY(!image("windowsIcon").isNull());
        // The 64 pixel entry in yellow is shown, not the 16 pixel one that comes first.
        QCOMPARE(image("windowsIcon").size(), QSize(64, 64));
        QCOMPARE(image("windowsIcon").pixelColor(0, 0), QColor(Qt::yellow));
        QTRY_COMPARE(image("macosIcon").pixelColor(0, 0), QColor(Qt::red));
        QTRY_COMPARE(image("webIcon").pixelColor(0, 0), QColor(Qt::green));
        // The iOS icon frame is shown among the other platforms' frames.
        QVERIFY(icons->findChild<QWidget*>(QStringLiteral("iosIcon"))->isVisibleTo(icons));
    }
};

// QTEST_MAIN supplies main with a QApplication, and the moc include is needed because the Q_OBJECT
// test class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
