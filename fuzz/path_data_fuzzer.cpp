// Feeds arbitrary bytes to the vector drawable renderer: path data and whole
// drawables are drawn or refused with lockstep::Error, never a crash, and
// every point parsed from path data is a finite number.
//
// Input: one byte choosing the form (even: path data alone, odd: a whole
// drawable's XML), then the text.
#include "error.h"
#include "fs/icons/vector_drawable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace lockstep;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        if (data[0] % 2 == 0) {
            for (const PathSegment& segment : parsePathData(text)) {
                for (const PathSegment::Point& point : segment.points) {
                    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
                        std::fprintf(stderr, "invariant broken: a point that is no finite number\n");
                        std::abort();
                    }
                }
            }
        } else {
            renderVectorDrawable(text, 16, 16, {{"accent", 0xff0000ffu}}, "fuzz.xml");
        }
    } catch (const Error&) {
        // Refused with a message: what malformed input gets.
    }
    return 0;
}
