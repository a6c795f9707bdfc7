// The single text field and the input rules every field shares, driven as a user drives it: real key
// and mouse events, widgets found by objectName, outcomes read from signals.

#include "control_test_support.h"
#include "ui/appearance.h"
#include "ui/field_input.h"
#include "ui/linked_text_field.h"
#include "ui/single_text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>

using namespace lockstep;
using namespace lockstep::testing;
namespace fs = std::filesystem;

class SingleTextFieldTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QApplication::setPalette(lightPalette()); }

    void userChangesAreReportedOnceWithTheWholeText_data();
    void userChangesAreReportedOnceWithTheWholeText();
    void valuesSetByTheOwnerAreNeverReported_data();
    void valuesSetByTheOwnerAreNeverReported();
    void replacingTheTextKeepsTheCaretOnlyWhenEqual();
    void labelSitsAtTheLeadingEdgeInTheDimmedColourOfTheAppearance();
    void problemReasonShowsUnderItsInput();
};

void SingleTextFieldTest::userChangesAreReportedOnceWithTheWholeText_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<QStringList>("reports");

    using K = QKeySequence;
    const int end = 5;  // the field holds "1.0.0"
    QTest::newRow("one character") << end << "1" << QList<K>{} << QStringList{"1.0.01"};
    QTest::newRow("characters in the middle") << 1 << "ab" << QList<K>{} << QStringList{"1a.0.0", "1ab.0.0"};
    QTest::newRow("backspace") << end << "" << QList<K>{K(Qt::Key_Backspace)} << QStringList{"1.0."};
    QTest::newRow("delete") << 0 << "" << QList<K>{K(Qt::Key_Delete)} << QStringList{".0.0"};
    QTest::newRow("cut") << end << "" << QList<K>{K(K::SelectAll), K(K::Cut)} << QStringList{""};
    QTest::newRow("paste") << end << "" << QList<K>{K(K::Paste)} << QStringList{"1.0.0-b"};
    // Undo, redo and Escape belong to the form's history of the whole project.
    QTest::newRow("undo, redo and escape are the form's")
        << end << "9" << QList<K>{K(K::Undo), K(K::Redo), K(Qt::Key_Escape)} << QStringList{"1.0.09"};
    QTest::newRow("caret and selection moves")
        << end << "" << QList<K>{K(Qt::Key_Left), K(Qt::SHIFT | Qt::Key_Left), K(Qt::Key_Home), K(K::SelectAll)}
        << QStringList{};
    QTest::newRow("backspace at the start") << 0 << "" << QList<K>{K(Qt::Key_Backspace)} << QStringList{};
    QTest::newRow("return") << end << "" << QList<K>{K(Qt::Key_Return), K(Qt::Key_Enter)} << QStringList{};
    QTest::newRow("leaving with tab") << end << "" << QList<K>{K(Qt::Key_Tab)} << QStringList{};
}

void SingleTextFieldTest::userChangesAreReportedOnceWithTheWholeText()
{
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(QStringList, reports);

    QWidget window;
    auto* field = new SingleTextField(&window);
    auto* next = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(next);
    field->setProps({QStringLiteral("1.0.0"), std::nullopt, {}});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::clipboard()->setText(QStringLiteral("-b"));

    QSignalSpy changed(field, &SingleTextField::changed);
    QLineEdit* edit = field->input();
    edit->setFocus();
    edit->setCursorPosition(caret);
    QTest::keyClicks(edit, typed);
    for (const QKeySequence& key : keys)
        QTest::keySequence(edit, key);

    QStringList reported;
    for (const QList<QVariant>& report : changed)
        reported << report.at(0).toString();
    QCOMPARE(reported, reports);
    QCOMPARE(field->text(), reports.isEmpty() ? QStringLiteral("1.0.0") : reports.last());
}

void SingleTextFieldTest::valuesSetByTheOwnerAreNeverReported_data()
{
    QTest::addColumn<bool>("rebuildLater");
    // The form rebuilds from each edit: at once, or in a later turn of the event loop.
    QTest::newRow("rebuilt at once") << false;
    QTest::newRow("rebuilt in a later turn") << true;
}

void SingleTextFieldTest::valuesSetByTheOwnerAreNeverReported()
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
    for (const QChar c : QStringLiteral("23")) {
        QTest::keyClicks(edit, QString(c));
        QCoreApplication::processEvents();
    }
    QCOMPARE(changed.count(), 2);
    QCOMPARE(field.text(), QStringLiteral("123.0"));
    QCOMPARE(edit->cursorPosition(), 3);

    // A value from elsewhere (another input, a save) while the input has focus.
    field.setValue(QStringLiteral("2.0"));
    QCoreApplication::processEvents();
    QCOMPARE(field.text(), QStringLiteral("2.0"));
    QCOMPARE(changed.count(), 2);
}

void SingleTextFieldTest::replacingTheTextKeepsTheCaretOnlyWhenEqual()
{
    SingleTextField field;
    field.setProps({QStringLiteral("1.2.3"), std::nullopt, {}});
    QLineEdit* edit = field.input();
    edit->setSelection(1, 3);  // ".2." with the caret after it

    field.setProps({QStringLiteral("1.2.3"), std::nullopt, {}});
    QCOMPARE(edit->selectedText(), QStringLiteral(".2."));
    QCOMPARE(edit->cursorPosition(), 4);

    // A new text in an input the user is not in shows its start.
    field.setValue(QStringLiteral("1.2"));
    QCOMPARE(edit->text(), QStringLiteral("1.2"));
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(edit->cursorPosition(), 0);
}

void SingleTextFieldTest::labelSitsAtTheLeadingEdgeInTheDimmedColourOfTheAppearance()
{
    QWidget window;
    auto* plain = new SingleTextField(&window);
    auto* labelled = new SingleTextField(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(plain);
    layout->addWidget(labelled);
    window.resize(400, 100);
    plain->setProps({QStringLiteral("12"), std::nullopt, {}});
    const PlatformLabel label = PlatformLabel::forPlatform(SupportedPlatform::android, QStringLiteral("versionCode"));
    labelled->setProps({QStringLiteral("12"), label, {}});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Text starts at the leading edge without a label, and after the whole label with one.
    plain->input()->setCursorPosition(0);
    labelled->input()->setCursorPosition(0);
    QVERIFY(caretLeft(plain->input()) < 10);
    QVERIFY(caretLeft(labelled->input()) > label.width(labelled->input()->font()));

    // The mark is painted in the dimmed colour of the light appearance, then
    // in that of the dark one once the appearance has switched, without any rebuild.
    const QRect mark(5, 4, 16, labelled->input()->height() - 8);
    const int inLight = extremeLightness(labelled->input()->grab().toImage(), mark, false);
    const int light = dimmedColor(labelled->input()->palette()).lightness();
    QVERIFY2(qAbs(inLight - light) <= 8, qPrintable(QString::number(inLight)));
    QApplication::setPalette(darkPalette());
    QCoreApplication::processEvents();
    const int inDark = extremeLightness(labelled->input()->grab().toImage(), mark, true);
    const int dark = dimmedColor(labelled->input()->palette()).lightness();
    QVERIFY2(dark > 128 && qAbs(inDark - dark) <= 8, qPrintable(QString::number(inDark)));
}

void SingleTextFieldTest::problemReasonShowsUnderItsInput()
{
    SingleTextField field;
    field.setProps({QString(), std::nullopt, QStringLiteral("cannot be empty")});
    field.show();
    auto* reason = child<QLabel>(field, "problem");
    QVERIFY(reason->isVisible());
    QCOMPARE(reason->text(), QStringLiteral("cannot be empty"));
    QVERIFY(reason->geometry().top() >= field.input()->geometry().bottom());
    QVERIFY(static_cast<FieldInput*>(field.input())->isMarked());
    QCOMPARE(field.input()->accessibleDescription(), QStringLiteral("cannot be empty"));

    field.setProps({QStringLiteral("x"), std::nullopt, {}});
    QVERIFY(!reason->isVisible());
    QVERIFY(!static_cast<FieldInput*>(field.input())->isMarked());

    // A linked field shows a problem of either side on its one input, and each
    // side's own under its input once expanded.
    LinkedTextField linked;
    LinkedTextField::Props props = linkedProps(QStringLiteral("a"), QStringLiteral("a"));
    props.sides[1].problem = QStringLiteral("not valid on iOS");
    linked.setProps(props);
    linked.show();
    auto* field1 = child<SingleTextField>(linked, "field1");
    auto* field2 = child<SingleTextField>(linked, "field2");
    QCOMPARE(field1->problem(), QStringLiteral("not valid on iOS"));
    QTest::mouseClick(child<QWidget>(linked, "toggle"), Qt::LeftButton);
    QCOMPARE(field1->problem(), QString());
    QCOMPARE(field2->problem(), QStringLiteral("not valid on iOS"));
}

QTEST_MAIN(SingleTextFieldTest)
#include "single_text_field_test.moc"
