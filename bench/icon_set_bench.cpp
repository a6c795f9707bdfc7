// Prints how long the launcher icon set takes, and how much memory it needs
// at its peak, beside a floor measured in the same run: decoding, the
// resizes and libpng encoding (Paeth rows, zlib level 6) into memory, on one
// thread. Sources: 1024 x 1024 and 4096 x 4096, each as an RGBA PNG and as a
// JPEG, for the plain shape of a project (one Android icon, the iOS template
// set); and the richest shape the bench holds (an adaptive icon with a
// monochrome layer and a round icon of its own, an iOS set of 48 entries
// with dark and tinted variants) beside a floor making the same images.
//
// Every run is a child process of its own, so that its peak resident memory
// (getrusage of the child) is its own; floor and set take turns, and the
// figures are medians. Usage: icon_set_bench [runs] | --keep DIR
#include "fs/icons/image.h"
#include "fs/icons/launcher_icon_plan.h"
#include "fs/icons/launcher_icon_set.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using lockstep::Image;
namespace fs = std::filesystem;

constexpr int androidSizes[] = {48, 72, 96, 144, 192};
constexpr int iosSizes[] = {20, 40,  60,  29,  58, 87,  40, 80,  120, 50,  100,
                            57, 114, 120, 180, 72, 144, 76, 152, 167, 1024};

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// An icon-like picture of side x side: a lit gradient, a few soft shapes and
// a rounded square of opacity with soft edges; with `grain`, noise of up to
// that much on every sample, as a photograph has, which makes deflate work
// harder.
QImage iconPicture(int side, int grain)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 1024.0, side / 1024.0);
        QLinearGradient background(0, 0, 1024, 1024);
        background.setColorAt(0, QColor(32, 96, 200));
        background.setColorAt(1, QColor(240, 120, 60));
        QPainterPath rounded;
        rounded.addRoundedRect(40, 40, 944, 944, 200, 200);
        painter.fillPath(rounded, background);
        QRadialGradient glow(400, 380, 360);
        glow.setColorAt(0, QColor(255, 255, 230, 220));
        glow.setColorAt(1, QColor(255, 255, 230, 0));
        painter.setBrush(glow);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(400, 380), 360, 360);
        painter.setBrush(QColor(20, 30, 60, 180));
        painter.drawEllipse(QPointF(640, 660), 200, 140);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 24));
        painter.drawLine(200, 800, 820, 240);
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-grain, grain);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) == 0)
                continue;
            const int n = noise(random);
            line[x] = qRgba(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                            std::clamp(qBlue(p) + n, 0, 255), qAlpha(p));
        }
    }
    return image;
}

void writeFile(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFixtureProject(const fs::path& dir)
{
    writeFile(dir / "pubspec.yaml", "name: bench\nversion: 1.0.0+1\n");
    writeFile(dir / "android/app/src/main/AndroidManifest.xml",
              "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
              "    <application android:label=\"bench\" android:icon=\"@mipmap/ic_launcher\">\n"
              "    </application>\n"
              "</manifest>\n");
    writeFile(dir / "ios/Runner.xcodeproj/project.pbxproj",
              "/* Begin XCBuildConfiguration section */\n"
              "\t\t\tbaseConfigurationReference = 7AFA3C8E1D35360C0083082E /* Release.xcconfig */;\n"
              "\t\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = AppIcon;\n"
              "/* End XCBuildConfiguration section */\n");
    fs::create_directories(dir / "ios/Runner/Assets.xcassets/AppIcon.appiconset");
}

// The adaptive icon and the 48-entry iOS set of the richest projects.
void writeRichProject(const fs::path& dir)
{
    writeFile(dir / "pubspec.yaml", "name: bench\nversion: 1.0.0+1\n");
    writeFile(dir / "android/app/src/main/AndroidManifest.xml",
              "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
              "    <application android:label=\"bench\" android:icon=\"@mipmap/ic_launcher\"\n"
              "        android:roundIcon=\"@mipmap/ic_launcher_round\">\n"
              "    </application>\n"
              "</manifest>\n");
    const std::string definition = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                   "<adaptive-icon xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
                                   "    <background android:drawable=\"@color/ic_launcher_background\"/>\n"
                                   "    <foreground android:drawable=\"@mipmap/ic_launcher_foreground\"/>\n"
                                   "    <monochrome android:drawable=\"@mipmap/ic_launcher_monochrome\"/>\n"
                                   "</adaptive-icon>\n";
    writeFile(dir / "android/app/src/main/res/mipmap-anydpi-v26/ic_launcher.xml", definition);
    writeFile(dir / "android/app/src/main/res/mipmap-anydpi-v26/ic_launcher_round.xml", definition);
    writeFile(dir / "android/app/src/main/res/values/ic_launcher_background.xml",
              "<resources>\n    <color name=\"ic_launcher_background\">#FFFFFF</color>\n</resources>\n");
    writeFile(dir / "ios/Runner.xcodeproj/project.pbxproj",
              "/* Begin XCBuildConfiguration section */\n"
              "\t\t\tbaseConfigurationReference = 7AFA3C8E1D35360C0083082E /* Release.xcconfig */;\n"
              "\t\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = AppIcon;\n"
              "/* End XCBuildConfiguration section */\n");
    // Sixteen sizes, each plain, dark and tinted.
    const char* sizes[][3] = {
        {"20x20", "iphone", "2x"},       {"20x20", "iphone", "3x"},   {"29x29", "iphone", "2x"},
        {"29x29", "iphone", "3x"},       {"38x38", "iphone", "2x"},   {"38x38", "iphone", "3x"},
        {"40x40", "iphone", "2x"},       {"40x40", "iphone", "3x"},   {"60x60", "iphone", "2x"},
        {"60x60", "iphone", "3x"},       {"64x64", "iphone", "2x"},   {"68x68", "iphone", "2x"},
        {"76x76", "ipad", "2x"},         {"83.5x83.5", "ipad", "2x"}, {"1024x1024", "ios-marketing", "1x"},
        {"1024x1024", "universal", "1x"}};
    std::string json = "{\n  \"images\" : [\n";
    bool first = true;
    for (const char* appearance : {"", "dark", "tinted"}) {
        for (const auto& row : sizes) {
            json += first ? "" : ",\n";
            first = false;
            json += "    {\n";
            if (*appearance)
                json += std::string("      \"appearances\" : [ { \"appearance\" : \"luminosity\", \"value\" : \"") +
                        appearance + "\" } ],\n";
            json += std::string("      \"filename\" : \"icon-") + row[0] + "@" + row[2] + "-" + row[1] +
                    (*appearance ? std::string("-") + appearance : std::string()) + ".png\",\n";
            json += std::string("      \"idiom\" : \"") + row[1] + "\",\n      \"scale\" : \"" + row[2] +
                    "\",\n      \"size\" : \"" + row[0] + "\"\n    }";
        }
    }
    json += "\n  ],\n  \"info\" : {\n    \"author\" : \"xcode\",\n    \"version\" : 1\n  }\n}\n";
    writeFile(dir / "ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json", json);
}

void appendToString(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void flushNothing(png_structp)
{}

std::string libpngEncode(const Image& image)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "libpng failed\n");
        std::exit(1);
    }
    png_set_write_fn(png, &out, appendToString, flushNothing);
    const int colourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                               PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 colourTypes[image.channels() - 1], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(image.width()) * static_cast<size_t>(image.channels());
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.samples().data() + rowBytes * static_cast<size_t>(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The same work as the plain set's images, on one thread, with libpng.
size_t floorRun(const fs::path& source)
{
    size_t bytes = 0;
    const Image decoded = Image::decodeFile(source);
    for (int size : androidSizes)
        bytes += libpngEncode(decoded.resized(size, size)).size();
    const Image opaque = decoded.withoutAlpha({255, 255, 255});
    for (int size : iosSizes)
        bytes += libpngEncode(opaque.resized(size, size)).size();
    return bytes;
}

// The images a run of the rich shape made: side and channels of each, one
// a line, as the rich floor reads them.
std::string imageListOf(const fs::path& project, const std::vector<std::string>& files)
{
    std::string list;
    for (const std::string& file : files) {
        if (!file.ends_with(".png"))
            continue;
        const Image image = Image::decodeFile(project / file);
        list += std::to_string(image.width()) + " " + std::to_string(image.channels()) + "\n";
    }
    return list;
}

// The same images as the rich set, on one thread: each a resize of the
// decoded source (laid over white where the image has no alpha), with libpng.
size_t richFloorRun(const fs::path& source, const fs::path& list)
{
    size_t bytes = 0;
    const Image decoded = Image::decodeFile(source);
    std::istringstream lines(readFile(list));
    int side = 0;
    int channels = 0;
    std::shared_ptr<const Image> opaque;
    while (lines >> side >> channels) {
        const bool flatten = decoded.hasAlpha() && (channels == 1 || channels == 3);
        if (flatten && !opaque)
            opaque = std::make_shared<const Image>(decoded.withoutAlpha({255, 255, 255}));
        const Image& from = flatten ? *opaque : decoded;
        bytes += libpngEncode(from.width() == side && from.height() == side ? from : from.resized(side, side)).size();
    }
    return bytes;
}

// ---- one run in a child process ----

// The peak resident memory of this process so far, in MiB. After exec a
// process's getrusage peak still holds the parent's from before the exec,
// so Linux's own figure for this image is read where there is one.
double peakMiB()
{
#ifdef __linux__
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:"))
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
#endif
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
#ifdef __APPLE__
    return static_cast<double>(usage.ru_maxrss) / (1024.0 * 1024.0);
#else
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
}

// Runs `mode` in this process and prints its wall time, its processor time
// and the process's peak resident memory.
int childMain(const std::string& mode, const fs::path& project, const fs::path& source, const fs::path& list)
{
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (mode == "floor")
        floorRun(source);
    else if (mode == "rich-floor")
        richFloorRun(source, list);
    else if (mode == "set")
        lockstep::generateLauncherIconSet(project, source);
    else if (mode == "rich")
        lockstep::generateLauncherIconSet(project, lockstep::LauncherIconChoice{.image = source});
    else if (mode == "plan")
        lockstep::planLauncherIconSet(project, {.image = source},
                                      {lockstep::SupportedPlatform::android, lockstep::SupportedPlatform::ios});
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f %.6f %.3f\n", wall, cpuSeconds() - cpuStart, peakMiB());
    return 0;
}

struct Run {
    double wall = 0;
    double cpu = 0;
    double peakMiB = 0;
};

Run runChild(const std::string& self, const std::string& mode, const fs::path& project, const fs::path& source,
             const fs::path& list)
{
    int out[2];
    if (::pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string p = project.string();
        const std::string s = source.string();
        const std::string l = list.string();
        ::execl(self.c_str(), self.c_str(), "--child", mode.c_str(), p.c_str(), s.c_str(), l.c_str(),
                static_cast<char*>(nullptr));
        std::perror("exec");
        std::_Exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Run run;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lf %lf %lf", &run.wall, &run.cpu, &run.peakMiB) != 3) {
        std::fprintf(stderr, "a %s run failed\n", mode.c_str());
        std::exit(1);
    }
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The floor and the set take turns, so that both meet the same load from
// whatever else the machine is doing.
// The set is the whole replacement, files written (each flushed to disk);
// the plan makes the same files in memory only, as the floor does.
void measure(const std::string& self, int runs, const char* name, const std::string& floorMode,
             const std::string& setMode, const std::string& planMode, const fs::path& project, const fs::path& source,
             const fs::path& list, double idlePeakMiB)
{
    struct Series {
        std::vector<double> wall, cpu, peak;
        void add(const Run& run)
        {
            wall.push_back(run.wall);
            cpu.push_back(run.cpu);
            peak.push_back(run.peakMiB);
        }
    };
    Series floor, set, plan;
    for (int i = 0; i < runs; ++i) {
        floor.add(runChild(self, floorMode, project, source, list));
        set.add(runChild(self, setMode, project, source, list));
        plan.add(runChild(self, planMode, project, source, list));
    }
    const double fw = median(floor.wall), fp = median(floor.peak);
    std::printf("%s\n", name);
    auto line = [&](const char* what, const Series& series) {
        const double w = median(series.wall), p = median(series.peak);
        std::printf("  %-6s %7.1f ms (processor %7.1f ms)  peak %6.1f MiB (%6.1f above idle)  time %.2f  peak %.2f\n",
                    what, w * 1000, median(series.cpu) * 1000, p, p - idlePeakMiB, w / fw, p / fp);
    };
    line("floor", floor);
    line("set", set);
    line("plan", plan);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string self = fs::canonical("/proc/self/exe").string();
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return childMain(argv[2], argv[3], argv[4], argv[5]);
    // --keep DIR: the projects and sources are made in DIR and left there,
    // for a profiler to run the children on.
    const bool keep = argc == 3 && std::strcmp(argv[1], "--keep") == 0;
    const int runs = argc == 2 ? std::max(1, std::atoi(argv[1])) : 7;

    std::string pattern = (fs::temp_directory_path() / "lockstep-icon-bench-XXXXXX").string();
    if (keep) {
        pattern = argv[2];
        fs::create_directories(pattern);
    } else if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    const fs::path plain = dir / "project";
    const fs::path rich = dir / "rich";
    writeFixtureProject(plain);
    writeRichProject(rich);

    struct Source {
        const char* name;
        fs::path path;
    };
    std::vector<Source> sources;
    for (const int side : {1024, 4096}) {
        const QImage picture = iconPicture(side, 3);
        const std::string stem = "source-" + std::to_string(side);
        const fs::path png = dir / (stem + ".png");
        const fs::path jpeg = dir / (stem + ".jpg");
        QImageWriter pngWriter(QString::fromStdString(png.string()), "png");
        QImageWriter jpegWriter(QString::fromStdString(jpeg.string()), "jpeg");
        jpegWriter.setQuality(90);
        if (!pngWriter.write(picture) || !jpegWriter.write(picture.convertToFormat(QImage::Format_RGB32))) {
            std::fprintf(stderr, "cannot write the sources\n");
            return 1;
        }
        sources.push_back({side == 1024 ? "1024 x 1024 RGBA PNG" : "4096 x 4096 RGBA PNG", png});
        sources.push_back({side == 1024 ? "1024 x 1024 JPEG" : "4096 x 4096 JPEG", jpeg});
    }

    // What the rich shape makes, for its floor to make the same.
    const fs::path list = dir / "rich-images.txt";
    const lockstep::LauncherIconOutcome outcome =
        lockstep::generateLauncherIconSet(rich, lockstep::LauncherIconChoice{.image = sources[0].path});
    writeFile(list, imageListOf(rich, outcome.files));

    if (keep)
        return 0;
    const Run idle = runChild(self, "idle", plain, sources[0].path, list);
    std::printf("launcher icon set, medians of %d interleaved runs, each in a process of its own; "
                "floor: decode, the resizes, libpng (Paeth, level 6), one thread; idle run's peak %.1f MiB\n",
                runs, idle.peakMiB);
    for (const Source& source : sources)
        measure(self, runs, source.name, "floor", "set", "plan", plain, source.path, list, idle.peakMiB);
    const std::string listed = readFile(list);
    const std::string richName = "richest shape (" + std::to_string(std::count(listed.begin(), listed.end(), '\n')) +
                                 " images), 1024 x 1024 RGBA PNG";
    measure(self, runs, richName.c_str(), "rich-floor", "rich", "plan", rich, sources[0].path, list, idle.peakMiB);

    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
