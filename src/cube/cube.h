#pragma once

#include <array>
#include <string_view>

#include "program/program.h"

namespace cubenet {

inline constexpr std::string_view kCutLegend = "切る";
inline constexpr std::string_view kOkLabel = "OK";

// A corner of the cube relative to the origin (X, Y): the top-left corner of
// the back face. The depth direction is drawn 50 right and 50 up.
struct Offset {
  int dx, dy;
};

enum class Corner { P, Q, R, S, T, U, V, W };

inline constexpr std::array<Offset, 8> kCorners = {{
    {0, 0},      // P back face, top left
    {100, 0},    // Q back face, top right
    {50, 50},    // R front face, top right
    {-50, 50},   // S front face, top left
    {0, 100},    // T back face, bottom left
    {100, 100},  // U back face, bottom right
    {50, 150},   // V front face, bottom right
    {-50, 150},  // W front face, bottom left
}};

// How an edge is stroked: five one-pixel segments, or three of them.
enum class Stroke { kThick, kNarrowVertical, kNarrowHorizontal };

struct Edge {
  Corner from, to;         // end points in drawing order
  bool hidden;             // meets corner T: an opaque cube would hide it
  int marker_x, marker_y;  // marker centre on the screen
};

// Edges 1 to 4 are vertical (front left, front right, back left, back
// right), 5 to 8 the top face (left, right, front, back), 9 to 12 the bottom
// face (left, right, front, back). Index 0 is edge 1.
inline constexpr std::array<Edge, 12> kEdges = {{
    {Corner::S, Corner::W, false, 30, 190},
    {Corner::R, Corner::V, false, 130, 190},
    {Corner::P, Corner::T, true, 80, 140},
    {Corner::Q, Corner::U, false, 180, 140},
    {Corner::P, Corner::S, false, 55, 105},
    {Corner::Q, Corner::R, false, 155, 105},
    {Corner::S, Corner::R, false, 90, 130},
    {Corner::P, Corner::Q, false, 140, 80},
    {Corner::T, Corner::W, true, 55, 205},
    {Corner::U, Corner::V, false, 155, 205},
    {Corner::W, Corner::V, false, 90, 230},
    {Corner::T, Corner::U, true, 140, 180},
}};

inline const Edge& EdgeOf(int n) { return kEdges.at(static_cast<std::size_t>(n - 1)); }

// The four edges around each face, by edge number.
struct Face {
  std::string_view name;
  std::array<Corner, 4> corners;
  std::array<int, 4> edges;
};

inline constexpr std::array<Face, 6> kFaces = {{
    {"top", {Corner::P, Corner::Q, Corner::R, Corner::S}, {5, 6, 7, 8}},
    {"bottom", {Corner::T, Corner::U, Corner::V, Corner::W}, {9, 10, 11, 12}},
    {"front", {Corner::S, Corner::R, Corner::V, Corner::W}, {1, 2, 7, 11}},
    {"back", {Corner::P, Corner::Q, Corner::U, Corner::T}, {3, 4, 8, 12}},
    {"left", {Corner::P, Corner::S, Corner::W, Corner::T}, {1, 3, 5, 9}},
    {"right", {Corner::Q, Corner::R, Corner::V, Corner::U}, {2, 4, 6, 10}},
}};

// Draws the segment from `a` to `b`, in screen pixels, as the given stroke
// in one colour.
void StrokeSegment(Screen& s, Offset a, Offset b, Stroke stroke, int colour);
// Draws edge n at the origin (X, Y) as the given stroke in one colour.
void StrokeEdge(Program& p, int n, Stroke stroke, int colour);

// The cube with no edge cut, its shaded bottom face and the legend.
void DrawCube(Program& p);
// The twelve edge markers and the OK button.
void DrawEdgeMarkers(Program& p);
// Edge n in the colour of its cut state; nothing else is redrawn.
void RedrawEdge(Program& p, int n);

// An open rectangle of pointer positions: a click hits it only when both
// coordinates lie strictly inside.
struct HitArea {
  int x_lo, x_hi, y_lo, y_hi;
  enum class Target { kEnd, kEdge, kOk } target;
  int edge;

  constexpr bool Contains(int x, int y) const {
    return x > x_lo && x < x_hi && y > y_lo && y < y_hi;
  }
};

// The click loop's targets, tested in this order with the same position:
// End at index 0, the marker of edge n at index n, OK at index 13. The
// marker areas reach five pixels to each side of the marker centres; the
// buttons' areas are the insides of their boxes. The hosts' keyboard focus
// reads its targets from this table too.
inline constexpr std::array<HitArea, 14> kHitAreas = {{
    {495, 550, 27, 47, HitArea::Target::kEnd, 0},
    {25, 35, 185, 195, HitArea::Target::kEdge, 1},
    {125, 135, 185, 195, HitArea::Target::kEdge, 2},
    {75, 85, 135, 145, HitArea::Target::kEdge, 3},
    {175, 185, 135, 145, HitArea::Target::kEdge, 4},
    {50, 60, 100, 110, HitArea::Target::kEdge, 5},
    {150, 160, 100, 110, HitArea::Target::kEdge, 6},
    {85, 95, 125, 135, HitArea::Target::kEdge, 7},
    {135, 145, 75, 85, HitArea::Target::kEdge, 8},
    {50, 60, 200, 210, HitArea::Target::kEdge, 9},
    {150, 160, 200, 210, HitArea::Target::kEdge, 10},
    {85, 95, 225, 235, HitArea::Target::kEdge, 11},
    {135, 145, 175, 185, HitArea::Target::kEdge, 12},
    {160, 190, 210, 230, HitArea::Target::kOk, 0},
}};

// B(n) becomes (B(n) + 1) mod 2.
void ToggleEdge(Program& p, int n);
// Collects clicks until OK; End ends the program from inside the loop.
void HandleClicks(Program& p);

}  // namespace cubenet
