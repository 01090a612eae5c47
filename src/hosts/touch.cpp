/*
 * Turns one finger's press, moves and lift into a single click on a target, and draws the
 * magnified view that goes with it. While a finger is held, events run through Follow, which asks
 * AimAt for the target and PlaceLoupe for the rectangles, and adds to stale_ what must be
 * presented again. Lifting follows once more, lets go and returns the click point. The free
 * functions keep no state and clamp the view they are given first; RenderLoupe then paints a
 * placed loupe into whatever block of window pixels it gets.
 */
#include "hosts/touch.h"

#include <algorithm>
#include <cstring>

#include "cube/cube.h"

namespace cubenet {

namespace {

// Distances are reckoned in 1/kSub of a window pixel, the unit that touch points and picture edges
// are both brought to, so no floating point enters the choice.
constexpr std::int64_t kSub = kSubPixels;

// The reach and the window's size are taken within these bounds, which keep
// the exact arithmetic far from overflowing.
constexpr int kMaxWindow = kMaxPlacedSide;
constexpr int kMaxReach = 1 << 12;
constexpr int kReachPerRing = 26;

// How far `v` lies outside [lo, hi]; 0 inside.
std::int64_t Outside(std::int64_t v, std::int64_t lo, std::int64_t hi) {
  // With lo <= hi at most one difference is positive: for [10, 20], 7 gives 3, 15 gives 0 and 24
  // gives 4.
  return std::max({lo - v, std::int64_t{0}, v - hi});
}

struct SaneView {
  ScaledPlacement picture;
  int w, h, reach;
  int x, y;  // the touch, inside the window
};

// The sides are clamped to at least 1 before the touch is, since std::clamp needs its upper bound,
// w - 1 or h - 1, not to lie below 0.
SaneView Sane(const TouchView& v, int wx, int wy) {
  const int w = std::clamp(v.window_w, 1, kMaxWindow);
  const int h = std::clamp(v.window_h, 1, kMaxWindow);
  return {
      SanePlacement(v.picture), w, h, std::clamp(v.reach, 0, kMaxReach), std::clamp(wx, 0, w - 1),
      std::clamp(wy, 0, h - 1)};
}

// Turns an index into `areas` into a position in `order`, the form in which choices are kept and
// outlined; an area that `order` does not list gives kNoTarget.
int PositionOfArea(const Targets& targets, std::size_t area) {
  for (int i = 0; i < targets.size(); ++i) {
    if (targets.order[static_cast<std::size_t>(i)] == static_cast<int>(area)) return i;
  }
  return kNoTarget;
}

}  // namespace

int TouchReachOf(double dpi) {
  // Written as a negated range so that a NaN, which fails every comparison, takes the default too.
  if (!(dpi >= 1 && dpi <= 10000)) return kDefaultTouchReach;
  return std::max(1, static_cast<int>(dpi * 7 / 25.4));
}

int FingerPixel(float at, int size) {
  // The negated test also catches NaN, and the next one infinity, so the cast below sees only
  // numbers between 0 and `size`.
  if (size <= 0 || !(at > 0)) return 0;
  if (at >= 1) return size - 1;
  return std::min(static_cast<int>(at * static_cast<float>(size)), size - 1);
}

int AimAt(const Targets& targets, const TouchView& view, int wx, int wy) {
  const SaneView v = Sane(view, wx, wy);
  const SurfacePoint under = SurfacePixelUnder(v.picture, v.x, v.y);
  // A direct hit is settled before any distance is measured, and this is the only loop in which
  // inside_only targets can be chosen.
  for (std::size_t i = 0; i < targets.areas.size(); ++i) {
    if (targets.areas[i].Contains(under.x, under.y)) return PositionOfArea(targets, i);
  }
  const std::int64_t px = kSub * v.x + kSub / 2, py = kSub * v.y + kSub / 2;
  const std::int64_t reach = kSub * v.reach;
  // Starting at the squared reach shuts out anything farther. The equality test below still lets
  // in a first target exactly at the reach, while a later one at the same distance does not
  // replace it.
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
  // A picture at 1.2 times the surface's size needs 2.4, so 3; one shown at half size would need 1
  // and is held at 2.
  l.magnification = static_cast<int>(std::max({std::int64_t{2}, CeilDiv(2 * p.width, kSurfaceWidth),
                                               CeilDiv(2 * p.height, kSurfaceHeight)}));
  l.ring = std::max(1, v.reach / kReachPerRing);
  const int m = l.magnification, border = kLoupeRings * l.ring;
  // 1.75 and 1.25 reaches of window pixels, in surface pixels, rounded up.
  const std::int64_t reach = std::max(v.reach, 1);
  // At scale 1 with a reach of 26 this is 182 / 4, rounded up to 46 surface pixels to each side,
  // and the next line gives 130 / 4, so 33.
  int hx = static_cast<int>(CeilDiv(7 * reach * kSurfaceWidth, 4 * std::int64_t{p.width}));
  int hy = static_cast<int>(CeilDiv(5 * reach * kSurfaceHeight, 4 * std::int64_t{p.height}));
  // Less where the window is too small; none where not even one pixel fits.
  hx = std::min(hx, ((v.w - 2 * border) / m - 1) / 2);
  hy = std::min(hy, ((v.h - 2 * border) / m - 1) / 2);
  // Returns with `dest` still empty, which callers read as no loupe. Past this point at least one
  // magnified pixel fits each way, so the size below never exceeds the window and the clamps at
  // the end have valid bounds.
  if (v.w - 2 * border < m || v.h - 2 * border < m) return l;
  hx = std::max(hx, 0);
  hy = std::max(hy, 0);
  // The finger's pixel adds the 1: half sizes 46 and 33, magnification 2 and a border of 4 make
  // 194 by 142.
  const int w = (2 * hx + 1) * m + 2 * border, h = (2 * hy + 1) * m + 2 * border;

  const SurfacePoint c = SurfacePixelUnder(p, v.x, v.y);
  l.source = {c.x - hx, c.y - hy, c.x + hx, c.y + hy};
  const int gap = v.reach;
  int x1 = v.x - w / 2;
  int y1 = v.y - gap - h;
  // In an 800 by 600 window, that 194 by 142 loupe for a touch at (400, 300) starts at (303, 132).
  // At (400, 100) its top would be -68, so it goes to the left instead, at (180, 29), with 26
  // columns left free before the finger.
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
  RenderLoupe(loupe, pixels, targets, chosen, lut, inks, target, loupe.dest.x1, loupe.dest.y1);
}

void RenderLoupe(const Loupe& loupe, const std::uint8_t* pixels, const Targets& targets, int chosen,
                 const PixelLut& lut, const LoupeInks& inks, const PixelTarget& block, int block_x,
                 int block_y) {
  const PixelRect& d = loupe.dest;
  // The loupe's pixels that the block holds, relative to the loupe.
  const int x_from = std::max(0, block_x - d.x1);
  // The bounds are inclusive, hence the 1 taken off. A loupe 194 wide at column 303, with a block
  // 100 wide at column 400, draws its own columns 97 to 193.
  const int x_to = std::min(d.Width(), block_x + block.width - d.x1) - 1;
  const int y_from = std::max(0, block_y - d.y1);
  const int y_to = std::min(d.Height(), block_y + block.height - d.y1) - 1;
  if (d.Empty() || x_from > x_to || y_from > y_to) return;
  const int w = d.Width(), h = d.Height();
  const int m = loupe.magnification, t = loupe.ring, border = kLoupeRings * t;
  // With nothing chosen the rectangle is empty, so the containment test below fails for every
  // pixel and no outline appears.
  const PixelRect outline = chosen == kNoTarget ? PixelRect{} : OutlineBounds(targets, chosen);
  const std::uint32_t ring_ink[kLoupeRings] = {inks[kInkBorderDark], inks[kInkBorderBright],
                                               inks[kInkBorderBright], inks[kInkBorderDark]};
  const std::uint32_t outline_ink[kOutlineRings] = {inks[kInkOutlineDark], inks[kInkOutlineBright],
                                                    inks[kInkOutlineBright], inks[kInkOutlineDark]};
  // The value of the loupe's pixel (x, y): the border's rings, else the
  // magnified surface pixel with the chosen target's outline over it.
  const auto value = [&](int x, int y) {
    // The distance to the nearest edge picks the ring: with t = 2, distances 0 and 1 are dark, 2
    // to 5 bright, 6 and 7 dark, and from 8 on the picture shows. `ring` must be at least 1, as
    // PlaceLoupe makes it.
    const int ring = std::min({x, w - 1 - x, y, h - 1 - y}) / t;
    if (ring < kLoupeRings) return ring_ink[ring];
    const int sx = loupe.source.x1 + (x - border) / m;
    const int sy = loupe.source.y1 + (y - border) / m;
    if (sx >= outline.x1 && sx <= outline.x2 && sy >= outline.y1 && sy <= outline.y2) {
      // Counted in surface pixels, so the outline is magnified along with the picture.
      const int o = std::min({sx - outline.x1, outline.x2 - sx, sy - outline.y1, outline.y2 - sy});
      if (o < kOutlineRings) return outline_ink[o];
    }
    // Must be known before `pixels` is indexed, because the source rectangle may reach past the
    // surface.
    const bool on = sx >= 0 && sx < kSurfaceWidth && sy >= 0 && sy < kSurfaceHeight;
    return lut[on ? pixels[static_cast<std::size_t>(sy) * kSurfaceWidth + sx] : 0];
  };
  const auto bpp = static_cast<std::size_t>(block.bytes_per_pixel);
  for (int y = y_from; y <= y_to; ++y) {
    std::uint8_t* dst =
        block.pixels + static_cast<std::ptrdiff_t>(d.y1 + y - block_y) * block.pitch +
        static_cast<std::ptrdiff_t>(d.x1 + x_from - block_x) * block.bytes_per_pixel;
    for (int x = x_from; x <= x_to; ++x, dst += bpp) {
      const std::uint32_t v = value(x, y);
      // Copies the first bpp bytes of the value as they lie in memory, with no alignment needed of
      // `dst`; bpp may be at most 4, the size of `v`.
      std::memcpy(dst, &v, bpp);
    }
  }
}

bool TouchInput::OnPress(std::int64_t finger, int wx, int wy, const TouchView& view,
                         const TouchContext& context) {
  // A refused finger's id is not stored, so its later moves and lift fail the checks in OnMove and
  // OnLift.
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
  // Copied first because Release clears chosen_. Release comes before the pause check so that the
  // loupe goes even when no click results.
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
  // Kept even when nothing visible changes below, since OnView and SetTargets choose again from
  // the last place and view.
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
  // Both places join what is already waiting: the old one has to be restored and the new one
  // drawn, and several moves may come before the host takes stale_.
  stale_ = Union(Union(stale_, loupe_.dest), l.dest);
  chosen_ = chosen;
  loupe_ = l;
}

void TouchInput::SetTargets(const Targets& targets) {
  targets_ = targets.areas.empty() ? CubeTargets() : targets;
  if (!held_) return;
  // Chosen again among the new targets, where the finger is.
  stale_ = Union(stale_, loupe_.dest);
  // A position in the old table may name another target in the new one. Clearing it stops Follow
  // from taking an equal number for no change.
  chosen_ = kNoTarget;
  Follow(x_, y_, view_);
}

void TouchInput::Release() {
  held_ = false;
  chosen_ = kNoTarget;
  // Must come before loupe_ is emptied, or the area to restore would be lost.
  stale_ = Union(stale_, loupe_.dest);
  loupe_ = {};
}

}  // namespace cubenet
