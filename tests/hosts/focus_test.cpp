#include "hosts/focus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "flow/puzzle.h"
#include "screen/scripted_screen.h"
#include "support/targets.h"

namespace cubenet {
namespace {

using testing::kEnd;
using testing::kOk;
using testing::PositionOf;
using testing::TargetAt;

// Positions count from 0: edge 8 is position 0, OK is 12 and End is 13. Other tests lean on this,
// since one step back from the start must land on End and two on OK.
TEST(FocusOrder, IsTheMarkersInReadingOrderThenOkThenEnd) {
  const std::vector<int> expected = {8, 5, 6, 7, 3, 4, 12, 1, 2, 9, 10, 11, kOk, kEnd};
  std::vector<int> got;
  for (int i = 0; i < kFocusTargets; ++i) got.push_back(TargetAt(i));
  EXPECT_EQ(got, expected);
}

TEST(FocusOrder, FollowsTheMarkerCentresTopToBottomThenLeftToRight) {
  // Stops at the pair of positions 10 and 11: the two after them are OK and End, which have no
  // Edge to look up.
  for (int i = 0; i + 1 < 12; ++i) {
    const Edge& a = EdgeOf(TargetAt(i));
    const Edge& b = EdgeOf(TargetAt(i + 1));
    EXPECT_TRUE(a.marker_y < b.marker_y || (a.marker_y == b.marker_y && a.marker_x < b.marker_x))
        << "edge " << TargetAt(i) << " before edge " << TargetAt(i + 1);
  }
}

TEST(FocusOrder, NamesEachHitAreaOnce) {
  const std::set<int> areas(kFocusOrder.begin(), kFocusOrder.end());
  // As many distinct values as there are areas, the least 0 and the greatest one less than the
  // count, can only be every index once, so no hit area is out of the keyboard's reach.
  EXPECT_EQ(areas.size(), kHitAreas.size());
  EXPECT_EQ(*areas.begin(), 0);
  EXPECT_EQ(*areas.rbegin(), static_cast<int>(kHitAreas.size()) - 1);
}

// Shows the focus with a first key, which moves nothing, and takes what it
// left to present.
KeyboardInput Shown() {
  KeyboardInput f;
  f.OnKey(FocusKey::kNext, {});
  // Without this, the stale area of the first outline would be joined to that of the next move,
  // and the checks on what a single key leaves to present would fail.
  f.TakeStale();
  return f;
}

TEST(FocusKeys, TabWalksTheOrderAndWrapsRound) {
  KeyboardInput f = Shown();
  EXPECT_EQ(f.position(), 0);
  // Fourteen steps from position 0: the last expects 14 % 14 = 0, back on edge 8.
  for (int i = 1; i <= kFocusTargets; ++i) {
    EXPECT_FALSE(f.OnKey(FocusKey::kNext, {}));  // no click
    EXPECT_EQ(f.position(), i % kFocusTargets);
    EXPECT_FALSE(f.TakeStale().Empty());  // the outline moved
  }
  EXPECT_FALSE(f.TakeFed().has_value());
}

TEST(FocusKeys, ShiftTabWalksItBackwardsAndWrapsRound) {
  KeyboardInput f = Shown();
  f.OnKey(FocusKey::kPrevious, {});
  EXPECT_EQ(TargetAt(f.position()), kEnd);
  f.OnKey(FocusKey::kPrevious, {});
  EXPECT_EQ(TargetAt(f.position()), kOk);
  // A full round of fourteen steps must end where it began, on OK, having passed the wrap from
  // edge 8 to End once more.
  for (int i = 0; i < kFocusTargets; ++i) f.OnKey(FocusKey::kPrevious, {});
  EXPECT_EQ(TargetAt(f.position()), kOk);
}

// Worked out by hand from the marker centres (End at (522.5, 37), OK at
// (175, 220)): the candidates strictly on the arrow's side, the least
// along + 3 x across; none, and the focus stays.
struct ArrowCase {
  // Targets here are edge numbers, kOk or kEnd, not focus positions. A result equal to `from`
  // means that nothing lies that way and the focus stays.
  int from, left, right, up, down;
};
// Down from edge 8 at (140, 80), for example: edge 6 at (155, 105) costs 25 + 3 x 15 = 70, while
// edge 12 at (140, 180), straight below, costs 100 + 0, so the nearer but slanted edge 6 wins. Up
// from edge 8 only End is higher, so it is taken however far across it lies.
const std::vector<ArrowCase> kArrowCases = {
    {8, 5, 6, kEnd, 6},   {5, 1, 6, 8, 9},          {6, 8, 4, 8, 10},      {7, 3, 4, 5, 3},
    {3, 5, 7, 7, 11},     {4, 3, kEnd, 6, kOk},     {12, 2, 10, 8, 2},     {1, 1, 9, 5, 9},
    {2, 1, 12, 12, 10},   {9, 1, 10, 1, 11},        {10, 2, kOk, 12, kOk}, {11, 9, kOk, 7, 11},
    {kOk, 10, 4, 10, 11}, {kEnd, 8, kEnd, kEnd, 4},
};

TEST(FocusArrows, MoveToTheNearestTargetThatWay) {
  ASSERT_EQ(kArrowCases.size(), static_cast<std::size_t>(kFocusTargets));
  for (const ArrowCase& c : kArrowCases) {
    // ArrowMove works on positions and the table on targets, hence the conversion on the way in
    // and back on the way out.
    const int from = PositionOf(c.from);
    EXPECT_EQ(TargetAt(ArrowMove(from, FocusKey::kLeft)), c.left) << "left from " << c.from;
    EXPECT_EQ(TargetAt(ArrowMove(from, FocusKey::kRight)), c.right) << "right from " << c.from;
    EXPECT_EQ(TargetAt(ArrowMove(from, FocusKey::kUp)), c.up) << "up from " << c.from;
    EXPECT_EQ(TargetAt(ArrowMove(from, FocusKey::kDown)), c.down) << "down from " << c.from;
  }
}

TEST(FocusArrows, ReachEveryTargetFromEveryTarget) {
  const FocusKey arrows[] = {FocusKey::kLeft, FocusKey::kRight, FocusKey::kUp, FocusKey::kDown};
  for (int start = 0; start < kFocusTargets; ++start) {
    std::set<int> seen = {start};
    std::vector<int> todo = {start};
    while (!todo.empty()) {
      const int at = todo.back();
      todo.pop_back();
      for (const FocusKey k : arrows) {
        if (seen.insert(ArrowMove(at, k)).second) todo.push_back(ArrowMove(at, k));
      }
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kFocusTargets)) << "from " << TargetAt(start);
  }
}

TEST(FocusArrows, AMoveRepairsWhereTheOldOutlineWas) {
  KeyboardInput f = Shown();  // on edge 8
  EXPECT_FALSE(f.OnKey(FocusKey::kLeft, {}));
  EXPECT_EQ(TargetAt(f.position()), 5);
  const PixelRect repaired = f.TakeStale();
  // The stale area is the box round both outlines, the old one to be wiped and the new one to be
  // drawn. Edge 5 lies left of and below edge 8, so it gives the left and bottom sides and edge 8
  // the other two.
  EXPECT_EQ(repaired.x1, OutlineBounds(PositionOf(5)).x1);
  EXPECT_EQ(repaired.x2, OutlineBounds(PositionOf(8)).x2);
  EXPECT_EQ(repaired.y1, OutlineBounds(PositionOf(8)).y1);
  EXPECT_EQ(repaired.y2, OutlineBounds(PositionOf(5)).y2);
  // No target further left of edge 1: nothing changes.
  f.OnKey(FocusKey::kLeft, {});
  EXPECT_EQ(TargetAt(f.position()), 1);
  f.TakeStale();
  f.OnKey(FocusKey::kLeft, {});
  EXPECT_TRUE(f.stale().Empty());
}

TEST(FocusActivation, PointIsStrictlyInsideItsOwnHitAreaAndNoOther) {
  for (int i = 0; i < kFocusTargets; ++i) {
    const FocusPoint pt = ActivationPoint(i);
    for (std::size_t a = 0; a < kHitAreas.size(); ++a) {
      const HitArea& h = kHitAreas[a];
      // The borders themselves do not count as inside, so a point on x_lo or x_hi would fail for
      // its own target.
      const bool inside = pt.x > h.x_lo && pt.x < h.x_hi && pt.y > h.y_lo && pt.y < h.y_hi;
      // kFocusOrder holds the area's index for each position, so `inside` must be true for that
      // one area and false for the rest; this also catches areas that overlap at the point.
      EXPECT_EQ(inside, static_cast<int>(a) == kFocusOrder[static_cast<std::size_t>(i)])
          << "target " << TargetAt(i) << " at " << pt.x << "," << pt.y << ", area " << a;
    }
  }
}

// The click loop on the scripted screen, fed the activation point.
testing::ClickLoopRun FeedToTheClickLoop(FocusPoint pt) {
  return testing::RunClickLoop([&](ScriptedScreen& s) { s.Click(pt.x, pt.y); });
}

TEST(FocusActivation, HitsThatTargetAloneInTheClickLoop) {
  for (int i = 0; i < kFocusTargets; ++i) {
    const int target = TargetAt(i);
    const testing::ClickLoopRun fed = FeedToTheClickLoop(ActivationPoint(i));
    std::vector<int> expected(12, 0);
    // Edge n is at index n - 1. This relies on kOk and kEnd being above 12: for them the expected
    // cuts stay all 0, and for an edge both `returned` and `ended` must be false.
    if (target <= 12) expected[static_cast<std::size_t>(target - 1)] = 1;
    EXPECT_EQ(fed.cuts, expected) << "target " << target;
    EXPECT_EQ(fed.returned, target == kOk) << "target " << target;
    EXPECT_EQ(fed.ended, target == kEnd) << "target " << target;
  }
}

TEST(FocusState, HiddenUntilTheFirstKeyWhichNeitherMovesNorClicks) {
  // Every key is tried, because each has an effect to hold back here: kPrevious must not wrap to
  // End, and kActivate must not click a target the player has not yet seen marked.
  for (const FocusKey k : {FocusKey::kNext, FocusKey::kPrevious, FocusKey::kLeft, FocusKey::kRight,
                           FocusKey::kUp, FocusKey::kDown, FocusKey::kActivate}) {
    KeyboardInput f;
    EXPECT_FALSE(f.shown());
    EXPECT_FALSE(f.OnKey(k, {}));
    EXPECT_TRUE(f.shown());
    // Only the new outline to present: nothing was shown before.
    const PixelRect r = f.TakeStale();
    EXPECT_EQ(r.x1, OutlineBounds(0).x1);
    EXPECT_EQ(r.y1, OutlineBounds(0).y1);
    EXPECT_EQ(r.x2, OutlineBounds(0).x2);
    EXPECT_EQ(r.y2, OutlineBounds(0).y2);
    EXPECT_FALSE(f.TakeFed().has_value());
    EXPECT_EQ(TargetAt(f.position()), 8);
  }
}

TEST(FocusState, ActivationClicksTheFocusedTarget) {
  KeyboardInput f = Shown();
  f.OnKey(FocusKey::kPrevious, {});  // End
  f.OnKey(FocusKey::kPrevious, {});  // OK
  f.TakeStale();
  EXPECT_TRUE(f.OnKey(FocusKey::kActivate, {}));
  EXPECT_TRUE(f.stale().Empty());  // the outline stays
  const std::optional<KeyboardInput::FedButton> press = f.TakeFed();
  ASSERT_TRUE(press.has_value());
  // Two steps back from edge 8 is OK, and its activation point is the centre of its area, (175,
  // 220).
  EXPECT_EQ(press->at.x, 175);
  EXPECT_EQ(press->at.y, 220);
}

TEST(FocusState, AClickHidesItAndTheNextKeyShowsItWhereItWas) {
  KeyboardInput f = Shown();
  f.OnKey(FocusKey::kNext, {});
  f.OnKey(FocusKey::kNext, {});  // edge 6
  // The return value tells whether the press hid an outline: true here, false for the second
  // press, when there is nothing left to hide.
  EXPECT_TRUE(f.OnPointerPress());
  EXPECT_FALSE(f.shown());
  EXPECT_FALSE(f.OnPointerPress());
  // While hidden, even kActivate only brings the outline back. The position was kept, so it shows
  // on edge 6 and not on edge 8.
  EXPECT_FALSE(f.OnKey(FocusKey::kActivate, {}));
  EXPECT_FALSE(f.TakeFed().has_value());
  EXPECT_TRUE(f.shown());
  EXPECT_EQ(TargetAt(f.position()), 6);
}

// A key held down repeats: through a click that hides the focus, or from
// before the window opened, its repeats never show it; a new press does.
TEST(FocusState, TheRepeatsOfAHeldKeyNeverShowIt) {
  for (const FocusKey k : {FocusKey::kNext, FocusKey::kPrevious, FocusKey::kLeft, FocusKey::kRight,
                           FocusKey::kUp, FocusKey::kDown, FocusKey::kActivate}) {
    KeyboardInput held_before;
    EXPECT_FALSE(held_before.OnKey(k, {.repeat = true}));
    EXPECT_FALSE(held_before.shown());
    EXPECT_TRUE(held_before.stale().Empty());

    KeyboardInput f;
    f.OnKey(k, {});
    f.OnKey(k, {.repeat = true});
    EXPECT_TRUE(f.shown());
    const int position = f.position();
    EXPECT_TRUE(f.OnPointerPress());
    f.TakeStale();
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(f.OnKey(k, {.repeat = true}));
      EXPECT_FALSE(f.shown());
      EXPECT_TRUE(f.stale().Empty());
      EXPECT_FALSE(f.TakeFed().has_value());
      EXPECT_EQ(f.position(), position);
    }
    EXPECT_FALSE(f.OnKey(k, {}));  // released and pressed again
    EXPECT_TRUE(f.shown());
    EXPECT_EQ(f.position(), position);
  }
}

TEST(FocusState, KeysInAPauseAreDropped) {
  KeyboardInput hidden;
  // A pause drops the key altogether: it does not even count as the first key that shows the
  // outline.
  EXPECT_FALSE(hidden.OnKey(FocusKey::kNext, {.pausing = true}));
  EXPECT_TRUE(hidden.stale().Empty());
  EXPECT_FALSE(hidden.shown());

  KeyboardInput f = Shown();
  for (const FocusKey k : {FocusKey::kNext, FocusKey::kDown, FocusKey::kActivate}) {
    EXPECT_FALSE(f.OnKey(k, {.pausing = true}));
    EXPECT_TRUE(f.stale().Empty());
    EXPECT_FALSE(f.TakeFed().has_value());
    EXPECT_EQ(f.position(), 0);
  }
}

TEST(FocusState, NoClickWhileThePointerIsHeldOrOnAutoRepeat) {
  KeyboardInput f = Shown();
  // Each condition is tried alone, so either one must be enough to refuse the click. A key held
  // down would otherwise click again with every repeat.
  EXPECT_FALSE(f.OnKey(FocusKey::kActivate, {.pointer_held = true}));
  EXPECT_FALSE(f.OnKey(FocusKey::kActivate, {.repeat = true}));
  EXPECT_FALSE(f.TakeFed().has_value());
  // Moves repeat.
  f.OnKey(FocusKey::kNext, {.repeat = true});
  EXPECT_EQ(f.position(), 1);
}

// The outline's pixels, worked out per surface pixel: within the bounds
// (four pixels out from the hit area's box), the ring is the distance to the
// nearest side; rings 0 and 3 dark, 1 and 2 bright.
TEST(FocusOutline, BoxesPaintExactlyTheFourRingsAtEveryScale) {
  for (const int scale : {1, 2, 3}) {
    // An origin off zero, different in x and y, so that a forgotten or swapped offset shows up.
    const ScaledPlacement at{scale, 7, 11};
    for (int i = 0; i < kFocusTargets; ++i) {
      const HitArea& h =
          kHitAreas[static_cast<std::size_t>(kFocusOrder[static_cast<std::size_t>(i)])];
      const int x1 = h.x_lo - 4, x2 = h.x_hi + 4, y1 = h.y_lo - 4, y2 = h.y_hi + 4;
      // Window pixels painted, with how many times.
      std::vector<int> painted(static_cast<std::size_t>((x2 + 2) * scale + 7) *
                                   static_cast<std::size_t>((y2 + 2) * scale + 11),
                               -1);
      // Room for the origin and for one surface pixel beyond the right side of the outline, so
      // that painting just past it is seen as well.
      const int stride = (x2 + 2) * scale + 7;
      int count = 0;
      for (const OutlineBox& b : OutlineBoxes(i, at)) {
        for (int y = b.y; y < b.y + b.h; ++y) {
          for (int x = b.x; x < b.x + b.w; ++x) {
            int& cell = painted[static_cast<std::size_t>(y * stride + x)];
            EXPECT_EQ(cell, -1) << "painted twice " << x << "," << y;
            // Green alone tells the colours apart, 0 for dark and 255 for bright, which leaves -1
            // free to mean not painted yet.
            cell = b.colour.g;
            ++count;
          }
        }
      }
      int expected_count = 0;
      for (int wy = 0; wy < (y2 + 2) * scale + 11; ++wy) {
        for (int wx = 0; wx < stride; ++wx) {
          int want = -1;
          // Integer division rounds towards zero: without this guard, window column 5 at scale 3
          // would give (5 - 7) / 3 = 0 and pass for surface column 0.
          if (wx >= 7 && wy >= 11) {
            const int sx = (wx - 7) / scale, sy = (wy - 11) / scale;
            if (sx >= x1 && sx <= x2 && sy >= y1 && sy <= y2) {
              // Halfway down the left side with x_lo = 30, x1 is 26: columns 26 and 29 are dark,
              // 27 and 28 bright, and column 30 is at distance 4, so the hit area itself must stay
              // unpainted.
              const int ring = std::min({sx - x1, x2 - sx, sy - y1, y2 - sy});
              if (ring == 1 || ring == 2) want = 255;
              if (ring == 0 || ring == 3) want = 0;
            }
          }
          expected_count += want != -1;
          ASSERT_EQ(painted[static_cast<std::size_t>(wy * stride + wx)], want)
              << "scale " << scale << " target " << TargetAt(i) << " at " << wx << "," << wy;
        }
      }
      // The grid keeps the last colour only, while `count` rises with each painting, so a pixel
      // painted twice in the same colour still makes the totals differ.
      EXPECT_EQ(count, expected_count);
    }
  }
}

// Between whole scales the rings lie on the window pixels that show their
// surface pixels: each window pixel is painted, once, in the colour of the
// ring that the pointer there would be on, and no other is painted.
TEST(FocusOutline, BoxesPaintTheWindowPixelsOfTheFourRingsAtAnySize) {
  for (const auto& [window_w, window_h] :
       {std::pair{1366, 768}, {2532, 1170}, {1170, 2532}, {3840, 2160}, {390, 844}}) {
    const ScaledPlacement at = FitInWindow(window_w, window_h);
    for (int i = 0; i < kFocusTargets; ++i) {
      const PixelRect r = OutlineBounds(i);
      // The window pixels round the outline, a few more on each side: the
      // surface rectangle's corners placed by hand, rounded outwards.
      const int x0 = at.origin_x + (r.x1 - 2) * at.width / kSurfaceWidth - 1;
      const int y0 = at.origin_y + (r.y1 - 2) * at.height / kSurfaceHeight - 1;
      // Two surface pixels of margin on each side, then 3 window pixels to make up for the 1 taken
      // off x0 and for what the divisions round away.
      const int w = (r.Width() + 4) * at.width / kSurfaceWidth + 3;
      const int h = (r.Height() + 4) * at.height / kSurfaceHeight + 3;
      std::vector<int> painted(static_cast<std::size_t>(w) * h, -1);
      for (const OutlineBox& b : OutlineBoxes(i, at)) {
        // Zero is allowed: in a picture smaller than the surface, a ring one surface pixel wide
        // may fall between window pixels and have nothing to paint.
        ASSERT_GE(b.w, 0);
        ASSERT_GE(b.h, 0);
        for (int y = b.y; y < b.y + b.h; ++y) {
          for (int x = b.x; x < b.x + b.w; ++x) {
            ASSERT_TRUE(x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) << x << "," << y;
            int& cell = painted[static_cast<std::size_t>(y - y0) * w + (x - x0)];
            ASSERT_EQ(cell, -1) << "painted twice " << x << "," << y;
            cell = b.colour.g;
          }
        }
      }
      for (int wy = y0; wy < y0 + h; ++wy) {
        for (int wx = x0; wx < x0 + w; ++wx) {
          // The expected colour comes from the mapping used for the pointer, so the outline and
          // the place where a click counts cannot drift apart by a rounding step.
          const SurfacePoint p = SurfacePointAt(at, wx, wy);
          int want = -1;
          if (p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2) {
            const int ring = std::min({p.x - r.x1, r.x2 - p.x, p.y - r.y1, r.y2 - p.y});
            if (ring == 1 || ring == 2) want = 255;
            if (ring == 0 || ring == 3) want = 0;
          }
          ASSERT_EQ(painted[static_cast<std::size_t>(wy - y0) * w + (wx - x0)], want)
              << window_w << "x" << window_h << " target " << TargetAt(i) << " at " << wx << ","
              << wy;
        }
      }
    }
  }
}

TEST(FocusOutline, LeavesItsTargetUncoveredAndStaysOnTheSurface) {
  for (int i = 0; i < kFocusTargets; ++i) {
    const HitArea& h =
        kHitAreas[static_cast<std::size_t>(kFocusOrder[static_cast<std::size_t>(i)])];
    const PixelRect r = OutlineBounds(i);
    EXPECT_EQ(r.x1, h.x_lo - 4);
    EXPECT_EQ(r.x2, h.x_hi + 4);
    EXPECT_EQ(r.y1, h.y_lo - 4);
    EXPECT_EQ(r.y2, h.y_hi + 4);
    EXPECT_GE(r.x1, 0);
    EXPECT_GE(r.y1, 0);
    // x2 and y2 belong to the outline, so the last one allowed is one less than the surface's
    // size.
    EXPECT_LT(r.x2, kSurfaceWidth);
    EXPECT_LT(r.y2, kSurfaceHeight);
  }
}

// The outline's area worked out from the hit areas: four pixels round the
// box of the target.
PixelRect RingsRound(int target) {
  // Goes from target to position to area index; `at` throws if either index is out of range. A hit
  // area of 495 to 550 by 27 to 47 gives the rectangle (491, 23, 554, 51).
  const HitArea& h = kHitAreas.at(
      static_cast<std::size_t>(kFocusOrder.at(static_cast<std::size_t>(PositionOf(target)))));
  return {h.x_lo - 4, h.y_lo - 4, h.x_hi + 4, h.y_hi + 4};
}

PixelRect Joined(std::initializer_list<int> targets) {
  // The list must not be empty, as its first element is read here. The result is one box round all
  // the outlines, including the ground between them.
  PixelRect r = RingsRound(*targets.begin());
  for (const int t : targets) {
    const PixelRect o = RingsRound(t);
    r = {std::min(r.x1, o.x1), std::min(r.y1, o.y1), std::max(r.x2, o.x2), std::max(r.y2, o.y2)};
  }
  return r;
}

void ExpectRect(const PixelRect& got, const PixelRect& want) {
  EXPECT_EQ(got.x1, want.x1);
  EXPECT_EQ(got.y1, want.y1);
  EXPECT_EQ(got.x2, want.x2);
  EXPECT_EQ(got.y2, want.y2);
}

// Takes every fed button as "down x y" strings, in order.
std::vector<std::string> TakeAllFed(KeyboardInput& in) {
  std::vector<std::string> out;
  // TakeFed removes what it returns and gives an empty optional at the end, which stops the loop;
  // the queue is empty afterwards.
  while (const std::optional<KeyboardInput::FedButton> b = in.TakeFed()) {
    out.push_back(std::to_string(b->down) + " " + std::to_string(b->at.x) + " " +
                  std::to_string(b->at.y));
  }
  return out;
}

std::string FedText(int down, FocusPoint at) {
  return std::to_string(down) + " " + std::to_string(at.x) + " " + std::to_string(at.y);
}

TEST(KeyboardInput, TheFirstKeyMarksTheNewOutlineStaleAndQueuesNothing) {
  KeyboardInput in;
  EXPECT_TRUE(in.stale().Empty());
  EXPECT_FALSE(in.OnKey(FocusKey::kActivate, {}));
  EXPECT_TRUE(in.shown());
  // stale() only looks and TakeStale() also clears, so the same rectangle is seen twice here and
  // then no more.
  ExpectRect(in.stale(), RingsRound(8));
  ExpectRect(in.TakeStale(), RingsRound(8));
  EXPECT_TRUE(in.stale().Empty());
  EXPECT_TRUE(in.TakeStale().Empty());
  EXPECT_TRUE(TakeAllFed(in).empty());
}

TEST(KeyboardInput, MovesMarkEveryOutlineStaleUntilTaken) {
  KeyboardInput in;
  in.OnKey(FocusKey::kNext, {});  // shows edge 8
  in.TakeStale();
  EXPECT_FALSE(in.OnKey(FocusKey::kLeft, {}));  // to edge 5
  ExpectRect(in.stale(), Joined({8, 5}));
  EXPECT_FALSE(in.OnKey(FocusKey::kPrevious, {}));  // back to edge 8, then to End
  in.OnKey(FocusKey::kPrevious, {});
  EXPECT_EQ(TargetAt(in.position()), kEnd);
  // Edge 5 is still in the box although the focus has left it: stale areas pile up until taken,
  // since its outline may already have been presented.
  ExpectRect(in.TakeStale(), Joined({8, 5, kEnd}));
  // Keys in a pause leave nothing to present.
  in.OnKey(FocusKey::kNext, {.pausing = true});
  EXPECT_TRUE(in.stale().Empty());
}

TEST(KeyboardInput, AnActivationQueuesAPressThenARelease) {
  KeyboardInput in;
  in.OnKey(FocusKey::kNext, {});
  in.OnKey(FocusKey::kNext, {});  // edge 5
  in.TakeStale();
  EXPECT_TRUE(in.OnKey(FocusKey::kActivate, {}));
  EXPECT_TRUE(in.stale().Empty());
  in.OnKey(FocusKey::kPrevious, {});  // edge 8
  EXPECT_TRUE(in.OnKey(FocusKey::kActivate, {}));
  // Each click keeps the point it had when it was queued: moving on to edge 8 must not shift the
  // waiting press and release of edge 5.
  const FocusPoint five = ActivationPoint(PositionOf(5));
  const FocusPoint eight = ActivationPoint(PositionOf(8));
  const std::vector<std::string> expected = {FedText(1, five), FedText(0, five), FedText(1, eight),
                                             FedText(0, eight)};
  EXPECT_EQ(TakeAllFed(in), expected);
  EXPECT_FALSE(in.TakeFed().has_value());
}

// Clicks fed faster than the program takes them wait in a ring of fixed
// size: 32 clicks ahead, the next are dropped, and once taken there is room
// again, in order.
TEST(KeyboardInput, FedClicksWaitInARingOfFixedSizeInOrder) {
  KeyboardInput in;
  for (int k = 0; k < 40; ++k) in.FeedClick({k, 100 + k});
  for (int k = 0; k < 32; ++k) {
    for (const int down : {1, 0}) {
      const auto b = in.TakeFed();
      ASSERT_TRUE(b.has_value()) << k;
      EXPECT_EQ(b->down, down);
      EXPECT_EQ(b->at.x, k);
      EXPECT_EQ(b->at.y, 100 + k);
    }
  }
  EXPECT_FALSE(in.TakeFed().has_value());
  // Round the ring's end: a release due survives a drop, the rest go.
  for (int k = 0; k < 20; ++k) in.FeedClick({k, 0});
  ASSERT_TRUE(in.TakeFed().has_value());  // a press
  in.DropQueuedClicks();
  const auto release = in.TakeFed();
  ASSERT_TRUE(release.has_value());
  EXPECT_EQ(release->down, 0);
  EXPECT_FALSE(in.TakeFed().has_value());
}

TEST(KeyboardInput, NoClickInAPauseWhileThePointerIsHeldOrOnAutoRepeat) {
  for (const KeyContext context : {KeyContext{.pausing = true}, KeyContext{.pointer_held = true},
                                   KeyContext{.repeat = true}}) {
    KeyboardInput in;
    in.OnKey(FocusKey::kNext, {});
    EXPECT_FALSE(in.OnKey(FocusKey::kActivate, context));
    EXPECT_TRUE(TakeAllFed(in).empty());
  }
}

TEST(KeyboardInput, ARealPressHidesTheOutlineAndMarksItStale) {
  KeyboardInput in;
  // With no outline shown, a press has nothing to hide, so it returns false and leaves nothing to
  // present.
  EXPECT_FALSE(in.OnPointerPress());
  EXPECT_TRUE(in.stale().Empty());
  in.OnKey(FocusKey::kNext, {});
  in.OnKey(FocusKey::kNext, {});  // edge 5
  in.TakeStale();
  EXPECT_TRUE(in.OnPointerPress());
  EXPECT_FALSE(in.shown());
  ExpectRect(in.TakeStale(), RingsRound(5));
  EXPECT_FALSE(in.OnPointerPress());
  EXPECT_TRUE(in.stale().Empty());
  // The next key shows it again where it was, and only that.
  EXPECT_FALSE(in.OnKey(FocusKey::kActivate, {}));
  ExpectRect(in.TakeStale(), RingsRound(5));
}

TEST(KeyboardInput, APauseKeepsOnlyAReleaseWhosePressWasTaken) {
  struct Case {
    int clicks;     // activations queued
    int taken;      // fed buttons taken before the pause
    int remaining;  // fed buttons left after it
  };
  // A click is two buttons, press then release. In {2, 1, 1} the first press is taken, leaving
  // release, press, release; the pause keeps the first release and drops the second click. An even
  // number taken leaves no press open, so nothing is kept. Dropping the lone release would leave
  // the button down for good.
  for (const Case c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{1, 1, 1}, Case{1, 2, 0}, Case{2, 0, 0},
                       Case{2, 1, 1}, Case{2, 2, 0}, Case{2, 3, 1}}) {
    KeyboardInput in;
    in.OnKey(FocusKey::kNext, {});
    // The key before this only showed the outline, so each of these clicks edge 8, at position 0.
    for (int i = 0; i < c.clicks; ++i) in.OnKey(FocusKey::kActivate, {});
    for (int i = 0; i < c.taken; ++i) ASSERT_TRUE(in.TakeFed().has_value());
    in.DropQueuedClicks();
    const std::vector<std::string> left = TakeAllFed(in);
    EXPECT_EQ(static_cast<int>(left.size()), c.remaining)
        << c.clicks << " clicks, " << c.taken << " taken";
    if (!left.empty()) {
      EXPECT_EQ(left[0], FedText(0, ActivationPoint(0)));
    }
  }
}

TEST(KeyboardInput, AFedButtonActsAtTheMiddleWindowPixelOfItsSurfacePixel) {
  struct Case {
    ScaledPlacement at;
    FocusPoint surface, window;
  };
  // Each coordinate is origin + surface x scale + scale / 2, rounded down. At scale 3 from (7,
  // 11), surface (10, 20) gives 7 + 30 + 1 = 38 and 11 + 60 + 1 = 72; at scale 4 from -5, column 0
  // gives -5 + 0 + 2 = -3.
  for (const Case c :
       {Case{{1, 0, 0}, {175, 220}, {175, 220}}, Case{{2, 0, 0}, {175, 220}, {351, 441}},
        Case{{3, 7, 11}, {10, 20}, {38, 72}}, Case{{4, -5, 3}, {0, 0}, {-3, 5}}}) {
    const FocusPoint w = WindowPixelOf(c.surface, c.at);
    EXPECT_EQ(w.x, c.window.x) << "scale " << c.at.scale;
    EXPECT_EQ(w.y, c.window.y) << "scale " << c.at.scale;
  }
  // And the pointer there reads back as that surface pixel, at every scale.
  for (int scale = 1; scale <= 6; ++scale) {
    // The negative origin starts the picture two pixels above the window, and the way there and
    // back must still agree.
    const ScaledPlacement at{scale, 13, -2};
    for (int i = 0; i < kFocusTargets; ++i) {
      const FocusPoint w = WindowPixelOf(ActivationPoint(i), at);
      const SurfacePoint p = SurfacePointAt(at, w.x, w.y);
      EXPECT_EQ(p.x, ActivationPoint(i).x);
      EXPECT_EQ(p.y, ActivationPoint(i).y);
    }
  }
}

TEST(KeyboardInput, AFedButtonLandsOnItsSurfacePixelAtAnySize) {
  for (const auto& [window_w, window_h] : {std::pair{1366, 768},
                                           {2532, 1170},
                                           {1170, 2532},
                                           {3840, 2160},
                                           {1279, 799},
                                           {390, 844},
                                           {320, 200}}) {
    const ScaledPlacement at = FitInWindow(window_w, window_h);
    for (int i = 0; i < kFocusTargets; ++i) {
      const FocusPoint w = WindowPixelOf(ActivationPoint(i), at);
      const SurfacePoint p = SurfacePointAt(at, w.x, w.y);
      // From the surface's own width upwards, every surface pixel has a window pixel to itself and
      // the trip back is exact. In a picture 320 wide, surface columns 174 and 175 share window
      // column 87, so only the hit area, borders included, can be asked for.
      if (at.width >= kSurfaceWidth) {
        EXPECT_EQ(p.x, ActivationPoint(i).x) << window_w << "x" << window_h;
        EXPECT_EQ(p.y, ActivationPoint(i).y) << window_w << "x" << window_h;
      } else {
        // A smaller picture has fewer window pixels than the surface has
        // pixels: the click lands next to the middle, still in the target.
        const HitArea& h =
            kHitAreas[static_cast<std::size_t>(kFocusOrder[static_cast<std::size_t>(i)])];
        EXPECT_TRUE(p.x >= h.x_lo && p.x <= h.x_hi && p.y >= h.y_lo && p.y <= h.y_hi)
            << window_w << "x" << window_h << " target " << TargetAt(i);
      }
    }
  }
}

TEST(KeyboardInput, FedButtonsGoIntoTheHostsPointerStateOneACall) {
  KeyboardInput in;
  in.OnKey(FocusKey::kPrevious, {});
  in.OnKey(FocusKey::kPrevious, {});  // End
  in.OnKey(FocusKey::kActivate, {});
  int button = 0, x = -1, y = -1;
  // The surface at scale 2 from (6, 4): End's middle window pixel.
  const FocusPoint end = ActivationPoint(PositionOf(kEnd));
  // At scale 2 a surface pixel covers two window pixels each way, and the + 1 picks the second, as
  // scale / 2 does.
  const int wx = 6 + end.x * 2 + 1, wy = 4 + end.y * 2 + 1;
  ASSERT_TRUE(in.TakeFedInto({2, 6, 4}, button, x, y));
  EXPECT_EQ(button, 1);
  EXPECT_EQ(x, wx);
  EXPECT_EQ(y, wy);
  // Spoils the position between the calls, so that the release is seen to write its own and not to
  // rely on what the press left.
  x = y = -7;
  ASSERT_TRUE(in.TakeFedInto({2, 6, 4}, button, x, y));
  EXPECT_EQ(button, 0);
  EXPECT_EQ(x, wx);
  EXPECT_EQ(y, wy);
  // Nothing left: the pointer state stays as it was.
  button = 1;
  x = y = 3;
  EXPECT_FALSE(in.TakeFedInto({2, 6, 4}, button, x, y));
  EXPECT_EQ(button, 1);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 3);
}

}  // namespace
}  // namespace cubenet

namespace cubenet {
namespace {

// A table of targets of its own: three boxes in a row and one under the
// middle, walked by Tab from the last of the row.
constexpr std::array<Target, 4> kBoxes = {{{10, 30, 10, 30, false},
                                           {40, 60, 10, 30, false},
                                           {70, 90, 10, 30, false},
                                           {40, 60, 40, 60, true}}};
constexpr std::array<int, 4> kBoxOrder = {2, 1, 0, 3};
const Targets kBoxTargets{kBoxes, kBoxOrder};

TEST(FocusTable, TabArrowsAndActivationGoByTheTableGiven) {
  KeyboardInput in;
  in.SetTargets(kBoxTargets);
  in.OnKey(FocusKey::kNext, {});  // shows the first: the right box
  EXPECT_EQ(in.position(), 0);
  in.OnKey(FocusKey::kNext, {});
  EXPECT_EQ(in.position(), 1);
  in.OnKey(FocusKey::kDown, {});
  EXPECT_EQ(in.position(), 3);
  in.OnKey(FocusKey::kNext, {});  // round to the first
  EXPECT_EQ(in.position(), 0);
  in.OnKey(FocusKey::kPrevious, {});
  EXPECT_EQ(in.position(), 3);
  in.OnKey(FocusKey::kUp, {});
  EXPECT_EQ(in.position(), 1);
  in.OnKey(FocusKey::kLeft, {});
  EXPECT_EQ(in.position(), 2);
  in.TakeStale();
  ASSERT_TRUE(in.OnKey(FocusKey::kActivate, {}));
  const auto press = in.TakeFed();
  ASSERT_TRUE(press.has_value());
  EXPECT_EQ(press->at.x, 20);
  EXPECT_EQ(press->at.y, 20);
  const PixelRect r = OutlineBounds(kBoxTargets, 2);
  EXPECT_EQ(r.x1, 6);
  EXPECT_EQ(r.y1, 6);
  EXPECT_EQ(r.x2, 34);
  EXPECT_EQ(r.y2, 34);
}

TEST(FocusTable, ANewTableTakesTheFocusToItsFirstAndRepairsBothOutlines) {
  KeyboardInput in;
  in.SetTargets(kBoxTargets);
  EXPECT_TRUE(in.TakeStale().Empty());  // hidden: nothing to present
  in.OnKey(FocusKey::kNext, {});
  in.OnKey(FocusKey::kPrevious, {});  // the box under the middle
  in.TakeStale();
  in.SetTargets(CubeTargets());
  EXPECT_TRUE(in.shown());
  EXPECT_EQ(in.position(), 0);
  EXPECT_EQ(TargetAt(in.position()), 8);
  ExpectRect(in.TakeStale(), Union(OutlineBounds(kBoxTargets, 3), RingsRound(8)));
  // No areas: the cube's.
  in.SetTargets(kBoxTargets);
  in.SetTargets({});
  EXPECT_EQ(in.targets().size(), kFocusTargets);
}

// A slider between two steps: ← and → on it click the steps, Space and
// Enter the step on; Up and Down still move the focus.
constexpr std::array<Target, 4> kSliderBoxes = {{{10, 30, 10, 30},
                                                 {40, 140, 10, 30, false, true, 0, 2},
                                                 {150, 170, 10, 30},
                                                 {40, 140, 50, 70}}};
constexpr std::array<int, 4> kSliderOrder = {1, 0, 2, 3};
const Targets kSliderTargets{kSliderBoxes, kSliderOrder, 3};

TEST(FocusTable, ArrowsOnASliderClickItsStepsAndActivationTheStepOn) {
  KeyboardInput in;
  in.SetTargets(kSliderTargets);
  EXPECT_EQ(in.position(), 3);  // the table's first
  in.OnKey(FocusKey::kNext, {});
  in.OnKey(FocusKey::kNext, {});  // round to the slider
  ASSERT_EQ(in.position(), 0);
  const auto fed = [&](FocusKey key) {
    EXPECT_TRUE(in.OnKey(key, {}));
    const auto press = in.TakeFed();
    const auto release = in.TakeFed();
    EXPECT_TRUE(press.has_value() && release.has_value());
    EXPECT_EQ(in.position(), 0);  // the focus stays on the slider
    return press ? press->at.x : -1;
  };
  EXPECT_EQ(fed(FocusKey::kLeft), 20);
  EXPECT_EQ(fed(FocusKey::kRight), 160);
  EXPECT_EQ(fed(FocusKey::kActivate), 160);
  // Not on auto-repeat, nor while the button is held.
  EXPECT_FALSE(in.OnKey(FocusKey::kLeft, {.repeat = true}));
  EXPECT_FALSE(in.OnKey(FocusKey::kRight, {.pointer_held = true}));
  EXPECT_EQ(in.position(), 0);
  in.OnKey(FocusKey::kDown, {});
  EXPECT_EQ(in.position(), 3);
  // A new table keeps the focus on a hit area that it has too.
  in.OnKey(FocusKey::kUp, {});
  in.OnKey(FocusKey::kNext, {});  // the step back, (10, 30, 10, 30)
  in.SetTargets(kBoxTargets);
  EXPECT_EQ(in.position(), 2);  // kBoxes[0] is third in its order
  in.SetTargets(kSliderTargets);
  EXPECT_EQ(in.position(), 1);
}

}  // namespace
}  // namespace cubenet
