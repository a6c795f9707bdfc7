// The desktop app as a tool kept open: what the sidebar says, projects that
// come back at the next start, review, revert and undo, files that change on
// disk. Driven through the widgets with real keys, clicks and drops, on
// hand-written projects in temporary folders and a settings file of its own.
#include "../support/temp_project.h"
#include "fs/access/android_manifest.h"
#include "fs/access/pubspec_yaml.h"
#include "projects/available_projects.h"
#include "projects/recent_projects.h"
#include "ui/app_icons_section.h"
#include "ui/icon_frame.h"
#include "ui/main_window.h"
#include "ui/project_settings_form.h"
#include "ui/sidebar_delegate.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

using namespace lockstep;
using lockstep::testing::TempProject;

namespace {

// Every lookup goes through the stacked widget's current page, so a control with the same name in
// a pane that is not shown is never found. The window is assumed to hold one stacked widget, and
// the first one found is used.
QWidget* currentPane(QWidget* window)
{
    return window->findChild<QStackedWidget*>()->currentWidget();
}

// Returns null when the pane has no such child yet. Tests rely on that to wait until a label such
// as saveStatus or reloadBanner is created, or to check that one was removed.
template <typename T = QPushButton>
T* inPane(QWidget* window, const QString& name)
{
    return currentPane(window)->findChild<T*>(name);
}

// Matches on the accessible name, the label a user would read, not the object name. Inputs hidden
// within the window are skipped, so only the field a user could type into is returned. Returns
// null when none is visible; callers use that to wait for a field such as "App Name (Android)" to
// appear.
QLineEdit* input(QWidget* window, const QString& name)
{
    for (QLineEdit* edit : currentPane(window)->findChildren<QLineEdit*>()) {
        if (edit->accessibleName() == name && edit->isVisibleTo(window))
            return edit;
    }
    return nullptr;
}

// The cursor goes to the end without selecting, so keys are appended to the current text: typing "
// Two" into "Shop" gives "Shop Two", and typing "0" into "4" gives "40".
void typeInto(QLineEdit* edit, const QString& text)
{
    QVERIFY(edit);
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, text);
}

// Reads the text that the sidebar delegate draws under the title, which is kept in its own item
// role.
QString subtitle(QListWidget* list, int row)
{
    return list->item(row)->data(SidebarDelegate::subtitleRole).toString();
}

// The INI file lives inside the given temporary folder. Two RecentProjects built on the same
// folder therefore see the same stored list, which is how a restart of the app is simulated.
std::unique_ptr<QSettings> settingsIn(const QTemporaryDir& folder)
{
    return std::make_unique<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

// Each slot builds its own fixture and temporary projects, so no state carries over between slots
// apart from the test-mode paths set once at the start.
class DesktopSessionTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared before the window, which takes it by reference. Members are built in
        // declaration order and destroyed in reverse, so the list outlives the window.
        AvailableProjects projects;
        MainWindow window{projects};
        // Initialised after the window because it is declared after it. Row 0 is the home entry;
        // opened projects follow from row 1, so sidebar rows match the window's selected index.
        QListWidget* sidebar = window.findChild<QListWidget*>(QStringLiteral("sidebar"));

        // A null recent list is passed through as is, for slots that do not test remembering. A
        // fixed size and a shown window let visibility checks and item geometry such as
        // visualItemRect mean something.
        explicit Fixture(RecentProjects* recent = nullptr)
        {
            window.setRecentProjects(recent);
            window.resize(900, 700);
            window.show();
        }
        // Swaps in a folder picker that answers with the given path, then clicks Open. It waits
        // until the sidebar gains exactly one row and that row is selected. With two rows before
        // the click, the new project is row 2 and selectedIndex must become 2. Opening the same
        // folder again still adds a row.
        void open(const std::string& path)
        {
            window.setFolderPicker([path](QWidget*) { return std::optional(QString::fromStdString(path)); });
            const int before = sidebar->count();
            QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("openProject")), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(sidebar->count(), before + 1, 10000);
            QTRY_COMPARE(window.selectedIndex(), before);
        }
        // The position counts opened projects from 0 and leaves out the home row, so project(0)
        // belongs to sidebar row 1. The reference cast throws std::bad_cast if that entry is not a
        // ValidProject.
        const ValidProject& project(size_t position = 0) const
        {
            return dynamic_cast<const ValidProject&>(*projects.projects().at(position));
        }
    };

private slots:
    // Runs once, before any test slot.
    void initTestCase()
    {
        // Nothing here may reach the settings of the user running the tests.
        QStandardPaths::setTestModeEnabled(true);
    }

    void sidebarEntriesSayWhatTheyAre()
    {
        // Both temporary projects have a folder named shop, so only their parent folders tell them
        // apart.
        TempProject first("shop");
        TempProject second("shop");
        Fixture f;
        f.open(first.path());
        f.open(second.path());
        // Reopening the first folder makes a third entry at row 3, separate from row 1 but for the
        // same folder.
        f.open(first.path());
        // The app's name over as much of the path as tells equal folder names apart.
        QCOMPARE(f.sidebar->item(1)->text(), QStringLiteral("Shop"));
        QCOMPARE(f.sidebar->item(1)->toolTip(), qs(first.path()));
        const QString firstParent = qs(first.dir().parent_path().filename().string());
        // The subtitle is the parent folder's name followed by "/shop". That is enough path to
        // separate two folders with the same name.
        QCOMPARE(subtitle(f.sidebar, 1), firstParent + QStringLiteral("/shop"));
        QCOMPARE(subtitle(f.sidebar, 2), qs(second.dir().parent_path().filename().string()) + QStringLiteral("/shop"));
        QCOMPARE(subtitle(f.sidebar, 3), subtitle(f.sidebar, 1));  // the same folder twice is the same folder

        // The name follows the form; pending edits show a dot, a failed save a warning.
        typeInto(input(&f.window, QStringLiteral("App Name")), QStringLiteral(" Two"));
        QTRY_COMPARE(f.sidebar->item(3)->text(), QStringLiteral("Shop Two"));
        QVERIFY(f.sidebar->item(3)->data(SidebarDelegate::pendingRole).toBool());
        QVERIFY(!f.sidebar->item(1)->data(SidebarDelegate::pendingRole).toBool());
        // The mark says what it means.
        QCOMPARE(f.sidebar->item(3)->data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Changes not applied yet"));
        QVERIFY(f.sidebar->item(3)->toolTip().endsWith(QStringLiteral("\nChanges not applied yet")));
        // Breaking the Info.plist that rows 1 and 3 share makes the next Apply on row 3 fail. Only
        // the entry that tried to save is marked as failed.
        first.write("ios/Runner/Info.plist", "not a plist any more");
        QTest::mouseClick(inPane(&f.window, QStringLiteral("apply")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(f.sidebar->item(3)->data(SidebarDelegate::failedRole).toBool(), 10000);
        QVERIFY(!f.sidebar->item(1)->data(SidebarDelegate::failedRole).toBool());
        QCOMPARE(f.sidebar->item(3)->data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("The last Apply failed"));
    }

    void rememberedProjectsComeBackAndAGoneFolderCanBeRemoved()
    {
        // Holds the settings file that both sessions below share.
        QTemporaryDir settings;
        TempProject kept("shop");
        auto gone = std::make_unique<TempProject>("shop");
        const std::string gonePath = gone->path();
        {
            RecentProjects recent(settingsIn(settings));
            Fixture f(&recent);
            f.open(kept.path());
            f.open(gonePath);
        }
        // Destroying this TempProject is what makes its remembered folder disappear before the
        // second session starts.
        gone.reset();

        RecentProjects recent(settingsIn(settings));
        Fixture f(&recent);
        // The home pane lists them, and says how else to open one.
        auto* recentList = f.window.findChild<QListWidget*>(QStringLiteral("recentProjects"));
        QVERIFY(recentList->isVisible());
        // Both remembered folders are listed, the last one opened first, so row 0 is the folder
        // that is gone.
        QCOMPARE(recentList->count(), 2);
        // The gone folder is marked as such.
        QCOMPARE(recentList->item(0)->toolTip(), qs(gonePath) + QStringLiteral(" (not found)"));
        QVERIFY(f.window.findChild<QLabel*>(QStringLiteral("dropHint"))->isVisible());

        // Reopening adds the projects in the order they were first opened, kept and then gone,
        // while the selection stays on the home row.
        f.window.reopenRemembered();
        QTRY_COMPARE_WITH_TIMEOUT(f.sidebar->count(), 3, 10000);
        QCOMPARE(f.window.selectedIndex(), 0);
        QCOMPARE(f.sidebar->item(1)->toolTip(), qs(kept.path()));
        QCOMPARE(f.sidebar->item(2)->toolTip(), qs(gonePath));
        // An entry whose folder is missing still gets a sidebar row, with the reason shown as its
        // subtitle.
        QCOMPARE(subtitle(f.sidebar, 2), QStringLiteral("folder not found"));

        // One click on a recent project that is open selects it.
        QTest::mouseClick(recentList->viewport(), Qt::LeftButton, {},
                          recentList->visualItemRect(recentList->item(1)).center());
        QCOMPARE(f.window.selectedIndex(), 1);

        f.window.select(2);
        QCOMPARE(inPane<QLabel>(&f.window, QStringLiteral("errorReason"))->text(), QStringLiteral("folder not found"));
        // Removing the entry for the missing folder moves the selection to the entry above it. It
        // also drops the folder from what the recent list stores as open.
        QTest::mouseClick(inPane(&f.window, QStringLiteral("removeEntry")), Qt::LeftButton);
        QTRY_COMPARE(f.sidebar->count(), 2);
        QCOMPARE(f.window.selectedIndex(), 1);
        QCOMPARE(recent.openFolders(), QStringList{qs(kept.path())});
    }

    void removingFromTheSidebarLeavesTheFilesAndTheOtherPanes()
    {
        TempProject first("shop");
        TempProject second("shop");
        // Taken before any edit, so it can show later that discarding wrote nothing.
        const std::string before = first.read("pubspec.yaml");
        Fixture f;
        f.open(first.path());
        // Both projects get a pending edit: the first's build number becomes "40" and the second's
        // name becomes "Shop!".
        typeInto(input(&f.window, QStringLiteral("Internal version")), QStringLiteral("0"));
        f.open(second.path());
        typeInto(input(&f.window, QStringLiteral("App Name")), QStringLiteral("!"));

        // The Delete key on the selected entry; its pending edit is discarded when asked.
        int asked = 0;
        // Replaces the pending-edits question. The stub counts how often it is asked and always
        // answers discard, so no real dialog blocks the test.
        f.window.setAskPending([&asked](QWidget*, const QString&, const QString&) {
            ++asked;
            return MainWindow::PendingChoice::discard;
        });
        f.window.select(1);
        f.sidebar->setFocus();
        // Row 1 is the first project, which has a pending edit, so the Delete key triggers one
        // question.
        QTest::keyClick(f.sidebar, Qt::Key_Delete);
        QCOMPARE(asked, 1);
        QTRY_COMPARE(f.sidebar->count(), 2);
        QCOMPARE(f.window.selectedIndex(), 0);
        // Discarding leaves the project's files exactly as they were before the edits.
        QCOMPARE(first.read("pubspec.yaml"), before);
        // The other pane kept its pending text.
        f.window.select(1);
        QCOMPARE(input(&f.window, QStringLiteral("App Name"))->text(), QStringLiteral("Shop!"));

        // The context menu.
        const QPoint at = f.sidebar->visualItemRect(f.sidebar->item(1)).center();
        // The event is sent to the viewport, which is where the list receives mouse input. It
        // carries both the item's local centre and that point in global coordinates. The send
        // happens at once, so the menu exists by name right after it, and its action is triggered
        // directly.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, f.sidebar->viewport()->mapToGlobal(at));
        QApplication::sendEvent(f.sidebar->viewport(), &menuEvent);
        auto* menu = f.window.findChild<QMenu*>(QStringLiteral("sidebarMenu"));
        QVERIFY(menu);
        menu->findChild<QAction*>(QStringLiteral("removeFromSidebar"))->trigger();
        QTRY_COMPARE(f.sidebar->count(), 1);
        // The second question comes from the last project's pending "!" edit.
        QCOMPARE(asked, 2);
        QVERIFY(f.projects.projects().empty());
    }

    void escapeRevertAndUndoWorkOnTheWholeProject()
    {
        TempProject shop("shop");
        Fixture f;
        f.open(shop.path());
        QLineEdit* name = input(&f.window, QStringLiteral("App Name"));
        // "Shop" plus " X" gives "Shop X". The revert button turns on once the project has an
        // edit.
        typeInto(name, QStringLiteral(" X"));
        QTRY_VERIFY(inPane(&f.window, QStringLiteral("revert"))->isEnabled());
        // Escape in the only edited field returns it to the value on disk. That leaves the project
        // with no edits, so Apply is disabled again.
        QTest::keyClick(name, Qt::Key_Escape);
        QTRY_COMPARE(name->text(), QStringLiteral("Shop"));
        QVERIFY(!f.project().hasEdits());
        QVERIFY(!inPane(&f.window, QStringLiteral("apply"))->isEnabled());

        // Escape in one input leaves the others.
        typeInto(name, QStringLiteral(" Y"));
        QLineEdit* build = input(&f.window, QStringLiteral("Internal version"));
        typeInto(build, QStringLiteral("0"));
        // The name now reads "Shop YZ" and the build reads "40". Escape in the build field below
        // resets only that field.
        typeInto(name, QStringLiteral("Z"));
        build->setFocus();
        QTest::keyClick(build, Qt::Key_Escape);
        QTRY_COMPARE(build->text(), QStringLiteral("4"));
        QCOMPARE(name->text(), QStringLiteral("Shop YZ"));

        // Undo steps back through the form's edits, each rebuilt from the list,
        // also after the pane was hidden and shown again.
        f.window.select(0);
        f.window.select(1);
        // Every undo key goes to the name field, even for steps that changed the build field, so
        // the history covers the whole project. Steps are undone newest first.
        QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);  // the Escape
        QTRY_COMPARE(build->text(), QStringLiteral("40"));
        QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);  // the "Z"
        QTRY_COMPARE(name->text(), QStringLiteral("Shop Y"));
        QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);  // the "0"
        QTRY_COMPARE(build->text(), QStringLiteral("4"));
        // Ctrl+Shift+Z redoes the last undone step, the "0", so the build field goes back to "40".
        QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(build->text(), QStringLiteral("40"));

        // Revert drops everything pending, the chosen icon too.
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const std::string icon = (shop.dir() / "icon.png").string();
        QVERIFY(image.save(qs(icon)));
        auto* icons = currentPane(&f.window)->findChild<AppIconsSection*>();
        // The picker stub answers with the red image saved inside the project. Clicking the
        // section's first button then sets it as the replacement icon.
        icons->setFilePicker([icon](QWidget*, const QString&) { return std::optional<std::filesystem::path>(icon); });
        QTest::mouseClick(icons->findChild<QPushButton*>(), Qt::LeftButton);
        QTRY_VERIFY(f.project().replacementIconPath().has_value());
        // A single revert clears the name, the build number and the chosen icon together.
        QTest::mouseClick(inPane(&f.window, QStringLiteral("revert")), Qt::LeftButton);
        QTRY_COMPARE(name->text(), QStringLiteral("Shop"));
        QCOMPARE(build->text(), QStringLiteral("4"));
        QVERIFY(!f.project().hasEdits());
        QVERIFY(!inPane(&f.window, QStringLiteral("revert"))->isEnabled());
    }

    // File > Export Identity writes what the form shows; Apply Identity puts
    // a file's values in the form, as one step, and opens the review: nothing
    // is written before Apply. A file that cannot be applied changes nothing
    // and says where it is wrong.
    void anIdentityFileIsExportedAndAppliedThroughTheReview()
    {
        TempProject shop("shop");
        const std::string pubspec = shop.read("pubspec.yaml");
        Fixture f;
        f.open(shop.path());
        auto* form = currentPane(&f.window)->findChild<ProjectSettingsForm*>();
        // The form is looked for as a child of the pane first, then as the pane itself.
        if (!form)
            form = qobject_cast<ProjectSettingsForm*>(currentPane(&f.window));
        QVERIFY(form);
        std::filesystem::path chosen = shop.dir() / "brand" / "shop.yaml";
        std::filesystem::create_directories(chosen.parent_path());
        // The lambda captures chosen by reference, so each later assignment to chosen changes
        // where the next export or apply goes.
        form->setFilePicker([&](QWidget*, bool, const std::filesystem::path&) { return std::optional(chosen); });
        f.window.findChild<QAction*>(QStringLiteral("exportIdentityAction"))->trigger();
        const std::string exported = shop.read("brand/shop.yaml");
        // The export must start with its header line. It must also hold name, id, version and
        // build in that order, with the build quoted as a string.
        QVERIFY2(exported.starts_with("# Lockstep identity, format 1.") &&
                     exported.find("\nname: Shop\nid: com.example.shop\nversion: 1.2.3\nbuild: \"4\"\n") !=
                         std::string::npos,
                 exported.c_str());

        // Never over one of the project's own files.
        chosen = shop.dir() / "pubspec.yaml";
        f.window.findChild<QAction*>(QStringLiteral("exportIdentityAction"))->trigger();
        QCOMPARE(shop.read("pubspec.yaml"), pubspec);
        QVERIFY(currentPane(&f.window)
                    ->findChild<QLabel*>(QStringLiteral("formMessage"))
                    ->text()
                    .startsWith(QStringLiteral("Export failed: ")));

        std::string brand = exported;
        // "name: Shop" and "build: \"4\"" are each 10 characters long, so each replace swaps
        // exactly that key and value. The build becomes "31" and the name becomes Courier.
        brand.replace(brand.find("name: Shop"), 10, "name: Courier");
        brand.replace(brand.find("build: \"4\""), 10, "build: \"31\"");
        shop.write("brand/courier.yaml", brand);
        chosen = shop.dir() / "brand" / "courier.yaml";
        f.window.findChild<QAction*>(QStringLiteral("applyIdentityAction"))->trigger();
        auto* dialog = f.window.findChild<QDialog*>(QStringLiteral("reviewDialog"));
        QVERIFY(dialog);
        // The identity's values appear in the form while the review is open, yet pubspec.yaml on
        // disk still matches its first reading.
        QTRY_COMPARE(input(&f.window, QStringLiteral("App Name"))->text(), QStringLiteral("Courier"));
        QCOMPARE(input(&f.window, QStringLiteral("Internal version"))->text(), QStringLiteral("31"));
        QCOMPARE(shop.read("pubspec.yaml"), pubspec);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("reviewClose")), Qt::LeftButton);
        QTRY_VERIFY(!f.window.findChild<QDialog*>(QStringLiteral("reviewDialog")));
        // One undo restores both the name and the build number, so applying an identity counts as
        // a single step.
        f.window.findChild<QAction*>(QStringLiteral("undoAction"))->trigger();
        QTRY_COMPARE(input(&f.window, QStringLiteral("App Name"))->text(), QStringLiteral("Shop"));
        QCOMPARE(input(&f.window, QStringLiteral("Internal version"))->text(), QStringLiteral("4"));

        shop.write("brand/bad.yaml", "name: Courier\nnmae: Courier\n");
        chosen = shop.dir() / "brand" / "bad.yaml";
        f.window.findChild<QAction*>(QStringLiteral("applyIdentityAction"))->trigger();
        auto* message = currentPane(&f.window)->findChild<QLabel*>(QStringLiteral("formMessage"));
        QVERIFY(message);
        QVERIFY2(message->text().startsWith(QStringLiteral("Cannot apply bad.yaml: ")) &&
                     message->text().contains(QStringLiteral("bad.yaml:2:1: unknown key 'nmae'")) &&
                     message->text().endsWith(QStringLiteral("Nothing changed.")),
                 qPrintable(message->text()));
        // A rejected file opens no review and leaves the project with no edits.
        QVERIFY(!f.window.findChild<QDialog*>(QStringLiteral("reviewDialog")));
        QVERIFY(!f.project().hasEdits());
        QTest::mouseClick(currentPane(&f.window)->findChild<QPushButton*>(QStringLiteral("dismissMessage")),
                          Qt::LeftButton);
        // Dismissing deletes the message label rather than hiding it, so the lookup returns null.
        QTRY_VERIFY(!currentPane(&f.window)->findChild<QLabel*>(QStringLiteral("formMessage")));
    }

    void reviewShowsTheDryRunAndAppliesFromThere()
    {
        TempProject shop("shop");
        const std::string before = shop.read("pubspec.yaml");
        Fixture f;
        f.open(shop.path());
        QLineEdit* build = input(&f.window, QStringLiteral("Internal version"));
        typeInto(build, QStringLiteral("0"));
        QTRY_VERIFY(inPane(&f.window, QStringLiteral("review"))->isEnabled());

        // Closing the review changes nothing.
        QTest::keyClick(build, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        auto* dialog = f.window.findChild<QDialog*>(QStringLiteral("reviewDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QPlainTextEdit*>(QStringLiteral("diff")), 10000);
        QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("diff"))->toPlainText(),
                 QStringLiteral("--- a/pubspec.yaml\n+++ b/pubspec.yaml\n@@ -2,7 +2,7 @@\n"
                                " description: A small shop for testing.\n publish_to: none\n \n"
                                "-version: 1.2.3+4 # bumped by the release job\n"
                                "+version: 1.2.3+40 # bumped by the release job\n"
                                " \n environment:\n   sdk: \">=3.0.0 <4.0.0\"\n"));
        // Closing the review neither writes the file nor drops the pending edit.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("reviewClose")), Qt::LeftButton);
        QTRY_VERIFY(!f.window.findChild<QDialog*>(QStringLiteral("reviewDialog")));
        QCOMPARE(shop.read("pubspec.yaml"), before);
        QVERIFY(f.project().hasEdits());

        // With an icon chosen, the icon files are listed; Apply there saves.
        shop.write("ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json", "{}");
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        const std::string icon = (shop.dir() / "icon.png").string();
        QVERIFY(image.save(qs(icon)));
        auto* icons = currentPane(&f.window)->findChild<AppIconsSection*>();
        icons->setFilePicker([icon](QWidget*, const QString&) { return std::optional<std::filesystem::path>(icon); });
        QTest::mouseClick(icons->findChild<QPushButton*>(), Qt::LeftButton);
        QTRY_VERIFY(f.project().replacementIconPath().has_value());
        QTest::mouseClick(inPane(&f.window, QStringLiteral("review")), Qt::LeftButton);
        dialog = f.window.findChild<QDialog*>(QStringLiteral("reviewDialog"));
        // If the icon file list never appears, the review summary's text is shown as the failure
        // message.
        QTRY_VERIFY2_WITH_TIMEOUT(dialog->findChild<QListWidget*>(QStringLiteral("iconFiles")),
                                  qPrintable(dialog->findChild<QLabel*>(QStringLiteral("reviewSummary"))->text()),
                                  10000);
        // Beside the new icon, what each platform of the project shows now.
        QStringList now;
        // Collects every frame whose object name ends in "Now". Exactly the Android and iOS frames
        // must exist, in that order.
        for (const QObject* frame : dialog->findChildren<QObject*>(QRegularExpression(QStringLiteral("Now$"))))
            now << frame->objectName();
        QCOMPARE(now, (QStringList{QStringLiteral("androidNow"), QStringLiteral("iosNow")}));
        const auto* files = dialog->findChild<QListWidget*>(QStringLiteral("iconFiles"));
        QVERIFY(!files
                     ->findItems(QStringLiteral("android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.png"),
                                 Qt::MatchExactly)
                     .isEmpty());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("reviewApply")), Qt::LeftButton);
        // The save also generates icons, so the wait is allowed up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!f.project().hasEdits(), 20000);
        QTRY_VERIFY(inPane<QLabel>(&f.window, QStringLiteral("saveStatus")));
        auto* status = inPane<QLabel>(&f.window, QStringLiteral("saveStatus"));
        QVERIFY(shop.read("pubspec.yaml").find("version: 1.2.3+40 ") != std::string::npos);

        // The header says what was written and offers the folder.
        QTRY_VERIFY(status->isVisible());
        // Only pubspec.yaml counts as a file here. The first line goes on with a count of icons,
        // and any notes from the icon generation come on the lines below.
        QVERIFY2(status->text().startsWith(QStringLiteral("Saved 1 file and ")), qPrintable(status->text()));
        // Its first line: what the icon generation has to tell follows under it.
        QVERIFY2(status->text().section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral(" icons")),
                 qPrintable(status->text()));
        QVERIFY(inPane(&f.window, QStringLiteral("showFolder"))->isVisible());
    }

    void theReviewDrawsTheAdaptiveIconAsTheFormDoes()
    {
        // The fixture's adaptive icon has a vector foreground.
        TempProject project("vectoricon");
        Fixture f;
        f.open(project.path());
        auto* icons = currentPane(&f.window)->findChild<AppIconsSection*>();
        auto* formIcon = icons->findChild<IconFrame*>(QStringLiteral("androidIcon"));
        QTRY_VERIFY(!formIcon->image().isNull());
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        const std::string icon = (project.dir() / "icon.png").string();
        QVERIFY(image.save(qs(icon)));
        icons->setFilePicker([icon](QWidget*, const QString&) { return std::optional<std::filesystem::path>(icon); });
        // The choose button is picked by name here because this section is created from a fixture
        // with an adaptive icon.
        QTest::mouseClick(icons->findChild<QPushButton*>(QStringLiteral("choose")), Qt::LeftButton);
        QTRY_VERIFY(inPane(&f.window, QStringLiteral("review"))->isEnabled());
        QTest::mouseClick(inPane(&f.window, QStringLiteral("review")), Qt::LeftButton);
        auto* dialog = f.window.findChild<QDialog*>(QStringLiteral("reviewDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY2_WITH_TIMEOUT(dialog->findChild<IconFrame*>(QStringLiteral("androidNow")),
                                  qPrintable(dialog->findChild<QLabel*>(QStringLiteral("reviewSummary"))->text()),
                                  10000);
        auto* now = dialog->findChild<IconFrame*>(QStringLiteral("androidNow"));
        QTRY_VERIFY(!now->image().isNull());
        // The current Android icon in the review must equal, pixel for pixel, the one the form
        // draws. The point a quarter of the way across and down must be red.
        QCOMPARE(now->image(), formIcon->image());
        QCOMPARE(now->image().pixelColor(now->image().width() / 4, now->image().height() / 4), QColor(Qt::red));
    }

    void aReviewOfASaveThatWouldRefuseSaysWhy()
    {
        TempProject shop("shop");
        Fixture f;
        f.open(shop.path());
        typeInto(input(&f.window, QStringLiteral("Internal version")), QStringLiteral("0"));
        QTRY_VERIFY(inPane(&f.window, QStringLiteral("review"))->isEnabled());
        // Two things are broken on disk at once: the Info.plist and a changed line in
        // pubspec.yaml.
        shop.write("ios/Runner/Info.plist", "gone");
        shop.replace("pubspec.yaml", "name: shop", "name: store");
        QTest::mouseClick(inPane(&f.window, QStringLiteral("review")), Qt::LeftButton);
        auto* dialog = f.window.findChild<QDialog*>(QStringLiteral("reviewDialog"));
        auto* summary = dialog->findChild<QLabel*>(QStringLiteral("reviewSummary"));
        // Only the changed pubspec.yaml is named in the summary, and Apply in the review is
        // disabled.
        QTRY_VERIFY_WITH_TIMEOUT(summary->text().startsWith(QStringLiteral("Apply would not")), 10000);
        QCOMPARE(summary->text(), QStringLiteral("Apply would not write anything: pubspec.yaml changed on disk since "
                                                 "the project was opened"));
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("reviewApply"))->isEnabled());
    }

    void aFolderMovedAwayAndBackIsFollowed()
    {
        TempProject shop("shop");
        Fixture f;
        f.open(shop.path());
        const std::filesystem::path aside = shop.dir().parent_path() / "shop-aside";
        // Renaming the folder away from under the open project is noticed without any user action.
        // The entry shows that its folder is not found and the project no longer counts as read.
        std::filesystem::rename(shop.dir(), aside);
        QTRY_COMPARE_WITH_TIMEOUT(subtitle(f.sidebar, 1), QStringLiteral("folder not found"), 10000);
        QVERIFY(!f.projects.asRead(f.projects.projects().at(0)));

        // Moving the folder back makes the project readable again, and its form comes back with
        // its inputs.
        std::filesystem::rename(aside, shop.dir());
        QTRY_VERIFY_WITH_TIMEOUT(f.projects.asRead(f.projects.projects().at(0)), 10000);
        QTRY_VERIFY(input(&f.window, QStringLiteral("App Name")));
    }

    void aSaveThatLeavesAPlatformOnItsOwnVersionSaysSo()
    {
        TempProject shop("shop");
        // Putting a literal 9 in place of the build-number variable leaves iOS on its own build
        // number. After Apply, the status names both the file and the key that hold it.
        shop.replace("ios/Runner/Info.plist", "$(FLUTTER_BUILD_NUMBER)", "9");
        Fixture f;
        f.open(shop.path());
        typeInto(input(&f.window, QStringLiteral("Internal version")), QStringLiteral("0"));
        QTRY_VERIFY(inPane(&f.window, QStringLiteral("apply"))->isEnabled());
        QTest::mouseClick(inPane(&f.window, QStringLiteral("apply")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.project().hasEdits(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(inPane<QLabel>(&f.window, QStringLiteral("saveStatus")), 20000);
        QCOMPARE(inPane<QLabel>(&f.window, QStringLiteral("saveStatus"))->text(),
                 QStringLiteral("Saved 1 file\nios keeps build number 9: ios/Runner/Info.plist holds its own "
                                "(CFBundleVersion), which the pubspec's does not reach"));
    }

    void embeddedTargetsOutOfStepAreBroughtInStepByOneActionAndApply()
    {
        TempProject habits("extensions");
        const std::string pubspec = habits.read("pubspec.yaml");
        Fixture f;
        f.open(habits.path());
        // The widget target's version 1.0 (1) differs from the app's 1.2.3 (45). The label states
        // both.
        QCOMPARE(inPane<QLabel>(&f.window, QStringLiteral("target0"))->text(),
                 QStringLiteral("Widget com.example.habits.Widget 1.0 (1), named Streaks: version 1.0 (the app's "
                                "1.2.3), build 1 (the app's 45)"));
        // Apply is disabled because nothing has been edited yet.
        QVERIFY(!inPane(&f.window, QStringLiteral("apply"))->isEnabled());
        // The button only makes edits; the label then shows the target at 1.2.3 (45) and the
        // button is hidden. Nothing is written until Apply.
        QTest::mouseClick(inPane(&f.window, QStringLiteral("bringTargetsInStep")), Qt::LeftButton);
        QTRY_VERIFY(inPane(&f.window, QStringLiteral("apply"))->isEnabled());
        QCOMPARE(inPane<QLabel>(&f.window, QStringLiteral("target0"))->text(),
                 QStringLiteral("Widget com.example.habits.Widget 1.2.3 (45), named Streaks"));
        QVERIFY(!inPane(&f.window, QStringLiteral("bringTargetsInStep"))->isVisible());
        QTest::mouseClick(inPane(&f.window, QStringLiteral("apply")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.project().hasEdits(), 20000);
        // Bringing the targets in step writes the widget's Info.plist and leaves the pubspec
        // alone.
        QCOMPARE(habits.read("pubspec.yaml"), pubspec);
        QVERIFY(habits.read("ios/Widget/Info.plist").find("<string>1.2.3</string>") != std::string::npos);
    }

    void aPlatformMendedOnDiskIsReadAgain()
    {
        TempProject six("sixplatforms");
        const std::string rc = six.read("windows/runner/Runner.rc");
        // With Runner.rc missing when the project is opened, Windows is counted as unreadable
        // rather than supported.
        six.remove("windows/runner/Runner.rc");
        Fixture f;
        f.open(six.path());
        auto* unreadable = inPane<QLabel>(&f.window, QStringLiteral("unreadablePlatforms"));
        QVERIFY(unreadable->isVisible());
        QVERIFY(!f.project().supports(SupportedPlatform::windows));

        // Writing the file back is noticed while the project is open. Windows becomes supported,
        // and the label is removed, not just hidden.
        six.write("windows/runner/Runner.rc", rc);
        QTRY_VERIFY_WITH_TIMEOUT(f.project().supports(SupportedPlatform::windows), 10000);
        QTRY_VERIFY(!inPane<QLabel>(&f.window, QStringLiteral("unreadablePlatforms")));
    }

    void filesChangedOnDiskReloadOrAsk()
    {
        TempProject shop("shop");
        Fixture f;
        f.open(shop.path());
        // Here the pane itself is the form.
        auto* form = qobject_cast<ProjectSettingsForm*>(currentPane(&f.window));
        QStringList asked;
        bool answer = false;
        // The confirm stub records each question and returns whatever answer holds at that moment,
        // so the test can refuse first and accept later.
        form->setConfirm([&](QWidget*, const QString& question, const QString&) {
            asked << question;
            return answer;
        });

        // Without pending edits: read again, silently. The name now differs
        // between the platforms, so the linked field shows each side.
        QVERIFY(input(&f.window, QStringLiteral("App Name")));
        // There are no pending edits yet, so the change is read again with no banner and no
        // question. Android and iOS names now differ, so the single name field splits into one per
        // platform.
        shop.replace("android/app/src/main/AndroidManifest.xml", "android:label=\"Shop\"", "android:label=\"Pulled\"");
        QTRY_VERIFY_WITH_TIMEOUT(input(&f.window, QStringLiteral("App Name (Android)")), 10000);
        QCOMPARE(input(&f.window, QStringLiteral("App Name (Android)"))->text(), QStringLiteral("Pulled"));
        QCOMPARE(input(&f.window, QStringLiteral("App Name (iOS)"))->text(), QStringLiteral("Shop"));
        // The banner is made when there is something to say.
        const auto banner = [&] { return inPane<QWidget>(&f.window, QStringLiteral("reloadBanner")); };
        QVERIFY(!banner());

        // With pending edits: the banner asks.
        QLineEdit* build = input(&f.window, QStringLiteral("Internal version"));
        typeInto(build, QStringLiteral("0"));
        // Only the quoting changes, but the file still counts as changed. Since the build field
        // holds a pending "40", the banner appears and the typed value is kept.
        shop.replace("pubspec.yaml", "publish_to: none", "publish_to: 'none'");
        QTRY_VERIFY_WITH_TIMEOUT(banner(), 10000);
        QCOMPARE(inPane<QLabel>(&f.window, QStringLiteral("reloadBannerText"))->text(),
                 QStringLiteral("pubspec.yaml changed on disk"));
        QCOMPARE(build->text(), QStringLiteral("40"));

        // "Keep my edits": the banner goes, Apply says it will refuse, and does.
        QTest::mouseClick(inPane(&f.window, QStringLiteral("keepEdits")), Qt::LeftButton);
        QTRY_VERIFY(!banner());
        QPushButton* apply = inPane(&f.window, QStringLiteral("apply"));
        QVERIFY(apply->toolTip().startsWith(QStringLiteral("pubspec.yaml changed on disk")));
        QTest::mouseClick(apply, Qt::LeftButton);
        const auto saveStatus = [&] {
            auto* label = inPane<QLabel>(&f.window, QStringLiteral("saveStatus"));
            return label ? label->text() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(saveStatus(),
                                  QStringLiteral("Apply failed: pubspec.yaml changed on disk since the project was "
                                                 "opened"),
                                  10000);

        // Another change shows the banner again; "Reload" asks before it drops the edits.
        shop.replace("pubspec.yaml", "publish_to: 'none'", "publish_to: \"none\"");
        QTRY_VERIFY_WITH_TIMEOUT(banner(), 10000);
        QTest::mouseClick(inPane(&f.window, QStringLiteral("reloadFromDisk")), Qt::LeftButton);
        // The first reload is refused through the stub, which records one question naming the
        // project.
        QCOMPARE(asked, QStringList{QStringLiteral("Reload shop?")});
        // The short wait lets any queued reload run, so the next check shows that a refused reload
        // changed nothing.
        QTest::qWait(50);
        QCOMPARE(build->text(), QStringLiteral("40"));
        answer = true;
        // Accepting drops the pending "40" and reads the newest pubspec.yaml. That file has the
        // double-quoted publish_to.
        QTest::mouseClick(inPane(&f.window, QStringLiteral("reloadFromDisk")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(build->text(), QStringLiteral("4"), 10000);
        QTRY_VERIFY(!banner());
        QVERIFY(!f.project().hasEdits());
        QCOMPARE(f.project().pubspecYaml()->content().find("publish_to: \"none\"") != std::string::npos, true);
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order. The class is
// declared in this .cpp file with Q_OBJECT, so its moc output is included at the end.
QTEST_MAIN(DesktopSessionTest)
#include "desktop_session_test.moc"
