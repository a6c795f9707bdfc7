// Prints how long opening a project takes, and opening, editing and saving
// one whose project.pbxproj is 5 MB. Medians over several runs.
#include "fs/access/text_file.h"
#include "large_pages.h"
#include "projects/project.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "sample_project.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace lockstep;
using lockstep::bench::makeProject;

namespace {

double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    lockstep::keepMemoryForReuse();
    QCoreApplication app(argc, argv);
    std::string pattern = (fs::temp_directory_path() / "lockstep-bench-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    const fs::path typical = root / "typical";
    const fs::path large = root / "large";
    makeProject(typical, 20 * 1024);
    makeProject(large, 5 * 1024 * 1024);
    const fs::path six = root / "six";
    makeProject(six, 20 * 1024);
    lockstep::bench::addDesktopPlatforms(six);

    const double open = medianMs(51, [&] { ValidProject::fromDir(typical.string()); });
    std::printf("open a typical project:                  %8.3f ms (median of 51)\n", open);

    const std::clock_t openClock = std::clock();
    const double openLarge = medianMs(21, [&] { ValidProject::fromDir(large.string()); });
    std::printf("open, 5 MB project.pbxproj:              %8.3f ms (median of 21; processor %.1f ms on average)\n",
                openLarge, static_cast<double>(std::clock() - openClock) * 1000.0 / CLOCKS_PER_SEC / 21);

    int round = 0;
    const double save = medianMs(21, [&] {
        auto project = ValidProject::fromDir(large.string());
        // Alternate, so that every save has something to write.
        const std::string id = (++round % 2) ? "com.example.store" : "com.example.shop";
        project = applyEdit(*project, ApplicationIdEdit{id, everyPlatform});
        project = applyEdit(*project, PubspecEdit{.versionNumber = std::to_string(round)});
        saveProject(*project);
    });
    std::printf("open, edit and save, 5 MB project.pbxproj: %6.3f ms (median of 21)\n", save);

    // The save alone: the plan and the transaction of a project already opened
    // and edited, as the window's save button runs them.
    // The processor time is printed too: on a machine others share, the wall
    // time says as much about them as about the save.
    std::vector<double> saves;
    std::vector<double> processor;
    for (int i = 0; i < 21; ++i) {
        auto opened = ValidProject::fromDir(large.string());
        const std::string id = (++round % 2) ? "com.example.store" : "com.example.shop";
        opened = applyEdit(*opened, ApplicationIdEdit{id, everyPlatform});
        opened = applyEdit(*opened, PubspecEdit{.versionNumber = std::to_string(round)});
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t startClock = std::clock();
        saveProject(*opened);
        processor.push_back(static_cast<double>(std::clock() - startClock) * 1000.0 / CLOCKS_PER_SEC);
        saves.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(saves.begin(), saves.end());
    std::sort(processor.begin(), processor.end());
    std::printf("save alone, 5 MB project.pbxproj:        %8.3f ms (median of 21; processor %.1f ms)\n",
                saves[saves.size() / 2], processor[processor.size() / 2]);

    // Measured after the saves: run before them, these opens left the process
    // in a state in which every later save of the large project took three
    // times its processor time: the C library handed the memory of each save
    // back to the system (keepMemoryForReuse, large_pages.h).
    const double openSix = medianMs(51, [&] {
        if (ValidProject::fromDir(six.string())->supportedPlatforms().size() != 6)
            std::abort();
    });
    std::printf("open a typical six-platform project:     %8.3f ms (median of 51)\n", openSix);

    auto project = ValidProject::fromDir(large.string());
    const int keystrokes = 1000;
    const double edits = medianMs(1, [&] {
        for (int i = 0; i < keystrokes; ++i) {
            project = applyEdit(*project, ApplicationIdEdit{"com.example.s" + std::to_string(i), everyPlatform});
            (void)project->problems();
        }
    });
    std::printf("edit and check one keystroke, 5 MB:      %8.4f ms (mean of %d)\n", edits / keystrokes, keystrokes);

    fs::remove_all(root);
    return 0;
}
