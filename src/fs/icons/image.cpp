#include "fs/icons/image.h"

#include "error.h"
#include "fs/access/text_file.h"
#include "fs/icons/png_decoder.h"
#include "fs/icons/png_encoder.h"
#include "large_pages.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtGui/QImageIOHandler>
#include <QtGui/QImageReader>
#include <QtGui/QRgb>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace lockstep {

namespace {

[[noreturn]] void failDecoding(std::string_view sourceName, std::string_view reason)
{
    std::string message = "cannot decode ";
    message.append(sourceName).append(": ").append(reason);
    throw Error(message);
}

std::string sizeText(qint64 width, qint64 height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// Refuses sizes that would make decoding a danger to the process, whatever
// the file claims to hold.
void checkDecodableSize(qint64 width, qint64 height, std::string_view sourceName)
{
    if (width > Image::maximumSide || height > Image::maximumSide) {
        failDecoding(sourceName, "the image is " + sizeText(width, height) + ", more than " +
                                     std::to_string(Image::maximumSide) + " on a side");
    }
    // Every decoded image is held with four bytes a pixel at most, and once
    // more as QImage's own buffer; the reader's allocation limit is in MiB.
    const qint64 limitMiB = QImageReader::allocationLimit();
    if (limitMiB > 0 && width * height * 4 > limitMiB * 1024 * 1024) {
        failDecoding(sourceName, "the image is " + sizeText(width, height) + ", more than the " +
                                     std::to_string(limitMiB) + " MiB that may be decoded");
    }
}

// The span of source indices [first, last) that target index i covers when
// `sourceSize` source pixels are spread over `targetSize` target pixels; at
// least one source pixel.
struct Span {
    int first = 0;
    int last = 0;
};

std::vector<Span> boxSpans(int sourceSize, int targetSize)
{
    std::vector<Span> spans(static_cast<size_t>(targetSize));
    for (int i = 0; i < targetSize; ++i) {
        const int first = static_cast<int>(static_cast<int64_t>(i) * sourceSize / targetSize);
        const int last = static_cast<int>(static_cast<int64_t>(i + 1) * sourceSize / targetSize);
        spans[static_cast<size_t>(i)] = {first, std::max(last, first + 1)};
    }
    return spans;
}

uint64_t widestSpan(const std::vector<Span>& spans)
{
    uint64_t widest = 0;
    for (const Span span : spans)
        widest = std::max<uint64_t>(widest, static_cast<uint64_t>(span.last - span.first));
    return widest;
}

struct BoxPass {
    const uint8_t* source;
    size_t sourceRow;  // bytes
    size_t channels;
    const std::vector<Span>& columns;
    const std::vector<Span>& rows;
    uint8_t* target;
    size_t targetRow;  // bytes
};

// Each target pixel is the rounded mean of its box of source pixels: the
// rows of the box are summed first, into `RowSum`s, then its columns, into
// a `Sum`; the caller picks types that the box cannot overflow.
template <typename RowSum, typename Sum>
void boxAverage(const BoxPass& pass)
{
    std::vector<RowSum> rowSums(pass.sourceRow);
    const size_t channels = pass.channels;
    for (size_t y = 0; y < pass.rows.size(); ++y) {
        const Span rowSpan = pass.rows[y];
        std::fill(rowSums.begin(), rowSums.end(), RowSum{0});
        for (int sy = rowSpan.first; sy < rowSpan.last; ++sy) {
            const uint8_t* line = pass.source + pass.sourceRow * static_cast<size_t>(sy);
            for (size_t i = 0; i < pass.sourceRow; ++i)
                rowSums[i] = static_cast<RowSum>(rowSums[i] + line[i]);
        }
        uint8_t* target = pass.target + pass.targetRow * y;
        const Sum spanRows = static_cast<Sum>(rowSpan.last - rowSpan.first);
        for (size_t x = 0; x < pass.columns.size(); ++x) {
            const Span columnSpan = pass.columns[x];
            const Sum count = spanRows * static_cast<Sum>(columnSpan.last - columnSpan.first);
            for (size_t c = 0; c < channels; ++c) {
                Sum sum = 0;
                for (int sx = columnSpan.first; sx < columnSpan.last; ++sx)
                    sum += rowSums[static_cast<size_t>(sx) * channels + c];
                target[x * channels + c] = static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }
}

// A bilinear sample position: the two source indices and the weight of the
// second, in 1/256.
struct Tap {
    int first = 0;
    int second = 0;
    uint32_t weight = 0;
};

std::vector<Tap> bilinearTaps(int sourceSize, int targetSize)
{
    std::vector<Tap> taps(static_cast<size_t>(targetSize));
    for (int i = 0; i < targetSize; ++i) {
        // Pixel centres are aligned: (i + 0.5) * source / target - 0.5, in 1/256.
        int64_t position = ((2 * static_cast<int64_t>(i) + 1) * sourceSize * 256) / (2 * targetSize) - 128;
        position = std::max<int64_t>(position, 0);
        Tap tap;
        tap.first = static_cast<int>(position >> 8);
        tap.weight = static_cast<uint32_t>(position & 0xFF);
        if (tap.first >= sourceSize - 1) {
            tap.first = sourceSize - 1;
            tap.weight = 0;
        }
        tap.second = std::min(tap.first + 1, sourceSize - 1);
        taps[static_cast<size_t>(i)] = tap;
    }
    return taps;
}

// The common decodes (8-bit RGB or RGBA PNG, JPEG, grey) written by the
// reader straight into the buffer that the image keeps, and brought to its
// layout there: a large source is held once, not once by the reader and once
// more by the image. Returns nothing where the reader's format or an
// orientation to apply asks for a conversion; `decoded` then holds what the
// reader made, if it has read already.
std::optional<Image> decodeInPlace(QImageReader& reader, QSize announced, QImage& decoded, std::string_view sourceName)
{
    const QImage::Format format = reader.imageFormat();
    const bool known =
        format == QImage::Format_ARGB32 || format == QImage::Format_RGB32 || format == QImage::Format_Grayscale8;
    if (!known || !announced.isValid() || announced.isEmpty() ||
        reader.transformation() != QImageIOHandler::TransformationNone)
        return std::nullopt;
    const size_t width = static_cast<size_t>(announced.width());
    const size_t height = static_cast<size_t>(announced.height());
    const size_t depth = format == QImage::Format_Grayscale8 ? 1 : 4;
    std::vector<uint8_t> samples;
    try {
        samples.reserve(width * height * depth);
        adviseLargePages(samples.data(), samples.capacity());
        samples.resize(width * height * depth);
    } catch (const std::bad_alloc&) {
        failDecoding(sourceName, "not enough memory to decode the image");
    }
    {
        QImage target(samples.data(), announced.width(), announced.height(), static_cast<qsizetype>(width * depth),
                      format);
        if (!reader.read(&target) || target.isNull())
            failDecoding(sourceName, reader.errorString().toStdString());
        if (target.constBits() != samples.data()) {
            // The reader made an image of its own: take that one.
            decoded = std::move(target);
            return std::nullopt;
        }
        if (target.format() != format || target.size() != announced) {
            decoded = target.copy();
            return std::nullopt;
        }
    }
    if (depth == 1)
        return Image(announced.width(), announced.height(), 1, std::move(samples));
    uint8_t* bytes = samples.data();
    const size_t pixels = width * height;
    if (format == QImage::Format_ARGB32) {
        for (size_t i = 0; i < pixels; ++i) {
            uint8_t* p = bytes + 4 * i;
            QRgb value;
            std::memcpy(&value, p, 4);
            p[0] = static_cast<uint8_t>(qRed(value));
            p[1] = static_cast<uint8_t>(qGreen(value));
            p[2] = static_cast<uint8_t>(qBlue(value));
            p[3] = static_cast<uint8_t>(qAlpha(value));
        }
        return Image(announced.width(), announced.height(), 4, std::move(samples));
    }
    // RGB32 to RGB: each pixel moves down, never over one not yet read.
    for (size_t i = 0; i < pixels; ++i) {
        QRgb value;
        std::memcpy(&value, bytes + 4 * i, 4);
        uint8_t* to = bytes + 3 * i;
        to[0] = static_cast<uint8_t>(qRed(value));
        to[1] = static_cast<uint8_t>(qGreen(value));
        to[2] = static_cast<uint8_t>(qBlue(value));
    }
    samples.resize(pixels * 3);
    return Image(announced.width(), announced.height(), 3, std::move(samples));
}

}  // namespace

Image::Image(int width, int height, int channels, std::vector<uint8_t> samples)
    : _width(width)
    , _height(height)
    , _channels(channels)
    , _samples(std::move(samples))
{
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4 ||
        _samples.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels))
        throw Error("an image needs width x height x channels samples");
}

const uint8_t* Image::pixel(int x, int y) const
{
    return _samples.data() + (static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) *
                                 static_cast<size_t>(_channels);
}

Image Image::decodeFile(const std::filesystem::path& path)
{
    const std::string name = path.string();
    const std::string bytes = readFile({}, name, {.maxSize = fileSizeLimit});
    return decode(bytes, name);
}

void Image::checkFile(const std::filesystem::path& path)
{
    const std::string name = path.string();
    const std::string bytes = readFile({}, name, {.maxSize = fileSizeLimit});
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        failDecoding(name, "not an image in a known format");
    const QSize announced = reader.size();
    if (announced.isValid())
        checkDecodableSize(announced.width(), announced.height(), name);
}

Image Image::decode(std::string_view bytes, std::string_view sourceName)
{
    // Most sources are plain PNGs, read here in about a third of the general
    // reader's time; anything else, or anything amiss, goes to the reader.
    const qint64 limitMiB = QImageReader::allocationLimit();
    const size_t largestImage = limitMiB > 0 ? static_cast<size_t>(limitMiB) << 20 : SIZE_MAX;
    if (std::optional<Image> plain = decodePlainPng(bytes, largestImage))
        return std::move(*plain);

    // The reader sees the caller's bytes in place: no copy.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        failDecoding(sourceName, "not an image in a known format");

    const QSize announced = reader.size();
    if (announced.isValid())
        checkDecodableSize(announced.width(), announced.height(), sourceName);

    QImage decoded;
    if (std::optional<Image> direct = decodeInPlace(reader, announced, decoded, sourceName))
        return std::move(*direct);
    if (decoded.isNull() && (!reader.read(&decoded) || decoded.isNull()))
        failDecoding(sourceName, reader.errorString().toStdString());
    checkDecodableSize(decoded.width(), decoded.height(), sourceName);

    int channels = 3;
    QImage::Format format = QImage::Format_RGB888;
    const QImage::Format source = decoded.format();
    if (decoded.hasAlphaChannel()) {
        channels = 4;
        format = QImage::Format_RGBA8888;
    } else if (source == QImage::Format_Grayscale8 || source == QImage::Format_Grayscale16 ||
               ((source == QImage::Format_Indexed8 || source == QImage::Format_Mono ||
                 source == QImage::Format_MonoLSB) &&
                decoded.isGrayscale())) {
        channels = 1;
        format = QImage::Format_Grayscale8;
    }
    // In place where the depth allows it, which it does for the common
    // 32-bit decodes.
    decoded.convertTo(format);
    const QImage& converted = decoded;
    if (converted.isNull() || converted.format() != format)
        failDecoding(sourceName, "not enough memory to decode the image");

    const int width = converted.width();
    const int height = converted.height();
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    std::vector<uint8_t> samples;
    samples.reserve(rowBytes * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        samples.insert(samples.end(), converted.constScanLine(y), converted.constScanLine(y) + rowBytes);
    return Image(width, height, channels, std::move(samples));
}

Image Image::resized(int width, int height) const
{
    if (width <= 0 || height <= 0)
        throw Error("an image cannot be resized to " + sizeText(width, height));
    if (width == _width && height == _height)
        return *this;

    const size_t channels = static_cast<size_t>(_channels);
    const size_t sourceRow = static_cast<size_t>(_width) * channels;
    const size_t targetRow = static_cast<size_t>(width) * channels;
    std::vector<uint8_t> out(targetRow * static_cast<size_t>(height));

    if (_width >= width) {
        // Box averaging, with the narrowest sums that no box can overflow.
        const std::vector<Span> columns = boxSpans(_width, width);
        const std::vector<Span> rows = boxSpans(_height, height);
        const uint64_t tallest = widestSpan(rows);
        const uint64_t largestBox = widestSpan(columns) * tallest;
        const BoxPass pass{_samples.data(), sourceRow, channels, columns, rows, out.data(), targetRow};
        if (tallest <= UINT16_MAX / 255 && largestBox <= UINT32_MAX / 255)
            boxAverage<uint16_t, uint32_t>(pass);
        else if (largestBox <= UINT32_MAX / 255)
            boxAverage<uint32_t, uint32_t>(pass);
        else
            boxAverage<uint32_t, uint64_t>(pass);
    } else {
        const std::vector<Tap> columns = bilinearTaps(_width, width);
        const std::vector<Tap> rows = bilinearTaps(_height, height);
        for (int y = 0; y < height; ++y) {
            const Tap rowTap = rows[static_cast<size_t>(y)];
            const uint8_t* upper = _samples.data() + sourceRow * static_cast<size_t>(rowTap.first);
            const uint8_t* lower = _samples.data() + sourceRow * static_cast<size_t>(rowTap.second);
            const uint32_t wy = rowTap.weight;
            uint8_t* target = out.data() + targetRow * static_cast<size_t>(y);
            for (int x = 0; x < width; ++x) {
                const Tap columnTap = columns[static_cast<size_t>(x)];
                const size_t left = static_cast<size_t>(columnTap.first) * channels;
                const size_t right = static_cast<size_t>(columnTap.second) * channels;
                const uint32_t wx = columnTap.weight;
                for (size_t c = 0; c < channels; ++c) {
                    const uint32_t top = upper[left + c] * (256 - wx) + upper[right + c] * wx;
                    const uint32_t bottom = lower[left + c] * (256 - wx) + lower[right + c] * wx;
                    const uint32_t value = top * (256 - wy) + bottom * wy;
                    target[static_cast<size_t>(x) * channels + c] = static_cast<uint8_t>((value + 32768) >> 16);
                }
            }
        }
    }
    return Image(width, height, _channels, std::move(out));
}

Image Image::withoutAlpha(Rgb background) const
{
    if (!hasAlpha())
        return *this;
    const bool greyBackground = background.red == background.green && background.green == background.blue;
    const size_t inChannels = static_cast<size_t>(_channels);
    const size_t outChannels = _channels == 4 || !greyBackground ? 3 : 1;
    const uint32_t backdrop[3] = {background.red, background.green, background.blue};

    const size_t pixels = static_cast<size_t>(_width) * static_cast<size_t>(_height);
    // x / 255 == (x * 0x8081) >> 23 for every x up to 255 * 255.
    auto over = [](uint32_t alpha, uint32_t colour, uint32_t behind) {
        return static_cast<uint8_t>(alpha == 0 ? behind : ((alpha * colour + (255 - alpha) * behind) * 0x8081u) >> 23);
    };
    std::vector<uint8_t> out(pixels * outChannels);
    const uint8_t* in = _samples.data();
    uint8_t* to = out.data();
    if (inChannels == 4) {
        // RGBA, by far the common case, on its own for speed.
        for (size_t p = 0; p < pixels; ++p, in += 4, to += 3) {
            to[0] = over(in[3], in[0], backdrop[0]);
            to[1] = over(in[3], in[1], backdrop[1]);
            to[2] = over(in[3], in[2], backdrop[2]);
        }
    } else {
        for (size_t p = 0; p < pixels; ++p, in += 2, to += outChannels) {
            for (size_t c = 0; c < outChannels; ++c)
                to[c] = over(in[1], in[0], backdrop[c]);
        }
    }
    return Image(_width, _height, static_cast<int>(outChannels), std::move(out));
}

std::string Image::encodePng() const
{
    PngEncoder encoder(*this);
    for (size_t i = 0; i < encoder.pieces(); ++i)
        encoder.compressPiece(i);
    return encoder.file();
}

}  // namespace lockstep
