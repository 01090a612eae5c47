#include "flow/cube_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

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

Task<bool> PlayOnTheClock(Screen& s, int last, int stand, std::function<void(int)> draw) {
  const std::int64_t start = s.ClockMilliseconds();
  int shown = -1;
  for (;;) {
    const std::int64_t now = s.ClockMilliseconds();
    const int frame =
        static_cast<int>(std::clamp<std::int64_t>((now - start) / kFoldFrameMilliseconds, 0, last));
    if (frame != shown) {
      draw(frame);
      shown = frame;
    }
    if (frame == last) break;
    const std::int64_t next = start + static_cast<std::int64_t>(frame + 1) * kFoldFrameMilliseconds;
    const bool ended_by_input = co_await s.WaitForInput(static_cast<int>(next - now));
    if (ended_by_input) co_return false;
  }
  const bool ended_by_input = co_await s.WaitForInput(stand);
  co_return !ended_by_input;
}

Task<> LetTheEndingClickGo(Screen& s) {
  // It counts at the release, where the pointer is then.
  while (s.ButtonDown() != 0) co_await s.ServiceEventsWhileWaiting();
  if (InsideOf(kEndBox, HitArea::Target::kEnd).Contains(s.PointerX(), s.PointerY())) {
    s.EndProgram();
  }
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

namespace {

// The footprint's row of height y, rows beyond its ends in the first or last.
int RowOf(double y, int rows_above, int rows) {
  return std::clamp(static_cast<int>(std::floor(y)) + rows_above, 0, rows - 1);
}

}  // namespace

void FoldFootprint::Add(const FacesInSpace& faces) {
  for (const FaceCorners& f : faces) {
    std::array<ScreenPoint, 4> q{};
    for (std::size_t i = 0; i < 4; ++i) {
      q[i] = Project(f[i]);
      if (empty_) extent_ = {q[i].x, q[i].y, q[i].x, q[i].y};
      empty_ = false;
      extent_ = {std::min(extent_.left, q[i].x), std::min(extent_.top, q[i].y),
                 std::max(extent_.right, q[i].x), std::max(extent_.bottom, q[i].y)};
    }
    // A face is convex: its leftmost point in a row lies on one of its
    // sides, where the side enters or leaves the row, or at an end.
    for (std::size_t i = 0; i < 4; ++i) {
      const ScreenPoint a = q[i], b = q[(i + 1) % 4];
      const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
      const auto x_at = [&](double y) {
        return a.y == b.y ? std::min(a.x, b.x) : a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
      };
      // Each row [top, top + 1] that the side meets; the first and last rows
      // reach on without end.
      for (int r = std::max(0, RowOf(lo, kRowsAbove, kRows) - 1); r <= RowOf(hi, kRowsAbove, kRows);
           ++r) {
        const double top = r == 0 ? -kNowhere : r - kRowsAbove;
        const double bottom = r == kRows - 1 ? kNowhere : r - kRowsAbove + 1;
        const double from = std::max(lo, top), to = std::min(hi, bottom);
        if (from > to) continue;
        double& left = leftmost_[static_cast<std::size_t>(r)];
        left = std::min({left, x_at(from), x_at(to)});
      }
    }
  }
}

double FoldFootprint::LeftmostBetween(double top, double bottom) const {
  double left = kNowhere;
  for (int r = RowOf(top, kRowsAbove, kRows); r <= RowOf(bottom, kRowsAbove, kRows); ++r) {
    left = std::min(left, leftmost_[static_cast<std::size_t>(r)]);
  }
  return left;
}

FoldPlace PlaceClearOfLegend(const FoldFootprint& footprint, int bottom) {
  // Where the strokes' lines may lie: a stroke reaches one pixel to each
  // side of its line, whose ends are whole pixels.
  constexpr double kLeft = kFoldMargin + 1, kRight = kSurfaceWidth - 2 - kFoldMargin;
  constexpr double kTop = kWorkTop + kFoldMargin + 1;
  const double lowest = bottom - 1 - kFoldMargin;
  // Round the legend, the pixels of a line between whole pixels lie within
  // half a pixel of it, and its ends within half a pixel of the faces'
  // corners: two pixels with the stroke.
  constexpr double kReach = kFoldMargin + 2;
  const Extent& e = footprint.extent();
  const double fits =
      std::min({1.0, (kRight - kLeft) / (e.right - e.left), (lowest - kTop) / (e.bottom - e.top)});
  FoldPlace best{80, 80, 0};
  long long best_distance = -1;
  for (int step = 0; step <= 200 && best_distance < 0; ++step) {
    const double scale = fits - step / 200.0;
    const int x_first = static_cast<int>(std::ceil(kLeft - scale * e.left));
    const int x_last = static_cast<int>(std::floor(kRight - scale * e.right));
    const int y_first = static_cast<int>(std::ceil(kTop - scale * e.top));
    const int y_last = static_cast<int>(std::floor(lowest - scale * e.bottom));
    for (int y = y_first; y <= y_last && x_first <= x_last; ++y) {
      // The fold keeps clear of the legend's rows, or passes right of it;
      // moved right, it only keeps further clear.
      const double left = footprint.LeftmostBetween((kLegendBox.y1 - kReach - y) / scale,
                                                    (kLegendBox.y2 + kReach - y) / scale);
      const int x_least =
          left >= FoldFootprint::kNowhere
              ? x_first
              : std::max(x_first,
                         static_cast<int>(std::floor(kLegendBox.x2 + kReach - scale * left)) + 1);
      if (x_least > x_last) continue;
      const int x = std::clamp(80, x_least, x_last);
      const long long distance =
          static_cast<long long>(x - 80) * (x - 80) + static_cast<long long>(y - 80) * (y - 80);
      if (best_distance < 0 || distance < best_distance) {
        best = {x, y, scale};
        best_distance = distance;
      }
    }
  }
  return best;
}

void ClearWorkAreaButLegend(Screen& s) {
  const PixelRect& l = kLegendBox;
  s.FillBox(0, kWorkTop, kSurfaceWidth - 1, l.y1 - 1, 0);
  s.FillBox(l.x2 + 1, l.y1, kSurfaceWidth - 1, l.y2, 0);
  s.FillBox(0, l.y2 + 1, kSurfaceWidth - 1, kSurfaceHeight - 1, 0);
}

void FillQuad(Screen& s, const std::array<Offset, 4>& q, int colour) {
  int top = q[0].dy, bottom = q[0].dy;
  for (const Offset& o : q) {
    top = std::min(top, o.dy);
    bottom = std::max(bottom, o.dy);
  }
  for (int y = top; y <= bottom; ++y) {
    double left = 1e9, right = -1e9;
    for (std::size_t i = 0; i < 4; ++i) {
      const Offset a = q[i], b = q[(i + 1) % 4];
      if (y < std::min(a.dy, b.dy) || y > std::max(a.dy, b.dy)) continue;
      if (a.dy == b.dy) {
        left = std::min({left, static_cast<double>(a.dx), static_cast<double>(b.dx)});
        right = std::max({right, static_cast<double>(a.dx), static_cast<double>(b.dx)});
        continue;
      }
      const double x = a.dx + static_cast<double>(y - a.dy) * (b.dx - a.dx) / (b.dy - a.dy);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (left <= right) {
      s.DrawLine(static_cast<int>(std::lround(left)), y, static_cast<int>(std::lround(right)), y,
                 colour);
    }
  }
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
