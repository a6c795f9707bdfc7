// Prints the desktop app's figures: a keystroke in the form of a project whose
// project.pbxproj is 5 MB (the edit, the notification and the redraw), the
// time from process start to the first window shown while 3 and 20 projects
// are remembered from the last run, and the resident memory once they are all
// open. Runs on the offscreen platform.
#include "projects/available_projects.h"
#include "projects/recent_projects.h"
#include "sample_project.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace lockstep;
using lockstep::bench::makeProject;

namespace {

// Nanoseconds on CLOCK_MONOTONIC, the clock shared by the parent and the start-up child, so a
// child's "shown" stamp can be subtracted from the parent's start stamp.
long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

long residentKb()
{
    // The VmRSS line reads like "VmRSS:    51234 kB"; stol skips the spaces after the
    // six-character prefix and stops at " kB", so the result is in kB; -1 if no such line is
    // found.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    }
    return -1;
}

// Runs events in slices of at most 10 ms until `done` holds, with no time limit.
void waitFor(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int keystrokes(const fs::path& root)
{
    // 5 MiB is the size passed for the project file the keystroke figure names.
    makeProject(root / "large", 5 * 1024 * 1024);
    AvailableProjects projects;
    MainWindow window(projects);
    window.resize(900, 700);
    window.show();
    window.openFolders({(root / "large").string()});
    auto* sidebar = window.findChild<QListWidget*>();
    // The sidebar holds one row beyond the opened projects, so two rows with row 1 selected means
    // the project's pane is showing.
    waitFor([&] { return sidebar->count() == 2 && window.selectedIndex() == 1; });
    QLineEdit* input = nullptr;
    for (QLineEdit* edit : window.findChild<QStackedWidget*>()->currentWidget()->findChildren<QLineEdit*>()) {
        if (edit->accessibleName() == QStringLiteral("App ID"))
            input = edit;
    }
    input->setFocus();
    input->end(false);

    // The listener is added only after the project is open, so only notifications caused by
    // keystrokes are counted.
    int notified = 0;
    QObject counter;
    projects.listen(&counter, [&](const ProjectList&) { ++notified; });
    std::vector<double> ms;
    for (int i = 0; i < 1000; ++i) {
        const int before = notified;
        const auto start = std::chrono::steady_clock::now();
        // Cycles through a to z, so i = 27 types 'b'.
        QTest::keyClick(input, static_cast<char>('a' + i % 26));
        // Waiting for a new notification puts the edit and its notification inside the timing; the
        // processEvents after it lets the redraw land inside it too.
        waitFor([&] { return notified > before; });
        QCoreApplication::processEvents();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // With 1000 sorted times, index 989 (the 990th value) is the 99th percentile, so this printout
    // depends on the loop running exactly 1000 times.
    std::sort(ms.begin(), ms.end());
    std::printf("keystroke, 5 MB project.pbxproj:  mean %.3f ms, 99th percentile %.3f ms (1000 keystrokes)\n",
                std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size(), ms[989]);
    return 0;
}

std::unique_ptr<QSettings> settingsAt(const fs::path& file)
{
    return std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat);
}

// The child of the start-up measure: starts as the app does, with the
// projects remembered in `settings`, says when the first window is painted,
// then waits for every project and says how much memory is resident with
// each pane drawn once.
int startupChild(const QString& settings, int count)
{
    RecentProjects recent(settingsAt(settings.toStdString()));
    AvailableProjects projects;
    MainWindow window(projects);
    window.setRecentProjects(&recent);
    window.resize(900, 700);
    // Prints the monotonic time once, on the first Paint event, and returns false so the paint
    // still happens.
    struct FirstPaint : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !seen) {
                seen = true;
                std::printf("shown %lld\n", monotonicNs());
                std::fflush(stdout);
            }
            return false;
        }
    } firstPaint;
    // Installed before show() so the first paint cannot be missed.
    window.installEventFilter(&firstPaint);
    window.show();
    window.reopenRemembered();
    auto* sidebar = window.findChild<QListWidget*>();
    // Waits for both the first paint and all `count` projects plus the extra sidebar row.
    waitFor([&] { return firstPaint.seen && sidebar->count() == count + 1; });
    // Selecting every project draws each pane once before memory is read.
    for (int i = 1; i <= count; ++i) {
        window.select(i);
        QCoreApplication::processEvents();
    }
    std::printf("rss %ld\n", residentKb());
    return 0;
}

int startup(const fs::path& root, const char* self, int count)
{
    QStringList folders;
    for (int i = 0; i < count; ++i) {
        const fs::path folder = root / ("p" + std::to_string(i)) / "app";
        makeProject(folder, 20 * 1024);
        folders << QString::fromStdString(folder.string());
    }
    const fs::path settings = root / ("settings-" + std::to_string(count) + ".ini");
    // A temporary, so it is destroyed at the end of this statement, before any child reads the
    // settings file.
    RecentProjects(settingsAt(settings)).setOpenFolders(folders);

    std::vector<double> shown;
    std::vector<long> rss;
    // Nine children; when all report, the median is the fifth sorted value (index 4).
    for (int run = 0; run < 9; ++run) {
        QProcess child;
        // Taken before the child is started, so the figure includes process creation.
        const long long start = monotonicNs();
        child.start(QString::fromLocal8Bit(self),
                    QStringList{QStringLiteral("--startup-child"), QString::fromStdString(settings.string()),
                                QString::number(count)});
        child.waitForFinished(60000);
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("shown "))
                shown.push_back((line.mid(6).toLongLong() - start) / 1e6);
            else if (line.startsWith("rss "))
                rss.push_back(line.mid(4).toLong());
        }
    }
    std::sort(shown.begin(), shown.end());
    std::sort(rss.begin(), rss.end());
    if (shown.empty() || rss.empty()) {
        std::printf("start-up: the child did not report\n");
        return 1;
    }
    std::printf("process start to first window shown, %2d projects remembered: %.1f ms (median of %zu)\n", count,
                shown[shown.size() / 2], shown.size());
    std::printf("resident memory, %2d projects open:                         %.1f MB (median of %zu)\n", count,
                rss[rss.size() / 2] / 1024.0, rss.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, since the platform is chosen then; a started child
    // inherits it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    // The same binary, started again by startup(), runs only the child part.
    if (args.size() > 1 && args[1] == QStringLiteral("--startup-child"))
        return startupChild(args.value(2), args.value(3).toInt());

    std::string pattern = (fs::temp_directory_path() / "lockstep-bench-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    // Bitwise OR, unlike ||, runs all three measures and is nonzero if any one fails.
    const int status = keystrokes(root) | startup(root, argv[0], 3) | startup(root, argv[0], 20);
    fs::remove_all(root);
    return status;
}
