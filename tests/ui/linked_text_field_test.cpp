// The linked text field: one setting on two platforms, edited together or apart, driven as a user
// drives it: real key and mouse events, widgets found by objectName, outcomes read from signals.

#include "control_test_support.h"
#include "ui/field_input.h"
#include "ui/linked_text_field.h"
#include "ui/muted_icon_button.h"
#include "ui/single_text_field.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <chrono>
#include <filesystem>

using namespace lockstep;
using namespace lockstep::testing;
namespace fs = std::filesystem;

// Test class driven by Qt Test: each private slot is a test function, and a slot ending in _data
// supplies the rows that QFETCH reads in the test of the same name.
class LinkedTextFieldTest : public QObject {
    Q_OBJECT

private slots:
    // init runs before every test function and every data row, so each case starts from the light
    // palette; the palette colour comparisons in the read-only test depend on it.
    void init() { QApplication::setPalette(lightPalette()); }

    void linkedFieldStartsFromItsValues_data();
    void linkedFieldStartsFromItsValues();
    void linkedFieldReportsTextModeAndSide_data();
    void linkedFieldReportsTextModeAndSide();
    void linkedFieldKeepsItsModeAcrossRebuilds_data();
    void linkedFieldKeepsItsModeAcrossRebuilds();
    void linkedEditRebuiltIntoBothSidesKeepsTheCaret();
    void linkedToggleSwitchesModesWithoutReporting();
    void aSideThatCannotBeEditedIsReadOnlyWithItsReason();
};

// The expected mode is expanded exactly when the two values differ; two empty strings count as
// equal, so the last row starts linked like the first.
void LinkedTextFieldTest::linkedFieldStartsFromItsValues_data()
{
    QTest::addColumn<QString>("android");
    QTest::addColumn<QString>("ios");
    QTest::addColumn<bool>("expanded");

    QTest::newRow("equal values: linked") << "Lockstep"
                                          << "Lockstep" << false;
    QTest::newRow("different values: separate") << "Lockstep"
                                                << "LockStep" << true;
    QTest::newRow("one side empty: separate") << "Lockstep"
                                              << "" << true;
    QTest::newRow("both empty: linked") << ""
                                        << "" << false;
}

void LinkedTextFieldTest::linkedFieldStartsFromItsValues()
{
    QFETCH(QString, android);
    QFETCH(QString, ios);
    QFETCH(bool, expanded);

    LinkedTextField field;
    field.setProps(linkedProps(android, ios));
    field.show();
    // Visibility is only meaningful once the window is exposed, and the second input's visibility
    // is asserted below.
    QVERIFY(QTest::qWaitForWindowExposed(&field));

    // The static_cast assumes the inputs found by name are FieldInput objects; label() and its
    // caption are read through that type.
    auto* input1 = static_cast<FieldInput*>(input(field, "input1"));
    auto* input2 = static_cast<FieldInput*>(input(field, "input2"));
    auto* toggle = child<MutedIconButton>(field, "toggle");
    QCOMPARE(field.isExpanded(), expanded);
    QCOMPARE(input1->text(), android);
    QCOMPARE(input2->isVisible(), expanded);
    // Only in separate mode does the first input carry a label and a platform suffix in its
    // accessible name; linked, it stands for both platforms under the bare name.
    QCOMPARE(input1->label().has_value(), expanded);
    // The toggle shows the action it will take: chevron up to collapse while expanded, chevron
    // down to expand while linked.
    QCOMPARE(toggle->glyph(), expanded ? Glyph::chevronUp : Glyph::chevronDown);
    QCOMPARE(toggle->accessibleName(),
             expanded ? QStringLiteral("Collapse App Name") : QStringLiteral("Expand App Name"));
    QCOMPARE(input1->accessibleName(), expanded ? QStringLiteral("App Name (Android)") : QStringLiteral("App Name"));
    // The second input is shown only when expanded, so its text, caption and name are checked just
    // then.
    if (expanded) {
        QCOMPARE(input2->text(), ios);
        QCOMPARE(input2->label()->caption(), QStringLiteral("CFBundleDisplayName"));
        QCOMPARE(input2->accessibleName(), QStringLiteral("App Name (iOS)"));
    }
    QCOMPARE(child<QWidget>(field, "help")->accessibleName(), QStringLiteral("Help on App Name"));
}

// Android always holds "Name"; an iOS value of "Name" gives one linked input, "Other" gives two,
// and typing x at the end appends to whichever input is named.
void LinkedTextFieldTest::linkedFieldReportsTextModeAndSide_data()
{
    QTest::addColumn<QString>("ios");
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<SupportedPlatform>("platform");

    QTest::newRow("the one input, linked") << "Name"
                                           << "input1"
                                           << "Namex" << true << SupportedPlatform::android;
    QTest::newRow("first input, separate") << "Other"
                                           << "input1"
                                           << "Namex" << false << SupportedPlatform::android;
    QTest::newRow("second input, separate") << "Other"
                                            << "input2"
                                            << "Otherx" << false << SupportedPlatform::ios;
}

void LinkedTextFieldTest::linkedFieldReportsTextModeAndSide()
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
    // The spy is attached after setProps and show, so only the keystroke can be counted and
    // exactly one emission is expected.
    QSignalSpy changed(&field, &LinkedTextField::changed);

    QLineEdit* edit = input(field, qPrintable(inputName));
    // end(false) moves the caret to the end without selecting, so the X is appended: "Name"
    // becomes "Namex", "Other" becomes "Otherx".
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_X);

    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), text);
    QCOMPARE(changed.at(0).at(1).toBool(), linked);
    // The third signal argument holds a PlatformDataDescriptor inside the QVariant; constData
    // gives its raw storage, which is cast back and compared with the side the edited input
    // belongs to.
    const auto& descriptor = *static_cast<const PlatformDataDescriptor*>(changed.at(0).at(2).constData());
    QCOMPARE(descriptor,
             platform == SupportedPlatform::android ? props.sides[0].descriptor : props.sides[1].descriptor);
}

void LinkedTextFieldTest::linkedFieldKeepsItsModeAcrossRebuilds_data()
{
    QTest::addColumn<QString>("firstIos");
    QTest::addColumn<bool>("collapseFirst");
    QTest::addColumn<QString>("laterIos");
    QTest::addColumn<bool>("expanded");

    // A difference that arrives later (a file renamed by another program) is
    // shown, not hidden behind the one input.
    QTest::newRow("linked, then values differ") << "Name" << false << "Other" << true;
    // Once separate, the field stays separate even when later values agree, so the second row
    // expects expanded too.
    QTest::newRow("separate, then values agree") << "Other" << false << "Name" << true;
    // Collapsed by the user over differing values: rebuilds with those same
    // values (an edit elsewhere in the form) leave it collapsed.
    QTest::newRow("collapsed over a difference, same values") << "Other" << true << "Other" << false;
}

void LinkedTextFieldTest::linkedFieldKeepsItsModeAcrossRebuilds()
{
    QFETCH(QString, firstIos);
    QFETCH(bool, collapseFirst);
    QFETCH(QString, laterIos);
    QFETCH(bool, expanded);

    LinkedTextField field;
    field.setProps(linkedProps(QStringLiteral("Name"), firstIos));
    field.show();
    // The field starts expanded here because "Other" differs from "Name", so one click collapses
    // it.
    if (collapseFirst)
        QTest::mouseClick(child<QWidget>(field, "toggle"), Qt::LeftButton);
    // The same props are set twice: the mode must hold over a rebuild that changes nothing, not
    // only over the first one after a change.
    field.setProps(linkedProps(QStringLiteral("Name"), laterIos));
    field.setProps(linkedProps(QStringLiteral("Name"), laterIos));

    QCOMPARE(field.isExpanded(), expanded);
    // Collapsed over differing values, the one input shows none of them.
    const bool multiple = !expanded && laterIos != QStringLiteral("Name");
    QCOMPARE(input(field, "input1")->text(), multiple ? QString() : QStringLiteral("Name"));
    QCOMPARE(input(field, "input1")->placeholderText(), multiple ? QStringLiteral("Multiple values") : QString());
    QCOMPARE(child<QWidget>(field, "multipleValues")->isVisible(), multiple);
    // The second input holds its side's value whether or not it is shown.
    QCOMPARE(input(field, "input2")->text(), laterIos);
}

void LinkedTextFieldTest::linkedEditRebuiltIntoBothSidesKeepsTheCaret()
{
    LinkedTextField field;
    field.setProps(linkedProps(QStringLiteral("Lockstep"), QStringLiteral("Lockstep")));
    field.show();
    // The owner applies a linked edit to both sides and rebuilds, as the form does.
    connect(&field, &LinkedTextField::changed, &field, [&field](const QString& text, bool linked) {
        QVERIFY(linked);
        field.setProps(linkedProps(text, text));
    });
    QLineEdit* visible = input(field, "input1");
    // Position 4 falls between "Lock" and "step"; after typing "-" the rebuild must leave the
    // caret at 5, right after the dash, rather than moving it elsewhere.
    visible->setCursorPosition(4);
    QTest::keyClicks(visible, QStringLiteral("-"));

    QCOMPARE(visible->text(), QStringLiteral("Lock-step"));
    QCOMPARE(visible->cursorPosition(), 5);
    // Expanding shows the second input, which must already hold the linked edit written into both
    // sides.
    QTest::mouseClick(child<QWidget>(field, "toggle"), Qt::LeftButton);
    QCOMPARE(input(field, "input2")->text(), QStringLiteral("Lock-step"));
}

void LinkedTextFieldTest::linkedToggleSwitchesModesWithoutReporting()
{
    LinkedTextField field;
    // Differing values, so the field starts expanded and the first click collapses it.
    field.setProps(linkedProps(QStringLiteral("Name"), QStringLiteral("Other")));
    field.show();
    QSignalSpy changed(&field, &LinkedTextField::changed);
    QWidget* toggle = child<QWidget>(field, "toggle");

    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!field.isExpanded());
    QVERIFY(!input(field, "input2")->isVisible());
    // Collapsed over differing values, the single input is left empty rather than showing either
    // value.
    QCOMPARE(input(field, "input1")->text(), QString());

    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(field.isExpanded());
    QCOMPARE(input(field, "input1")->text(), QStringLiteral("Name"));
    QCOMPARE(input(field, "input2")->text(), QStringLiteral("Other"));
    QCOMPARE(changed.count(), 0);

    // Collapsed over differing values, typing asks first: declined, nothing
    // is reported and the values show each in its input again.
    QStringList asked;
    bool replace = false;
    // The callback gets the parent widget, a question and a detail, and its return value is the
    // decision; each call is recorded as question and detail joined by '|' so one string can be
    // searched for both.
    field.setConfirmReplace([&](QWidget*, const QString& question, const QString& detail) {
        asked << question + QLatin1Char('|') + detail;
        return replace;
    });
    // Collapse again before typing, since the decline above left the field expanded.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTest::keyClick(input(field, "input1"), Qt::Key_S);
    QCOMPARE(asked.size(), 1);
    // The prompt must name each current value with its platform.
    QVERIFY2(asked[0].contains(QStringLiteral("Android: Name")) && asked[0].contains(QStringLiteral("iOS: Other")),
             qPrintable(asked[0]));
    QCOMPARE(changed.count(), 0);
    QVERIFY(field.isExpanded());
    QCOMPARE(input(field, "input1")->text(), QStringLiteral("Name"));

    // Accepted: the typed text is meant for both platforms.
    replace = true;
    // Collapse again; the single input is empty, so the S keystroke yields exactly "s", reported
    // as linked.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTest::keyClick(input(field, "input1"), Qt::Key_S);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("s"));
    QCOMPARE(changed.at(0).at(1).toBool(), true);
}

void LinkedTextFieldTest::aSideThatCannotBeEditedIsReadOnlyWithItsReason()
{
    LinkedTextField field;
    LinkedTextField::Props props = linkedProps(QStringLiteral("@string/app_name"), QStringLiteral("@string/app_name"));
    // A non-empty readOnly string both marks the side as not editable and supplies the reason
    // shown; clearing it later restores editing.
    props.sides[0].readOnly = QStringLiteral("set by resValue in android/app/build.gradle");
    field.setProps(props);
    field.show();
    QSignalSpy changed(&field, &LinkedTextField::changed);

    // Separate from the start, so that the other side can be edited.
    QVERIFY(field.isExpanded());
    QVERIFY(input(field, "input1")->isReadOnly());
    QCOMPARE(input(field, "input1")->toolTip(), props.sides[0].readOnly);
    // The reason stands under the input, and the input looks read-only.
    QCOMPARE(child<QLabel>(*child<QWidget>(field, "field1"), "note")->text(), props.sides[0].readOnly);
    QVERIFY(child<QLabel>(*child<QWidget>(field, "field1"), "note")->isVisible());
    // A read-only input paints its Base with the window colour, while an editable one keeps the
    // Base colour, both taken from the palette set in init.
    QCOMPARE(input(field, "input1")->palette().color(QPalette::Base), field.palette().color(QPalette::Window));
    QCOMPARE(input(field, "input2")->palette().color(QPalette::Base), field.palette().color(QPalette::Base));
    // The keystroke into the read-only input reports nothing; the one into the editable input
    // reports once.
    QTest::keyClick(input(field, "input1"), Qt::Key_X);
    QCOMPARE(changed.count(), 0);
    QTest::keyClick(input(field, "input2"), Qt::Key_X);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!input(field, "input2")->isReadOnly());

    // Linked, the one input edits both sides: it cannot while one cannot.
    QTest::mouseClick(child<QWidget>(field, "toggle"), Qt::LeftButton);
    // After the toggle, input1 is the single linked input, read-only because side 0 still is.
    QVERIFY(input(field, "input1")->isReadOnly());
    props.sides[0].readOnly.clear();
    // Rebuilding with the reason cleared makes the linked input editable again and removes its
    // tooltip.
    field.setProps(props);
    QVERIFY(!input(field, "input1")->isReadOnly());
    QCOMPARE(input(field, "input1")->toolTip(), QString());
}

// QTEST_MAIN supplies main with a QApplication and runs every slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(LinkedTextFieldTest)
#include "linked_text_field_test.moc"
