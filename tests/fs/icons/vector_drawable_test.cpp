#include "fs/icons/vector_drawable.h"

#include "error.h"
#include "fs/icons/adaptive_icon_preview.h"
#include "fs/icons/launcher_icon_resolution.h"

#include "icon_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace lockstep {
namespace {

using Kind = PathSegment::Kind;

PathSegment move(double x, double y)
{
    return {Kind::move, {{x, y}}};
}
PathSegment line(double x, double y)
{
    return {Kind::line, {{x, y}}};
}
PathSegment cubic(double x1, double y1, double x2, double y2, double x, double y)
{
    return {Kind::cubic, {{x1, y1}, {x2, y2}, {x, y}}};
}
PathSegment close()
{
    return {Kind::close, {}};
}

std::string describe(const std::vector<PathSegment>& segments)
{
    std::string out;
    for (const PathSegment& s : segments) {
        const char* names[] = {"M", "L", "C", "Z"};
        out += names[static_cast<int>(s.kind)];
        const int count = s.kind == Kind::cubic ? 3 : s.kind == Kind::close ? 0 : 1;
        for (int i = 0; i < count; ++i)
            out += " " + std::to_string(s.points[i].x) + "," + std::to_string(s.points[i].y);
        out += "; ";
    }
    return out;
}

void expectSegments(std::string_view data, const std::vector<PathSegment>& expected)
{
    const std::vector<PathSegment> parsed = parsePathData(data);
    bool same = parsed.size() == expected.size();
    for (size_t i = 0; same && i < parsed.size(); ++i) {
        same = parsed[i].kind == expected[i].kind;
        for (int p = 0; same && p < 3; ++p)
            same = std::abs(parsed[i].points[p].x - expected[i].points[p].x) < 1e-9 &&
                   std::abs(parsed[i].points[p].y - expected[i].points[p].y) < 1e-9;
    }
    EXPECT_TRUE(same) << data << "\n  parsed:   " << describe(parsed) << "\n  expected: " << describe(expected);
}

TEST(PathData, CommandsInBothCasesWithTheirShorthands)
{
    // Numbers run into each other by their signs and points, exponents in either case.
    expectSegments("M1.5-2L.5.5", {move(1.5, -2), line(0.5, 0.5)});
    expectSegments("M1e1,2E-1 l+1-1e0", {move(10, 0.2), line(11, -0.8)});
    // Coordinates after a move continue it as lines, relative after a relative move.
    expectSegments("m10 10 5 0 0 5z", {move(10, 10), line(15, 10), line(15, 15), close()});
    expectSegments("M0,0H10V10h-5v-5Z", {move(0, 0), line(10, 0), line(10, 10), line(5, 10), line(5, 5), close()});
    expectSegments("M0 0L1 1 2 0 3 1", {move(0, 0), line(1, 1), line(2, 0), line(3, 1)});
    // A drawing command after Z starts a new subpath at the closed one's start.
    expectSegments("M5 5L6 5zl1 1", {move(5, 5), line(6, 5), close(), move(5, 5), line(6, 6)});
    expectSegments("M5 5L6 5zm1 1l1 0", {move(5, 5), line(6, 5), close(), move(6, 6), line(7, 6)});
    // S mirrors the last control point of C or S, and takes the current point after anything else.
    expectSegments("M0 0C0 1 2 1 2 0S4 -1 4 0", {move(0, 0), cubic(0, 1, 2, 1, 2, 0), cubic(2, -1, 4, -1, 4, 0)});
    expectSegments("M0 0L2 0s2 2 2 0", {move(0, 0), line(2, 0), cubic(2, 0, 4, 2, 4, 0)});
    expectSegments("M0 0c0 1 2 1 2 0s2-1 2 0", {move(0, 0), cubic(0, 1, 2, 1, 2, 0), cubic(2, -1, 4, -1, 4, 0)});
    // Quadratic curves become cubic ones with the same shape; T mirrors Q's control point.
    expectSegments("M0 0Q3 3 6 0T12 0", {move(0, 0), cubic(2, 2, 4, 2, 6, 0), cubic(8, -2, 10, -2, 12, 0)});
    expectSegments("M0 0q3 3 6 0t6 0", {move(0, 0), cubic(2, 2, 4, 2, 6, 0), cubic(8, -2, 10, -2, 12, 0)});
    // An arc of no radius is a line; one to its own start is nothing.
    expectSegments("M0 0A0 5 0 0 1 4 4", {move(0, 0), line(4, 4)});
    expectSegments("M1 1a3 3 0 1 1 0 0", {move(1, 1)});
}

TEST(PathData, ArcsBecomeCubicCurvesOnTheEllipse)
{
    // A half circle of radius 1 from (0,0) to (2,0): with the sweep flag set
    // it turns through (1,-1), clear, through (1,1). Flags may run into the
    // next number.
    for (const auto& [data, throughY] : {std::pair<std::string_view, double>{"M0 0A1 1 0 0 1 2 0", -1},
                                         {"M0 0a1,1 0 012,0", -1},
                                         {"M0 0A1 1 0 0 0 2 0", 1}}) {
        const std::vector<PathSegment> segments = parsePathData(data);
        ASSERT_EQ(segments.size(), 3u) << data;
        EXPECT_EQ(segments[1].kind, Kind::cubic);
        EXPECT_NEAR(segments[1].points[2].x, 1, 1e-9) << data;
        EXPECT_NEAR(segments[1].points[2].y, throughY, 1e-9) << data;
        EXPECT_NEAR(segments[2].points[2].x, 2, 1e-9) << data;
        EXPECT_NEAR(segments[2].points[2].y, 0, 1e-9) << data;
        // The quarter circle's control points sit 0.5523 of the radius along its tangents.
        EXPECT_NEAR(segments[1].points[0].x, 0, 1e-9) << data;
        EXPECT_NEAR(segments[1].points[0].y, throughY * 0.55228475, 1e-6) << data;
    }
    // Radii too small to reach the end are scaled up: a half circle of radius 5.
    const std::vector<PathSegment> grown = parsePathData("M0 0A1 1 0 0 1 10 0");
    ASSERT_EQ(grown.size(), 3u);
    EXPECT_NEAR(grown[1].points[2].x, 5, 1e-9);
    EXPECT_NEAR(grown[1].points[2].y, -5, 1e-9);
    // A large arc on the short side of a rotated ellipse takes three quarters of it.
    EXPECT_EQ(parsePathData("M0 0A5 5 30 1 0 5 5").size(), 4u);
}

TEST(PathData, MalformedDataIsRefusedWithWhereItWent)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"M0 0L5", "path data: a number expected for L at character 7"},
        {"M0 0L", "path data: numbers expected after L at character 6"},
        {"10 10", "path data: a command expected before the first number at character 1"},
        {"M0 0X5 5", "path data: unexpected 'X' at character 5"},
        {"M0 0\xff", "path data: unexpected byte 0xFF at character 5"},
        {"M0 0 Z 5", "path data: a command expected after Z at character 8"},
        {"M0 0L.e5 1", "path data: a number expected for L at character 6"},
        {"M0 0L1e999 1", "path data: number 1e999 out of range at character 6"},
        {"M0 0A1 1 0 2 1 2 0", "path data: a flag (0 or 1) expected for A at character 12"},
        {"M0 0C1 1 2 2", "path data: a number expected for C at character 13"},
    };
    for (const auto& [data, message] : cases) {
        try {
            parsePathData(data);
            ADD_FAILURE() << data << " accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), message) << data;
        }
    }
}

// The fixture's foreground (tests/fixtures/vectoricon) over its background,
// at 72 px: one pixel per viewport unit of the 72-unit middle. Drawn by hand
// from the drawable's shapes, one letter per 6 x 6 cell, sampled in each
// cell's middle; '?' marks cells the circle's edge crosses.
constexpr const char* referenceDrawing[] = {
    "gggggggggggg",  //
    "gggggggggggg",  //
    "ggRRRRBBBBgg",  // red square (#RGB), blue square moved by its group (@color/accent,
    "ggRRRRBBBBgg",  //   a colour naming another)
    "ggRRRRBBBBgg",  //
    "ggRRRRBBBBgg",  //
    "kkgg?ww?gggg",  // half-transparent black scaled 2x about its pivot (fillAlpha),
    "kkggwwwwgMMg",  //   a half-white circle of two arcs (#AARRGGBB),
    "kkggwwwwgMMg",  //   magenta turned a quarter about the middle (#ARGB)
    "kkgg?wwggggg",  //
    "ggYYYYYYYYgg",  // a yellow stroke 6 units wide
    "gggggggggggg",  //
};

std::array<int, 3> referenceColour(char letter)
{
    switch (letter) {
    case 'g': return {0x1b, 0x5e, 0x20};
    case 'R': return {255, 0, 0};
    case 'B': return {0, 0, 255};
    case 'w': return {141, 175, 144};  // 0x80 white over the green
    case 'k': return {14, 47, 16};     // black at half over the green
    case 'M': return {255, 0, 255};
    case 'Y': return {255, 255, 0};
    default: return {};
    }
}

TEST(VectorDrawable, AdaptiveIconPreviewMatchesTheDrawingByHand)
{
    const lockstep::testing::TempProject project("vectoricon");
    const AndroidIconResolution resolution = resolveAndroidIcon(project.path());
    ASSERT_TRUE(resolution.icon && resolution.icon->adaptive);
    const AndroidAdaptiveIcon& adaptive = *resolution.icon->adaptive;
    ASSERT_EQ(adaptive.foreground.kind, AndroidIconLayer::Kind::vector) << adaptive.foreground.reason;

    const std::optional<Image> shown = composeAdaptiveIcon(project.path(), adaptive, 72, LauncherMask::none);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width(), 72);
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 12; ++column) {
            const char letter = referenceDrawing[row][column];
            if (letter == '?')
                continue;
            const std::array<int, 3> want = referenceColour(letter);
            const uint8_t* got = shown->pixel(column * 6 + 3, row * 6 + 3);
            for (size_t c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(got[c] - want[c]), 3)
                    << "cell " << column << "," << row << " ('" << letter << "') channel " << c << ": " << int(got[c]);
            EXPECT_EQ(got[3], 255) << "cell " << column << "," << row;
        }
    }

    // The themed variant inks the foreground's shape, where the preview used to stay blank.
    const std::optional<Image> themed = composeAdaptiveIcon(project.path(), adaptive, 72, LauncherMask::none, true);
    ASSERT_TRUE(themed);
    EXPECT_NE(themed->pixel(3 * 6 + 3, 3 * 6 + 3)[0], themed->pixel(3, 3)[0]);
}

TEST(VectorDrawable, ViewportStretchesOverTheImageAndInsetsDrawIn)
{
    const std::string wide = R"(<vector xmlns:android="http://schemas.android.com/apk/res/android"
        android:viewportWidth="20" android:viewportHeight="10">
      <path android:pathData="M0,0h10v10h-10z" android:fillColor="#00FF00"/>
      <group android:alpha="0.5"><path android:pathData="M10,0h10v10h-10z" android:fillColor="#0000FF"/></group>
    </vector>)";
    const Image image = renderVectorDrawable(wide, 8, 8, {}, "wide.xml");
    EXPECT_EQ(image.pixel(1, 6)[1], 255);  // green fills the left half, all the way down
    EXPECT_EQ(image.pixel(6, 1)[2], 255);  // the group's alpha is not one of its attributes
    EXPECT_EQ(image.pixel(6, 1)[3], 255);

    // The whole drawable at half its opacity, overlaps included.
    const std::string faded = R"(<vector xmlns:android="http://schemas.android.com/apk/res/android"
        android:viewportWidth="4" android:viewportHeight="4" android:alpha="0.5">
      <path android:pathData="M0,0h4v4h-4z" android:fillColor="#FF0000"/>
      <path android:pathData="M0,0h4v4h-4z" android:fillColor="#FF0000"/>
    </vector>)";
    EXPECT_NEAR(renderVectorDrawable(faded, 4, 4, {}, "faded.xml").pixel(2, 2)[3], 128, 1);

    // A clip path keeps what follows it in its group inside it.
    const std::string clipped = R"(<vector xmlns:android="http://schemas.android.com/apk/res/android"
        android:viewportWidth="10" android:viewportHeight="10">
      <group><clip-path android:pathData="M0,0h5v10h-5z"/>
        <path android:pathData="M0,0h10v10h-10z" android:fillColor="#FF0000"/></group>
      <path android:pathData="M0,8h10v2h-10z" android:fillColor="#0000FF"/>
    </vector>)";
    const Image clip = renderVectorDrawable(clipped, 10, 10, {}, "clipped.xml");
    EXPECT_EQ(clip.pixel(2, 2)[3], 255);
    EXPECT_EQ(clip.pixel(7, 2)[3], 0);
    EXPECT_EQ(clip.pixel(7, 9)[2], 255);
}

TEST(VectorDrawable, WhatCannotBeDrawnIsRefusedByName)
{
    const std::string head = "<vector xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                             "    android:viewportWidth=\"10\" android:viewportHeight=\"10\">\n";
    const std::pair<std::string, std::string_view> cases[] = {
        {head + "<path android:pathData=\"M0 0L5\" android:fillColor=\"#F00\"/>\n</vector>",
         "cannot draw fg.xml: line 3: path data: a number expected for L at character 7"},
        {head + "<path android:pathData=\"M0 0H5V5Z\" android:fillColor=\"@color/missing\"/>\n</vector>",
         "cannot draw fg.xml: line 3: colour @color/missing not defined in any values folder"},
        {head + "<path android:pathData=\"M0 0H5V5Z\" android:fillColor=\"?attr/colorPrimary\"/>\n</vector>",
         "cannot draw fg.xml: line 3: android:fillColor \"?attr/colorPrimary\" is not a colour"},
        {head + "<path android:pathData=\"M0 0H5V5Z\" android:strokeWidth=\"2dp\"/>\n</vector>",
         "cannot draw fg.xml: line 3: android:strokeWidth \"2dp\" is not a number"},
        {head + "<path android:pathData=\"M0 0H5V5Z\"", "cannot draw fg.xml: line 3: Premature end of document."},
        {"<vector xmlns:android=\"http://schemas.android.com/apk/res/android\" android:viewportWidth=\"10\"/>",
         "cannot draw fg.xml: line 1: <vector> has no android:viewportHeight"},
        {"<shape xmlns:android=\"http://schemas.android.com/apk/res/android\"/>",
         "cannot draw fg.xml: line 1: the root element is <shape>, not <vector>"},
        {"", "cannot draw fg.xml: line 1: Premature end of document."},
    };
    for (const auto& [xml, message] : cases) {
        try {
            renderVectorDrawable(xml, 16, 16, {{"accent", 0xff0000ffu}}, "fg.xml");
            ADD_FAILURE() << xml << " accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), message) << xml;
        }
    }
}

}  // namespace
}  // namespace lockstep
