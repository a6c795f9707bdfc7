/*
 * Helpers for the icon tests: a scratch project holding the smallest manifest and Xcode project,
 * image files written through Qt, whole-file reads, and a PNG built by hand. blankPng assembles
 * its PNG from chunks that appendChunk frames with a length and a CRC, after compressing all-zero
 * rows with libdeflate.
 */
#include "icon_test_support.h"

#include <QtGui/QImageWriter>

#include <libdeflate.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>
#include <vector>

namespace lockstep::test {

namespace {

// Most significant byte first, the byte order PNG uses for lengths, sizes and CRCs.
void appendBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift));
}

void appendChunk(std::string& out, const char* type, const std::string& data)
{
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    // The CRC covers the four-byte type and the data but not the length, so both are joined before
    // it is computed.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    appendBigEndian(out, libdeflate_crc32(0, typed.data(), typed.size()));
}

}  // namespace

void TempProject::writeProject(bool android, bool ios) const
{
    write("pubspec.yaml", "name: demo\nversion: 1.0.0+1\n");
    if (android)
        write("android/app/src/main/AndroidManifest.xml", manifest);
    if (ios) {
        write("ios/Runner.xcodeproj/project.pbxproj", xcodeProject);
        // The icon set folder is made empty, with no Contents.json, so tests can supply their own.
        std::filesystem::create_directories(path("ios/Runner/Assets.xcassets/AppIcon.appiconset"));
    }
}

void writeImage(const QImage& image, const std::filesystem::path& path, const char* format, int quality)
{
    QImageWriter writer(QString::fromStdString(path.string()), format);
    // A quality of -1 leaves the format's default in place.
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

namespace lockstep::test {

std::string blankPng(uint32_t width, uint32_t height)
{
    std::string header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header += std::string("\x01\x00\x00\x00\x00", 5);  // depth 1, grey, deflate, filter 0, no interlace
    // Each row is one filter byte (0, none) plus width bits rounded up to whole bytes; e.g. width
    // 20000 gives 2500 + 1 = 2501 bytes per row.
    const std::vector<uint8_t> rows(static_cast<size_t>(height) * ((width + 7) / 8 + 1), 0);
    // Level 1 is enough, since rows of zeros compress to almost nothing at any level.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
    std::string data(libdeflate_zlib_compress_bound(compressor, rows.size()), '\0');
    // The buffer is sized to the compressor's bound, then cut to the bytes actually written.
    data.resize(libdeflate_zlib_compress(compressor, rows.data(), rows.size(), data.data(), data.size()));
    libdeflate_free_compressor(compressor);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", "");
    return png;
}

}  // namespace lockstep::test
