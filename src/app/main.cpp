// The desktop app: one window, one project list, driven by user events.
#include "large_pages.h"
#include "projects/available_projects.h"
#include "projects/recent_projects.h"
#include "ui/main_window.h"
#include "ui/window_chrome.h"
#include "version.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QSettings>

int main(int argc, char** argv)
{
    lockstep::keepMemoryForReuse();
    QApplication app(argc, argv);
    // Names the settings file in the platform's usual place, once for the run.
    QApplication::setOrganizationName(QStringLiteral("Lockstep"));
    QApplication::setApplicationName(QStringLiteral("Lockstep"));
    QApplication::setApplicationVersion(QString::fromUtf8(lockstep::appVersion));
    // The installed desktop entry and icon are named after the app's id.
    QApplication::setDesktopFileName(QStringLiteral("dev.lockstep.Lockstep"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dev.lockstep.Lockstep")));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    lockstep::AvailableProjects projects;
    lockstep::RecentProjects recent(std::make_unique<QSettings>());
    lockstep::MainWindow window(projects);
    window.setRecentProjects(&recent);
    window.setWindowTitle(QStringLiteral("Lockstep"));
    window.resize(920, 680);
    lockstep::applyWindowChrome(&window);
    window.show();

    // The projects of the last run come back in their order, then the folders
    // named on the command line, as if picked one after the other; one the
    // last run already holds is selected, not opened twice. They may finish
    // loading after the window shows.
    std::vector<std::string> folders;
    for (const QString& argument : QApplication::arguments().mid(1))
        folders.push_back(argument.toStdString());
    window.startUp(std::move(folders));
    return QApplication::exec();
}
