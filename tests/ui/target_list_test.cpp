// The list of embedded targets under the version fields: what it shows for
// targets in and out of step, and its one action, driven by real clicks.

#include "control_test_support.h"
#include "ui/target_list.h"
#include "ui/warning_mark.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace lockstep;
using namespace lockstep::testing;

class TargetListTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, so each test starts from the light palette whatever an
    // earlier test left set.
    void init() { QApplication::setPalette(lightPalette()); }

    void outOfStepLinesAreMarkedAndTheButtonBringsThemInStep();
    void inStepLinesOfferNoActionAndNoLinesHideTheList();
};

void TargetListTest::outOfStepLinesAreMarkedAndTheButtonBringsThemInStep()
{
    TargetList list;
    // Three lines on two platforms: only the first carries a reason text, so it alone is out of
    // step and should get a mark, and the platform split should give one caption for iOS and one
    // for macOS.
    list.setLines({{SupportedPlatform::ios, QStringLiteral("Widget com.example.app.Widget 1.0 (1)"),
                    QStringLiteral("version 1.0 (the app's 2.0.0)")},
                   {SupportedPlatform::ios, QStringLiteral("WatchApp com.example.app.watchkitapp 2.0.0 (7)"), {}},
                   {SupportedPlatform::macos, QStringLiteral("Widget com.example.app.Widget 2.0.0 (7)"), {}}});
    list.show();
    QVERIFY(list.isVisible());
    QCOMPARE(child<QLabel>(list, "iosTargets")->text(), QStringLiteral("iOS embedded targets"));
    QCOMPARE(child<QLabel>(list, "macosTargets")->text(), QStringLiteral("macOS embedded targets"));
    // An out-of-step line shows its description and its reason joined by ": ".
    QCOMPARE(child<QLabel>(list, "target0")->text(),
             QStringLiteral("Widget com.example.app.Widget 1.0 (1): version 1.0 (the app's 2.0.0)"));
    // A line with an empty reason shows the description alone.
    QCOMPARE(child<QLabel>(list, "target1")->text(), QStringLiteral("WatchApp com.example.app.watchkitapp 2.0.0 (7)"));
    QCOMPARE(child<WarningMark>(list, "targetMark0")->toolTip(), QStringLiteral("version 1.0 (the app's 2.0.0)"));
    // findChild is used here instead of the child helper because the mark is expected to be
    // absent.
    QVERIFY(!list.findChild<WarningMark*>(QStringLiteral("targetMark1")));

    auto* button = child<QPushButton>(list, "bringTargetsInStep");
    QVERIFY(button->isVisible());
    // The spy has to be attached before the click, or the emission would be missed.
    QSignalSpy asked(&list, &TargetList::bringInStepRequested);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(asked.count(), 1);
}

void TargetListTest::inStepLinesOfferNoActionAndNoLinesHideTheList()
{
    TargetList list;
    // One line with no reason, so nothing is out of step.
    list.setLines({{SupportedPlatform::ios, QStringLiteral("Widget com.example.app.Widget 2.0.0 (7)"), {}}});
    list.show();
    QVERIFY(list.isVisible());
    // With no out-of-step line the button still exists as a child but is hidden.
    QVERIFY(!child<QPushButton>(list, "bringTargetsInStep")->isVisible());
    // The lines are replaced, not added to.
    list.setLines({{SupportedPlatform::ios, QStringLiteral("Clip com.example.app.Clip 2.0.0 (7)"), {}}});
    // The new line is named target0 again, so numbering restarts with each setLines call.
    QCOMPARE(child<QLabel>(list, "target0")->text(), QStringLiteral("Clip com.example.app.Clip 2.0.0 (7)"));
    // findChildren counts hidden children too, so a label left over from the first call would make
    // this 3.
    QCOMPARE(list.findChildren<QLabel*>().size(), 2);  // the caption and the one line
    list.setLines({});
    // An empty set of lines hides the whole list even though show() was called on it.
    QVERIFY(!list.isVisible());
}

// QTEST_MAIN supplies a main that creates the QApplication the widgets and the palette call in
// init need.
QTEST_MAIN(TargetListTest)
#include "target_list_test.moc"
