// The desktop window as a user who must not lose work and who may use only
// the keyboard meets it: closing and removing with pending edits, undoing a
// removal, Escape in each platform's input, the order Tab takes through a
// six-platform form, the menus, narrow windows and the colours of any
// palette. Driven with real keys and clicks on hand-written projects.
#include "../support/temp_project.h"
#include "projects/available_projects.h"
#include "projects/recent_projects.h"
#include "projects/shown_values.h"
#include "ui/appearance.h"
#include "ui/linked_text_field.h"
#include "ui/main_window.h"
#include "ui/project_settings_form.h"
#include "ui/sidebar_delegate.h"
#include "ui/warning_mark.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

using namespace lockstep;
using lockstep::testing::TempProject;
using Choice = MainWindow::PendingChoice;

namespace {

// Takes the first QStackedWidget that findChild meets under the window as the pane area and
// returns its visible page, so every lookup below searches only what is on screen.
QWidget* currentPane(QWidget* window)
{
    return window->findChild<QStackedWidget*>()->currentWidget();
}

// Finds an input by accessible name, not object name, and skips any that is hidden; a collapsed
// field's per-platform inputs therefore come back as nullptr, which the tests use to check that
// something is not shown.
QLineEdit* input(QWidget* window, const QString& name)
{
    for (QLineEdit* edit : currentPane(window)->findChildren<QLineEdit*>()) {
        if (edit->accessibleName() == name && edit->isVisibleTo(window))
            return edit;
    }
    return nullptr;
}

// Same search as input() but over buttons, so the disclosure and help buttons can be found by the
// names a screen reader hears, such as "Expand App Name".
QAbstractButton* buttonNamed(QWidget* window, const QString& accessibleName)
{
    for (QAbstractButton* button : currentPane(window)->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == accessibleName && button->isVisibleTo(window))
            return button;
    }
    return nullptr;
}

// Moves the cursor to the end without selecting before typing, so the keys add to the value
// instead of replacing it: "Shop" with "!" becomes "Shop!". A null edit fails the test and returns
// before anything is focused.
void typeInto(QLineEdit* edit, const QString& text)
{
    QVERIFY(edit);
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, text);
}

// Menu actions are found by object name, for example "undoAction", because their visible text
// changes with what they undo.
QAction* action(QWidget* window, const char* name)
{
    return window->findChild<QAction*>(QString::fromLatin1(name));
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The one-colour constructor derives the other roles from the button colour; only the roles the
// contrast checks read are set by hand.
QPalette lightPalette()
{
    QPalette palette(QColor(239, 239, 239));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

// A dark palette as a desktop hands it over: the placeholder colour left at
// the default, which is dark.
QPalette darkPaletteWithoutPlaceholder()
{
    QPalette palette(QColor(53, 53, 53), QColor(45, 45, 45));
    palette.setColor(QPalette::Base, QColor(35, 35, 35));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    // Half-transparent black on a base of 35 grey is all but invisible, so a colour taken from the
    // placeholder role would fail the contrast checks.
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    return palette;
}

}  // namespace

// Each private slot is one QtTest case, and each case builds its own Fixture, so no window,
// project or canned answer carries over from one test to the next.
class DesktopKeyboardTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared before the window because members are built in declaration order and the window
        // takes the projects by reference.
        AvailableProjects projects;
        MainWindow window{projects};
        // Looked up once the window exists; every test drives the sidebar through this pointer.
        QListWidget* sidebar = window.findChild<QListWidget*>(QStringLiteral("sidebar"));
        std::vector<QString> asked;  // every question asked about pending edits
        // The canned answer given to every question about pending edits; tests set it before the
        // action that will ask.
        Choice answer = Choice::cancel;

        // Swapping in a recorder for the question means no modal dialog ever blocks the test. The
        // window must be active before anything else happens, because key presses such as Ctrl+Q
        // only reach an active window.
        Fixture()
        {
            window.setAskPending([this](QWidget*, const QString& question, const QString&) {
                asked.push_back(question);
                return answer;
            });
            window.resize(1000, 760);
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
        // Waits up to ten seconds for one new row, then for the selection to land on it. The new
        // row's index equals the old count: with only the first row present, before is 1 and the
        // project is selected at row 1.
        void open(const std::string& path)
        {
            const int before = sidebar->count();
            window.openFolders({path});
            QTRY_COMPARE_WITH_TIMEOUT(sidebar->count(), before + 1, 10000);
            QTRY_COMPARE(window.selectedIndex(), before);
        }
        // Position counts projects, not sidebar rows, so project 0 sits at sidebar row 1. The
        // dynamic_cast on a reference throws if that project did not load as a ValidProject, and
        // at() throws past the end.
        const ValidProject& project(size_t position = 0) const
        {
            return dynamic_cast<const ValidProject&>(*projects.projects().at(position));
        }
    };

private slots:
    // Test mode sends QStandardPaths lookups to test locations, so the tests never read or write
    // the user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void closingWithPendingEditsAsksAndKeepsThemUntilTold()
    {
        TempProject shop("shop");
        Fixture f;
        f.open(shop.path());
        // Nothing pending: the window closes without a question.
        QVERIFY(f.window.close());
        QVERIFY(f.asked.empty());
        // close() hid the window; it must be shown and active again before keys can reach it.
        f.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));

        typeInto(input(&f.window, QStringLiteral("App Name")), QStringLiteral("!"));
        QTRY_VERIFY(f.project().hasEdits());

        // Cancel, through Ctrl+Q as through the close button: open, and the edit kept.
        f.answer = Choice::cancel;
        // Ctrl+Q has to ask the same question as the close button. Both are checked, so the count
        // goes from 1 to 2.
        QTest::keyClick(&f.window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.asked.size(), size_t(1));
        QVERIFY(f.window.isVisible());
        QVERIFY(!f.window.close());
        QCOMPARE(f.asked.size(), size_t(2));
        QVERIFY(f.project().hasEdits());

        // Apply: saved, then closed.
        f.answer = Choice::apply;
        QVERIFY(!f.window.close());  // closes once the save is done
        // Applying runs in the background; the window only disappears after the write, so the wait
        // allows up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!f.window.isVisible(), 20000);
        // The "!" typed into App Name must appear in the Android label on disk, which shows the
        // apply really wrote before closing.
        QVERIFY(shop.read("android/app/src/main/AndroidManifest.xml").find("Shop!") != std::string::npos);
    }

    void discardClosesAndAFailedApplyKeepsTheWindowOpen()
    {
        TempProject shop("shop");
        Fixture f;
        f.open(shop.path());
        // Appends "0" to the internal version, giving an edit whose result can be looked for in
        // pubspec.yaml later.
        typeInto(input(&f.window, QStringLiteral("Internal version")), QStringLiteral("0"));
        QTRY_VERIFY(f.project().hasEdits());

        // A save that fails (the file changed on disk) leaves the window open, with the reason.
        shop.replace("pubspec.yaml", "publish_to: none", "publish_to: 'none'");
        f.answer = Choice::apply;
        QVERIFY(!f.window.close());
        // The saveStatus label only appears once the failed save has been reported, so waiting for
        // it also waits for the save to finish.
        QTRY_VERIFY_WITH_TIMEOUT(currentPane(&f.window)->findChild<QLabel*>(QStringLiteral("saveStatus")), 20000);
        QVERIFY(f.window.isVisible());

        f.answer = Choice::discard;
        // Discard closes at once, without a save, so close() returns true here, unlike with Apply.
        QVERIFY(f.window.close());
        // The build number the appended "0" would have produced must not be on disk.
        QCOMPARE(shop.read("pubspec.yaml").find("version: 1.2.3+40"), std::string::npos);
        QVERIFY(f.project().hasEdits());  // dropped with the window, never written
    }

    void removingAnEntryWithPendingEditsAsksAndCanBeUndone()
    {
        TempProject first("shop");
        TempProject second("shop");
        Fixture f;
        f.open(first.path());
        f.open(second.path());
        typeInto(input(&f.window, QStringLiteral("App Name")), QStringLiteral("!"));
        QTRY_VERIFY(f.project(1).hasEdits());

        f.sidebar->setFocus();
        f.answer = Choice::cancel;
        // Delete and Backspace both remove an entry, and each must ask first. With both cancelled,
        // the home row and both projects remain: three rows.
        QTest::keyClick(f.sidebar, Qt::Key_Delete);
        QTest::keyClick(f.sidebar, Qt::Key_Backspace);
        QCOMPARE(f.asked.size(), size_t(2));
        QCOMPARE(f.sidebar->count(), 3);

        f.answer = Choice::discard;
        // After the removal, the remaining project moves up to row 1 and is selected.
        QTest::keyClick(f.sidebar, Qt::Key_Delete);
        QTRY_COMPARE(f.sidebar->count(), 2);
        QCOMPARE(f.window.selectedIndex(), 1);

        // Edit > Undo says what it undoes and brings the entry back, its edit with it.
        QCOMPARE(action(&f.window, "undoAction")->text(), QStringLiteral("&Undo Remove from Sidebar"));
        // Undo brings the entry back at its old row 2 and selects it, with the unsaved "Shop!"
        // still in its input.
        QTest::keyClick(&f.window, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(f.sidebar->count(), 3);
        QTRY_COMPARE(f.window.selectedIndex(), 2);
        QCOMPARE(input(&f.window, QStringLiteral("App Name"))->text(), QStringLiteral("Shop!"));
        QVERIFY(f.project(1).hasEdits());
        QCOMPARE(action(&f.window, "undoAction")->text(), QStringLiteral("&Undo"));
        // The next Undo is the project's own again.
        QTest::keyClick(&f.window, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!f.project(1).hasEdits());

        // An entry without edits goes without a question.
        const size_t asked = f.asked.size();
        f.window.removeEntry(1);
        QTRY_COMPARE(f.sidebar->count(), 2);
        QCOMPARE(f.asked.size(), asked);
    }

    // One row per platform, so a failure names the input in which Escape went wrong.
    void escapeRevertsOnlyTheInputItIsPressedIn_data()
    {
        QTest::addColumn<QString>("platform");
        for (const char* platform : {"Android", "iOS", "macOS", "Web", "Windows", "Linux"})
            QTest::newRow(platform) << QString::fromLatin1(platform);
    }

    void escapeRevertsOnlyTheInputItIsPressedIn()
    {
        QFETCH(QString, platform);
        TempProject six("sixplatforms");
        Fixture f;
        f.open(six.path());
        // Expanding gives each platform an input of its own; collapsed, there is only the shared
        // one.
        QTest::mouseClick(buttonNamed(&f.window, QStringLiteral("Expand App Name")), Qt::LeftButton);
        const QStringList platforms{"Android", "iOS", "macOS", "Web", "Windows", "Linux"};
        for (const QString& each : platforms)
            typeInto(input(&f.window, QStringLiteral("App Name (%1)").arg(each)), QStringLiteral("!"));
        // Typing is applied with a delay, so each input is waited on until it shows "Shop!" before
        // Escape is pressed.
        for (const QString& each : platforms)
            QTRY_COMPARE(input(&f.window, QStringLiteral("App Name (%1)").arg(each))->text(), QStringLiteral("Shop!"));

        QLineEdit* pressed = input(&f.window, QStringLiteral("App Name (%1)").arg(platform));
        pressed->setFocus();
        QTest::keyClick(pressed, Qt::Key_Escape);
        QTRY_COMPARE(pressed->text(), QStringLiteral("Shop"));
        // A short pause lets any delayed change reach the other inputs before they are checked to
        // be unchanged.
        QTest::qWait(50);
        for (const QString& each : platforms) {
            if (each != platform)
                QCOMPARE(input(&f.window, QStringLiteral("App Name (%1)").arg(each))->text(), QStringLiteral("Shop!"));
        }
        // The model is counted, not just the screen: six platforms were typed into and one was
        // reverted, so five must hold "Shop!".
        const ShownValues values = shownValues(f.project());
        int edited = 0;
        for (const SupportedPlatform each : allPlatforms())
            edited += values.appName.of(each) == std::optional<std::string>("Shop!") ? 1 : 0;
        QCOMPARE(edited, 5);
    }

    // The languages follow a rename as it is typed; one typed in on its own
    // keeps its text and focus, and Escape there reverts it alone.
    void languagesFollowTheNameAsTypedAndEscapeRevertsOne()
    {
        TempProject shop("languages");
        Fixture f;
        f.open(shop.path());
        QAbstractButton* disclosure = f.window.findChild<QAbstractButton*>(QStringLiteral("localizedNamesToggle"));
        QVERIFY(disclosure);
        // The per-language inputs stay hidden until the disclosure is opened, so input() finds
        // none of them yet.
        QVERIFY(!input(&f.window, QStringLiteral("Android name in de")));
        QTest::mouseClick(disclosure, Qt::LeftButton);
        // "Shop" plus "s" gives "Shops". A translation that matched the old name, such as the
        // Spanish iOS name, follows it; a translation of its own, such as the French "La
        // Boutique", keeps its text.
        typeInto(input(&f.window, QStringLiteral("App Name")), QStringLiteral("s"));
        QTRY_COMPARE(input(&f.window, QStringLiteral("iOS name in es"))->text(), QStringLiteral("Shops"));
        QCOMPARE(input(&f.window, QStringLiteral("Android name in fr"))->text(), QStringLiteral("La Boutique"));

        // Typed into on its own, the German iOS name becomes "Shops!" and keeps focus. Escape then
        // returns it to the stored "Shop", not to "Shops", while the other languages keep
        // following the rename.
        QLineEdit* german = input(&f.window, QStringLiteral("iOS name in de"));
        typeInto(german, QStringLiteral("!"));
        QTRY_COMPARE(german->text(), QStringLiteral("Shops!"));
        QVERIFY(german->hasFocus());
        QTest::keyClick(german, Qt::Key_Escape);
        QTRY_COMPARE(german->text(), QStringLiteral("Shop"));
        QCOMPARE(input(&f.window, QStringLiteral("iOS name in es"))->text(), QStringLiteral("Shops"));
        QCOMPARE(input(&f.window, QStringLiteral("Android name in de"))->text(), QStringLiteral("Shops"));
    }

    void collapsedDifferingValuesShowNoneAndAskBeforeReplacingThem()
    {
        TempProject six("sixplatforms");
        // Only iOS gets a different name, so the App Name field holds values that differ.
        six.replace("ios/Runner/Info.plist", "<string>Shop</string>", "<string>Shop Community</string>");
        Fixture f;
        f.open(six.path());
        // Differing values start expanded.
        QVERIFY(input(&f.window, QStringLiteral("App Name (iOS)")));
        auto* field = currentPane(&f.window)->findChild<LinkedTextField*>(QStringLiteral("appName"));
        QVERIFY(field->isExpanded());

        // Records each question and answers with replace, so the same field can be tested
        // declining and then accepting.
        std::vector<QString> questions;
        bool replace = false;
        field->setConfirmReplace([&](QWidget*, const QString& question, const QString&) {
            questions.push_back(question);
            return replace;
        });
        // Collapsed with differing values, the linked input is empty and shows a placeholder
        // instead of picking one platform's value.
        QTest::mouseClick(buttonNamed(&f.window, QStringLiteral("Collapse App Name")), Qt::LeftButton);
        QLineEdit* linked = input(&f.window, QStringLiteral("App Name"));
        QVERIFY(linked);
        QCOMPARE(linked->text(), QString());
        QCOMPARE(linked->placeholderText(), QStringLiteral("Multiple values"));
        auto* mark = field->findChild<WarningMark*>(QStringLiteral("multipleValues"));
        QVERIFY(mark->isVisible());
        QVERIFY(!mark->toolTip().isEmpty());
        // The tooltip is repeated as the accessible description, so the warning is not only
        // visible on hover.
        QCOMPARE(mark->accessibleDescription(), mark->toolTip());

        // Declined: nothing written, and the values shown each in its input.
        typeInto(linked, QStringLiteral("X"));
        QCOMPARE(questions.size(), size_t(1));
        QVERIFY(field->isExpanded());
        // The pause gives a declined replacement time to show any delayed write before the model
        // is checked to still hold "Shop Community".
        QTest::qWait(50);
        QCOMPARE(shownValues(f.project()).appName.of(SupportedPlatform::ios),
                 std::optional<std::string>("Shop Community"));
        QVERIFY(!f.project().hasEdits());

        // Accepted: every platform takes the typed value.
        QTest::mouseClick(buttonNamed(&f.window, QStringLiteral("Collapse App Name")), Qt::LeftButton);
        // Set before typing, because the question is asked on the first key pressed into the
        // collapsed input.
        replace = true;
        typeInto(input(&f.window, QStringLiteral("App Name")), QStringLiteral("Y"));
        QTRY_COMPARE(shownValues(f.project()).appName.of(SupportedPlatform::ios), std::optional<std::string>("Y"));
        QCOMPARE(shownValues(f.project()).appName.of(SupportedPlatform::android), std::optional<std::string>("Y"));
        QCOMPARE(questions.size(), size_t(2));
    }

    // Tab from the sidebar goes through the pane in reading order, every
    // platform's input included, reaches every control, and comes back.
    void tabFollowsTheFormAndReachesEveryControl()
    {
        TempProject six("sixplatforms");
        Fixture f;
        f.open(six.path());
        QTest::mouseClick(buttonNamed(&f.window, QStringLiteral("Expand App Name")), Qt::LeftButton);
        QTest::mouseClick(buttonNamed(&f.window, QStringLiteral("Expand App ID")), Qt::LeftButton);
        typeInto(input(&f.window, QStringLiteral("App Name (Web)")), QStringLiteral("!"));
        // Waiting until Apply is enabled means the header buttons take focus when Tab passes over
        // them.
        QTRY_VERIFY(currentPane(&f.window)->findChild<QPushButton*>(QStringLiteral("apply"))->isEnabled());

        // Tabs from the sidebar until focus comes back to it. The 200-key limit ends a loop that
        // never returns, and that case is caught by checking that fewer than 200 widgets were
        // reached. Each widget is named by its accessible name, or by its object name when it has
        // none.
        const auto tabRound = [&] {
            f.sidebar->setFocus();
            QStringList names;
            std::vector<QWidget*> reached;
            for (int i = 0; i < 200; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget* focus = QApplication::focusWidget();
                if (focus == f.sidebar)
                    return std::pair(names, reached);
                reached.push_back(focus);
                names << (focus->accessibleName().isEmpty() ? focus->objectName() : focus->accessibleName());
            }
            return std::pair(names, reached);
        };
        auto [names, reached] = tabRound();
        QVERIFY2(!names.isEmpty() && reached.size() < 200, qPrintable(names.join(QStringLiteral(", "))));
        // The header first, then the fields top to bottom.
        QStringList wanted{QStringLiteral("revert"), QStringLiteral("Review"), QStringLiteral("Apply")};
        for (const char* platform : {"Android", "iOS", "macOS", "Web", "Windows", "Linux"})
            wanted << QStringLiteral("App Name (%1)").arg(QString::fromLatin1(platform));
        wanted << QStringLiteral("Collapse App Name") << QStringLiteral("Help on App Name");
        for (const char* platform : {"Android", "iOS", "macOS", "Linux"})
            wanted << QStringLiteral("App ID (%1)").arg(QString::fromLatin1(platform));
        wanted << QStringLiteral("Collapse App ID") << QStringLiteral("Help on App ID");
        wanted << QStringLiteral("Visible version") << QStringLiteral("Internal version");
        // Starting at -1, each wanted name must be found after the previous one, and a name not
        // found at all (index -1) fails. Only the order of the listed names is checked; other
        // stops may fall between them.
        qsizetype at = -1;
        for (const QString& name : wanted) {
            const qsizetype found = names.indexOf(name);
            QVERIFY2(found > at, qPrintable(name + QStringLiteral(" in ") + names.join(QStringLiteral(", "))));
            at = found;
        }
        // Every control a mouse can use is reached, and says what it is.
        for (QWidget* widget : currentPane(&f.window)->findChildren<QWidget*>()) {
            // Only visible, enabled, tab-focusable buttons and line edits count. A widget with a
            // focus proxy is left out because Tab stops on the proxy instead.
            if (!widget->isVisibleTo(&f.window) || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus) ||
                widget->focusProxy() || !(qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)))
                continue;
            QVERIFY2(std::find(reached.begin(), reached.end(), widget) != reached.end(),
                     qPrintable(widget->objectName() + QStringLiteral(" ") + widget->accessibleName()));
            const auto* button = qobject_cast<QAbstractButton*>(widget);
            // Each control must also be named for a screen reader, by its accessible name or, for
            // a button, by its text.
            QVERIFY2(!widget->accessibleName().isEmpty() || (button && !button->text().isEmpty()),
                     qPrintable(widget->objectName()));
        }

        // After an Apply and the reload that follows, Tab still comes back to the sidebar.
        QTest::keyClick(&f.window, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!f.project().hasEdits() && !f.projects.status(f.projects.keys()[0]).saving, 20000);
        QTRY_VERIFY(currentPane(&f.window)->findChild<QLabel*>(QStringLiteral("saveStatus")));
        auto [after, reachedAfter] = tabRound();
        QVERIFY2(reachedAfter.size() < 200, qPrintable(after.join(QStringLiteral(", "))));
        QVERIFY(after.contains(QStringLiteral("App Name (Linux)")));
        // After the apply the pane shows a showFolder button, which Tab must reach as well.
        QVERIFY(after.contains(QStringLiteral("showFolder")) || after.contains(QStringLiteral("Show in Files")));
    }

    void theMenusShowTheirKeysAndTheSidebarHides()
    {
        TempProject shop("shop");
        Fixture f;
        f.open(shop.path());
        auto* bar = f.window.findChild<QMenuBar*>(QStringLiteral("menuBar"));
        QStringList menus;
        for (QAction* menu : bar->actions())
            menus << menu->text();
        // The menus must be exactly these four, in this order.
        QCOMPARE(menus, (QStringList{"&File", "&Edit", "&View", "&Help"}));
        QCOMPARE(action(&f.window, "applyAction")->shortcut(), QKeySequence(QKeySequence::Save));
        QCOMPARE(action(&f.window, "reviewAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(action(&f.window, "openAction")->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(action(&f.window, "removeAction")->shortcut(), QKeySequence(QKeySequence::Delete));
        QVERIFY(!action(&f.window, "applyAction")->isEnabled());
        typeInto(input(&f.window, QStringLiteral("App Name")), QStringLiteral("!"));
        QTRY_VERIFY(action(&f.window, "applyAction")->isEnabled());
        // The buttons' tooltips name the keys too.
        auto* apply = currentPane(&f.window)->findChild<QPushButton*>(QStringLiteral("apply"));
        // The tooltip must contain the platform's own text for the Save key, for example Ctrl+S on
        // Linux or Windows.
        QVERIFY2(apply->toolTip().contains(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText)),
                 qPrintable(apply->toolTip()));

        // Ctrl+Alt+S turns the sidebar off and on, and the checked state of its menu action must
        // follow.
        QTest::keyClick(&f.window, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!f.sidebar->isVisible());
        QVERIFY(!action(&f.window, "showSidebarAction")->isChecked());
        QTest::keyClick(&f.window, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(f.sidebar->isVisible());
    }

    // Down to the smallest window the buttons stay in view and nothing needs
    // a sideways scroll; narrow, the titles stand above the inputs.
    void theFormFitsTheSmallestWindow()
    {
        TempProject six("sixplatforms");
        Fixture f;
        f.open(six.path());
        // minimumSizeHint is the smallest size the layout accepts, so the checks below run at the
        // worst case.
        f.window.resize(f.window.minimumSizeHint());
        QTest::qWait(50);
        QWidget* pane = currentPane(&f.window);
        for (const char* name : {"apply", "review", "revert"}) {
            auto* button = pane->findChild<QPushButton*>(QString::fromLatin1(name));
            // Each button's rectangle is mapped into window coordinates and must lie wholly inside
            // the window, so no button is cut off or needs scrolling.
            const QRect inWindow(button->mapTo(&f.window, QPoint(0, 0)), button->size());
            QVERIFY2(f.window.rect().contains(inWindow), name);
        }
        // The label above the input is only shown in the narrow layout, so finding it visible
        // shows the layout switched.
        auto* title = pane->findChild<LinkedTextField*>(QStringLiteral("appName"))
                          ->findChild<QLabel*>(QStringLiteral("titleAbove"));
        QVERIFY(title->isVisible());
        QVERIFY(f.window.width() <= 560);
    }

    void startingWithARememberedFolderSelectsItsEntry()
    {
        QTemporaryDir settings;
        TempProject shop("shop");
        RecentProjects recent(
            std::make_unique<QSettings>(settings.filePath(QStringLiteral("s.ini")), QSettings::IniFormat));
        recent.setOpenFolders({qs(shop.path())});
        Fixture f;
        f.window.setRecentProjects(&recent);
        // The same folder with a trailing slash must match the remembered one: still only one
        // entry (two rows with home), and the remembered list unchanged.
        f.window.startUp({shop.path() + "/"});
        QTRY_COMPARE_WITH_TIMEOUT(f.window.selectedIndex(), 1, 10000);
        QTest::qWait(100);
        QCOMPARE(f.sidebar->count(), 2);
        QCOMPARE(recent.openFolders(), QStringList{qs(shop.path())});
    }

    void errorPanesOfferWhatCanBeDone()
    {
        QTemporaryDir settings;
        TempProject outer;
        std::filesystem::create_directories(outer.path() + "/app");
        TempProject shop("shop");
        std::filesystem::copy(shop.path(), outer.path() + "/app", std::filesystem::copy_options::recursive);
        Fixture f;
        // The outer folder only holds a project in its app subfolder, so it opens as an error pane
        // offering the nested folder.
        f.open(outer.path());
        QWidget* pane = currentPane(&f.window);
        for (const char* name : {"openNested", "showFolder", "retry", "removeEntry"})
            QVERIFY2(pane->findChild<QPushButton*>(QString::fromLatin1(name)), name);
        QTest::mouseClick(pane->findChild<QPushButton*>(QStringLiteral("openNested")), Qt::LeftButton);
        // Opening the nested project adds a third row, and its pane is a settings form rather than
        // an error.
        QTRY_COMPARE_WITH_TIMEOUT(f.sidebar->count(), 3, 10000);
        QTRY_VERIFY(qobject_cast<ProjectSettingsForm*>(currentPane(&f.window)));

        // A platform that cannot be read shows its reason in its place; the rest stays usable.
        TempProject partly("shop");
        // Only iOS is unreadable. Its input becomes read-only with the reason in its tooltip,
        // while Android stays editable.
        partly.write("ios/Runner/Info.plist", "not a plist");
        f.open(partly.path());
        QLineEdit* ios = input(&f.window, QStringLiteral("App Name (iOS)"));
        QVERIFY(ios && ios->isReadOnly());
        QVERIFY2(ios->toolTip().startsWith(QStringLiteral("iOS could not be read: ")), qPrintable(ios->toolTip()));
        QLineEdit* android = input(&f.window, QStringLiteral("App Name (Android)"));
        QVERIFY(android && !android->isReadOnly());

        // A folder that does not open offers the file its reason names.
        TempProject broken("shop");
        // Bytes that stop pubspec.yaml from being read leave the folder unopened, so the pane
        // shows the reason and a button to open that file.
        broken.write("pubspec.yaml", "name: shop\n\xff\xfe\n");
        f.open(broken.path());
        QVERIFY(currentPane(&f.window)->findChild<QLabel*>(QStringLiteral("errorReason")));
        QVERIFY(currentPane(&f.window)->findChild<QPushButton*>(QStringLiteral("openFile")));

        // Recent folders that are gone are marked and can be forgotten.
        RecentProjects recent(
            std::make_unique<QSettings>(settings.filePath(QStringLiteral("s.ini")), QSettings::IniFormat));
        // A path that never existed, so the recent list has exactly one entry that is gone.
        recent.noteOpened(qs(shop.path() + "-gone"));
        f.window.setRecentProjects(&recent);
        auto* list = f.window.findChild<QListWidget*>(QStringLiteral("recentProjects"));
        // The wildcard "*" matches every item, so the list is searched for the one whose tooltip
        // ends with "(not found)".
        QList<QListWidgetItem*> gone = list->findItems(QStringLiteral("*"), Qt::MatchWildcard);
        QVERIFY(std::any_of(gone.begin(), gone.end(), [](QListWidgetItem* item) {
            return item->toolTip().endsWith(QStringLiteral("(not found)"));
        }));
        QCOMPARE(recent.forgetGone(), 1);
    }

    // Text keeps 4.5:1 and lines 3:1 on the window and the inputs, in light and
    // dark palettes, a dark one without its placeholder colour included.
    void everyColourIsReadableInLightAndDark_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << lightPalette();
        QTest::newRow("dark without placeholder") << darkPaletteWithoutPlaceholder();
        // Only the window text is set, so the other roles come from the two grey colours and the
        // checks cover derived colours too.
        QPalette grey(QColor(90, 90, 90), QColor(70, 70, 70));
        grey.setColor(QPalette::WindowText, Qt::white);
        QTest::newRow("mid grey") << grey;
    }

    void everyColourIsReadableInLightAndDark()
    {
        QFETCH(QPalette, palette);
        const QColor window = palette.color(QPalette::Window);
        const QColor base = palette.color(QPalette::Base);
        // Each colour is tested on the window background and on the input background, since dimmed
        // and problem texts appear on both.
        for (const QColor& background : {window, base}) {
            QVERIFY(contrastRatio(dimmedColor(palette), background) >= textContrast);
            QVERIFY(contrastRatio(problemColor(palette), background) >= textContrast);
            QVERIFY(contrastRatio(outlineColor(palette), background) >= lineContrast);
        }
        for (const MessageKind kind : {MessageKind::info, MessageKind::warning, MessageKind::error}) {
            const MessageColours colours = messageColours(palette, kind);
            QVERIFY(contrastRatio(colours.text, colours.background) >= textContrast);
            QVERIFY(contrastRatio(colours.border, colours.background) >= lineContrast);
        }

        // The dimmed texts of the window follow the palette.
        TempProject flavoured("flavoured");
        Fixture f;
        // The palette is set before any project is opened, so the pane built later must take its
        // colours from it; the drop hint is checked while there is still no project.
        f.window.setPalette(palette);
        auto* hint = f.window.findChild<QLabel*>(QStringLiteral("dropHint"));
        QVERIFY(contrastRatio(hint->palette().color(hint->foregroundRole()), window) >= textContrast);
        f.open(flavoured.path());
        auto* flavours = currentPane(&f.window)->findChild<QAbstractButton*>(QStringLiteral("flavoursToggle"));
        QVERIFY(flavours->isVisible());
        QVERIFY(contrastRatio(flavours->palette().color(flavours->foregroundRole()), window) >= textContrast);
    }
};

// QTEST_MAIN builds the QApplication and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DesktopKeyboardTest)
#include "desktop_keyboard_test.moc"
