#include "flow/cube_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "screen/font.h"

namespace cubenet {

namespace {

// The part of the work area that a fold's strokes, one pixel to each side
// of their lines, may be centred on.
constexpr int kFoldLeft = 1, kFoldRight = kSurfaceWidth - 2;
constexpr int kFoldTop = kWorkTop + 1, kFoldBottom = kSurfaceHeight - 2;

struct Ring {
  int seed_x, seed_y;
};

// All rings are centred on (370, 200); ring k reaches from radius 30 k - 10
// to 30 k, and its fill starts straight above the centre.
constexpr int kRingX = 370;
constexpr int kRingY = 200;
constexpr std::array<Ring, 5> kRings = {{
    {370, 180},  // on the inner circle of ring 1
    {370, 150},  // on the inner circle of ring 2
    {370, 120},  // on the inner circle of ring 3
    {370, 95},   // between ring 3 and the inner circle of ring 4
    {370, 70},   // between ring 4 and the inner circle of ring 5
}};

}  // namespace

void SetColours(Program& p) {
  p.C0 = 7;
  p.C1 = 9;
  p.C2 = 3;
  p.CL = 11;
}

void DrawEndButton(Screen& s) {
  s.FillBox(kEndBox.x1, kEndBox.y1, kEndBox.x2, kEndBox.y2, kButtonColour);
  s.DrawText(kEndBox.x1 + 5, kEndBox.y1 + 3, kEndLabel, 1, 1, kWarningColour);
}

void DrawCutCube(Program& p) {
  p.X = 80;
  p.Y = 80;
  DrawCube(p);
  DrawEdgeMarkers(p);
  for (int n = 1; n <= 12; ++n) {
    if (p.B(n) == 1) RedrawEdge(p, n);
  }
}

void ClearResultLine(Screen& s) {
  // The result line's row, up to the End button.
  s.FillBox(0, kResultY, kEndBox.x1 - 1, kResultY + kGlyphHeight - 1, 0);
}

void ClearWorkArea(Screen& s) { s.FillBox(0, kWorkTop, kSurfaceWidth - 1, kSurfaceHeight - 1, 0); }

FoldPlace PlaceWithin(const Extent& e) {
  const double room_x = kFoldRight - kFoldLeft, room_y = kFoldBottom - kFoldTop;
  const double scale = std::min({1.0, room_x / (e.right - e.left), room_y / (e.bottom - e.top)});
  // The origins that keep every frame in: from the one that puts the fold's
  // left (top) on the room's left (top) to the one that puts its right
  // (bottom) on the room's right (bottom).
  const auto nearest = [](double lo, double hi, int want) {
    const int first = static_cast<int>(std::ceil(lo)), last = static_cast<int>(std::floor(hi));
    return first > last ? first : std::clamp(want, first, last);
  };
  return {nearest(kFoldLeft - scale * e.left, kFoldRight - scale * e.right, 80),
          nearest(kFoldTop - scale * e.top, kFoldBottom - scale * e.bottom, 80), scale};
}

FoldPlace MovingPlace(const FoldPlace& to, int frame) {
  const double k = static_cast<double>(std::clamp(frame, 0, kMoveFrames)) / kMoveFrames;
  const double s = k * k * (3 - 2 * k);
  return {static_cast<int>(std::lround(80 + s * (to.x - 80))),
          static_cast<int>(std::lround(80 + s * (to.y - 80))), 1 + s * (to.scale - 1)};
}

Offset PixelAt(const FoldPlace& at, const Point3& q) {
  const ScreenPoint sp = Project(q);
  return {static_cast<int>(std::lround(at.x + at.scale * sp.x)),
          static_cast<int>(std::lround(at.y + at.scale * sp.y))};
}

void ShadeBottomFace(Screen& s, const FoldPlace& at, const FaceCorners& bottom, int colour) {
  const Offset t = PixelAt(at, bottom[0]), u = PixelAt(at, bottom[1]), v = PixelAt(at, bottom[2]),
               w = PixelAt(at, bottom[3]);
  for (int y = t.dy; y <= w.dy; ++y) {
    const double k = w.dy == t.dy ? 0 : static_cast<double>(y - t.dy) / (w.dy - t.dy);
    s.DrawLine(static_cast<int>(std::lround(t.dx + k * (w.dx - t.dx))), y,
               static_cast<int>(std::lround(u.dx + k * (v.dx - u.dx))), y, colour);
  }
}

void DrawRings(Screen& s, int first) {
  for (int k = first; k <= 5; ++k) {
    s.DrawCircle(kRingX, kRingY, 30 * k, kButtonColour);
    s.DrawCircle(kRingX, kRingY, 30 * k - 10, kButtonColour);
    const Ring& ring = kRings.at(static_cast<std::size_t>(k - 1));
    s.Paint(ring.seed_x, ring.seed_y, kButtonColour, kButtonColour);
  }
}

}  // namespace cubenet
