#pragma once

#include "fs/icons/image.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lockstep {

// The colour a flattened job's transparency is laid over: icons that must
// have no alpha (iOS's) show white where the source is transparent.
inline constexpr Image::Rgb flattenedBackground{255, 255, 255};

// `image` as a flattened job takes it: laid over flattenedBackground, without alpha.
inline Image flattened(const Image& image)
{
    return image.withoutAlpha(flattenedBackground);
}

// One PNG file to make. Either `source` resized to size x size (laid over
// white first when `flatten`; a source of that size is taken as it is),
// then `finish` applied when there is one; or, for an image that is no
// resize of a source, whatever `make` returns.
struct PngJob {
    std::shared_ptr<const Image> source;
    int size = 0;
    bool flatten = false;
    std::function<Image(const Image&)> finish;
    std::function<Image()> make;
};

// Makes every job's file on the machine's cores, as one pool of work: the
// sizes made from one source come from one pass over it, split into bands;
// the largest images go first and are compressed in pieces, so no core
// waits on another at the end. The files do not depend on which thread did
// what. Returns them in the order of `jobs`; when jobs fail, throws the
// failure of the first of them once all work has ended.
std::vector<std::string> makePngFiles(const std::vector<PngJob>& jobs, unsigned threads = 0);

}  // namespace lockstep
