#pragma once

#include "fs/icons/image.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace lockstep {

// Many box-averaged sizes of one source, made in one pass over its rows:
// each source row is read once, laid over the background once (for the
// targets that want no alpha) and summed once along the row, and every
// target takes its boxes' sums from those row sums. The pixels are those of
// Image::resized (of Image::withoutAlpha first, for a flattened target): the
// same boxes, the same integer sums, the same rounding.
//
// The rows of every target are cut into bands that can be made on different
// threads at once; a band reads the source rows its target rows cover.
class BoxResizeBatch {
public:
    struct Target {
        int width = 0;
        int height = 0;
        bool flatten = false;  // laid over the background first, alpha dropped
    };

    // Whether `source` gives width x height by box averaging alone: it is at
    // least as wide and as tall, and not of that very size.
    static bool covers(const Image& source, int width, int height);

    // Every target must be covered. `bands` is at least one.
    BoxResizeBatch(std::shared_ptr<const Image> source, std::vector<Target> targets, size_t bands,
                   Image::Rgb background = {255, 255, 255});

    size_t bands() const { return _bands; }
    // Makes band `band` of every target; distinct bands may run on different
    // threads at once. Throws std::bad_alloc.
    void runBand(size_t band);
    // Target `index`, once every band has run; taken out of the batch.
    Image take(size_t index);
    // The source is not needed once every band has run.
    void releaseSource() { _source.reset(); }

    // Source pixels [first, last) of one target pixel, along a row or a column.
    struct Span {
        int first = 0;
        int last = 0;
    };

private:
    struct Plan {
        Target target;
        int channels = 0;
        std::vector<Span> columns;
        std::vector<Span> rows;
        std::vector<uint8_t> samples;
    };

    std::shared_ptr<const Image> _source;
    std::vector<Plan> _plans;
    size_t _bands = 1;
    Image::Rgb _background;
    int _flatChannels = 0;
};

}  // namespace lockstep
