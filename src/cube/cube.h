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

// The buttons' boxes, corners included: each is drawn filled, and a click
// hits it strictly inside. End is drawn once at the start, OK with the
// markers.
inline constexpr PixelRect kEndBox{495, 27, 550, 47};
inline constexpr PixelRect kOkBox{160, 210, 190, 230};
// The markers' circles, round the marker centres of kEdges.
inline constexpr int kMarkerRadius = 5;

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

// A button's area: the inside of its box.
constexpr HitArea InsideOf(const PixelRect& box, HitArea::Target target) {
  return {box.x1, box.x2, box.y1, box.y2, target, 0};
}

// The marker of edge n's area: kMarkerRadius to each side of its centre.
constexpr HitArea AroundMarker(int n) {
  const Edge& e = kEdges[static_cast<std::size_t>(n - 1)];
  return {e.marker_x - kMarkerRadius, e.marker_x + kMarkerRadius, e.marker_y - kMarkerRadius,
          e.marker_y + kMarkerRadius, HitArea::Target::kEdge,     n};
}

// The click loop's targets, tested in this order with the same position:
// End at index 0, the marker of edge n at index n, OK at index 13. The
// hosts' keyboard focus reads its targets from this table too.
inline constexpr std::array<HitArea, 14> kHitAreas = [] {
  std::array<HitArea, 14> areas{};
  areas[0] = InsideOf(kEndBox, HitArea::Target::kEnd);
  for (int n = 1; n <= 12; ++n) areas[static_cast<std::size_t>(n)] = AroundMarker(n);
  areas[13] = InsideOf(kOkBox, HitArea::Target::kOk);
  return areas;
}();

// B(n) becomes (B(n) + 1) mod 2.
void ToggleEdge(Program& p, int n);
// Waits for a whole click: the button pressed, then released. A click
// counts at the release: MX, MY become the pointer's position read after
// it. Every mode's click loop waits so.
Task<> WaitForClick(Program& p);
// Collects clicks until OK; End ends the program from inside the loop.
Task<> HandleClicks(Program& p);

}  // namespace cubenet
