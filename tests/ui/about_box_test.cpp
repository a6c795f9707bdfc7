// Help > About Lockstep opens a box that names the version set in the build.
#include "ui/about_box.h"

#include <QAction>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    // The action is found by objectName and must carry AboutRole. Triggering it must show a box
    // parented under the window, whose text joins the literal with LOCKSTEP_EXPECTED_VERSION at
    // compile time.
    void theHelpMenuOpensTheAboutBoxWithTheVersion()
    {
        QWidget window;
        QMenuBar* bar = lockstep::menuBarWithAbout(&window);
        auto* about = bar->findChild<QAction*>(QStringLiteral("aboutLockstep"));
        QVERIFY(about);
        QCOMPARE(about->menuRole(), QAction::AboutRole);
        about->trigger();
        auto* box = window.findChild<QMessageBox*>(QStringLiteral("aboutBox"));
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("Lockstep " LOCKSTEP_EXPECTED_VERSION));
        // Closes the box so it does not stay open after the test.
        box->close();
    }
};

// Supplies main, which creates the application and runs every private slot.
QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
