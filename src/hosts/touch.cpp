#include "hosts/touch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cube/cube.h"

namespace cubenet {

namespace {

// Window coordinates in 1/kSub of a window pixel, where every edge of a
// surface pixel and the middle of every window pixel lie on whole values:
// kSub is a multiple of 2, of 640 and of 400.
constexpr std::int64_t kSub = 6400;
constexpr std::int64_t kPerColumn = kSub / kSurfaceWidth;  // 10
constexpr std::int64_t kPerRow = kSub / kSurfaceHeight;    // 16

// The reach and the window's size are taken within these bounds, which keep
// the exact arithmetic far from overflowing.
constexpr int kMaxWindow = 1 << 16;
constexpr int kMaxReach = 1 << 12;
constexpr int kReachPerRing = 26;

// The left edge of surface column k, and the top of row k.
std::int64_t ColumnEdge(const ScaledPlacement& p, std::int64_t k) {
  return kSub * p.origin_x + k * p.width * kPerColumn;
}
std::int64_t RowEdge(const ScaledPlacement& p, std::int64_t k) {
  return kSub * p.origin_y + k * p.height * kPerRow;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// How far `v` lies outside [lo, hi]; 0 inside.
std::int64_t Outside(std::int64_t v, std::int64_t lo, std::int64_t hi) {
  return std::max({lo - v, std::int64_t{0}, v - hi});
}

ScaledPlacement Sane(ScaledPlacement p) {
  p.origin_x = std::clamp(p.origin_x, -kMaxWindow, kMaxWindow);
  p.origin_y = std::clamp(p.origin_y, -kMaxWindow, kMaxWindow);
  p.width = std::clamp(p.width, 1, kMaxWindow);
  p.height = std::clamp(p.height, 1, kMaxWindow);
  return p;
}

struct SaneView {
  ScaledPlacement picture;
  int w, h, reach;
  int x, y;  // the touch, inside the window
};

SaneView Sane(const TouchView& v, int wx, int wy) {
  const int w = std::clamp(v.window_w, 1, kMaxWindow);
  const int h = std::clamp(v.window_h, 1, kMaxWindow);
  return {
      Sane(v.picture),         w, h, std::clamp(v.reach, 0, kMaxReach), std::clamp(wx, 0, w - 1),
      std::clamp(wy, 0, h - 1)};
}

int PositionOfArea(const Targets& targets, std::size_t area) {
  for (int i = 0; i < targets.size(); ++i) {
    if (targets.order[static_cast<std::size_t>(i)] == static_cast<int>(area)) return i;
  }
  return kNoTarget;
}

void Store(const PixelTarget& target, int x, int y, const std::uint32_t* values, int count) {
  std::uint8_t* dst = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch +
                      static_cast<std::ptrdiff_t>(x) * target.bytes_per_pixel;
  const auto n = static_cast<std::size_t>(count);
  if (target.bytes_per_pixel == 4) {
    std::memcpy(dst, values, n * 4);
    return;
  }
  const auto bpp = static_cast<std::size_t>(target.bytes_per_pixel);
  for (std::size_t i = 0; i < n; ++i) std::memcpy(dst + i * bpp, &values[i], bpp);
}

}  // namespace

int TouchReachOf(double dpi) {
  if (!(dpi >= 1 && dpi <= 10000)) return kDefaultTouchReach;
  return std::max(1, static_cast<int>(dpi * 7 / 25.4));
}

FocusPoint SurfacePixelUnder(const ScaledPlacement& picture, int wx, int wy) {
  const ScaledPlacement p = Sane(picture);
  wx = std::clamp(wx, -2 * kMaxWindow, 2 * kMaxWindow);
  wy = std::clamp(wy, -2 * kMaxWindow, 2 * kMaxWindow);
  // The pixel's middle, kSub * w + kSub / 2, in surface columns.
  const std::int64_t mx = kSub * wx + kSub / 2 - ColumnEdge(p, 0);
  const std::int64_t my = kSub * wy + kSub / 2 - RowEdge(p, 0);
  return {static_cast<int>(FloorDiv(mx, p.width * kPerColumn)),
          static_cast<int>(FloorDiv(my, p.height * kPerRow))};
}

PixelRect SurfaceRectUnder(const ScaledPlacement& picture, const PixelRect& window) {
  if (window.Empty()) return {};
  const ScaledPlacement p = Sane(picture);
  const std::int64_t cw = p.width * kPerColumn, rh = p.height * kPerRow;
  // Column k meets window pixels x1..x2 when its left edge lies before the
  // right edge of x2 and its right edge after the left edge of x1.
  const std::int64_t x1 = FloorDiv(kSub * window.x1 - ColumnEdge(p, 0), cw);
  const std::int64_t x2 = CeilDiv(kSub * (window.x2 + std::int64_t{1}) - ColumnEdge(p, 0), cw) - 1;
  const std::int64_t y1 = FloorDiv(kSub * window.y1 - RowEdge(p, 0), rh);
  const std::int64_t y2 = CeilDiv(kSub * (window.y2 + std::int64_t{1}) - RowEdge(p, 0), rh) - 1;
  const PixelRect r{static_cast<int>(std::clamp<std::int64_t>(x1, 0, kSurfaceWidth)),
                    static_cast<int>(std::clamp<std::int64_t>(y1, 0, kSurfaceHeight)),
                    static_cast<int>(std::clamp<std::int64_t>(x2, -1, kSurfaceWidth - 1)),
                    static_cast<int>(std::clamp<std::int64_t>(y2, -1, kSurfaceHeight - 1))};
  return r.Empty() ? PixelRect{} : r;
}

int AimAt(const Targets& targets, const TouchView& view, int wx, int wy) {
  const SaneView v = Sane(view, wx, wy);
  const FocusPoint under = SurfacePixelUnder(v.picture, v.x, v.y);
  for (std::size_t i = 0; i < targets.areas.size(); ++i) {
    if (targets.areas[i].Contains(under.x, under.y)) return PositionOfArea(targets, i);
  }
  const std::int64_t px = kSub * v.x + kSub / 2, py = kSub * v.y + kSub / 2;
  const std::int64_t reach = kSub * v.reach;
  std::int64_t best = reach * reach;
  int chosen = kNoTarget;
  for (std::size_t i = 0; i < targets.areas.size(); ++i) {
    const Target& a = targets.areas[i];
    if (a.inside_only) continue;
    // The inside's pixels x_lo + 1 to x_hi - 1: from the left edge of the
    // first to the right edge of the last.
    const std::int64_t dx =
        Outside(px, ColumnEdge(v.picture, a.x_lo + 1), ColumnEdge(v.picture, a.x_hi));
    const std::int64_t dy = Outside(py, RowEdge(v.picture, a.y_lo + 1), RowEdge(v.picture, a.y_hi));
    const std::int64_t d = dx * dx + dy * dy;
    if (d < best || (d == best && chosen == kNoTarget)) {
      best = d;
      chosen = PositionOfArea(targets, i);
    }
  }
  return chosen;
}

Loupe PlaceLoupe(const TouchView& view, int wx, int wy) {
  const SaneView v = Sane(view, wx, wy);
  const ScaledPlacement& p = v.picture;
  Loupe l;
  l.magnification = static_cast<int>(std::max({std::int64_t{2}, CeilDiv(2 * p.width, kSurfaceWidth),
                                               CeilDiv(2 * p.height, kSurfaceHeight)}));
  l.ring = std::max(1, v.reach / kReachPerRing);
  const int m = l.magnification, border = kLoupeRings * l.ring;
  // 1.75 and 1.25 reaches of window pixels, in surface pixels, rounded up.
  const std::int64_t reach = std::max(v.reach, 1);
  int hx = static_cast<int>(CeilDiv(7 * reach * kSurfaceWidth, 4 * std::int64_t{p.width}));
  int hy = static_cast<int>(CeilDiv(5 * reach * kSurfaceHeight, 4 * std::int64_t{p.height}));
  // Less where the window is too small; none where not even one pixel fits.
  hx = std::min(hx, ((v.w - 2 * border) / m - 1) / 2);
  hy = std::min(hy, ((v.h - 2 * border) / m - 1) / 2);
  if (v.w - 2 * border < m || v.h - 2 * border < m) return l;
  hx = std::max(hx, 0);
  hy = std::max(hy, 0);
  const int w = (2 * hx + 1) * m + 2 * border, h = (2 * hy + 1) * m + 2 * border;

  const FocusPoint c = SurfacePixelUnder(p, v.x, v.y);
  l.source = {c.x - hx, c.y - hy, c.x + hx, c.y + hy};
  const int gap = v.reach;
  int x1 = v.x - w / 2;
  int y1 = v.y - gap - h;
  if (y1 < 0) {
    x1 = 2 * v.x >= v.w ? v.x - gap - w : v.x + gap + 1;
    y1 = v.y - h / 2;
  }
  x1 = std::clamp(x1, 0, v.w - w);
  y1 = std::clamp(y1, 0, v.h - h);
  l.dest = {x1, y1, x1 + w - 1, y1 + h - 1};
  return l;
}

void RenderLoupe(const Loupe& loupe, const std::uint8_t* pixels, const Targets& targets, int chosen,
                 const PixelLut& lut, const LoupeInks& inks, const PixelTarget& target) {
  const PixelRect& d = loupe.dest;
  if (d.Empty()) return;
  const int w = d.Width(), h = d.Height();
  const int m = loupe.magnification, t = loupe.ring, border = kLoupeRings * t;
  const PixelRect outline = chosen == kNoTarget ? PixelRect{} : OutlineBounds(targets, chosen);
  const std::uint32_t ring_ink[kLoupeRings] = {inks[kInkBorderDark], inks[kInkBorderBright],
                                               inks[kInkBorderBright], inks[kInkBorderDark]};
  const std::uint32_t outline_ink[kOutlineRings] = {inks[kInkOutlineDark], inks[kInkOutlineBright],
                                                    inks[kInkOutlineBright], inks[kInkOutlineDark]};
  // One row of the loupe at a time; the rows that show one surface row are
  // the same.
  std::vector<std::uint32_t> buffer(static_cast<std::size_t>(w));
  std::uint32_t* const row = buffer.data();
  const int count = w;
  int built_for = -1;
  for (int y = 0; y < h; ++y) {
    const int ring_y = std::min(y, h - 1 - y) / t;
    if (ring_y < kLoupeRings) {
      // The top and bottom bands: each row one ring, but for its ends,
      // which lie in the outer rings of the sides.
      for (int x = 0; x < count; ++x) {
        const int ring = std::min(ring_y, std::min(x, w - 1 - x) / t);
        row[x] = ring_ink[ring];
      }
      built_for = -1;
      Store(target, 0, y, row, count);
      continue;
    }
    const int sy = loupe.source.y1 + (y - border) / m;
    if (sy != built_for) {
      for (int x = 0; x < count; ++x) {
        const int ring = std::min(x, w - 1 - x) / t;
        if (ring < kLoupeRings) {
          row[x] = ring_ink[ring];
          continue;
        }
        const int sx = loupe.source.x1 + (x - border) / m;
        if (sx >= outline.x1 && sx <= outline.x2 && sy >= outline.y1 && sy <= outline.y2) {
          const int o =
              std::min({sx - outline.x1, outline.x2 - sx, sy - outline.y1, outline.y2 - sy});
          if (o < kOutlineRings) {
            row[x] = outline_ink[o];
            continue;
          }
        }
        const bool on = sx >= 0 && sx < kSurfaceWidth && sy >= 0 && sy < kSurfaceHeight;
        row[x] = lut[on ? pixels[static_cast<std::size_t>(sy) * kSurfaceWidth + sx] : 0];
      }
      built_for = sy;
    }
    Store(target, 0, y, row, count);
  }
}

bool TouchInput::OnPress(std::int64_t finger, int wx, int wy, const TouchView& view,
                         const TouchContext& context) {
  if (held_ || context.pausing || context.pointer_held) return false;
  held_ = true;
  finger_ = finger;
  Follow(wx, wy, view);
  return true;
}

void TouchInput::OnMove(std::int64_t finger, int wx, int wy, const TouchView& view) {
  if (held_ && finger == finger_) Follow(wx, wy, view);
}

std::optional<FocusPoint> TouchInput::OnLift(std::int64_t finger, int wx, int wy,
                                             const TouchView& view, const TouchContext& context) {
  if (!held_ || finger != finger_) return std::nullopt;
  Follow(wx, wy, view);
  const int chosen = chosen_;
  Release();
  if (context.pausing || chosen == kNoTarget) return std::nullopt;
  return ActivationPoint(targets_, chosen);
}

void TouchInput::OnCancel(std::int64_t finger) {
  if (held_ && finger == finger_) Release();
}

void TouchInput::Cancel() {
  if (held_) Release();
}

void TouchInput::OnView(const TouchView& view) {
  if (held_) Follow(x_, y_, view);
}

PixelRect TouchInput::TakeStale() {
  const PixelRect r = stale_;
  stale_ = {};
  return r;
}

void TouchInput::Follow(int wx, int wy, const TouchView& view) {
  x_ = wx;
  y_ = wy;
  view_ = view;
  const int chosen = AimAt(targets_, view, wx, wy);
  const Loupe l = PlaceLoupe(view, wx, wy);
  const auto same = [](const PixelRect& a, const PixelRect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
  };
  if (chosen == chosen_ && same(l.dest, loupe_.dest) && same(l.source, loupe_.source) &&
      l.magnification == loupe_.magnification && l.ring == loupe_.ring) {
    return;
  }
  stale_ = Union(Union(stale_, loupe_.dest), l.dest);
  chosen_ = chosen;
  loupe_ = l;
}

void TouchInput::SetTargets(const Targets& targets) {
  targets_ = targets.areas.empty() ? CubeTargets() : targets;
  if (!held_) return;
  // Chosen again among the new targets, where the finger is.
  stale_ = Union(stale_, loupe_.dest);
  chosen_ = kNoTarget;
  Follow(x_, y_, view_);
}

void TouchInput::Release() {
  held_ = false;
  chosen_ = kNoTarget;
  stale_ = Union(stale_, loupe_.dest);
  loupe_ = {};
}

}  // namespace cubenet
