#include "fs/icons/box_resize_batch.h"

#include "error.h"

#include <algorithm>

namespace lockstep {

namespace {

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

void prefixSums(const uint8_t* row, size_t width, size_t channels, uint32_t* prefix)
{
    switch (channels) {
    case 1:
        return prefixSums<1>(row, width, prefix);
    case 2:
        return prefixSums<2>(row, width, prefix);
    case 3:
        return prefixSums<3>(row, width, prefix);
    default:
        return prefixSums<4>(row, width, prefix);
    }
}

}  // namespace

bool BoxResizeBatch::covers(const Image& source, int width, int height)
{
    return width > 0 && height > 0 && source.width() >= width && source.height() >= height
           && !(source.width() == width && source.height() == height);
}

BoxResizeBatch::BoxResizeBatch(std::shared_ptr<const Image> source, std::vector<Target> targets, size_t bands,
                               Image::Rgb background)
    : _source(std::move(source)), _bands(std::max<size_t>(bands, 1)), _background(background)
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
        plan.samples.resize(static_cast<size_t>(target.width) * static_cast<size_t>(target.height)
                            * static_cast<size_t>(plan.channels));
        _plans.push_back(std::move(plan));
    }
}

void BoxResizeBatch::runBand(size_t band)
{
    const Image& image = *_source;
    const size_t width = static_cast<size_t>(image.width());
    const size_t channels = static_cast<size_t>(image.channels());
    const size_t flatChannels = static_cast<size_t>(_flatChannels);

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
        p.sums.assign(plan.columns.size() * static_cast<size_t>(plan.channels), 0);
        firstSourceRow = std::min(firstSourceRow, plan.rows[p.row].first);
        endSourceRow = std::max(endSourceRow, plan.rows[p.endRow - 1].last);
        (plan.target.flatten ? anyFlat : anyRaw) = true;
    }

    std::vector<uint32_t> rawPrefix(anyRaw ? (width + 1) * channels : 0);
    std::vector<uint8_t> flatRow(anyFlat ? width * flatChannels : 0);
    std::vector<uint32_t> flatPrefix(anyFlat ? (width + 1) * flatChannels : 0);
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
        if (needFlat) {
            uint8_t* to = flatRow.data();
            if (channels == 4) {
                for (size_t x = 0; x < width; ++x, row += 4, to += 3) {
                    to[0] = over(row[3], row[0], backdrop[0]);
                    to[1] = over(row[3], row[1], backdrop[1]);
                    to[2] = over(row[3], row[2], backdrop[2]);
                }
            } else {
                for (size_t x = 0; x < width; ++x, row += 2, to += flatChannels) {
                    for (size_t c = 0; c < flatChannels; ++c)
                        to[c] = over(row[1], row[0], backdrop[c]);
                }
            }
            prefixSums(flatRow.data(), width, flatChannels, flatPrefix.data());
        }

        for (size_t t = 0; t < _plans.size(); ++t) {
            Progress& p = progress[t];
            Plan& plan = _plans[t];
            if (p.row >= p.endRow || plan.rows[p.row].first > sy)
                continue;
            const uint32_t* prefix = plan.target.flatten ? flatPrefix.data() : rawPrefix.data();
            switch (plan.channels) {
            case 1:
                addBoxSums<1>(prefix, plan.columns.data(), plan.columns.size(), p.sums.data());
                break;
            case 2:
                addBoxSums<2>(prefix, plan.columns.data(), plan.columns.size(), p.sums.data());
                break;
            case 3:
                addBoxSums<3>(prefix, plan.columns.data(), plan.columns.size(), p.sums.data());
                break;
            default:
                addBoxSums<4>(prefix, plan.columns.data(), plan.columns.size(), p.sums.data());
                break;
            }
            const Span rowSpan = plan.rows[p.row];
            if (sy + 1 < rowSpan.last)
                continue;
            // The row's boxes are complete: their rounded means.
            const size_t c = static_cast<size_t>(plan.channels);
            uint8_t* out = plan.samples.data() + p.row * plan.columns.size() * c;
            const uint64_t spanRows = static_cast<uint64_t>(rowSpan.last - rowSpan.first);
            for (size_t x = 0; x < plan.columns.size(); ++x) {
                const uint64_t count = spanRows * static_cast<uint64_t>(plan.columns[x].last - plan.columns[x].first);
                for (size_t k = 0; k < c; ++k) {
                    uint64_t& sum = p.sums[x * c + k];
                    out[x * c + k] = static_cast<uint8_t>((sum + count / 2) / count);
                    sum = 0;
                }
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
