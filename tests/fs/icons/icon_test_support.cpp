#include "icon_test_support.h"

#include <QtGui/QImageWriter>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

namespace lockstep::test {

TempProject::TempProject()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lockstep-icons-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    _dir = pattern;
}

TempProject::~TempProject()
{
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
}

void TempProject::write(std::string_view relative, std::string_view bytes) const
{
    const std::filesystem::path file = path(relative);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string TempProject::read(std::string_view relative) const
{
    return readBytes(path(relative));
}

std::map<std::string, std::string> TempProject::files() const
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(_dir)) {
        const std::string relative = std::filesystem::relative(entry.path(), _dir).generic_string();
        files[relative] = entry.is_regular_file() ? readBytes(entry.path()) : std::string("(folder)");
    }
    return files;
}

void TempProject::writeProject(bool android, bool ios) const
{
    write("pubspec.yaml", "name: demo\nversion: 1.0.0+1\n");
    if (android)
        write("android/app/src/main/AndroidManifest.xml", manifest);
    if (ios) {
        write("ios/Runner.xcodeproj/project.pbxproj", xcodeProject);
        std::filesystem::create_directories(path("ios/Runner/Assets.xcassets/AppIcon.appiconset"));
    }
}

void writeImage(const QImage& image, const std::filesystem::path& path, const char* format, int quality)
{
    QImageWriter writer(QString::fromStdString(path.string()), format);
    writer.setQuality(quality);
    if (!writer.write(image))
        throw std::runtime_error("cannot write " + path.string() + ": " + writer.errorString().toStdString());
}

std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace lockstep::test
