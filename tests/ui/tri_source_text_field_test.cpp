// The version field: the pubspec input and the two platform inputs, driven as a user drives it: real
// key and mouse events, widgets found by objectName, outcomes read from signals.

#include "control_test_support.h"
#include "ui/field_input.h"
#include "ui/glyph.h"
#include "ui/muted_icon_button.h"
#include "ui/tri_source_text_field.h"

#include <QApplication>
#include <QSignalSpy>
#include <chrono>
#include <filesystem>

using namespace lockstep;
using namespace lockstep::testing;
namespace fs = std::filesystem;

namespace {

// Gives the "Visible version" field a fixed pubspec value of 1.0.0 and two platforms, Android
// under versionName and iOS under CFBundleShortVersionString; std::nullopt for a platform means
// its value is absent, which the field shows as empty text.
TriSourceTextField::Props versionProps(bool ownPlatformValues, std::optional<QString> android = QStringLiteral("1.0.0"),
                                       std::optional<QString> ios = QStringLiteral("1.0.0"))
{
    return {
        .ownPlatformValues = ownPlatformValues,
        .title = QStringLiteral("Visible version"),
        .pubspecValue = QStringLiteral("1.0.0"),
        .platforms = {
            {.platform = SupportedPlatform::android, .key = QStringLiteral("versionName"), .value = std::move(android)},
            {.platform = SupportedPlatform::ios,
             .key = QStringLiteral("CFBundleShortVersionString"),
             .value = std::move(ios)}}};
}

}  // namespace

class TriSourceTextFieldTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, so each starts from the light palette.
    void init() { QApplication::setPalette(lightPalette()); }

    void versionFieldStartsFromOwnPlatformValues_data();
    void versionFieldStartsFromOwnPlatformValues();
    void warningMarkFollowsEveryRebuildButTheStateDoesNot_data();
    void warningMarkFollowsEveryRebuildButTheStateDoesNot();
    void eachVersionInputReportsThroughItsOwnSignal_data();
    void eachVersionInputReportsThroughItsOwnSignal();
    void platformInputsAreMadeAnewOnExpanding();
    void aReadOnlyPlatformInputTakesNoTypingAndSaysWhy();
};

void TriSourceTextFieldTest::versionFieldStartsFromOwnPlatformValues_data()
{
    QTest::addColumn<bool>("ownPlatformValues");
    // Each row is one starting value of ownPlatformValues; collapsed state and the warning mark
    // are expected to follow it.
    QTest::newRow("from the pubspec: collapsed, no mark") << false;
    QTest::newRow("not from the pubspec: expanded, marked") << true;
}

void TriSourceTextFieldTest::versionFieldStartsFromOwnPlatformValues()
{
    QFETCH(bool, ownPlatformValues);

    TriSourceTextField field;
    // Android gets a value unlike the pubspec and iOS none, so the expanded inputs must show their
    // own values and not copies of 1.0.0.
    field.setProps(versionProps(ownPlatformValues, QStringLiteral("flutterVersionName"), std::nullopt));
    field.show();

    // The first setProps decides the initial expansion from ownPlatformValues.
    QCOMPARE(field.isExpanded(), ownPlatformValues);
    QCOMPARE(input(field, "pubspecInput")->text(), QStringLiteral("1.0.0"));
    QCOMPARE(input(field, "pubspecInput")->accessibleName(), QStringLiteral("Visible version"));
    QCOMPARE(child<QWidget>(field, "warning")->isVisible(), ownPlatformValues);
    auto* toggle = child<MutedIconButton>(field, "toggle");
    // Glyph and accessible name both follow expansion: chevronUp with "Collapse …" when expanded,
    // chevronDown with "Expand …" when collapsed.
    QCOMPARE(toggle->glyph(), ownPlatformValues ? Glyph::chevronUp : Glyph::chevronDown);
    QCOMPARE(toggle->accessibleName(),
             ownPlatformValues ? QStringLiteral("Collapse Visible version") : QStringLiteral("Expand Visible version"));

    // A cast of a null pointer stays null, so the checks below also hold in the collapsed row,
    // where the platform inputs do not exist at all.
    auto* android = static_cast<FieldInput*>(input(field, "androidInput"));
    auto* ios = static_cast<FieldInput*>(input(field, "iosInput"));
    QCOMPARE(android != nullptr, ownPlatformValues);
    QCOMPARE(ios != nullptr, ownPlatformValues);
    if (ownPlatformValues) {
        QCOMPARE(android->text(), QStringLiteral("flutterVersionName"));
        QCOMPARE(ios->text(), QString());  // absent
        // Each label shows the platform's key, while the accessible name adds the platform in
        // parentheses to the title.
        QCOMPARE(android->label()->caption(), QStringLiteral("versionName"));
        QCOMPARE(ios->label()->caption(), QStringLiteral("CFBundleShortVersionString"));
        QCOMPARE(android->accessibleName(), QStringLiteral("Visible version (Android)"));
        QCOMPARE(ios->accessibleName(), QStringLiteral("Visible version (iOS)"));
        // The Android field must sit below the pubspec field; this relies on show() having laid
        // the field out.
        QVERIFY(child<QWidget>(field, "androidField")->geometry().top() >
                child<QWidget>(field, "pubspecField")->geometry().bottom());
    }
}

void TriSourceTextFieldTest::warningMarkFollowsEveryRebuildButTheStateDoesNot_data()
{
    // Columns: ownPlatformValues of the first props, whether the toggle is clicked once, and
    // ownPlatformValues of the second props.
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("toggled");
    QTest::addColumn<bool>("later");

    // Here first is false, so the field starts collapsed and stays so without a click, yet the
    // mark shows because later is true.
    QTest::newRow("turns true while collapsed") << false << false << true;
    QTest::newRow("turns true while expanded by hand") << false << true << true;
    QTest::newRow("turns false while expanded") << true << false << false;
    QTest::newRow("stays true after collapsing") << true << true << true;
}

void TriSourceTextFieldTest::warningMarkFollowsEveryRebuildButTheStateDoesNot()
{
    QFETCH(bool, first);
    QFETCH(bool, toggled);
    QFETCH(bool, later);

    TriSourceTextField field;
    field.setProps(versionProps(first));
    field.show();
    if (toggled)
        QTest::mouseClick(child<QWidget>(field, "toggle"), Qt::LeftButton);
    // The second setProps updates the mark but keeps the expansion that the first setProps and the
    // click left.
    field.setProps(versionProps(later));

    // Expansion is the first state flipped by each click, so first != toggled; for true and true
    // it comes out collapsed.
    QCOMPARE(field.isExpanded(), first != toggled);
    QCOMPARE(input(field, "androidInput") != nullptr, first != toggled);
    QCOMPARE(child<QWidget>(field, "warning")->isVisible(), later);
}

void TriSourceTextFieldTest::eachVersionInputReportsThroughItsOwnSignal_data()
{
    QTest::addColumn<QString>("inputName");
    // The code picks which signal should carry the edit and, for platforms, which platform it
    // names.
    QTest::addColumn<int>("reporting");  // 0 pubspec, 1 Android, 2 iOS

    QTest::newRow("pubspec") << "pubspecInput" << 0;
    QTest::newRow("Android") << "androidInput" << 1;
    QTest::newRow("iOS") << "iosInput" << 2;
}

void TriSourceTextFieldTest::eachVersionInputReportsThroughItsOwnSignal()
{
    QFETCH(QString, inputName);
    QFETCH(int, reporting);

    TriSourceTextField field;
    // ownPlatformValues is true, so the field starts expanded and all three inputs exist.
    field.setProps(versionProps(true));
    QSignalSpy pubspec(&field, &TriSourceTextField::pubspecChanged);
    QSignalSpy platforms(&field, &TriSourceTextField::platformChanged);

    QLineEdit* edit = input(field, qPrintable(inputName));
    // Moves the cursor to the end without selecting, so the typed 1 is appended to 1.0.0 instead
    // of replacing it.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_1);

    // Exactly one of the two signals fires, once: the pubspec input reports through
    // pubspecChanged, either platform input through platformChanged.
    QCOMPARE(pubspec.count(), reporting == 0 ? 1 : 0);
    QCOMPARE(platforms.count(), reporting == 0 ? 0 : 1);
    const QList<QVariant> reported = reporting == 0 ? pubspec.at(0) : platforms.at(0);
    // The new text is the last argument of either signal; for platformChanged the first argument
    // names the platform.
    QCOMPARE(reported.last().toString(), QStringLiteral("1.0.01"));
    if (reporting)
        QCOMPARE(reported.at(0).value<SupportedPlatform>(),
                 reporting == 1 ? SupportedPlatform::android : SupportedPlatform::ios);
}

void TriSourceTextFieldTest::platformInputsAreMadeAnewOnExpanding()
{
    TriSourceTextField field;
    field.setProps(versionProps(true));
    field.show();
    // Edits the Android input so the test can tell a kept input from a rebuilt one.
    QTest::keyClicks(input(field, "androidInput"), QStringLiteral("-rc"));
    QWidget* toggle = child<QWidget>(field, "toggle");

    // Collapsing deletes both platform inputs, and new props arrive while none exist.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(input(field, "androidInput") == nullptr);
    QVERIFY(input(field, "iosInput") == nullptr);
    field.setProps(versionProps(true, QStringLiteral("2.0.0"), std::nullopt));

    // The toggle pointer taken before is still valid here, unlike the input pointers.
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Expanding builds fresh inputs from the latest props: 2.0.0 instead of the typed 1.0.0-rc,
    // empty iOS text, and no undo history.
    QCOMPARE(input(field, "androidInput")->text(), QStringLiteral("2.0.0"));
    QCOMPARE(input(field, "iosInput")->text(), QString());
    QVERIFY(!input(field, "androidInput")->isUndoAvailable());
}

// The read-only test is defined after the moc include, but it is declared as a private slot in the
// class, so QTEST_MAIN still runs it.
QTEST_MAIN(TriSourceTextFieldTest)
#include "tri_source_text_field_test.moc"

void TriSourceTextFieldTest::aReadOnlyPlatformInputTakesNoTypingAndSaysWhy()
{
    TriSourceTextField field;
    TriSourceTextField::Props props = versionProps(true, std::nullopt);
    // A non-empty readOnly text makes the platform read-only and also serves as its tooltip; the
    // Android value is left absent.
    props.platforms[0].readOnly =
        QStringLiteral("Android could not be read: android/app/build.gradle: versionCode not found");
    field.setProps(props);
    QSignalSpy android(&field, &TriSourceTextField::platformChanged);

    // Qualified because the local variable named input hides the helper of the same name.
    QLineEdit* input = lockstep::testing::input(field, "androidInput");
    QVERIFY(input->isReadOnly());
    // A key press on a read-only input neither changes its text nor emits platformChanged.
    QTest::keyClick(input, Qt::Key_1);
    QCOMPARE(android.count(), 0);
    QCOMPARE(input->text(), QString());
    QCOMPARE(input->toolTip(), props.platforms[0].readOnly);

    // Read again, the platform takes typing once more.
    props.platforms[0].readOnly.clear();
    // The same input object survives this setProps, since the pointer taken earlier is reused, and
    // the cleared readOnly text makes it editable again.
    field.setProps(props);
    QVERIFY(!input->isReadOnly());
    QTest::keyClick(input, Qt::Key_1);
    // Once editable, one key press emits exactly one platformChanged.
    QCOMPARE(android.count(), 1);
}
