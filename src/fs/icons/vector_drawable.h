#pragma once

#include "fs/icons/image.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// Android vector drawables (<vector> XML) drawn into images: the one
// renderer behind every preview of an adaptive icon layer. Needs Qt Gui only
// (no application object) and works on any thread.

// One piece of a path, in absolute coordinates: a move starts a subpath at
// points[0], a line goes to points[0], a cubic curve goes through the
// control points points[0] and points[1] to points[2], a close returns to
// the subpath's start. Quadratic curves and arcs come as cubic curves.
struct PathSegment {
    enum class Kind { move, line, cubic, close };
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };
    Kind kind = Kind::move;
    Point points[3] = {};
};

// The segments of path data (android:pathData): the commands M L H V C S Q
// T A Z in both cases, repeated coordinates continuing the last command (a
// move's as lines), numbers separated by blanks, commas or their own signs
// and points ("1.5-2", ".5.5", "1e-3"). Throws lockstep::Error "path data
// <reason> at character N" (counted from 1) for anything else.
std::vector<PathSegment> parsePathData(std::string_view data);

// The drawable `xml` drawn into a width x height RGBA image: its viewport
// stretched over the image, then each <path> filled and stroked in document
// order inside the transforms of its <group>s and their <clip-path>s.
// Colours are #RGB, #ARGB, #RRGGBB, #AARRGGBB, @android:color/black, white
// or transparent, or @color/NAME looked up in `colors` (0xAARRGGBB). Elements
// and attributes it does not know are skipped. Throws lockstep::Error
// "cannot draw <sourceName>: <reason>" when the XML is malformed, the root is
// no <vector>, the viewport is missing, a number, a colour or path data
// cannot be read.
Image renderVectorDrawable(std::string_view xml, int width, int height, const std::map<std::string, uint32_t>& colors,
                           std::string_view sourceName);

// The @color/NAME references of `xml`, each name once, in order of appearance.
std::vector<std::string> vectorColorNames(std::string_view xml);

}  // namespace lockstep
