#include "flow/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cube/cube.h"
#include "flow/cube_view.h"
#include "hosts/focus.h"
#include "screen/font.h"
#include "screen/scripted_screen.h"
#include "screen/utf8.h"
#include "support/play.h"

namespace cubenet {
namespace {

using testing::Click;
using testing::kEndButton;
using testing::Point;
using testing::Stop;

// The slider's places, from the layout: 「もどる」 from (8, 368) to (80, 392),
// the step back from x 96 to 124 and the step on from 600 to 628 on the
// same rows, the track from x 136 to 588, its knob at x 144 for the first
// step and 580 for the last.
constexpr Point kBack{44, 380}, kStepBack{110, 380}, kStepOn{614, 380};
int KnobAt(int step, int last) { return 144 + (step * 436 + last / 2) / last; }
Point OnTrack(int step, int last) { return {KnobAt(step, last), 380}; }

// The replay of `last` + 1 steps on the scripted screen, each step drawn
// by writing it down.
struct Replay {
  ScriptedScreen s;
  Program p{s};
  std::vector<int> drawn;
  int last = 30;
  bool returned = false;
  Stop Run() {
    const Stop stop = testing::RunFlow([this] {
      RunAtOnce(WatchAgain(p, last, [this](int k) { drawn.push_back(k); }));
      returned = true;
    });
    return returned ? Stop::kReturned : stop;
  }
  // The step the knob shows: where its white box stands on the track.
  int Knob() const {
    for (int x = 136; x <= 588; ++x) {
      if (s.surface().At(x, 372) == 13) return x + 4;
    }
    return -1;
  }
};

std::vector<int> Steps(int from, int to) {
  std::vector<int> out;
  for (int k = from; k <= to; ++k) out.push_back(k);
  return out;
}

TEST(Replay, PlaysFromTheFirstStepToTheLastAtTheFoldsPaceThenWaits) {
  Replay r;
  r.s.AdvanceMilliseconds(5000);
  r.s.Then([](ScriptedScreen&) {});
  ASSERT_EQ(r.Run(), Stop::kWaiting);
  EXPECT_EQ(r.drawn, Steps(0, 30));
  EXPECT_EQ(r.s.frame_waits(), 30);
  EXPECT_EQ(r.Knob(), KnobAt(30, 30));
  // The targets are the slider's, the track first.
  const Targets& t = r.s.targets();
  ASSERT_EQ(t.size(), 5);
  EXPECT_TRUE(t.At(0).drag);
  EXPECT_EQ(ActivationPoint(t, 0).x, (136 + 588) / 2);
  EXPECT_EQ(ActivationPoint(t, 3).x, kBack.x);
  EXPECT_TRUE(t.At(4).inside_only);
  EXPECT_EQ(ActivationPoint(t, 4).x, kEndButton.x);
}

TEST(Replay, APressWhilePlayingStopsItThereAndTheStepsGoBackAndOn) {
  Replay r;
  r.s.AdvanceMilliseconds(200);  // the press as step 10 is due
  Click(r.s, kStepBack);
  Click(r.s, kStepBack);
  Click(r.s, kStepOn);
  ASSERT_EQ(r.Run(), Stop::kWaiting);
  EXPECT_EQ(r.drawn, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 8}));
  EXPECT_EQ(r.Knob(), KnobAt(8, 30));
  // At the ends the steps stay.
  Replay ends;
  ends.s.AdvanceMilliseconds(5000);
  Click(ends.s, kStepOn);
  Click(ends.s, OnTrack(0, 30));
  Click(ends.s, kStepBack);
  ASSERT_EQ(ends.Run(), Stop::kWaiting);
  EXPECT_EQ(ends.drawn.back(), 0);
  EXPECT_EQ(ends.drawn.size(), 32u);
}

TEST(Replay, TheKnobFollowsAPressOnTheTrackToTheRelease) {
  Replay r;
  r.s.AdvanceMilliseconds(5000);
  r.s.Press(OnTrack(12, 30).x, 380);
  r.s.Move(OnTrack(20, 30).x, 390);
  r.s.Move(700, 300);  // far right of the track: the last step
  r.s.Move(-1, -1);    // off the picture: it stays
  r.s.Release(OnTrack(5, 30).x, 380);
  ASSERT_EQ(r.Run(), Stop::kWaiting);
  std::vector<int> want = Steps(0, 30);
  want.insert(want.end(), {12, 20, 30, 5});
  EXPECT_EQ(r.drawn, want);
  EXPECT_EQ(r.Knob(), KnobAt(5, 30));
  // Every place on the track stands for the step whose knob is nearest.
  for (int x = 136; x <= 588; ++x) {
    int best = 0;
    for (int k = 0; k <= 30; ++k) {
      if (std::abs(KnobAt(k, 30) - x) < std::abs(KnobAt(best, 30) - x)) best = k;
    }
    EXPECT_EQ(StepAt(x, 30), best) << x;
  }
}

TEST(Replay, BackReturnsEndEndsAndClicksOnNothingDoNothing) {
  Replay r;
  r.s.AdvanceMilliseconds(5000);
  Click(r.s, {300, 200});
  Click(r.s, {300, 366});  // the band, above the track
  Click(r.s, kBack);
  EXPECT_EQ(r.Run(), Stop::kReturned);
  EXPECT_EQ(r.drawn, Steps(0, 30));
  Replay e;
  Click(e.s, kEndButton);  // during the play
  EXPECT_EQ(e.Run(), Stop::kEnded);
  Replay one;
  one.last = 0;
  Click(one.s, kStepOn);
  ASSERT_EQ(one.Run(), Stop::kWaiting);
  EXPECT_EQ(one.drawn, std::vector<int>{0});
}

TEST(Replay, TheSliderIsDrawnInItsBandAlone) {
  Replay r;
  r.s.surface().FillBox(0, 0, 639, 399, 4);
  r.s.AdvanceMilliseconds(100);
  r.s.Then([](ScriptedScreen&) {});
  ASSERT_EQ(r.Run(), Stop::kWaiting);
  const Surface& s = r.s.surface();
  Surface want;
  want.FillBox(0, 0, 639, 399, 4);
  want.FillBox(0, 364, 639, 399, 0);
  want.FillBox(8, 368, 80, 392, 13);
  want.DrawText(20, 372, "もどる", 1, 1, 0);
  want.FillBox(96, 368, 124, 392, 13);
  want.FillBox(600, 368, 628, 392, 13);
  want.FillBox(144, 379, 580, 381, 7);
  const int k = KnobAt(r.drawn.back(), 30);
  want.FillBox(k - 4, 370, k + 4, 390, 13);
  // The arrows: black triangles in the steps' middles, pointing away from
  // the track's middle; checked apart.
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const bool arrow = y >= 373 && y <= 387 && ((x >= 103 && x <= 116) || (x >= 607 && x <= 620));
      if (arrow) continue;
      ASSERT_EQ(s.At(x, y), want.At(x, y)) << x << "," << y;
    }
  }
  // The step back points left: its tip at x 104 on the middle row, its base
  // at x 115 from y 373 to 387.
  EXPECT_EQ(s.At(104, 380), 0);
  EXPECT_EQ(s.At(103, 380), 13);
  EXPECT_EQ(s.At(115, 373), 0);
  EXPECT_EQ(s.At(115, 387), 0);
  EXPECT_EQ(s.At(105, 374), 13);
  EXPECT_EQ(s.At(620, 380), 0);
  EXPECT_EQ(s.At(621, 380), 13);
  EXPECT_EQ(s.At(609, 373), 0);
}

TEST(Replay, TextsHaveGlyphsAndFitTheirButtons) {
  for (const std::string_view text : {kAgainLabel, kBackLabel}) {
    for (std::size_t pos = 0; pos < text.size();) {
      ASSERT_NE(FindGlyph(NextCodePoint(text, pos)), nullptr);
    }
  }
  EXPECT_LE(12 + TextColumns(kAgainLabel) * kColumnWidth, 112);
  EXPECT_LE(20 + TextColumns(kBackLabel) * kColumnWidth, 80);
}

}  // namespace
}  // namespace cubenet
