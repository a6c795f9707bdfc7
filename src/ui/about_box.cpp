/*
 * Builds the Help menu whose About action opens a non-blocking About box. The menu bar helper
 * creates a bar and hands it to addHelpMenu, and the triggered action calls showAboutBox with the
 * window as parent.
 */
#include "ui/about_box.h"

#include "version.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace lockstep {

QMenuBar* menuBarWithAbout(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    addHelpMenu(bar, window);
    return bar;
}

void addHelpMenu(QMenuBar* bar, QWidget* window)
{
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    QAction* about = help->addAction(QStringLiteral("&About Lockstep"));
    about->setObjectName(QStringLiteral("aboutLockstep"));
    // Marking the action with the About role lets Qt place it under the platform's own About
    // entry.
    about->setMenuRole(QAction::AboutRole);
    // The window is the connection's context, so the connection ends when the window is destroyed.
    QObject::connect(about, &QAction::triggered, window, [window] { showAboutBox(window); });
}

QMessageBox* showAboutBox(QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("aboutBox"));
    // The box deletes itself when closed, so the returned pointer must not be used after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("About Lockstep"));
    // A box without a parent shows no icon, because it gets an empty pixmap.
    box->setIconPixmap(parent ? parent->windowIcon().pixmap(64, 64) : QPixmap());
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Lockstep %1").arg(QString::fromUtf8(appVersion)));
    box->setInformativeText(QStringLiteral("Keeps a mobile app's name, application id, versions and launcher icon "
                                           "in step across platforms.\n\nBuilt with Qt %1.")
                                .arg(QString::fromUtf8(QT_VERSION_STR)));
    box->setStandardButtons(QMessageBox::Close);
    // open() shows the box window-modal and returns at once, unlike exec().
    box->open();
    return box;
}

}  // namespace lockstep
