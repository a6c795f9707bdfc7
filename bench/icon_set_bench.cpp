// Prints how long the launcher icon set takes from a 1024 x 1024 RGBA PNG
// and from a 1024 x 1024 JPEG, written into a fixture project in a temporary
// folder, beside a floor measured in the same run: decoding, the 26 resizes
// and libpng encoding (Paeth rows, zlib level 6) into memory, on one thread.
// Then the same for a project shaped like the richest real ones: an adaptive
// icon with a monochrome layer and a round icon of its own, and an iOS set
// of 48 entries with dark and tinted variants; its floor does the same
// decode, one resize per image written and level-6 deflate, on one thread.
// Figures are medians of several runs.

#include "fs/icons/image.h"
#include "fs/icons/launcher_icon_set.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <png.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using lockstep::Image;
namespace fs = std::filesystem;

constexpr int runs = 11;
constexpr int androidSizes[] = {48, 72, 96, 144, 192};
constexpr int iosSizes[] = {20, 40, 60, 29, 58, 87, 40, 80, 120, 50, 100, 57, 114, 120, 180, 72, 144, 76, 152, 167, 1024};

struct Timing {
    double median = 0;
    double best = 0;
};

Timing timingOf(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    return {seconds[seconds.size() / 2], seconds.front()};
}

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall time of one run of `work`; its processor time, on all threads, is added to `cpu`.
double secondsFor(const std::function<void()>& work, double& cpu)
{
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += cpuSeconds() - cpuStart;
    return wall;
}

// An icon-like picture: a lit gradient, a few soft shapes and a rounded
// square of opacity with soft edges; with `grain`, noise of up to that much
// on every sample, as a photograph has, which makes deflate work harder.
QImage iconPicture(int grain)
{
    QImage image(1024, 1024, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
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

void appendToString(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void flushNothing(png_structp) {}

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

// The same work as the set's images, on one thread, with libpng.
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

size_t setBytes(const fs::path& project)
{
    size_t bytes = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(project)) {
        if (entry.is_regular_file() && entry.path().extension() == ".png")
            bytes += entry.file_size();
    }
    return bytes;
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
    const std::string definition =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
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
    const char* sizes[][3] = {{"20x20", "iphone", "2x"},  {"20x20", "iphone", "3x"},   {"29x29", "iphone", "2x"},
                              {"29x29", "iphone", "3x"},  {"38x38", "iphone", "2x"},   {"38x38", "iphone", "3x"},
                              {"40x40", "iphone", "2x"},  {"40x40", "iphone", "3x"},   {"60x60", "iphone", "2x"},
                              {"60x60", "iphone", "3x"},  {"64x64", "iphone", "2x"},   {"68x68", "iphone", "2x"},
                              {"76x76", "ipad", "2x"},    {"83.5x83.5", "ipad", "2x"}, {"1024x1024", "ios-marketing", "1x"},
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

// The edge of every PNG that a run wrote into the project.
std::vector<int> writtenSizes(const fs::path& project)
{
    std::vector<int> sizes;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(project)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        unsigned char header[24] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        sizes.push_back(int(header[16]) << 24 | int(header[17]) << 16 | int(header[18]) << 8 | int(header[19]));
    }
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}

// One decode, one resize per image written and libpng at level 6, on one thread.
size_t richFloorRun(const fs::path& source, const std::vector<int>& sizes)
{
    size_t bytes = 0;
    const Image decoded = Image::decodeFile(source);
    for (int size : sizes)
        bytes += libpngEncode(decoded.resized(size, size)).size();
    return bytes;
}

void measureRich(const fs::path& dir, const fs::path& source)
{
    const fs::path project = dir / "rich";
    writeRichProject(project);
    const lockstep::LauncherIconChoice choice{.image = source, .monochromeImage = source, .darkImage = source};
    lockstep::generateLauncherIconSet(project, choice);
    const std::vector<int> sizes = writtenSizes(project);
    size_t floorBytes = 0;
    std::vector<double> floorSeconds;
    std::vector<double> setSeconds;
    std::vector<double> planSeconds;
    double floorCpu = 0;
    double setCpu = 0;
    double planCpu = 0;
    for (int i = 0; i < runs; ++i) {
        floorSeconds.push_back(secondsFor([&] { floorBytes = richFloorRun(source, sizes); }, floorCpu));
        setSeconds.push_back(secondsFor([&] { lockstep::generateLauncherIconSet(project, choice); }, setCpu));
        planSeconds.push_back(secondsFor(
            [&] {
                lockstep::planLauncherIconSet(project, choice, {lockstep::SupportedPlatform::android,
                                                                lockstep::SupportedPlatform::ios});
            },
            planCpu));
    }
    const Timing floor = timingOf(floorSeconds);
    const Timing set = timingOf(setSeconds);
    const Timing plan = timingOf(planSeconds);
    std::printf("richest project shape, 1024 x 1024 RGBA PNG (%zu images)\n"
                "  whole set %6.1f ms (best %6.1f; processor %6.1f ms)\n"
                "  plan only %6.1f ms (best %6.1f; processor %6.1f ms)\n"
                "  floor     %6.1f ms (best %6.1f; processor %6.1f ms; %4zu KB)\n"
                "  ratio %.2f (plan only %.2f)\n",
                sizes.size(), set.median * 1000, set.best * 1000, setCpu / runs * 1000, plan.median * 1000,
                plan.best * 1000, planCpu / runs * 1000, floor.median * 1000, floor.best * 1000, floorCpu / runs * 1000,
                floorBytes / 1024, set.median / floor.median, plan.median / floor.median);
}

// The floor and the set take turns, so that both meet the same load from
// whatever else the machine is doing.
void measure(const char* name, const fs::path& project, const fs::path& source)
{
    size_t floorBytes = 0;
    std::vector<double> floorSeconds;
    std::vector<double> setSeconds;
    double floorCpu = 0;
    double setCpu = 0;
    for (int i = 0; i < runs; ++i) {
        floorSeconds.push_back(secondsFor([&] { floorBytes = floorRun(source); }, floorCpu));
        setSeconds.push_back(secondsFor([&] { lockstep::generateLauncherIconSet(project, source); }, setCpu));
    }
    const Timing floor = timingOf(floorSeconds);
    const Timing set = timingOf(setSeconds);
    std::printf("%s\n  whole set %6.1f ms (best %6.1f; processor %6.1f ms; %4zu KB written)\n"
                "  floor     %6.1f ms (best %6.1f; processor %6.1f ms; %4zu KB)\n"
                "  ratio %.2f (best to best %.2f)\n",
                name, set.median * 1000, set.best * 1000, setCpu / runs * 1000, setBytes(project) / 1024,
                floor.median * 1000, floor.best * 1000, floorCpu / runs * 1000, floorBytes / 1024,
                set.median / floor.median, set.best / floor.best);
}

}  // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "lockstep-icon-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    writeFixtureProject(dir / "project");

    std::printf("launcher icon set, median of %d runs; floor: decode, 26 resizes, libpng (Paeth, level 6), one thread\n",
                runs);
    for (const int grain : {0, 3}) {
        const QImage picture = iconPicture(grain);
        QImageWriter png(QString::fromStdString((dir / "source.png").string()), "png");
        QImageWriter jpeg(QString::fromStdString((dir / "source.jpg").string()), "jpeg");
        jpeg.setQuality(90);
        if (!png.write(picture) || !jpeg.write(picture.convertToFormat(QImage::Format_RGB32))) {
            std::fprintf(stderr, "cannot write the sources\n");
            return 1;
        }
        const std::string kind = grain ? ", grain" : ", smooth";
        measure(("1024 x 1024 RGBA PNG" + kind).c_str(), dir / "project", dir / "source.png");
        measure(("1024 x 1024 JPEG" + kind).c_str(), dir / "project", dir / "source.jpg");
        if (grain)
            measureRich(dir, dir / "source.png");
    }

    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
