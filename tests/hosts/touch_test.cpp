#include "hosts/touch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cube/cube.h"
#include "flow/puzzle.h"
#include "screen/scripted_screen.h"
#include "support/every_pixel_apart.h"
#include "support/targets.h"

namespace cubenet {
namespace {

using testing::AreaOf;
using testing::kEnd;
using testing::kOk;
using testing::PositionOf;
using testing::TargetAt;

// The devices of the measured goal, in CSS pixels and device pixels per CSS
// pixel; the page's window pixels are device pixels, its reach 26 CSS
// pixels, and a CSS pixel is 1/96 inch.
struct Device {
  const char* name;
  int css_w, css_h, ratio;
  int w() const { return css_w * ratio; }
  int h() const { return css_h * ratio; }
  int reach() const { return 26 * ratio; }
  double PixelsPerMm() const { return 96.0 * ratio / 25.4; }
};

constexpr Device kDevices[] = {
    {"iPad sideways", 1180, 820, 2},
    {"phone sideways", 844, 390, 3},
    {"Chromebook", 1366, 768, 1},
};

// The picture at (x, y), w x h window pixels: a whole scale where that is
// one.
ScaledPlacement Picture(int x, int y, int w, int h) {
  const bool whole = w > 0 && w % kSurfaceWidth == 0 && h == w / kSurfaceWidth * kSurfaceHeight;
  return {whole ? w / kSurfaceWidth : 0, x, y, w, h};
}

// The picture fitted to the window at any size, worked out here: the
// largest that keeps its shape, its free side rounded down (or up, with
// `round_up`), centred.
ScaledPlacement Fitted(int w, int h, bool round_up) {
  int pw = w, ph = h;
  if (w * kSurfaceHeight <= h * kSurfaceWidth) {
    ph = (w * kSurfaceHeight + (round_up ? kSurfaceWidth - 1 : 0)) / kSurfaceWidth;
  } else {
    pw = (h * kSurfaceWidth + (round_up ? kSurfaceHeight - 1 : 0)) / kSurfaceHeight;
  }
  return Picture((w - pw) / 2, (h - ph) / 2, pw, ph);
}

struct Case {
  std::string name;
  Device device;
  TouchView view;
};

// Each device with today's whole-scale placement (scales 3, 2 and 1) and
// with the picture fitted at any size, rounded both ways.
std::vector<Case> Cases() {
  std::vector<Case> out;
  for (const Device& d : kDevices) {
    const ScaledPlacement whole = PlaceInWindow(d.w(), d.h());
    out.push_back({std::string(d.name) + " whole scale " + std::to_string(whole.scale),
                   d,
                   {whole, d.w(), d.h(), d.reach()}});
    for (const bool up : {false, true}) {
      const ScaledPlacement p = Fitted(d.w(), d.h(), up);
      // Rounded up only where that is another size.
      if (up && p.width == Fitted(d.w(), d.h(), false).width &&
          p.height == Fitted(d.w(), d.h(), false).height) {
        continue;
      }
      out.push_back({std::string(d.name) + " fitted " + std::to_string(p.width) + "x" +
                         std::to_string(p.height),
                     d,
                     {p, d.w(), d.h(), d.reach()}});
    }
  }
  return out;
}

// A point and a rectangle in window pixels, as real numbers: a window
// pixel (x, y) is the square from x to x + 1.
struct Spot {
  double x, y;
};
struct Box {
  double x1, y1, x2, y2;
};

// The window's picture of the inside of a target's hit area: its surface
// pixels x_lo + 1 to x_hi - 1 across, y_lo + 1 to y_hi - 1 down.
Box InsideOf(const ScaledPlacement& p, int position) {
  const HitArea& a = AreaOf(position);
  const double sx = p.width / 640.0, sy = p.height / 400.0;
  return {p.origin_x + (a.x_lo + 1) * sx, p.origin_y + (a.y_lo + 1) * sy, p.origin_x + a.x_hi * sx,
          p.origin_y + a.y_hi * sy};
}

Spot CentreOf(const Box& b) { return {(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2}; }

double Distance(Spot s, const Box& b) {
  const double dx = std::max({b.x1 - s.x, 0.0, s.x - b.x2});
  const double dy = std::max({b.y1 - s.y, 0.0, s.y - b.y2});
  return std::hypot(dx, dy);
}

// The surface pixel under the middle of a window pixel, worked out here.
FocusPoint Under(const ScaledPlacement& p, int wx, int wy) {
  return {static_cast<int>(std::floor((wx + 0.5 - p.origin_x) * 640.0 / p.width)),
          static_cast<int>(std::floor((wy + 0.5 - p.origin_y) * 400.0 / p.height))};
}

// A tap: a press and a lift of one finger at one window pixel; the surface
// pixel it clicks.
std::optional<FocusPoint> Tap(const TouchView& view, int wx, int wy) {
  TouchInput t;
  EXPECT_TRUE(t.OnPress(1, wx, wy, view, {}));
  return t.OnLift(1, wx, wy, view, {});
}

// The measured goal: taps at eight directions round the centre of each
// marker and of OK, at the smaller of 3 mm and 0.45 times the distance from
// that centre to the nearest other target's hit area, each choose that
// target and click it.
TEST(TouchAim, TapsRoundEveryTargetChooseItOnEveryDevice) {
  for (const Case& c : Cases()) {
    const ScaledPlacement& p = c.view.picture;
    for (int target = 0; target < kFocusTargets; ++target) {
      const Spot centre = CentreOf(InsideOf(p, target));
      double nearest = std::numeric_limits<double>::max();
      for (int other = 0; other < kFocusTargets; ++other) {
        if (other != target) nearest = std::min(nearest, Distance(centre, InsideOf(p, other)));
      }
      const double d = std::min(3.0 * c.device.PixelsPerMm(), 0.45 * nearest);
      for (int k = 0; k < 8; ++k) {
        const double angle = k * std::acos(-1.0) / 4;
        const int wx = static_cast<int>(std::floor(centre.x + d * std::cos(angle)));
        const int wy = static_cast<int>(std::floor(centre.y + d * std::sin(angle)));
        const std::string at = c.name + ", target " + std::to_string(TargetAt(target)) + ", " +
                               std::to_string(k * 45) + " degrees at " + std::to_string(d) +
                               " px: " + std::to_string(wx) + "," + std::to_string(wy);
        const std::optional<FocusPoint> click = Tap(c.view, wx, wy);
        if (TargetAt(target) == kEnd) {
          // End is no target of the goal: it ends only from inside its box,
          // which 3 mm can leave at today's scales.
          const FocusPoint s = Under(p, wx, wy);
          const bool in = AreaOf(target).Contains(s.x, s.y);
          EXPECT_EQ(TargetAt(AimAt(c.view, wx, wy)), in ? kEnd : 0) << at;
          EXPECT_EQ(click.has_value(), in) << at;
          continue;
        }
        EXPECT_EQ(TargetAt(AimAt(c.view, wx, wy)), TargetAt(target)) << at;
        ASSERT_TRUE(click.has_value()) << at;
        EXPECT_EQ(click->x, ActivationPoint(target).x) << at;
        EXPECT_EQ(click->y, ActivationPoint(target).y) << at;
      }
    }
  }
}

// The choice at window pixels all over the window, and close together
// round the cube and End, against the rule worked out here with real
// numbers: the target whose hit area holds the surface pixel under the
// touch; else the nearest within reach, 終わり apart. Pixels where two
// distances, or a distance and the reach, come within a hair are left to
// the exact arithmetic. Also: every tap 10 mm or more from every target
// does nothing.
TEST(TouchAim, ChoosesTheNearestWithinReachAndNothingFarOff) {
  for (const Case& c : Cases()) {
    const ScaledPlacement& p = c.view.picture;
    std::vector<Box> inside;
    for (int i = 0; i < kFocusTargets; ++i) inside.push_back(InsideOf(p, i));
    const double ten_mm = 10.0 * c.device.PixelsPerMm();
    int far_off = 0, chosen = 0;
    const int end_at = PositionOf(kEnd);
    const auto check = [&](int wx, int wy) {
      const FocusPoint s = Under(p, wx, wy);
      const Spot at{wx + 0.5, wy + 0.5};
      int want = kNoTarget;
      std::array<double, kFocusTargets> d{};
      double least = std::numeric_limits<double>::max();
      for (int i = 0; i < kFocusTargets; ++i) {
        if (AreaOf(i).Contains(s.x, s.y)) want = i;
        d[static_cast<std::size_t>(i)] = Distance(at, inside[static_cast<std::size_t>(i)]);
        least = std::min(least, d[static_cast<std::size_t>(i)]);
      }
      if (want == kNoTarget && least <= c.view.reach + 1) {
        double best = c.view.reach;
        for (int i = 0; i < kFocusTargets; ++i) {
          if (i == end_at) continue;
          if (std::abs(d[static_cast<std::size_t>(i)] - best) < 1e-6) return true;
          if (d[static_cast<std::size_t>(i)] < best) {
            best = d[static_cast<std::size_t>(i)];
            want = i;
          }
        }
      }
      const int got = AimAt(c.view, wx, wy);
      EXPECT_EQ(TargetAt(got), TargetAt(want)) << c.name << " at " << wx << "," << wy;
      chosen += got != kNoTarget;
      if (least >= ten_mm) {
        ++far_off;
        EXPECT_EQ(got, kNoTarget) << c.name << " at " << wx << "," << wy;
      }
      return got == want;
    };
    // All over, and every third pixel round the cube's targets and round
    // End, a reach and more beyond them.
    const Box& end = inside[static_cast<std::size_t>(PositionOf(kEnd))];
    Box cube = inside[static_cast<std::size_t>(PositionOf(kOk))];
    for (const Box& b : inside) {
      if (&b == &end) continue;
      cube = {std::min(cube.x1, b.x1), std::min(cube.y1, b.y1), std::max(cube.x2, b.x2),
              std::max(cube.y2, b.y2)};
    }
    const int margin = c.view.reach + 8;
    bool all = true;
    for (int wy = 0; wy < c.view.window_h && all; wy += 11) {
      for (int wx = 0; wx < c.view.window_w && all; wx += 11) all = check(wx, wy);
    }
    for (const Box& round : {cube, end}) {
      for (int wy = std::max(0, static_cast<int>(round.y1) - margin);
           wy < std::min(c.view.window_h, static_cast<int>(round.y2) + margin) && all; wy += 3) {
        for (int wx = std::max(0, static_cast<int>(round.x1) - margin);
             wx < std::min(c.view.window_w, static_cast<int>(round.x2) + margin) && all; wx += 3) {
          all = check(wx, wy);
        }
      }
    }
    // The sweep reached both kinds of pixel.
    EXPECT_GT(far_off, 1000) << c.name;
    EXPECT_GT(chosen, 1000) << c.name;
  }
}

TEST(TouchAim, ReachesExactlyTheHostsReachFromAHitArea) {
  // Edge 8's marker at scale 2, picture at (10, 20): its inside covers
  // window x 282 to 299 and y 172 to 189. Above it nothing else is near.
  const TouchView view{ScaledPlacement{2, 10, 20}, 1400, 900, 30};
  const int eight = PositionOf(8);
  // The middle of window pixel (286, y) is 172 - (y + 0.5) above the top.
  EXPECT_EQ(AimAt(view, 286, 142), eight);      // 29.5 px
  EXPECT_EQ(AimAt(view, 286, 141), kNoTarget);  // 30.5 px
  // Diagonally from the top left corner (282, 172): 21.5 px each way is
  // 30.4 px, 20.5 px each way 29.0.
  EXPECT_EQ(AimAt(view, 261, 151), eight);
  EXPECT_EQ(AimAt(view, 260, 150), kNoTarget);
  // A reach of 0 takes only touches inside a hit area.
  TouchView none = view;
  none.reach = 0;
  EXPECT_EQ(AimAt(none, 286, 171), kNoTarget);
  EXPECT_EQ(AimAt(none, 286, 172), eight);
}

TEST(TouchAim, TheReachIsSevenMillimetresOfTheScreen) {
  // 7 / 25.4 inch: 26.5 pixels at 96 an inch, 39.7 at 144, 52.9 at 192.
  EXPECT_EQ(TouchReachOf(96), 26);
  EXPECT_EQ(TouchReachOf(120), 33);
  EXPECT_EQ(TouchReachOf(144), 39);
  EXPECT_EQ(TouchReachOf(192), 52);
  EXPECT_EQ(TouchReachOf(2), 1);
  for (const double nonsense : {0.0, -96.0, 1e9, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(TouchReachOf(nonsense), 26);
  }
}

TEST(TouchAim, TiesGoToTheEarlierTargetOfTheClickLoop) {
  // Markers 3 (inside 76-84 x 136-144) and 7 (86-94 x 126-134) at scale 1:
  // window pixel (85, 135) has its middle half a pixel from each box's
  // corner, and edge 3 comes first in the click loop.
  const TouchView view{ScaledPlacement{1, 0, 0}, 640, 400, 26};
  EXPECT_EQ(TargetAt(AimAt(view, 85, 135)), 3);
  // One pixel up and right is nearer to 7 alone.
  EXPECT_EQ(TargetAt(AimAt(view, 85, 134)), 7);
}

TEST(TouchAim, EndOnlyFromInsideItsBox) {
  for (const Case& c : Cases()) {
    const ScaledPlacement& p = c.view.picture;
    // Every window pixel within 3 mm of End's box: End exactly where the
    // surface pixel under it lies inside, nothing elsewhere (no other target
    // is within reach of it).
    const Box end = InsideOf(p, PositionOf(kEnd));
    const double margin = 3.0 * c.device.PixelsPerMm();
    int inside = 0;
    for (int wy = static_cast<int>(end.y1 - margin); wy <= end.y2 + margin; ++wy) {
      for (int wx = static_cast<int>(end.x1 - margin); wx <= end.x2 + margin; ++wx) {
        const FocusPoint s = Under(p, wx, wy);
        const bool in = s.x > 495 && s.x < 550 && s.y > 27 && s.y < 47;
        inside += in;
        ASSERT_EQ(TargetAt(AimAt(c.view, wx, wy)), in ? kEnd : 0)
            << c.name << " at " << wx << "," << wy;
      }
    }
    EXPECT_GT(inside, 0);
  }
}

// At whole scales and between them (the devices' fitted pictures, as the
// hosts place them), a touch stands over the surface pixel that a click
// there hits.
// A finger's place from 0 to 1, as the platform tells it, on sides of every
// size: a window of no size (a minimised or just-made window) has no pixel
// to clamp to, and must not make one up.
TEST(TouchAim, AFingersPlaceIsAPixelOfTheSideOrNoneAtAll) {
  struct Place {
    float at;
    int size, pixel;
  };
  for (const Place& p : {Place{0.5f, 640, 320}, Place{0.0f, 640, 0}, Place{0.99999f, 640, 639},
                         Place{1.0f, 640, 639}, Place{1.5f, 640, 639}, Place{-0.25f, 640, 0},
                         Place{0.5f, 1, 0}, Place{0.5f, 0, 0}, Place{1.0f, 0, 0},
                         Place{-1.0f, 0, 0}, Place{std::numeric_limits<float>::quiet_NaN(), 800, 0},
                         Place{0.5f, -3, 0}, Place{0.25f, 1 << 30, 1 << 28}}) {
    EXPECT_EQ(FingerPixel(p.at, p.size), p.pixel) << p.at << " of " << p.size;
  }
}

TEST(TouchAim, MapsTouchesAsTheMouseAtAnySize) {
  std::vector<ScaledPlacement> placements = {ScaledPlacement{1, 0, 0}, ScaledPlacement{2, 7, -3},
                                             ScaledPlacement{3, 220, 220},
                                             ScaledPlacement{4, -9, 5}};
  for (const Device& d : kDevices) placements.push_back(FitInWindow(d.w(), d.h()));
  placements.push_back(FitInWindow(1291, 820));
  for (const ScaledPlacement& at : placements) {
    for (int wy = at.origin_y - 5; wy < at.origin_y + at.height + 5; wy += 3) {
      for (int wx = at.origin_x - 5; wx < at.origin_x + at.width + 5; wx += 7) {
        const SurfacePoint mouse = SurfacePointAt(at, wx, wy);
        const SurfacePoint touch = SurfacePixelUnder(at, wx, wy);
        const std::string where = std::to_string(at.width) + "x" + std::to_string(at.height) +
                                  " at " + std::to_string(wx) + "," + std::to_string(wy);
        if (mouse.x < 0) {
          EXPECT_TRUE(touch.x < 0 || touch.x >= 640 || touch.y < 0 || touch.y >= 400) << where;
        } else {
          ASSERT_EQ(touch.x, mouse.x) << where;
          ASSERT_EQ(touch.y, mouse.y) << where;
        }
      }
    }
  }
}

TEST(TouchInput, MovingChoosesAgainAndALiftOffEveryTargetDoesNothing) {
  for (const Case& c : Cases()) {
    for (int target = 0; target < kFocusTargets; ++target) {
      const Spot centre = CentreOf(InsideOf(c.view.picture, target));
      const int wx = static_cast<int>(centre.x), wy = static_cast<int>(centre.y);
      TouchInput t;
      ASSERT_TRUE(t.OnPress(5, wx, wy, c.view, {}));
      EXPECT_TRUE(t.held());
      EXPECT_EQ(t.chosen(), target);
      // Off to the bottom left corner of the window, far from everything,
      // and lifted there.
      t.OnMove(5, 0, c.view.window_h - 1, c.view);
      EXPECT_EQ(t.chosen(), kNoTarget) << c.name;
      EXPECT_FALSE(t.OnLift(5, 0, c.view.window_h - 1, c.view, {}).has_value()) << c.name;
      EXPECT_FALSE(t.held());
      // Moved off and back on: it clicks.
      ASSERT_TRUE(t.OnPress(6, wx, wy, c.view, {}));
      t.OnMove(6, 0, 0, c.view);
      t.OnMove(6, wx, wy, c.view);
      EXPECT_EQ(t.chosen(), target);
      const std::optional<FocusPoint> click = t.OnLift(6, wx, wy, c.view, {});
      ASSERT_TRUE(click.has_value());
      EXPECT_EQ(click->x, ActivationPoint(target).x);
      // Held on the target but lifted far off: the lift chooses again.
      ASSERT_TRUE(t.OnPress(7, wx, wy, c.view, {}));
      EXPECT_FALSE(t.OnLift(7, c.view.window_w - 1, c.view.window_h - 1, c.view, {}).has_value());
    }
  }
}

TEST(TouchInput, ATouchDoesNothingInAPause) {
  const TouchView view{ScaledPlacement{2, 0, 0}, 1280, 800, 52};
  const Spot ok = CentreOf(InsideOf(view.picture, PositionOf(kOk)));
  const int x = static_cast<int>(ok.x), y = static_cast<int>(ok.y);
  // Down and up in the pause: not even a loupe.
  TouchInput t;
  EXPECT_FALSE(t.OnPress(1, x, y, view, {.pausing = true}));
  EXPECT_FALSE(t.held());
  EXPECT_TRUE(t.loupe().dest.Empty());
  EXPECT_TRUE(t.stale().Empty());
  EXPECT_FALSE(t.OnLift(1, x, y, view, {.pausing = true}).has_value());
  // Down in the pause, up after it: that finger stays ignored.
  EXPECT_FALSE(t.OnPress(1, x, y, view, {.pausing = true}));
  t.OnMove(1, x + 1, y, view);
  EXPECT_FALSE(t.held());
  EXPECT_FALSE(t.OnLift(1, x, y, view, {}).has_value());
  // Down before the pause: the pause takes it back, and its lift after the
  // pause does nothing; the loupe's place is presented again.
  ASSERT_TRUE(t.OnPress(2, x, y, view, {}));
  const PixelRect shown = t.loupe().dest;
  EXPECT_FALSE(shown.Empty());
  t.TakeStale();
  t.Cancel();
  EXPECT_FALSE(t.held());
  EXPECT_TRUE(t.loupe().dest.Empty());
  EXPECT_EQ(t.stale().x1, shown.x1);
  EXPECT_EQ(t.stale().y2, shown.y2);
  t.OnMove(2, x, y, view);
  EXPECT_TRUE(t.loupe().dest.Empty());
  EXPECT_FALSE(t.OnLift(2, x, y, view, {}).has_value());
  // Down before, up in it (a key's click began the pause): nothing.
  ASSERT_TRUE(t.OnPress(3, x, y, view, {}));
  EXPECT_FALSE(t.OnLift(3, x, y, view, {.pausing = true}).has_value());
  EXPECT_TRUE(t.loupe().dest.Empty());
  // After the pause a touch works again.
  ASSERT_TRUE(t.OnPress(4, x, y, view, {}));
  EXPECT_TRUE(t.OnLift(4, x, y, view, {}).has_value());
}

TEST(TouchInput, ASecondFingerOrAHeldButtonIsIgnored) {
  const TouchView view{ScaledPlacement{1, 0, 0}, 640, 400, 26};
  TouchInput t;
  EXPECT_FALSE(t.OnPress(9, 30, 190, view, {.pointer_held = true}));
  EXPECT_FALSE(t.held());
  ASSERT_TRUE(t.OnPress(1, 30, 190, view, {}));    // edge 1
  EXPECT_FALSE(t.OnPress(2, 130, 190, view, {}));  // edge 2
  t.OnMove(2, 180, 140, view);
  EXPECT_EQ(TargetAt(t.chosen()), 1);
  EXPECT_FALSE(t.OnLift(2, 180, 140, view, {}).has_value());
  t.OnCancel(2);
  EXPECT_TRUE(t.held());
  const std::optional<FocusPoint> click = t.OnLift(1, 30, 190, view, {});
  ASSERT_TRUE(click.has_value());
  EXPECT_EQ(click->x, ActivationPoint(PositionOf(1)).x);
  // A cancelled finger clicks nothing.
  ASSERT_TRUE(t.OnPress(3, 30, 190, view, {}));
  t.OnCancel(3);
  EXPECT_FALSE(t.held());
  EXPECT_FALSE(t.OnLift(3, 30, 190, view, {}).has_value());
}

TEST(TouchInput, ANewPlaceOfThePictureChoosesAgain) {
  TouchInput t;
  const TouchView before{ScaledPlacement{1, 0, 0}, 1280, 800, 26};
  ASSERT_TRUE(t.OnPress(1, 30, 190, before, {}));
  EXPECT_EQ(TargetAt(t.chosen()), 1);
  // The window doubled: the finger now lies over nothing.
  const TouchView after{ScaledPlacement{2, 0, 0}, 1280, 800, 26};
  t.OnView(after);
  EXPECT_EQ(t.chosen(), kNoTarget);
  EXPECT_FALSE(t.OnLift(1, 30, 190, after, {}).has_value());
}

// A lifted finger's click through the keys' fed presses and releases into
// the click loop, as a host hands them on: each cuts its edge alone, OK
// returns, End ends.
TEST(TouchInput, ALiftClicksThroughTheFedButtonIntoTheClickLoop) {
  const Device& phone = kDevices[1];
  const TouchView view{Fitted(phone.w(), phone.h(), false), phone.w(), phone.h(), phone.reach()};
  for (int target = 0; target < kFocusTargets; ++target) {
    // A tap 2 mm to the right of the centre, or 1 mm for the markers so
    // close to their neighbours.
    const Spot c = CentreOf(InsideOf(view.picture, target));
    const double mm = (TargetAt(target) <= 12 ? 1.0 : 2.0) * phone.PixelsPerMm();
    const int wx = static_cast<int>(c.x + mm), wy = static_cast<int>(c.y);
    KeyboardInput keys;
    TouchInput t;
    ASSERT_TRUE(t.OnPress(1, wx, wy, view, {}));
    const std::optional<FocusPoint> click = t.OnLift(1, wx, wy, view, {});
    ASSERT_TRUE(click.has_value());
    keys.FeedClick(*click);

    const testing::ClickLoopRun run = testing::RunClickLoop([&](ScriptedScreen& s) {
      while (const std::optional<KeyboardInput::FedButton> b = keys.TakeFed()) {
        if (b->down != 0) {
          s.Press(b->at.x, b->at.y);
        } else {
          s.Release(b->at.x, b->at.y);
        }
      }
    });
    std::vector<int> expected(12, 0);
    if (TargetAt(target) <= 12) expected[static_cast<std::size_t>(TargetAt(target) - 1)] = 1;
    EXPECT_EQ(run.cuts, expected) << "target " << TargetAt(target);
    EXPECT_EQ(run.returned, TargetAt(target) == kOk);
    EXPECT_EQ(run.ended, TargetAt(target) == kEnd);
  }
}

// The loupe's place for a finger at Chromebook whole scale (the picture at
// (363, 184) in 1366 x 768, reach 26): magnified 2x, source 93 x 67 surface
// pixels, 194 x 142 window pixels with its 4-pixel border. Worked out by
// hand from the rule.
TEST(Loupe, GoesAboveTheFingerOrBesideItNearTheTop) {
  const TouchView view{ScaledPlacement{1, 363, 184}, 1366, 768, 26};
  struct Place {
    int fx, fy;
    PixelRect dest;
  };
  const Place places[] = {
      {683, 400, {586, 232, 779, 373}},     // the middle: above, centred
      {683, 168, {586, 0, 779, 141}},       // just room above
      {683, 167, {463, 96, 656, 237}},      // no room: beside, on the left
      {683, 0, {463, 0, 656, 141}},         // top edge
      {682, 0, {709, 0, 902, 141}},         // top edge, left half: on the right
      {0, 0, {27, 0, 220, 141}},            // top left corner
      {1365, 0, {1145, 0, 1338, 141}},      // top right corner
      {0, 400, {0, 232, 193, 373}},         // left edge
      {1365, 400, {1172, 232, 1365, 373}},  // right edge
      {0, 767, {0, 599, 193, 740}},         // bottom left corner
      {1365, 767, {1172, 599, 1365, 740}},  // bottom right corner
      {683, 767, {586, 599, 779, 740}},     // bottom edge
      {1365, 100, {1145, 29, 1338, 170}},   // right edge near the top
  };
  for (const Place& c : places) {
    const Loupe l = PlaceLoupe(view, c.fx, c.fy);
    EXPECT_EQ(l.magnification, 2);
    EXPECT_EQ(l.ring, 1);
    EXPECT_EQ(l.dest.x1, c.dest.x1) << c.fx << "," << c.fy;
    EXPECT_EQ(l.dest.y1, c.dest.y1) << c.fx << "," << c.fy;
    EXPECT_EQ(l.dest.x2, c.dest.x2) << c.fx << "," << c.fy;
    EXPECT_EQ(l.dest.y2, c.dest.y2) << c.fx << "," << c.fy;
    // Centred on the surface pixel under the finger, on the surface or off.
    EXPECT_EQ(l.source.x1, c.fx - 363 - 46);
    EXPECT_EQ(l.source.x2, c.fx - 363 + 46);
    EXPECT_EQ(l.source.y1, c.fy - 184 - 33);
    EXPECT_EQ(l.source.y2, c.fy - 184 + 33);
  }
}

// On every device and placement, at the window's corners, edges and middle
// and near the top: inside the window, magnified at least twice, exactly
// its blocks and border, centred on the finger's surface pixel, and never
// within a reach of the finger.
TEST(Loupe, StaysInsideTheWindowAndClearOfTheFingerNearEveryEdgeAndCorner) {
  for (const Case& c : Cases()) {
    const TouchView& v = c.view;
    const int w = v.window_w, h = v.window_h, r = v.reach;
    for (const int fx : {0, 1, r, w / 3, w / 2 - 1, w / 2, w - 1 - r, w - 2, w - 1}) {
      for (const int fy : {0, 1, r, h / 5, h / 3, h / 2, h - 1 - r, h - 1}) {
        const Loupe l = PlaceLoupe(v, fx, fy);
        const std::string at = c.name + " at " + std::to_string(fx) + "," + std::to_string(fy);
        ASSERT_FALSE(l.dest.Empty()) << at;
        EXPECT_GE(l.dest.x1, 0) << at;
        EXPECT_GE(l.dest.y1, 0) << at;
        EXPECT_LT(l.dest.x2, w) << at;
        EXPECT_LT(l.dest.y2, h) << at;
        const int m = l.magnification;
        EXPECT_GE(m * 640, 2 * v.picture.width) << at;
        EXPECT_GE(m * 400, 2 * v.picture.height) << at;
        EXPECT_TRUE(m == 2 || (m - 1) * 640 < 2 * v.picture.width ||
                    (m - 1) * 400 < 2 * v.picture.height)
            << at;
        EXPECT_EQ(l.ring, c.device.ratio) << at;
        EXPECT_EQ(l.dest.Width(), l.source.Width() * m + 8 * l.ring) << at;
        EXPECT_EQ(l.dest.Height(), l.source.Height() * m + 8 * l.ring) << at;
        // 1.75 and 1.25 reaches of the picture round the finger.
        EXPECT_EQ(l.source.Width(),
                  2 * static_cast<int>(std::ceil(1.75 * r * 640 / v.picture.width)) + 1)
            << at;
        EXPECT_EQ(l.source.Height(),
                  2 * static_cast<int>(std::ceil(1.25 * r * 400 / v.picture.height)) + 1)
            << at;
        const FocusPoint under = Under(v.picture, fx, fy);
        EXPECT_EQ(l.source.x1 + l.source.Width() / 2, under.x) << at;
        EXPECT_EQ(l.source.y1 + l.source.Height() / 2, under.y) << at;
        const Box dest{static_cast<double>(l.dest.x1), static_cast<double>(l.dest.y1),
                       l.dest.x2 + 1.0, l.dest.y2 + 1.0};
        EXPECT_GT(Distance({fx + 0.5, fy + 0.5}, dest), r) << at;
        // Above the finger wherever there is room.
        if (fy >= r + l.dest.Height()) {
          EXPECT_LT(l.dest.y2, fy - r) << at;
        }
      }
    }
  }
}

TEST(Loupe, ShrinksToASmallWindowAndIsNoneWhereNothingFits) {
  const TouchView small{Picture(0, 12, 200, 125), 200, 150, 26};
  for (const int fx : {0, 100, 199}) {
    for (const int fy : {0, 75, 149}) {
      const Loupe l = PlaceLoupe(small, fx, fy);
      EXPECT_EQ(l.magnification, 2);
      EXPECT_EQ(l.source.Width(), 95);
      EXPECT_EQ(l.source.Height(), 71);
      EXPECT_GE(l.dest.x1, 0);
      EXPECT_EQ(l.dest.y1, 0);
      EXPECT_LE(l.dest.x2, 199);
      EXPECT_EQ(l.dest.y2, 149);
    }
  }
  // Room for the border and one surface pixel, and not for that.
  EXPECT_EQ(PlaceLoupe({Picture(0, 0, 11, 7), 10, 10, 26}, 5, 5).dest.Width(), 10);
  EXPECT_TRUE(PlaceLoupe({Picture(0, 0, 11, 7), 9, 10, 26}, 5, 5).dest.Empty());
  // Whatever the host says, no loupe leaves the window.
  for (const TouchView v :
       {TouchView{Picture(0, 0, 0, 0), 0, 0, 0}, TouchView{Picture(-5, -5, 1, 1), 1, 1, -4},
        TouchView{Picture(1 << 30, 1 << 30, 1 << 30, 1 << 30), 1 << 30, 3, 1 << 30},
        TouchView{Picture(-(1 << 30), 0, 7, 1 << 30), 300, 1 << 30, 26},
        TouchView{ScaledPlacement{1, 0, 0}, 640, 400, 26}}) {
    for (const int f :
         {std::numeric_limits<int>::min(), -1, 0, 5, std::numeric_limits<int>::max()}) {
      const Loupe l = PlaceLoupe(v, f, f);
      if (l.dest.Empty()) continue;
      EXPECT_GE(l.dest.x1, 0);
      EXPECT_GE(l.dest.y1, 0);
      EXPECT_LT(l.dest.x2, std::max(v.window_w, 1));
      EXPECT_LT(l.dest.y2, std::max(v.window_h, 1));
      AimAt(v, f, f);
    }
  }
}

// A surface whose every pixel differs from its neighbours, and a table that
// tells each index's value apart from the inks.
std::vector<std::uint8_t> Pattern() { return testing::SpeckledSurface(); }

PixelLut TestLut() {
  PixelLut lut{};
  for (std::size_t i = 0; i < lut.size(); ++i) lut[i] = 0x10000u + static_cast<std::uint32_t>(i);
  return lut;
}

constexpr LoupeInks kTestInks = {0xD0, 0xB0, 0xD1, 0xB1};

std::uint32_t SurfaceValue(int x, int y) {
  return 0x10000u + static_cast<std::uint32_t>(testing::SpeckledIndex(x, y));
}

// Renders a loupe into a block of its own size, 4 bytes a pixel.
std::vector<std::uint32_t> Rendered(const Loupe& l, int chosen, int bytes_per_pixel = 4) {
  const std::vector<std::uint8_t> surface = Pattern();
  std::vector<std::uint8_t> block(static_cast<std::size_t>(l.dest.Width() * l.dest.Height() * 4),
                                  0xEE);
  RenderLoupe(l, surface.data(), chosen, TestLut(), kTestInks,
              {block.data(), l.dest.Width(), l.dest.Height(), l.dest.Width() * 4, bytes_per_pixel});
  std::vector<std::uint32_t> out;
  for (int y = 0; y < l.dest.Height(); ++y) {
    for (int x = 0; x < l.dest.Width(); ++x) {
      std::uint32_t v = 0;
      for (int b = 0; b < bytes_per_pixel; ++b) {
        v |= static_cast<std::uint32_t>(
                 block[static_cast<std::size_t>(y * l.dest.Width() * 4 + x * bytes_per_pixel + b)])
             << (8 * b);
      }
      out.push_back(v);
    }
  }
  return out;
}

// Pixels worked out by hand. The picture at scale 1 at (10, 20) in a
// window of 700 x 460, reach 26; a finger at (330, 350) stands over surface
// pixel (320, 330): the source is (274, 297) to (366, 363), 93 x 67, each 2
// x 2 window pixels inside a border of four 1-pixel rings; the loupe goes
// above, from (233, 182) to (426, 323).
TEST(Loupe, PixelsAreTheSurfacesInBlocksInsideTheBorder) {
  const TouchView view{Picture(10, 20, 640, 400), 700, 460, 26};
  const Loupe l = PlaceLoupe(view, 330, 350);
  ASSERT_EQ(l.dest.x1, 233);
  ASSERT_EQ(l.dest.y1, 182);
  ASSERT_EQ(l.dest.Width(), 194);
  ASSERT_EQ(l.dest.Height(), 142);
  const std::vector<std::uint32_t> px = Rendered(l, kNoTarget);
  const auto at = [&](int x, int y) {
    return px[static_cast<std::size_t>((y - 182) * 194 + (x - 233))];
  };
  // The border, from the outside in, at the corner, along the top and down
  // the right.
  EXPECT_EQ(at(233, 182), 0xD0u);
  EXPECT_EQ(at(234, 183), 0xB0u);
  EXPECT_EQ(at(235, 184), 0xB0u);
  EXPECT_EQ(at(236, 185), 0xD0u);
  EXPECT_EQ(at(300, 182), 0xD0u);
  EXPECT_EQ(at(300, 183), 0xB0u);
  EXPECT_EQ(at(300, 185), 0xD0u);
  EXPECT_EQ(at(426, 250), 0xD0u);
  EXPECT_EQ(at(425, 250), 0xB0u);
  EXPECT_EQ(at(423, 250), 0xD0u);
  // Where the bottom rings meet the right ones, the outer ring wins.
  EXPECT_EQ(at(424, 323), 0xD0u);
  EXPECT_EQ(at(424, 322), 0xB0u);
  EXPECT_EQ(at(424, 321), 0xB0u);
  EXPECT_EQ(at(424, 320), 0xB0u);
  EXPECT_EQ(at(423, 320), 0xD0u);
  // The first block: surface pixel (274, 297) in four window pixels.
  for (const int x : {237, 238}) {
    for (const int y : {186, 187}) EXPECT_EQ(at(x, y), SurfaceValue(274, 297));
  }
  EXPECT_EQ(at(239, 186), SurfaceValue(275, 297));
  EXPECT_EQ(at(237, 188), SurfaceValue(274, 298));
  // The finger's own pixel in the middle block, and the last block.
  EXPECT_EQ(at(329, 252), SurfaceValue(320, 330));
  EXPECT_EQ(at(330, 253), SurfaceValue(320, 330));
  EXPECT_EQ(at(422, 319), SurfaceValue(366, 363));
  EXPECT_EQ(at(421, 318), SurfaceValue(366, 363));

  // The same in 3 bytes a pixel: the low three bytes of each value.
  const std::vector<std::uint32_t> three = Rendered(l, kNoTarget, 3);
  for (std::size_t i = 0; i < px.size(); ++i) ASSERT_EQ(three[i], px[i] & 0xFFFFFFu) << i;
}

// The outline of edge 7 (its hit area 85-95 x 125-135, the rings 81-99 x
// 121-139) for a finger on its marker at scale 1 from (0, 0), window
// 640 x 400: no room above, so beside on the right, (117, 59) to
// (310, 200), source from (44, 97). Surface pixel (sx, sy) shows at window
// (121 + 2 (sx - 44), 63 + 2 (sy - 97)).
TEST(Loupe, OutlinesTheChosenTargetAsTheKeyboardFocusDoes) {
  const TouchView view{Picture(0, 0, 640, 400), 640, 400, 26};
  TouchInput t;
  ASSERT_TRUE(t.OnPress(1, 90, 130, view, {}));
  ASSERT_EQ(TargetAt(t.chosen()), 7);
  const Loupe& l = t.loupe();
  ASSERT_EQ(l.dest.x1, 117);
  ASSERT_EQ(l.dest.y1, 59);
  ASSERT_EQ(l.source.x1, 44);
  ASSERT_EQ(l.source.y1, 97);
  const std::vector<std::uint32_t> px = Rendered(l, t.chosen());
  const auto at = [&](int sx, int sy) {
    const int x = 4 + 2 * (sx - 44), y = 4 + 2 * (sy - 97);
    return px[static_cast<std::size_t>(y * l.dest.Width() + x)];
  };
  EXPECT_EQ(at(80, 121), SurfaceValue(80, 121));  // left of the rings
  EXPECT_EQ(at(81, 121), 0xD1u);                  // ring 0, dark
  EXPECT_EQ(at(82, 122), 0xB1u);                  // ring 1, bright
  EXPECT_EQ(at(83, 130), 0xB1u);                  // ring 2, bright
  EXPECT_EQ(at(84, 124), 0xD1u);                  // ring 3, dark
  EXPECT_EQ(at(85, 125), SurfaceValue(85, 125));  // the hit area's corner
  EXPECT_EQ(at(90, 130), SurfaceValue(90, 130));
  EXPECT_EQ(at(99, 139), 0xD1u);
  EXPECT_EQ(at(98, 130), 0xB1u);
  EXPECT_EQ(at(100, 130), SurfaceValue(100, 130));
  // Without a choice, no rings.
  const std::vector<std::uint32_t> plain = Rendered(l, kNoTarget);
  EXPECT_EQ(plain[static_cast<std::size_t>((4 + 2 * 24) * l.dest.Width() + 4 + 2 * 37)],
            SurfaceValue(81, 121));
}

TEST(Loupe, ShowsBlackOffTheSurface) {
  // The finger at the window's top left, in the black band left of and
  // above the picture at (363, 184): the source lies wholly off it.
  const TouchView view{ScaledPlacement{1, 363, 184}, 1366, 768, 26};
  const Loupe off = PlaceLoupe(view, 0, 0);
  const std::vector<std::uint32_t> px = Rendered(off, kNoTarget);
  EXPECT_EQ(px[static_cast<std::size_t>(10 * off.dest.Width() + 10)], 0x10000u);
  // Half on: a finger on the picture's left edge, at surface (0, 200).
  const Loupe half = PlaceLoupe(view, 363, 384);
  const std::vector<std::uint32_t> h = Rendered(half, kNoTarget);
  const int mid_y = 4 + 2 * 33;
  EXPECT_EQ(h[static_cast<std::size_t>(mid_y * half.dest.Width() + 4 + 2 * 45)], 0x10000u);
  EXPECT_EQ(h[static_cast<std::size_t>(mid_y * half.dest.Width() + 4 + 2 * 46)],
            SurfaceValue(0, 200));
}

TEST(Loupe, FindsTheSurfacePixelsUnderAWindowRectangle) {
  struct Under {
    ScaledPlacement picture;
    PixelRect window, surface;
  };
  const Under cases[] = {
      {ScaledPlacement{3, 220, 220}, {220, 220, 222, 222}, {0, 0, 0, 0}},
      {ScaledPlacement{3, 220, 220}, {221, 221, 223, 223}, {0, 0, 1, 1}},
      {ScaledPlacement{3, 220, 220}, {0, 0, 219, 219}, {}},
      {ScaledPlacement{3, 220, 220}, {0, 0, 2359, 1639}, {0, 0, 639, 399}},
      // 3.6875 window pixels a surface pixel: window 0 to 3 reaches into
      // column 1 (from 3.6875); window 4 to 7, ending at 8, into column 2
      // (from 7.375).
      {Picture(0, 82, 2360, 1475), {0, 82, 3, 85}, {0, 0, 1, 1}},
      {Picture(0, 82, 2360, 1475), {4, 86, 7, 89}, {1, 1, 2, 2}},
      {Picture(0, 82, 2360, 1475), {2355, 1553, 2400, 1700}, {638, 398, 639, 399}},
  };
  for (const Under& c : cases) {
    const PixelRect r = SurfaceRectUnder(c.picture, c.window);
    EXPECT_EQ(r.Empty(), c.surface.Empty());
    if (r.Empty()) continue;
    EXPECT_EQ(r.x1, c.surface.x1);
    EXPECT_EQ(r.y1, c.surface.y1);
    EXPECT_EQ(r.x2, c.surface.x2);
    EXPECT_EQ(r.y2, c.surface.y2);
  }
}

// A host as the portable rules have it: the window's pixels, the picture
// presented by surface rectangles (each window pixel the surface pixel under
// its middle, black off the picture), the loupe copied over it after every
// present, and what stale() names presented again. Whatever the finger
// does, once it lifts the window is what it was before it came down.
class Compositor {
 public:
  explicit Compositor(const TouchView& view)
      : view_(view),
        surface_(Pattern()),
        window_(static_cast<std::size_t>(view.window_w) * view.window_h, 0) {
    Present({0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1});
  }

  void Present(const PixelRect& r) {
    for (int y = 0; y < view_.window_h; ++y) {
      for (int x = 0; x < view_.window_w; ++x) {
        const FocusPoint s = Under(view_.picture, x, y);
        if (s.x >= r.x1 && s.x <= r.x2 && s.y >= r.y1 && s.y <= r.y2) {
          window_[Index(x, y)] = SurfaceValue(s.x, s.y);
        }
      }
    }
  }

  void Repair(TouchInput& t) {
    const PixelRect stale = t.TakeStale();
    if (!stale.Empty()) {
      for (int y = stale.y1; y <= stale.y2; ++y) {
        for (int x = stale.x1; x <= stale.x2; ++x) window_[Index(x, y)] = 0;
      }
      Present(SurfaceRectUnder(view_.picture, stale));
    }
    const Loupe& l = t.loupe();
    if (l.dest.Empty()) return;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(l.dest.Width() * l.dest.Height()) * 4);
    RenderLoupe(l, surface_.data(), t.chosen(), TestLut(), kTestInks,
                {block.data(), l.dest.Width(), l.dest.Height(), l.dest.Width() * 4, 4});
    for (int y = 0; y < l.dest.Height(); ++y) {
      for (int x = 0; x < l.dest.Width(); ++x) {
        std::uint32_t v;
        std::memcpy(&v, &block[static_cast<std::size_t>((y * l.dest.Width() + x) * 4)], 4);
        window_[Index(l.dest.x1 + x, l.dest.y1 + y)] = v;
      }
    }
  }

  const std::vector<std::uint32_t>& window() const { return window_; }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * view_.window_w + static_cast<std::size_t>(x);
  }

  TouchView view_;
  std::vector<std::uint8_t> surface_;
  std::vector<std::uint32_t> window_;
};

TEST(Loupe, LeavesTheWindowAsTheMouseWouldHaveLeftIt) {
  // Small windows at in-between sizes, with a black band round the picture.
  for (const TouchView view : {TouchView{Picture(37, 11, 900, 562), 980, 600, 40},
                               TouchView{Picture(0, 45, 700, 437), 700, 530, 26},
                               TouchView{ScaledPlacement{1, 20, 30}, 680, 460, 26}}) {
    Compositor host(view);
    const std::vector<std::uint32_t> before = host.window();
    TouchInput t;
    // Down near the bottom, up over the picture, across the top (beside),
    // off every edge and corner, and lifted where it started.
    const int w = view.window_w, h = view.window_h;
    ASSERT_TRUE(t.OnPress(1, w / 2, h - 1, view, {}));
    host.Repair(t);
    EXPECT_TRUE(host.window() != before);
    for (const auto& [x, y] :
         {std::pair{w / 2, h / 2}, std::pair{w / 2, 5}, std::pair{3, 3}, std::pair{w - 1, 0},
          std::pair{w - 1, h - 1}, std::pair{0, h - 1}, std::pair{0, 0}, std::pair{w / 3, h / 4},
          std::pair{w / 3 + 1, h / 4}, std::pair{w / 2, h - 1}}) {
      t.OnMove(1, x, y, view);
      host.Repair(t);
    }
    EXPECT_FALSE(t.OnLift(1, w / 2, h - 1, view, {}).has_value());
    host.Repair(t);
    EXPECT_TRUE(host.window() == before) << view.window_w << "x" << view.window_h;
    // And after a pause took the finger back.
    ASSERT_TRUE(t.OnPress(2, w / 3, h / 3, view, {}));
    host.Repair(t);
    t.Cancel();
    host.Repair(t);
    EXPECT_TRUE(host.window() == before);
  }
}

}  // namespace
}  // namespace cubenet

namespace cubenet {
namespace {

// A table of targets of its own: two boxes side by side, their insides
// 101-119 and 129-147, and one that a finger chooses only from inside.
constexpr std::array<Target, 3> kBoxes = {
    {{100, 120, 100, 120, false}, {128, 148, 100, 120, false}, {200, 220, 100, 120, true}}};
constexpr std::array<int, 3> kBoxOrder = {2, 1, 0};
const Targets kBoxTargets{kBoxes, kBoxOrder};

TEST(TouchTable, AimsAtTheTablesTargetsAndTiesGoToTheEarlierInItsClickOrder) {
  const TouchView view{ScaledPlacement{1, 0, 0}, 640, 400, 26};
  // The middle of pixel 124 lies 4.5 from each inside: the first box, the
  // earlier; that of 125 lies nearer the second.
  EXPECT_EQ(AimAt(kBoxTargets, view, 124, 110), 2);
  EXPECT_EQ(AimAt(kBoxTargets, view, 125, 110), 1);
  EXPECT_EQ(AimAt(kBoxTargets, view, 110, 140), 2);  // below the first
  EXPECT_EQ(AimAt(kBoxTargets, view, 170, 110), 1);  // nearer the third, which counts from inside
  EXPECT_EQ(AimAt(kBoxTargets, view, 210, 110), 0);
  EXPECT_EQ(AimAt(kBoxTargets, view, 400, 300), kNoTarget);
  // The cube's markers are none of them.
  EXPECT_EQ(AimAt(kBoxTargets, view, 30, 190), kNoTarget);
}

TEST(TouchTable, AHeldFingerChoosesAgainAmongNewTargetsAndClicksThem) {
  TouchInput t;
  const TouchView view{ScaledPlacement{1, 0, 0}, 640, 400, 26};
  ASSERT_TRUE(t.OnPress(1, 30, 190, view, {}));
  EXPECT_EQ(TargetAt(t.chosen()), 1);
  t.TakeStale();
  t.SetTargets(kBoxTargets);
  EXPECT_EQ(t.chosen(), kNoTarget);  // nothing of the table is near
  EXPECT_FALSE(t.stale().Empty());   // the loupe's outline changed
  t.OnMove(1, 140, 125, view);
  EXPECT_EQ(t.chosen(), 1);
  const std::optional<FocusPoint> click = t.OnLift(1, 140, 125, view, {});
  ASSERT_TRUE(click.has_value());
  EXPECT_EQ(click->x, 138);
  EXPECT_EQ(click->y, 110);
}

}  // namespace
}  // namespace cubenet
