// The field controls of the settings form, driven as a user drives them: real
// key and mouse events, widgets found by objectName, outcomes read from signals.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>

#include "fs/icons/launcher_icon_resolution.h"
#include "ui/app_icons_section.h"
#include "ui/field_input.h"
#include "ui/icon_frame.h"
#include "ui/icon_image_cache.h"
#include "ui/linked_text_field.h"
#include "ui/muted_icon_button.h"
#include "ui/single_text_field.h"
#include "ui/tri_source_text_field.h"

using namespace lockstep;
namespace fs = std::filesystem;

namespace {

// Light appearance used before every test. A QPalette built from one button colour derives the
// other roles; then the input base is set to white and the text to black, so the label mark checks
// below read against white.
QPalette lightPalette()
{
    QPalette palette(QColor(236, 236, 236));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

// Dark appearance: the window and input base are both (30, 30, 30) with white text. The expected
// lightness in the label test is computed from that base value of 30.
QPalette darkPalette()
{
    QPalette palette(QColor(50, 50, 52));
    palette.setColor(QPalette::Window, QColor(30, 30, 30));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

// Finds a descendant of the given type by objectName, searching recursively. It yields nullptr
// when there is none, and several tests check for that on purpose to see that an input was never
// made or has been removed.
template <typename Widget>
Widget* child(const QWidget& parent, const char* name)
{
    return parent.findChild<Widget*>(QString::fromLatin1(name));
}

// Horizontal position of the text caret in the edit's own coordinates, read through the input
// method query. The test sees where the text starts without knowing the edit's margins.
int caretLeft(const QLineEdit* edit)
{
    return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
}

QLineEdit* input(const QWidget& parent, const char* name)
{
    return child<QLineEdit>(parent, name);
}

// Props for a linked field captioned "App Name", with an Android side keyed android:label and an
// iOS side keyed CFBundleDisplayName. The accessible names checked later are built from that
// caption, e.g. "App Name (iOS)".
LinkedTextField::Props linkedProps(const QString& android, const QString& ios)
{
    return {QStringLiteral("App Name"), PlatformDataDescriptor::android(android, QStringLiteral("android:label")),
            PlatformDataDescriptor::ios(ios, QStringLiteral("CFBundleDisplayName"))};
}

// Props for the version field: the flag for own platform values, the caption, the shared value
// "1.0.0", then each platform's key and value. Passing std::nullopt for a platform value leaves
// that platform's input with empty text.
TriSourceTextField::Props versionProps(bool ownPlatformValues, std::optional<QString> android = QStringLiteral("1.0.0"),
                                       std::optional<QString> ios = QStringLiteral("1.0.0"))
{
    return {ownPlatformValues,       QStringLiteral("Visible version"), QStringLiteral("1.0.0"),
            QStringLiteral("versionName"), std::move(android),    QStringLiteral("CFBundleShortVersionString"),
            std::move(ios)};
}

// The one pixel of `image` that is lightest (or darkest) in `area`.
int extremeLightness(const QImage& image, const QRect& area, bool lightest)
{
    // Starts at the far end of the 0 to 255 range so the first pixel always replaces it. The
    // result is a lightness value, not a position.
    int found = lightest ? 0 : 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int lightness = image.pixelColor(x, y).lightness();
            found = lightest ? qMax(found, lightness) : qMin(found, lightness);
        }
    return found;
}

// The colour of the top left pixel of the image a frame holds; invalid without one.
QColor cornerColour(const IconFrame* frame)
{
    // Gives an invalid QColor while no image is held, so QTRY_COMPARE against a colour keeps
    // polling until a decoded image arrives.
    return frame->image().isNull() ? QColor() : frame->image().pixelColor(0, 0);
}

void writeImage(const QString& file, int width, int height, const QColor& color, const char* format = "PNG")
{
    // RGB32 has no alpha, so the file is a solid opaque rectangle of the colour. A failed save is
    // recorded as a test failure, and QVERIFY then returns from this helper only.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(file, format));
}

}  // namespace

// Each private slot is one test. A slot ending in _data supplies the rows of the test with the
// same name, and init runs before each test and each row.
class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    // Resets the appearance before each test and row, so a test that switches to the dark palette
    // does not carry it into the next.
    void init() { QApplication::setPalette(lightPalette()); }

    // Single text field and the input rules shared by every input.
    void userChangesAreReportedOnceWithTheWholeText_data();
    void userChangesAreReportedOnceWithTheWholeText();
    void valuesSetByTheOwnerAreNeverReported_data();
    void valuesSetByTheOwnerAreNeverReported();
    void replacingTheTextKeepsTheCaretOnlyWhenEqual();
    void labelSitsAtTheLeadingEdgeInTheDimmedColourOfTheAppearance();
    void problemReasonShowsUnderItsInput();

    // Linked text field.
    void linkedFieldStartsFromItsValues_data();
    void linkedFieldStartsFromItsValues();
    void linkedFieldReportsTextModeAndSide_data();
    void linkedFieldReportsTextModeAndSide();
    void linkedFieldKeepsItsModeAcrossRebuilds_data();
    void linkedFieldKeepsItsModeAcrossRebuilds();
    void linkedEditRebuiltIntoBothSidesKeepsTheCaret();
    void linkedToggleSwitchesModesWithoutReporting();
    void aSideThatCannotBeEditedIsReadOnlyWithItsReason();

    // Tri-source version field.
    void versionFieldStartsFromOwnPlatformValues_data();
    void versionFieldStartsFromOwnPlatformValues();
    void warningMarkFollowsEveryRebuildButTheStateDoesNot_data();
    void warningMarkFollowsEveryRebuildButTheStateDoesNot();
    void eachVersionInputReportsThroughItsOwnSignal_data();
    void eachVersionInputReportsThroughItsOwnSignal();
    void platformInputsAreMadeAnewOnExpanding();

    // Icons section.
    void iconsAreScaledDownToFitAndCentred_data();
    void iconsAreScaledDownToFitAndCentred();
    void filesThatCannotBeShownLeaveTheirFrameEmpty();
    void iconFileIsDecodedAgainOnlyWhenItChanged();
    void choosePassesThePickedFileAndCancelDoesNothing_data();
    void choosePassesThePickedFileAndCancelDoesNothing();
    void iconsSectionControlsHaveTheirAccessibleNames();
    void adaptiveIconsAreShownAsLaunchersDrawThem();
    void variantChoosersAreReachedByKeyboardAndHandOnTheirChoices();
};

// ---------------------------------------------------------------- single text field

void ControlsTest::userChangesAreReportedOnceWithTheWholeText_data()
{
    // Each row places the caret, types a string, then sends key sequences. The reports column
    // lists every text the changed signal must carry, in order.
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<QStringList>("reports");

    using K = QKeySequence;
    const int end = 5;  // the field holds "1.0.0"
    // Typing at the end of "1.0.0" reports the whole new text, not the typed character.
    QTest::newRow("one character") << end << "1" << QList<K>{} << QStringList{"1.0.01"};
    // Two characters typed at position 1 give two reports, one per keystroke, each holding the
    // whole text after that key.
    QTest::newRow("characters in the middle") << 1 << "ab" << QList<K>{} << QStringList{"1a.0.0", "1ab.0.0"};
    QTest::newRow("backspace") << end << "" << QList<K>{K(Qt::Key_Backspace)} << QStringList{"1.0."};
    QTest::newRow("delete") << 0 << "" << QList<K>{K(Qt::Key_Delete)} << QStringList{".0.0"};
    // Select all followed by cut empties the field in a single report.
    QTest::newRow("cut") << end << "" << QList<K>{K(K::SelectAll), K(K::Cut)} << QStringList{""};
    // The clipboard holds "-b", set by the test, so pasting at the end gives "1.0.0-b".
    QTest::newRow("paste") << end << "" << QList<K>{K(K::Paste)} << QStringList{"1.0.0-b"};
    // Undo, redo and Escape belong to the form's history of the whole project.
    QTest::newRow("undo, redo and escape are the form's")
        << end << "9" << QList<K>{K(K::Undo), K(K::Redo), K(Qt::Key_Escape)} << QStringList{"1.0.09"};
    // Moving the caret or the selection changes no text, so nothing is reported.
    QTest::newRow("caret and selection moves")
        << end << "" << QList<K>{K(Qt::Key_Left), K(Qt::SHIFT | Qt::Key_Left), K(Qt::Key_Home), K(K::SelectAll)}
        << QStringList{};
    // With the caret at position 0 backspace has nothing to delete and reports nothing.
    QTest::newRow("backspace at the start") << 0 << "" << QList<K>{K(Qt::Key_Backspace)} << QStringList{};
    // Return and Enter leave the text as it is.
    QTest::newRow("return") << end << "" << QList<K>{K(Qt::Key_Return), K(Qt::Key_Enter)} << QStringList{};
    // Tab moves focus to the edit below without a report.
    QTest::newRow("leaving with tab") << end << "" << QList<K>{K(Qt::Key_Tab)} << QStringList{};
}

void ControlsTest::userChangesAreReportedOnceWithTheWholeText()
{
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(QStringList, reports);

    QWidget window;
    auto* field = new SingleTextField(&window);
    // A second edit gives Tab somewhere to move focus to, as in the form.
    auto* next = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(next);
    // The props are the value, an optional platform label and a problem reason; here the reason is
    // empty and there is no label.
    field->setProps({QStringLiteral("1.0.0"), std::nullopt, {}});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Needed only by the paste row; the other rows send no paste.
    QApplication::clipboard()->setText(QStringLiteral("-b"));

    // The spy records the arguments of every emission; the first argument is the text.
    QSignalSpy changed(field, &SingleTextField::changed);
    QLineEdit* edit = field->input();
    edit->setFocus();
    // The row sets the caret: 1 puts it after the leading "1", and 5 puts it at the end of
    // "1.0.0".
    edit->setCursorPosition(caret);
    QTest::keyClicks(edit, typed);
    for (const QKeySequence& key : keys)
        QTest::keySequence(edit, key);

    QStringList reported;
    for (const QList<QVariant>& report : changed)
        reported << report.at(0).toString();
    QCOMPARE(reported, reports);
    // With no report the field must still hold its starting text; otherwise it holds the last
    // reported text.
    QCOMPARE(field->text(), reports.isEmpty() ? QStringLiteral("1.0.0") : reports.last());
}

void ControlsTest::valuesSetByTheOwnerAreNeverReported_data()
{
    QTest::addColumn<bool>("rebuildLater");
    // The form rebuilds from each edit: at once, or in a later turn of the event loop.
    QTest::newRow("rebuilt at once") << false;
    // A queued connection makes the owner's setValue run only after the keystroke has been
    // handled.
    QTest::newRow("rebuilt in a later turn") << true;
}

void ControlsTest::valuesSetByTheOwnerAreNeverReported()
{
    QFETCH(bool, rebuildLater);

    SingleTextField field;
    field.setProps({QStringLiteral("1.0"), std::nullopt, {}});
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QSignalSpy changed(&field, &SingleTextField::changed);
    // The owner pushes every reported text back in, as the form does after each edit.
    connect(&field, &SingleTextField::changed, &field, &SingleTextField::setValue,
            rebuildLater ? Qt::QueuedConnection : Qt::DirectConnection);

    QLineEdit* edit = field.input();
    edit->setFocus();
    edit->setCursorPosition(1);
    // One key per turn of the event loop, so a queued setValue from the previous key runs before
    // the next key arrives. From "1.0" with the caret at 1, "2" gives "12.0" and "3" gives
    // "123.0".
    for (const QChar c : QStringLiteral("23")) {
        QTest::keyClicks(edit, QString(c));
        QCoreApplication::processEvents();
    }
    // Two keystrokes give two reports; the values pushed back by the owner add none.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(field.text(), QStringLiteral("123.0"));
    // The caret stays after "123" through the owner's pushes of an equal text.
    QCOMPARE(edit->cursorPosition(), 3);

    // A value from elsewhere (another input, a save) while the input has focus.
    field.setValue(QStringLiteral("2.0"));
    // Lets any queued delivery run before the check that a value from outside produced no report.
    QCoreApplication::processEvents();
    QCOMPARE(field.text(), QStringLiteral("2.0"));
    QCOMPARE(changed.count(), 2);
}

void ControlsTest::replacingTheTextKeepsTheCaretOnlyWhenEqual()
{
    SingleTextField field;
    field.setProps({QStringLiteral("1.2.3"), std::nullopt, {}});
    QLineEdit* edit = field.input();
    edit->setSelection(1, 3);  // ".2." with the caret after it

    // The same text is set again, so the selection and the caret must be left as they were.
    field.setProps({QStringLiteral("1.2.3"), std::nullopt, {}});
    QCOMPARE(edit->selectedText(), QStringLiteral(".2."));
    QCOMPARE(edit->cursorPosition(), 4);

    // A different text drops the selection, and the caret ends at 3, the length of "1.2".
    field.setValue(QStringLiteral("1.2"));
    QCOMPARE(edit->text(), QStringLiteral("1.2"));
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(edit->cursorPosition(), 3);
}

void ControlsTest::labelSitsAtTheLeadingEdgeInTheDimmedColourOfTheAppearance()
{
    QWidget window;
    auto* plain = new SingleTextField(&window);
    auto* labelled = new SingleTextField(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(plain);
    layout->addWidget(labelled);
    window.resize(400, 100);
    plain->setProps({QStringLiteral("12"), std::nullopt, {}});
    // The Android key versionCode becomes the mark drawn inside the labelled input.
    const PlatformLabel label = PlatformLabel::forPlatform(SupportedPlatform::android, QStringLiteral("versionCode"));
    labelled->setProps({QStringLiteral("12"), label, {}});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Text starts at the leading edge without a label, and after the whole label with one.
    plain->input()->setCursorPosition(0);
    labelled->input()->setCursorPosition(0);
    // 10 pixels allows for the edit's own frame and margin while still requiring the caret to be
    // at the start.
    QVERIFY(caretLeft(plain->input()) < 10);
    // The labelled caret must lie past the label's full width, measured in the input's font.
    QVERIFY(caretLeft(labelled->input()) > label.width(labelled->input()->font()));

    // The mark is painted in black at 50 % over white, then in white at 55 % over
    // the dark base once the appearance has switched, without any rebuild.
    const QRect mark(5, 4, 16, labelled->input()->height() - 8);
    // In light the darkest pixel is the mark's ink. Black at 50 % over white lands near lightness
    // 128.
    const int inLight = extremeLightness(labelled->input()->grab().toImage(), mark, false);
    QVERIFY2(qAbs(inLight - 128) <= 8, qPrintable(QString::number(inLight)));
    // Only the application palette changes; no setProps follows, so the field must repaint from
    // the palette alone.
    QApplication::setPalette(darkPalette());
    QCoreApplication::processEvents();
    // In dark the lightest pixel is taken instead, since the mark is now lighter than its base.
    const int inDark = extremeLightness(labelled->input()->grab().toImage(), mark, true);
    // In integer arithmetic this is 140 + 3450 / 255 = 140 + 13 = 153. 55 % of white is about 140,
    // and the remaining 45 % of the base 30 adds 13.
    QVERIFY2(qAbs(inDark - (140 + 30 * 115 / 255)) <= 8, qPrintable(QString::number(inDark)));
}

void ControlsTest::problemReasonShowsUnderItsInput()
{
    SingleTextField field;
    field.setProps({QString(), std::nullopt, QStringLiteral("cannot be empty")});
    field.show();
    // The reason is a QLabel named "problem" inside the field.
    auto* reason = child<QLabel>(field, "problem");
    QVERIFY(reason->isVisible());
    QCOMPARE(reason->text(), QStringLiteral("cannot be empty"));
    // Being under the input means the label's top is at or below the input's bottom edge.
    QVERIFY(reason->geometry().top() >= field.input()->geometry().bottom());
    // input() hands back the field's FieldInput as a QLineEdit; the cast reaches its marked state.
    QVERIFY(static_cast<FieldInput*>(field.input())->isMarked());
    // The reason also becomes the input's accessible description, so assistive tools read it out.
    QCOMPARE(field.input()->accessibleDescription(), QStringLiteral("cannot be empty"));

    // A rebuild without a reason hides the label and unmarks the input.
    field.setProps({QStringLiteral("x"), std::nullopt, {}});
    QVERIFY(!reason->isVisible());
    QVERIFY(!static_cast<FieldInput*>(field.input())->isMarked());

    // A linked field shows a problem of either side on its one input, and each
    // side's own under its input once expanded.
    LinkedTextField linked;
    // Equal values on both sides, so the field starts linked with a single visible input.
    LinkedTextField::Props props = linkedProps(QStringLiteral("a"), QStringLiteral("a"));
    props.iosProblem = QStringLiteral("not valid on iOS");
    linked.setProps(props);
    linked.show();
    auto* field1 = child<SingleTextField>(linked, "field1");
    auto* field2 = child<SingleTextField>(linked, "field2");
    // While collapsed, the iOS problem shows on the one visible sub-field.
    QCOMPARE(field1->problem(), QStringLiteral("not valid on iOS"));
    // Expanding moves the problem to the second sub-field, which holds the iOS side.
    QTest::mouseClick(child<QWidget>(linked, "toggle"), Qt::LeftButton);
    QCOMPARE(field1->problem(), QString());
    QCOMPARE(field2->problem(), QStringLiteral("not valid on iOS"));
}

// ---------------------------------------------------------------- linked text field

void ControlsTest::linkedFieldStartsFromItsValues_data()
{
    QTest::addColumn<QString>("android");
    QTest::addColumn<QString>("ios");
    QTest::addColumn<bool>("expanded");

    // Equal values start collapsed into one input.
    QTest::newRow("equal values: linked") << "Lockstep" << "Lockstep" << false;
    // Values that differ only in case count as different.
    QTest::newRow("different values: separate") << "Lockstep" << "LockStep" << true;
    // An empty side differs from a non-empty one, so the field starts separate.
    QTest::newRow("one side empty: separate") << "Lockstep" << "" << true;
    // Two empty values are equal, so the field starts linked.
    QTest::newRow("both empty: linked") << "" << "" << false;
}

void ControlsTest::linkedFieldStartsFromItsValues()
{
    QFETCH(QString, android);
    QFETCH(QString, ios);
    QFETCH(bool, expanded);

    LinkedTextField field;
    field.setProps(linkedProps(android, ios));
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));

    // Both inputs exist in either mode; the second is only hidden while linked.
    auto* input1 = static_cast<FieldInput*>(input(field, "input1"));
    auto* input2 = static_cast<FieldInput*>(input(field, "input2"));
    auto* toggle = child<MutedIconButton>(field, "toggle");
    QCOMPARE(field.isExpanded(), expanded);
    QCOMPARE(input1->text(), android);
    QCOMPARE(input2->isVisible(), expanded);
    // Only when expanded does the first input carry a platform label.
    QCOMPARE(input1->label().has_value(), expanded);
    // The toggle's glyph and accessible name describe what a click will do: expand when collapsed,
    // collapse when expanded.
    QCOMPARE(toggle->glyph(), expanded ? Glyph::chevronUp : Glyph::chevronDown);
    QCOMPARE(toggle->accessibleName(), expanded ? QStringLiteral("Collapse App Name") : QStringLiteral("Expand App Name"));
    QCOMPARE(input1->accessibleName(), expanded ? QStringLiteral("App Name (Android)") : QStringLiteral("App Name"));
    if (expanded) {
        QCOMPARE(input2->text(), ios);
        QCOMPARE(input2->label()->caption(), QStringLiteral("CFBundleDisplayName"));
        QCOMPARE(input2->accessibleName(), QStringLiteral("App Name (iOS)"));
    }
    // The help control is checked by its accessible name only.
    QCOMPARE(child<QWidget>(field, "help")->accessibleName(), QStringLiteral("Help"));
}

void ControlsTest::linkedFieldReportsTextModeAndSide_data()
{
    QTest::addColumn<QString>("ios");
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<SupportedPlatform>("platform");

    // While linked the one input reports with linked = true and the Android descriptor.
    QTest::newRow("the one input, linked") << "Name" << "input1" << "Namex" << true << SupportedPlatform::android;
    QTest::newRow("first input, separate") << "Other" << "input1" << "Namex" << false << SupportedPlatform::android;
    // The second input belongs to iOS, so it reports the iOS descriptor.
    QTest::newRow("second input, separate") << "Other" << "input2" << "Otherx" << false << SupportedPlatform::ios;
}

void ControlsTest::linkedFieldReportsTextModeAndSide()
{
    QFETCH(QString, ios);
    QFETCH(QString, inputName);
    QFETCH(QString, text);
    QFETCH(bool, linked);
    QFETCH(SupportedPlatform, platform);

    LinkedTextField field;
    const LinkedTextField::Props props = linkedProps(QStringLiteral("Name"), ios);
    field.setProps(props);
    field.show();
    QSignalSpy changed(&field, &LinkedTextField::changed);

    // Key_X without modifiers types "x" at the caret, which sits at the end after setProps, e.g.
    // "Name" becomes "Namex".
    QTest::keyClick(input(field, qPrintable(inputName)), Qt::Key_X);

    QCOMPARE(changed.count(), 1);
    // The signal's arguments are the new text, whether the field is linked, and the descriptor of
    // the side that was edited.
    QCOMPARE(changed.at(0).at(0).toString(), text);
    QCOMPARE(changed.at(0).at(1).toBool(), linked);
    // The descriptor is read straight from the QVariant storage, which depends on the spy having
    // recorded the argument as PlatformDataDescriptor.
    const auto& descriptor = *static_cast<const PlatformDataDescriptor*>(changed.at(0).at(2).constData());
    QCOMPARE(descriptor, platform == SupportedPlatform::android ? props.android : props.ios);
}

void ControlsTest::linkedFieldKeepsItsModeAcrossRebuilds_data()
{
    QTest::addColumn<QString>("firstIos");
    QTest::addColumn<QString>("laterIos");

    // Equal values at first, so the field is linked; the later values differ, but the field stays
    // linked.
    QTest::newRow("linked, then values differ") << "Name" << "Other";
    // Different values at first, so the field is separate; the later values agree, but it stays
    // separate.
    QTest::newRow("separate, then values agree") << "Other" << "Name";
}

void ControlsTest::linkedFieldKeepsItsModeAcrossRebuilds()
{
    QFETCH(QString, firstIos);
    QFETCH(QString, laterIos);

    LinkedTextField field;
    field.setProps(linkedProps(QStringLiteral("Name"), firstIos));
    // The first setProps chooses the mode; the two rebuilds after it must not choose again.
    const bool expanded = field.isExpanded();
    field.setProps(linkedProps(QStringLiteral("Name"), laterIos));
    // A second identical rebuild, so the mode must also survive a rebuild that changes nothing.
    field.setProps(linkedProps(QStringLiteral("Name"), laterIos));

    QCOMPARE(field.isExpanded(), expanded);
    QCOMPARE(input(field, "input1")->text(), QStringLiteral("Name"));
    // input2 holds the iOS value even while it is hidden in linked mode.
    QCOMPARE(input(field, "input2")->text(), laterIos);
}

void ControlsTest::linkedEditRebuiltIntoBothSidesKeepsTheCaret()
{
    LinkedTextField field;
    field.setProps(linkedProps(QStringLiteral("Lockstep"), QStringLiteral("Lockstep")));
    field.show();
    // The owner applies a linked edit to both sides and rebuilds, as the form does.
    connect(&field, &LinkedTextField::changed, &field, [&field](const QString& text, bool linked) {
        // Only linked edits are expected from this collapsed field.
        QVERIFY(linked);
        // The rebuild happens inside the changed handler, during the keystroke, and the caret must
        // survive it.
        field.setProps(linkedProps(text, text));
    });
    QLineEdit* visible = input(field, "input1");
    // The caret at 4 in "Lockstep" puts the hyphen into "Lock-step"; after the rebuild the caret
    // must sit after it, at 5.
    visible->setCursorPosition(4);
    QTest::keyClicks(visible, QStringLiteral("-"));

    QCOMPARE(visible->text(), QStringLiteral("Lock-step"));
    QCOMPARE(visible->cursorPosition(), 5);
    // Expanding shows the iOS side, which the owner updated with the same text.
    QTest::mouseClick(child<QWidget>(field, "toggle"), Qt::LeftButton);
    QCOMPARE(input(field, "input2")->text(), QStringLiteral("Lock-step"));
}

void ControlsTest::linkedToggleSwitchesModesWithoutReporting()
{
    LinkedTextField field;
    // The values differ, so the field starts expanded and the first click collapses it.
    field.setProps(linkedProps(QStringLiteral("Name"), QStringLiteral("Other")));
    field.show();
    QSignalSpy changed(&field, &LinkedTextField::changed);
    QWidget* toggle = child<QWidget>(field, "toggle");

    // While collapsed over differing values, the one input shows the Android text.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!field.isExpanded());
    QVERIFY(!input(field, "input2")->isVisible());
    QCOMPARE(input(field, "input1")->text(), QStringLiteral("Name"));

    // Expanding again brings back both sides as they were, with no report.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(field.isExpanded());
    QCOMPARE(input(field, "input1")->text(), QStringLiteral("Name"));
    QCOMPARE(input(field, "input2")->text(), QStringLiteral("Other"));
    QCOMPARE(changed.count(), 0);

    // Collapsed over differing values, the next change is meant for both platforms.
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Key_S types "s" at the end, giving "Names".
    QTest::keyClick(input(field, "input1"), Qt::Key_S);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("Names"));
    QCOMPARE(changed.at(0).at(1).toBool(), true);
}

void ControlsTest::aSideThatCannotBeEditedIsReadOnlyWithItsReason()
{
    LinkedTextField field;
    LinkedTextField::Props props = linkedProps(QStringLiteral("@string/app_name"), QStringLiteral("@string/app_name"));
    // A non-empty reason marks the Android side as not editable, and the same text becomes that
    // input's tooltip.
    props.androidReadOnly = QStringLiteral("set by resValue in android/app/build.gradle");
    field.setProps(props);
    field.show();
    QSignalSpy changed(&field, &LinkedTextField::changed);

    // Separate from the start, so that the other side can be edited.
    QVERIFY(field.isExpanded());
    QVERIFY(input(field, "input1")->isReadOnly());
    QCOMPARE(input(field, "input1")->toolTip(), props.androidReadOnly);
    // Keys sent to a read-only input change nothing and report nothing.
    QTest::keyClick(input(field, "input1"), Qt::Key_X);
    QCOMPARE(changed.count(), 0);
    QTest::keyClick(input(field, "input2"), Qt::Key_X);
    // The iOS input takes the key and reports it.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!input(field, "input2")->isReadOnly());

    // Linked, the one input edits both sides: it cannot while one cannot.
    QTest::mouseClick(child<QWidget>(field, "toggle"), Qt::LeftButton);
    // Once collapsed, the single input edits both sides, so the Android reason makes it read-only.
    QVERIFY(input(field, "input1")->isReadOnly());
    // Clearing the reason and rebuilding lifts read-only and removes the tooltip.
    props.androidReadOnly.clear();
    field.setProps(props);
    QVERIFY(!input(field, "input1")->isReadOnly());
    QCOMPARE(input(field, "input1")->toolTip(), QString());
}

// ---------------------------------------------------------------- tri-source version field

void ControlsTest::versionFieldStartsFromOwnPlatformValues_data()
{
    QTest::addColumn<bool>("ownPlatformValues");
    // Without own platform values the field starts collapsed, with no warning mark.
    QTest::newRow("from the pubspec: collapsed, no mark") << false;
    // With own platform values it starts expanded, with the warning mark.
    QTest::newRow("not from the pubspec: expanded, marked") << true;
}

void ControlsTest::versionFieldStartsFromOwnPlatformValues()
{
    QFETCH(bool, ownPlatformValues);

    TriSourceTextField field;
    // The Android value "flutterVersionName" and no iOS value, so each platform input can be
    // checked against its own source.
    field.setProps(versionProps(ownPlatformValues, QStringLiteral("flutterVersionName"), std::nullopt));
    field.show();

    QCOMPARE(field.isExpanded(), ownPlatformValues);
    QCOMPARE(input(field, "pubspecInput")->text(), QStringLiteral("1.0.0"));
    QCOMPARE(input(field, "pubspecInput")->accessibleName(), QStringLiteral("Visible version"));
    // In this test the warning mark is visible exactly when the platforms have their own values.
    QCOMPARE(child<QWidget>(field, "warning")->isVisible(), ownPlatformValues);
    auto* toggle = child<MutedIconButton>(field, "toggle");
    QCOMPARE(toggle->glyph(), ownPlatformValues ? Glyph::chevronUp : Glyph::chevronDown);
    QCOMPARE(toggle->accessibleName(),
             ownPlatformValues ? QStringLiteral("Collapse Visible version") : QStringLiteral("Expand Visible version"));

    auto* android = static_cast<FieldInput*>(input(field, "androidInput"));
    auto* ios = static_cast<FieldInput*>(input(field, "iosInput"));
    // While collapsed the platform inputs are not made at all, so findChild finds neither.
    QCOMPARE(android != nullptr, ownPlatformValues);
    QCOMPARE(ios != nullptr, ownPlatformValues);
    if (ownPlatformValues) {
        QCOMPARE(android->text(), QStringLiteral("flutterVersionName"));
        QCOMPARE(ios->text(), QString());  // absent
        QCOMPARE(android->label()->caption(), QStringLiteral("versionName"));
        QCOMPARE(ios->label()->caption(), QStringLiteral("CFBundleShortVersionString"));
        QCOMPARE(android->accessibleName(), QStringLiteral("Visible version (Android)"));
        QCOMPARE(ios->accessibleName(), QStringLiteral("Visible version (iOS)"));
        // The platform fields are laid out below the pubspec field.
        QVERIFY(child<QWidget>(field, "androidField")->geometry().top() >
                child<QWidget>(field, "pubspecField")->geometry().bottom());
    }
}

void ControlsTest::warningMarkFollowsEveryRebuildButTheStateDoesNot_data()
{
    // The columns are own values at the first build, whether the toggle is clicked once, and own
    // values at the rebuild.
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("toggled");
    QTest::addColumn<bool>("later");

    // Row trace: built collapsed, never toggled, so it stays collapsed while the later props turn
    // the mark on.
    QTest::newRow("turns true while collapsed") << false << false << true;
    QTest::newRow("turns true while expanded by hand") << false << true << true;
    // Built expanded and not toggled; the later props turn the mark off but leave the field
    // expanded.
    QTest::newRow("turns false while expanded") << true << false << false;
    // Built expanded, then collapsed by the click; the field stays collapsed and the mark stays
    // on.
    QTest::newRow("stays true after collapsing") << true << true << true;
}

void ControlsTest::warningMarkFollowsEveryRebuildButTheStateDoesNot()
{
    QFETCH(bool, first);
    QFETCH(bool, toggled);
    QFETCH(bool, later);

    TriSourceTextField field;
    field.setProps(versionProps(first));
    field.show();
    if (toggled)
        QTest::mouseClick(child<QWidget>(field, "toggle"), Qt::LeftButton);
    field.setProps(versionProps(later));

    // Expansion is the first build's value flipped by the toggle, e.g. first true and toggled
    // gives false; the rebuild does not change it.
    QCOMPARE(field.isExpanded(), first != toggled);
    QCOMPARE(input(field, "androidInput") != nullptr, first != toggled);
    // The mark follows the latest props alone.
    QCOMPARE(child<QWidget>(field, "warning")->isVisible(), later);
}

void ControlsTest::eachVersionInputReportsThroughItsOwnSignal_data()
{
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<int>("reporting");  // 0 pubspec, 1 Android, 2 iOS

    QTest::newRow("pubspec") << "pubspecInput" << 0;
    QTest::newRow("Android") << "androidInput" << 1;
    QTest::newRow("iOS") << "iosInput" << 2;
}

void ControlsTest::eachVersionInputReportsThroughItsOwnSignal()
{
    QFETCH(QString, inputName);
    QFETCH(int, reporting);

    TriSourceTextField field;
    // With own values the platform inputs exist and can be typed into; the field need not be shown
    // for key events to reach them.
    field.setProps(versionProps(true));
    QSignalSpy pubspec(&field, &TriSourceTextField::pubspecChanged);
    QSignalSpy android(&field, &TriSourceTextField::androidChanged);
    QSignalSpy ios(&field, &TriSourceTextField::iosChanged);

    // Every input starts at "1.0.0", so typing 1 gives "1.0.01" in whichever input gets the key.
    QTest::keyClick(input(field, qPrintable(inputName)), Qt::Key_1);

    // count() is cast so that the list compares with a QList<int>.
    const QList<int> counts{int(pubspec.count()), int(android.count()), int(ios.count())};
    QList<int> expected{0, 0, 0};
    // Only the row's own signal should have fired, and just once.
    expected[reporting] = 1;
    QCOMPARE(counts, expected);
    // Picks the spy of the reporting input to read the text it carried.
    const QSignalSpy* spy = reporting == 0 ? &pubspec : reporting == 1 ? &android : &ios;
    QCOMPARE(spy->at(0).at(0).toString(), QStringLiteral("1.0.01"));
}

void ControlsTest::platformInputsAreMadeAnewOnExpanding()
{
    TriSourceTextField field;
    field.setProps(versionProps(true));
    field.show();
    // Typing leaves undo history in the Android input made at this build.
    QTest::keyClicks(input(field, "androidInput"), QStringLiteral("-rc"));
    QWidget* toggle = child<QWidget>(field, "toggle");

    // Collapsing removes the platform inputs from the field's children.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(input(field, "androidInput") == nullptr);
    QVERIFY(input(field, "iosInput") == nullptr);
    // New platform values arrive while the field is collapsed.
    field.setProps(versionProps(true, QStringLiteral("2.0.0"), std::nullopt));

    // Expanding builds fresh inputs from the current props: "2.0.0", an empty iOS text, and no
    // undo history left from the "-rc" typed earlier.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(input(field, "androidInput")->text(), QStringLiteral("2.0.0"));
    QCOMPARE(input(field, "iosInput")->text(), QString());
    QVERIFY(!input(field, "androidInput")->isUndoAvailable());
}

// ---------------------------------------------------------------- icons section

void ControlsTest::iconsAreScaledDownToFitAndCentred_data()
{
    // The preview frame is 64 by 64, so each expected rect is the scaled size centred in it.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("shown");

    // 1024 × 512 scaled by 64/1024 is 64 × 32, centred with a top offset of (64 − 32) / 2 = 16.
    QTest::newRow("wide, larger: fits the width") << QSize(1024, 512) << QRect(0, 16, 64, 32);
    // 100 × 400 scaled by 64/400 is 16 × 64, with a left offset of (64 − 16) / 2 = 24.
    QTest::newRow("tall, larger: fits the height") << QSize(100, 400) << QRect(24, 0, 16, 64);
    // Smaller images are not enlarged: 32 × 16 sits at ((64 − 32) / 2, (64 − 16) / 2) = (16, 24).
    QTest::newRow("smaller: own size") << QSize(32, 16) << QRect(16, 24, 32, 16);
    QTest::newRow("frame size") << QSize(64, 64) << QRect(0, 0, 64, 64);
}

void ControlsTest::iconsAreScaledDownToFitAndCentred()
{
    QFETCH(QSize, size);
    QFETCH(QRect, shown);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("icon.png"));
    // Red appears nowhere but in the icon, so a red pixel on screen was drawn from it.
    writeImage(file, size.width(), size.height(), QColor(200, 0, 0));

    IconImageCache cache;
    AppIconsSection section(cache);
    // The props hold the iOS path, the Android path and the preview path, in that order; only the
    // preview is set.
    section.setProps({std::nullopt, std::nullopt, fs::path(file.toStdString())});
    section.resize(600, 200);
    section.show();
    auto* preview = child<IconFrame>(section, "previewIcon");
    // Polls until the image arrives, since it can be set after setProps returns.
    QTRY_VERIFY(!preview->image().isNull());

    QCOMPARE(preview->imageRect(), shown);
    // What is on screen: the image inside, nothing but the frame's background around it.
    const QImage drawn = preview->grab().toImage();
    QCOMPARE(drawn.pixelColor(shown.center()), QColor(200, 0, 0));
    // When the margin is wider than 2 pixels, samples halfway into it at x = 32 and expects the
    // frame's background, not red.
    if (shown.top() > 2)
        QVERIFY(drawn.pixelColor(32, shown.top() / 2) != QColor(200, 0, 0));
    // The same check for a left margin, sampled halfway into it at y = 32.
    if (shown.left() > 2)
        QVERIFY(drawn.pixelColor(shown.left() / 2, 32) != QColor(200, 0, 0));
}

void ControlsTest::filesThatCannotBeShownLeaveTheirFrameEmpty()
{
    QTemporaryDir folder;
    const QString good = folder.filePath(QStringLiteral("good.png"));
    const QString broken = folder.filePath(QStringLiteral("broken.png"));
    writeImage(good, 48, 48, Qt::blue);
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A short file under the .png name that holds no decodable image.
    file.write("\x89PNG\r\n\x1a\n truncated");
    file.close();

    IconImageCache cache;
    AppIconsSection section(cache);
    // iOS points at a file that was never written, Android at the broken one, and the preview at
    // the good one.
    section.setProps({fs::path(folder.filePath(QStringLiteral("missing.png")).toStdString()),
                      fs::path(broken.toStdString()), fs::path(good.toStdString())});
    // Waits for the good preview, then runs pending events so that any results for the other two
    // have been delivered before they are checked.
    QTRY_VERIFY(!child<IconFrame>(section, "previewIcon")->image().isNull());
    QCoreApplication::processEvents();

    QVERIFY(child<IconFrame>(section, "iosIcon")->image().isNull());
    QVERIFY(child<IconFrame>(section, "androidIcon")->image().isNull());
    // An empty frame also reports an empty image rect.
    QCOMPARE(child<IconFrame>(section, "androidIcon")->imageRect(), QRect());
}

void ControlsTest::iconFileIsDecodedAgainOnlyWhenItChanged()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("icon.bmp"));
    const fs::path path(file.toStdString());
    // An uncompressed BMP of fixed size, so the red and green versions have the same length in
    // bytes.
    writeImage(file, 8, 8, Qt::red, "BMP");
    // Kept so the rewritten file can be given the same modification time.
    const fs::file_time_type written = fs::last_write_time(path);

    IconImageCache cache;
    AppIconsSection section(cache);
    const AppIconsSection::Props props{path, std::nullopt, std::nullopt};
    section.setProps(props);
    auto* ios = child<IconFrame>(section, "iosIcon");
    QTRY_COMPARE(cornerColour(ios), QColor(Qt::red));

    // Same size, same modification time: a rebuild shows what was decoded before.
    writeImage(file, 8, 8, Qt::green, "BMP");
    // With the old time restored, both size and time match the first decode.
    fs::last_write_time(path, written);
    section.setProps(props);
    // Gives any new decode time to happen before the check that none did.
    QTest::qWait(50);
    QCOMPARE(cornerColour(ios), QColor(Qt::red));

    // Rewritten later, as a save does: shown anew at the next rebuild.
    fs::last_write_time(path, written + std::chrono::seconds(10));
    section.setProps(props);
    QTRY_COMPARE(cornerColour(ios), QColor(Qt::green));
}

void ControlsTest::choosePassesThePickedFileAndCancelDoesNothing_data()
{
    QTest::addColumn<QString>("picked");  // empty: cancelled
    QTest::newRow("cancelled") << "";
    QTest::newRow("picked") << "/tmp/icons/new icon.png";
}

void ControlsTest::choosePassesThePickedFileAndCancelDoesNothing()
{
    QFETCH(QString, picked);

    IconImageCache cache;
    AppIconsSection section(cache);
    QStringList filters;
    // Stands in for the file dialog: it records the filter it is given and returns nullopt for a
    // cancel or the row's path otherwise.
    section.setFilePicker([&](QWidget*, const QString& filter) -> std::optional<fs::path> {
        filters << filter;
        if (picked.isEmpty())
            return std::nullopt;
        return fs::path(picked.toStdString());
    });
    QList<fs::path> chosen;
    connect(&section, &AppIconsSection::iconChosen, &section, [&chosen](const fs::path& file) { chosen << file; });
    section.show();

    QTest::mouseClick(child<QPushButton>(section, "choose"), Qt::LeftButton);

    // The picker is asked once, with an image filter listing five extensions.
    QCOMPARE(filters, QStringList{QStringLiteral("Images (*.bmp *.gif *.jpeg *.jpg *.png)")});
    // A cancel emits nothing; a pick, even one with a space in its path, is passed on unchanged.
    if (picked.isEmpty())
        QVERIFY(chosen.isEmpty());
    else
        QCOMPARE(chosen, QList<fs::path>{fs::path(picked.toStdString())});
}

void ControlsTest::iconsSectionControlsHaveTheirAccessibleNames()
{
    IconImageCache cache;
    AppIconsSection section(cache);
    QCOMPARE(child<QWidget>(section, "iosIcon")->accessibleName(), QStringLiteral("iOS icon"));
    QCOMPARE(child<QWidget>(section, "androidIcon")->accessibleName(), QStringLiteral("Android icon"));
    QCOMPARE(child<QWidget>(section, "previewIcon")->accessibleName(), QStringLiteral("Preview"));
    QCOMPARE(child<QWidget>(section, "choose")->accessibleName(), QStringLiteral("Choose"));
}

void ControlsTest::adaptiveIconsAreShownAsLaunchersDrawThem()
{
    // A background colour under a red foreground that fills the middle of
    // the layer; no monochrome layer, so no themed icon is shown.
    QTemporaryDir folder;
    // Project root; resolveAndroidIcon reads the Android files laid out beneath it.
    const fs::path dir(folder.path().toStdString());
    const QString res = folder.filePath(QStringLiteral("android/app/src/main/res"));
    QDir().mkpath(res + QStringLiteral("/mipmap-anydpi-v26"));
    QDir().mkpath(res + QStringLiteral("/mipmap-xxxhdpi"));
    QDir().mkpath(res + QStringLiteral("/values"));
    QFile manifest(folder.filePath(QStringLiteral("android/app/src/main/AndroidManifest.xml")));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    // The manifest names the launcher icon @mipmap/ic_launcher.
    manifest.write("<manifest><application android:icon=\"@mipmap/ic_launcher\"/></manifest>");
    manifest.close();
    QFile definition(res + QStringLiteral("/mipmap-anydpi-v26/ic_launcher.xml"));
    QVERIFY(definition.open(QIODevice::WriteOnly));
    // The adaptive definition in mipmap-anydpi-v26 takes its background from @color/bg and its
    // foreground from @mipmap/fg, with no monochrome element.
    definition.write("<adaptive-icon><background android:drawable=\"@color/bg\"/>"
                     "<foreground android:drawable=\"@mipmap/fg\"/></adaptive-icon>");
    definition.close();
    QFile colours(res + QStringLiteral("/values/colors.xml"));
    QVERIFY(colours.open(QIODevice::WriteOnly));
    // The colour bg is blue.
    colours.write("<resources><color name=\"bg\">#0000FF</color></resources>");
    colours.close();
    // A 108 × 108 layer, transparent except for a red square from 36 to 71 on both axes, its
    // middle third.
    QImage foreground(108, 108, QImage::Format_ARGB32);
    foreground.fill(Qt::transparent);
    for (int y = 36; y < 72; ++y)
        for (int x = 36; x < 72; ++x)
            foreground.setPixelColor(x, y, Qt::red);
    QVERIFY(foreground.save(res + QStringLiteral("/mipmap-xxxhdpi/fg.png")));
    // A plain green ic_launcher.png beside it serves as the legacy icon.
    writeImage(res + QStringLiteral("/mipmap-xxxhdpi/ic_launcher.png"), 48, 48, Qt::green);

    IconImageCache cache;
    AppIconsSection section(cache);
    AppIconsSection::Props props;
    props.projectDir = dir;
    // The icon is resolved once from the files on disk and handed to the section as a shared const
    // result.
    props.android = std::make_shared<const AndroidIconResolution>(resolveAndroidIcon(dir));
    section.setProps(props);
    section.show();
    auto* android = child<IconFrame>(section, "androidIcon");
    QTRY_VERIFY(!android->image().isNull());
    const QImage shown = android->image();
    // The centre falls inside the red square.
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    // One eighth of the way down lies outside the square, where the blue background shows.
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 8), QColor(Qt::blue));
    // The corner is transparent because the drawn icon is masked to a circle.
    QCOMPARE(shown.pixelColor(0, 0).alpha(), 0);  // outside the circle
    auto* legacy = child<IconFrame>(section, "androidLegacyIcon");
    // The legacy icon gets its own frame, showing the green file.
    QVERIFY(legacy->isVisible());
    QTRY_COMPARE(cornerColour(legacy), QColor(Qt::green));
    // With no monochrome layer the themed frame stays hidden.
    QVERIFY(!child<IconFrame>(section, "androidThemedIcon")->isVisible());
}

void ControlsTest::variantChoosersAreReachedByKeyboardAndHandOnTheirChoices()
{
    IconImageCache cache;
    AppIconsSection section(cache);
    // The picker always returns /tmp/glyph.png without opening a dialog.
    section.setFilePicker([](QWidget*, const QString&) { return std::optional(fs::path("/tmp/glyph.png")); });
    QList<QPair<IconVariant, std::optional<std::string>>> chosen;
    connect(&section, &AppIconsSection::variantChosen, &section,
            [&chosen](IconVariant variant, const std::optional<std::string>& value) { chosen.append({variant, value}); });
    // Only a preview path is set, which is enough for the variants to be enabled.
    section.setProps({std::nullopt, std::nullopt, fs::path("/tmp/icon.png")});
    section.show();
    QVERIFY(QTest::qWaitForWindowExposed(&section));

    auto* disclosure = child<QWidget>(section, "variantsDisclosure");
    QCOMPARE(disclosure->accessibleName(), QStringLiteral("Icon variants"));
    auto* colour = child<QLineEdit>(section, "backgroundColor");
    // The colour input stays hidden until the disclosure is opened.
    QVERIFY(!colour->isVisible());
    disclosure->setFocus();
    // Space on the focused disclosure opens it and shows the colour input.
    QTest::keyClick(disclosure, Qt::Key_Space);
    QVERIFY(colour->isVisible());

    // Tab leads from the disclosure into the choices.
    QTest::keyClick(disclosure, Qt::Key_Tab);
    QTRY_VERIFY(colour->hasFocus());
    // Five hex digits are not yet a colour, so nothing is reported.
    QTest::keyClicks(colour, QStringLiteral("12345"));
    QVERIFY(chosen.isEmpty());  // not a colour yet
    // The sixth digit completes one, reported as "#123456" for the background variant.
    QTest::keyClicks(colour, QStringLiteral("6"));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.last().first, IconVariant::background);
    QCOMPARE(chosen.last().second, std::optional<std::string>("#123456"));

    auto* monochrome = child<QPushButton>(section, "chooseMonochrome");
    QCOMPARE(monochrome->accessibleName(), QStringLiteral("Monochrome image"));
    monochrome->setFocus();
    // Space on the button runs the injected picker, and its path is reported for the monochrome
    // variant.
    QTest::keyClick(monochrome, Qt::Key_Space);
    QCOMPARE(chosen.last().first, IconVariant::monochrome);
    QCOMPARE(chosen.last().second, std::optional<std::string>("/tmp/glyph.png"));

    // A rebuild with the monochrome variant set; the props between the preview path and the
    // variants are left empty.
    section.setProps({std::nullopt, std::nullopt, fs::path("/tmp/icon.png"), {}, nullptr, nullptr,
                      {.monochrome = std::string("/tmp/glyph.png")}});
    // The button shows only the file name of the chosen path.
    QCOMPARE(monochrome->text(), QStringLiteral("glyph.png"));
    auto* clear = child<QPushButton>(section, "clearMonochrome");
    QVERIFY(clear->isVisible());
    // Clearing reports the monochrome variant with no value.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(chosen.last().first, IconVariant::monochrome);
    QCOMPARE(chosen.last().second, std::nullopt);

    // Without a replacement the variants have nothing to go with.
    section.setProps({});
    // Default props have no preview path, so the whole variants group is disabled.
    QVERIFY(!child<QWidget>(section, "variants")->isEnabled());
}

// Creates the QApplication and runs every test slot of ControlsTest.
QTEST_MAIN(ControlsTest)
#include "controls_tests.moc"
