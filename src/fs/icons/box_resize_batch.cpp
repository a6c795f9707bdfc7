#include "fs/icons/box_resize_batch.h"

#include "error.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lockstep {

namespace {

#if defined(__GNUC__)
// Vectors of lanes (SSE2 on x86-64, NEON on arm64): the running sums of an
// RGBA row, and the box sums, move a whole pixel at a time, four lanes of
// 32 bits; a row is laid over the background two pixels at a time, eight
// lanes of 16 bits.
using Lanes = uint32_t __attribute__((vector_size(16)));
using Lanes16 = uint16_t __attribute__((vector_size(16)));
using Bytes8 = uint8_t __attribute__((vector_size(8)));

void store(uint32_t* to, Lanes lanes)
{
    std::memcpy(to, &lanes, sizeof lanes);
}
#endif

// A box's sums over channels: `prefix` holds the running sums of a row,
// channel by channel, from pixel 0; the sum of pixels [first, last) is the
// difference of two of them.
template <int Channels>
void addBoxSums(const uint32_t* prefix, const BoxResizeBatch::Span* columns, size_t columnCount, uint64_t* sums)
{
    for (size_t x = 0; x < columnCount; ++x) {
        const uint32_t* from = prefix + static_cast<size_t>(columns[x].first) * Channels;
        const uint32_t* to = prefix + static_cast<size_t>(columns[x].last) * Channels;
        for (int c = 0; c < Channels; ++c)
            sums[x * Channels + static_cast<size_t>(c)] += to[c] - from[c];
    }
}

// A box's sums for an RGB or RGBA source, raw or laid over the background:
// prefix and sums both four lanes a pixel (the fourth 0 where a pixel has
// three channels).
void addRgbaBoxSums(const uint32_t* prefix, const BoxResizeBatch::Span* columns, size_t columnCount, uint64_t* sums)
{
#if defined(__GNUC__)
    using WideLanes = uint64_t __attribute__((vector_size(32)));
    for (size_t x = 0; x < columnCount; ++x, sums += 4) {
        Lanes from;
        Lanes to;
        WideLanes sum;
        std::memcpy(&from, prefix + static_cast<size_t>(columns[x].first) * 4, sizeof from);
        std::memcpy(&to, prefix + static_cast<size_t>(columns[x].last) * 4, sizeof to);
        std::memcpy(&sum, sums, sizeof sum);
        sum += __builtin_convertvector(to - from, WideLanes);
        std::memcpy(sums, &sum, sizeof sum);
    }
#else
    addBoxSums<4>(prefix, columns, columnCount, sums);
#endif
}

// The running sums of a row, channel by channel, kept in registers: each
// sum depends on the one before it, which must not wait on memory.
template <size_t Channels>
void prefixSums(const uint8_t* row, size_t width, uint32_t* prefix)
{
    uint32_t running[Channels] = {};
    for (size_t c = 0; c < Channels; ++c)
        prefix[c] = 0;
    for (size_t x = 0; x < width; ++x) {
        for (size_t c = 0; c < Channels; ++c) {
            running[c] += row[x * Channels + c];
            prefix[(x + 1) * Channels + c] = running[c];
        }
    }
}

void rgbaPrefixSums(const uint8_t* row, size_t width, uint32_t* prefix)
{
#if defined(__GNUC__)
    Lanes running = {0, 0, 0, 0};
    uint32_t* to = prefix;
    store(to, running);
    size_t x = 0;
    for (; x + 2 <= width; x += 2, row += 8) {
        Bytes8 bytes;
        std::memcpy(&bytes, row, sizeof bytes);
        const Lanes16 pixels = __builtin_convertvector(bytes, Lanes16);
        running += __builtin_convertvector(__builtin_shufflevector(pixels, pixels, 0, 1, 2, 3), Lanes);
        store(to += 4, running);
        running += __builtin_convertvector(__builtin_shufflevector(pixels, pixels, 4, 5, 6, 7), Lanes);
        store(to += 4, running);
    }
    if (x < width) {
        running += Lanes{row[0], row[1], row[2], row[3]};
        store(to + 4, running);
    }
#else
    prefixSums<4>(row, width, prefix);
#endif
}

// The running sums of an RGB row, in four lanes a pixel, the fourth 0, for
// the box sums of four lanes. Three channels make no whole vector: kept in
// registers, the scalar sums are as fast.
void rgbPrefixSums(const uint8_t* row, size_t width, uint32_t* prefix)
{
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    for (size_t c = 0; c < 4; ++c)
        prefix[c] = 0;
    for (size_t x = 0; x < width; ++x, row += 3) {
        uint32_t* to = prefix + (x + 1) * 4;
        to[0] = red += row[0];
        to[1] = green += row[1];
        to[2] = blue += row[2];
        to[3] = 0;
    }
}

// The running sums of an RGBA row laid over `backdrop`, in four lanes a
// pixel (the fourth always 0): each colour becomes (a * c + (255 - a) * b)
// / 255, remainder dropped, as in Image::withoutAlpha (alpha 0 gives the
// backdrop exactly). For every x up to 255 * 255, x / 255 is
// (x + 1 + (x >> 8)) >> 8, which sixteen bits hold.
void flatRgbaPrefixSums(const uint8_t* row, size_t width, const uint32_t backdrop[3], uint32_t* prefix)
{
    size_t x = 0;
    uint32_t* to = prefix;
#if defined(__GNUC__)
    const auto b0 = static_cast<uint16_t>(backdrop[0]);
    const auto b1 = static_cast<uint16_t>(backdrop[1]);
    const auto b2 = static_cast<uint16_t>(backdrop[2]);
    const Lanes16 behind = {b0, b1, b2, 0, b0, b1, b2, 0};
    const Lanes16 colours = {0xffff, 0xffff, 0xffff, 0, 0xffff, 0xffff, 0xffff, 0};
    Lanes running = {0, 0, 0, 0};
    store(to, running);
    for (; x + 2 <= width; x += 2, row += 8) {
        Bytes8 bytes;
        std::memcpy(&bytes, row, sizeof bytes);
        const Lanes16 pixels = __builtin_convertvector(bytes, Lanes16);
        const Lanes16 alpha = __builtin_shufflevector(pixels, pixels, 3, 3, 3, 3, 7, 7, 7, 7);
        const Lanes16 colour = pixels & colours;
        Lanes16 laid = alpha * colour + (255 - alpha) * behind;
        laid = (laid + 1 + (laid >> 8)) >> 8;
        running += __builtin_convertvector(__builtin_shufflevector(laid, laid, 0, 1, 2, 3), Lanes);
        store(to += 4, running);
        running += __builtin_convertvector(__builtin_shufflevector(laid, laid, 4, 5, 6, 7), Lanes);
        store(to += 4, running);
    }
    uint32_t sums[4] = {running[0], running[1], running[2], running[3]};
#else
    uint32_t sums[4] = {};
    std::memcpy(to, sums, sizeof sums);
#endif
    for (; x < width; ++x, row += 4) {
        const uint32_t alpha = row[3];
        for (size_t c = 0; c < 3; ++c) {
            const uint32_t laid = alpha * row[c] + (255 - alpha) * backdrop[c];
            sums[c] += (laid + 1 + (laid >> 8)) >> 8;
        }
        std::memcpy(to += 4, sums, sizeof sums);
    }
}

void prefixSums(const uint8_t* row, size_t width, size_t channels, uint32_t* prefix)
{
    switch (channels) {
    case 1: return prefixSums<1>(row, width, prefix);
    case 2: return prefixSums<2>(row, width, prefix);
    case 3: return rgbPrefixSums(row, width, prefix);
    default: return rgbaPrefixSums(row, width, prefix);
    }
}

}  // namespace

bool BoxResizeBatch::covers(const Image& source, int width, int height)
{
    return width > 0 && height > 0 && source.width() >= width && source.height() >= height &&
           !(source.width() == width && source.height() == height);
}

BoxResizeBatch::BoxResizeBatch(std::shared_ptr<const Image> source, std::vector<Target> targets, size_t bands,
                               Image::Rgb background)
    : _source(std::move(source))
    , _bands(std::max<size_t>(bands, 1))
    , _background(background)
{
    const Image& image = *_source;
    const bool greyBackground = background.red == background.green && background.green == background.blue;
    _flatChannels = image.channels() == 4 || !greyBackground ? 3 : 1;
    auto spans = [](int sourceSize, int targetSize) {
        std::vector<Span> out(static_cast<size_t>(targetSize));
        for (int i = 0; i < targetSize; ++i) {
            out[static_cast<size_t>(i)] = {static_cast<int>(static_cast<int64_t>(i) * sourceSize / targetSize),
                                           static_cast<int>(static_cast<int64_t>(i + 1) * sourceSize / targetSize)};
        }
        return out;
    };
    for (Target target : targets) {
        if (!covers(image, target.width, target.height))
            throw Error("a box resize needs a larger source");
        if (!image.hasAlpha())
            target.flatten = false;  // nothing to lay over the background
        Plan plan;
        plan.target = target;
        plan.channels = target.flatten ? _flatChannels : image.channels();
        plan.columns = spans(image.width(), target.width);
        plan.rows = spans(image.height(), target.height);
        plan.samples.resize(static_cast<size_t>(target.width) * static_cast<size_t>(target.height) *
                            static_cast<size_t>(plan.channels));
        _plans.push_back(std::move(plan));
    }
}

void BoxResizeBatch::runBand(size_t band)
{
    const Image& image = *_source;
    const size_t width = static_cast<size_t>(image.width());
    const size_t channels = static_cast<size_t>(image.channels());
    const size_t flatChannels = static_cast<size_t>(_flatChannels);

    // An RGBA source's sums, and its flattened ones, keep four lanes a
    // pixel, the fourth unused when flattened.
    const bool rgba = channels == 4;
    const bool fourLanes = channels == 3 || channels == 4;
    auto sumStride = [&](const Plan& plan) { return fourLanes ? size_t{4} : static_cast<size_t>(plan.channels); };

    // Each target's rows of this band, the row being summed and its sums.
    struct Progress {
        size_t row = 0;
        size_t endRow = 0;
        std::vector<uint64_t> sums;
    };
    std::vector<Progress> progress(_plans.size());
    int firstSourceRow = image.height();
    int endSourceRow = 0;
    bool anyRaw = false;
    bool anyFlat = false;
    for (size_t t = 0; t < _plans.size(); ++t) {
        const Plan& plan = _plans[t];
        const size_t height = plan.rows.size();
        Progress& p = progress[t];
        p.row = height * band / _bands;
        p.endRow = height * (band + 1) / _bands;
        if (p.row >= p.endRow)
            continue;
        p.sums.assign(plan.columns.size() * sumStride(plan), 0);
        firstSourceRow = std::min(firstSourceRow, plan.rows[p.row].first);
        endSourceRow = std::max(endSourceRow, plan.rows[p.endRow - 1].last);
        (plan.target.flatten ? anyFlat : anyRaw) = true;
    }

    const size_t flatStride = rgba ? 4 : flatChannels;
    std::vector<uint32_t> rawPrefix(anyRaw ? (width + 1) * (fourLanes ? 4 : channels) : 0);
    std::vector<uint8_t> flatRow(anyFlat && !rgba ? width * flatChannels : 0);
    std::vector<uint32_t> flatPrefix(anyFlat ? (width + 1) * flatStride : 0);
    const uint32_t backdrop[3] = {_background.red, _background.green, _background.blue};
    // x / 255 == (x * 0x8081) >> 23 for every x up to 255 * 255, as in Image::withoutAlpha.
    auto over = [](uint32_t alpha, uint32_t colour, uint32_t behind) {
        return static_cast<uint8_t>(alpha == 0 ? behind : ((alpha * colour + (255 - alpha) * behind) * 0x8081u) >> 23);
    };

    for (int sy = firstSourceRow; sy < endSourceRow; ++sy) {
        bool needRaw = false;
        bool needFlat = false;
        for (size_t t = 0; t < _plans.size(); ++t) {
            const Progress& p = progress[t];
            if (p.row < p.endRow && _plans[t].rows[p.row].first <= sy)
                (_plans[t].target.flatten ? needFlat : needRaw) = true;
        }
        const uint8_t* row = image.pixel(0, sy);
        if (needRaw)
            prefixSums(row, width, channels, rawPrefix.data());
        if (needFlat && rgba) {
            flatRgbaPrefixSums(row, width, backdrop, flatPrefix.data());
        } else if (needFlat) {
            uint8_t* to = flatRow.data();
            for (size_t x = 0; x < width; ++x, row += 2, to += flatChannels) {
                for (size_t c = 0; c < flatChannels; ++c)
                    to[c] = over(row[1], row[0], backdrop[c]);
            }
            prefixSums(flatRow.data(), width, flatChannels, flatPrefix.data());
        }

        for (size_t t = 0; t < _plans.size(); ++t) {
            Progress& p = progress[t];
            Plan& plan = _plans[t];
            if (p.row >= p.endRow || plan.rows[p.row].first > sy)
                continue;
            const uint32_t* prefix = plan.target.flatten ? flatPrefix.data() : rawPrefix.data();
            switch (fourLanes ? 0 : plan.channels) {
            case 0: addRgbaBoxSums(prefix, plan.columns.data(), plan.columns.size(), p.sums.data()); break;
            case 1: addBoxSums<1>(prefix, plan.columns.data(), plan.columns.size(), p.sums.data()); break;
            case 2: addBoxSums<2>(prefix, plan.columns.data(), plan.columns.size(), p.sums.data()); break;
            case 3: addBoxSums<3>(prefix, plan.columns.data(), plan.columns.size(), p.sums.data()); break;
            default: addBoxSums<4>(prefix, plan.columns.data(), plan.columns.size(), p.sums.data()); break;
            }
            const Span rowSpan = plan.rows[p.row];
            if (sy + 1 < rowSpan.last)
                continue;
            // The row's boxes are complete: their rounded means.
            const size_t c = static_cast<size_t>(plan.channels);
            const size_t stride = sumStride(plan);
            uint8_t* out = plan.samples.data() + p.row * plan.columns.size() * c;
            const uint64_t spanRows = static_cast<uint64_t>(rowSpan.last - rowSpan.first);
            for (size_t x = 0; x < plan.columns.size(); ++x) {
                const uint64_t count = spanRows * static_cast<uint64_t>(plan.columns[x].last - plan.columns[x].first);
                uint64_t* sums = p.sums.data() + x * stride;
                // A division of 64 bits is slow; boxes of a power of two
                // pixels (a source of an exact multiple of the size) shift,
                // and sums that 32 bits hold divide in 32 bits.
                if ((count & (count - 1)) == 0) {
                    const int shift = std::countr_zero(count);
                    for (size_t k = 0; k < c; ++k)
                        out[x * c + k] = static_cast<uint8_t>((sums[k] + count / 2) >> shift);
                } else if (count <= UINT32_MAX / 256) {
                    const auto divisor = static_cast<uint32_t>(count);
                    for (size_t k = 0; k < c; ++k)
                        out[x * c + k] = static_cast<uint8_t>(static_cast<uint32_t>(sums[k] + count / 2) / divisor);
                } else {
                    for (size_t k = 0; k < c; ++k)
                        out[x * c + k] = static_cast<uint8_t>((sums[k] + count / 2) / count);
                }
                std::fill(sums, sums + stride, uint64_t{0});
            }
            ++p.row;
        }
    }
}

Image BoxResizeBatch::take(size_t index)
{
    Plan& plan = _plans.at(index);
    return Image(plan.target.width, plan.target.height, plan.channels, std::move(plan.samples));
}

}  // namespace lockstep
