#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "flow/puzzle.h"
#include "screen/scripted_screen.h"
#include "support/names.h"
#include "support/play.h"

namespace cubenet {
namespace {

using testing::Click;
using testing::ClickCuts;
using testing::Differences;
using testing::kOkButton;
using testing::MarkerOf;
using testing::Play;
using testing::Stop;

struct BandCase {
  int seconds;
  int first_ring;
};

void PrintTo(const BandCase& c, std::ostream* os) {
  *os << c.seconds << " s, first ring " << c.first_ring;
}

std::string BandName(const BandCase& c) {
  return "Seconds" + testing::NameOf(c.seconds) + "FirstRing" + std::to_string(c.first_ring);
}

// Which distances straight above the centre, 0 to 150, show colour 13 when
// the rings from `first` up to 5 are drawn. Ring k has circles at 30 k - 10
// and 30 k. The seeds of rings 1 to 3 lie on their inner circles and fill
// nothing; ring 4's seed (distance 105) fills out to radius 110 from ring
// 3's outer circle, or the whole disc when ring 3 is absent; ring 5's seed
// (130) fills from radius 120 to 140, or the whole disc within 140.
std::vector<int> ExpectedColumn(int first) {
  std::vector<int> col(151, 0);
  const auto mark = [&](int from, int to) {
    for (int d = from; d <= to; ++d) col[static_cast<std::size_t>(d)] = 1;
  };
  for (int k = first; k <= 5; ++k) {
    mark(30 * k - 10, 30 * k - 10);
    mark(30 * k, 30 * k);
  }
  if (first <= 4) mark(first <= 3 ? 90 : 0, 110);
  mark(first <= 4 ? 120 : 0, 140);
  return col;
}

std::vector<int> RingColumn(const Surface& s) {
  std::vector<int> out;
  for (int d = 0; d <= 150; ++d) out.push_back(s.At(370, 200 - d) == 13);
  return out;
}

class TimeBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(TimeBands, ChooseTheFirstRingAndTheRegionsItsFillsCover) {
  const BandCase c = GetParam();
  EXPECT_EQ(FirstRing(c.seconds), c.first_ring);
  ScriptedScreen s;
  Program p(s);
  s.SetClockSeconds(5000 + c.seconds);
  p.STIM = 5000;
  ShowSpeedRings(p);
  EXPECT_EQ(p.TIM, c.seconds);
  EXPECT_EQ(RingColumn(s.surface()), ExpectedColumn(c.first_ring));
  // Nothing beyond the outer ring.
  EXPECT_EQ(s.surface().At(370, 49), 0);
  EXPECT_EQ(s.surface().At(521, 200), 0);
  EXPECT_EQ(s.surface().At(520, 200), 13);
}

INSTANTIATE_TEST_SUITE_P(Bands, TimeBands,
                         ::testing::Values(BandCase{0, 1}, BandCase{19, 1}, BandCase{20, 2},
                                           BandCase{29, 2}, BandCase{30, 3}, BandCase{59, 3},
                                           BandCase{60, 4}, BandCase{119, 4}, BandCase{120, 5},
                                           BandCase{86400, 5}, BandCase{-5, 1}),
                         testing::NamedBy(BandName));

TEST(SpeedRings, PaintOverTheNetFigure) {
  ScriptedScreen s;
  Program p(s);
  SetColours(p);
  p.X = 200;
  p.Y = 50;
  DrawNet(p, 5);
  s.SetClockSeconds(200);
  p.STIM = 0;
  ShowSpeedRings(p);
  for (int y = 61; y < 340; ++y) {
    for (int x = 231; x < 510; ++x) {
      const int dx = x - 370, dy = y - 200;
      if (dx * dx + dy * dy < 138 * 138) {
        ASSERT_EQ(s.surface().At(x, y), 13) << x << "," << y;
      }
    }
  }
}

TEST(WrongMessage, ShowsDuringThePauseAndLeavesTheScreenAsItWas) {
  for (int problem = 1; problem <= 11; ++problem) {
    ScriptedScreen s;
    Program p(s);
    SetColours(p);
    s.surface() = testing::FreshProblemScreen(problem);
    const Surface before = s.surface();
    Surface during;
    s.on_pause = [&](ScriptedScreen& screen) { during = screen.surface(); };
    RunAtOnce(ShowWrongMessage(p));
    EXPECT_EQ(s.pauses(), 1);
    EXPECT_EQ(Differences(s.surface(), before), 0) << "No." << problem;
    // The message: glyph pixels in colour 5 within (0, 250) - (127, 281).
    Surface message;
    message.DrawText(0, 250, kWrongMessage, 2, 2, 5);
    int shown = 0;
    for (int y = 0; y < kSurfaceHeight; ++y) {
      for (int x = 0; x < kSurfaceWidth; ++x) {
        if (message.At(x, y) == 5) {
          ASSERT_TRUE(x <= 127 && y >= 250 && y <= 281);
          ASSERT_EQ(during.At(x, y), 5);
          ++shown;
        } else {
          ASSERT_EQ(during.At(x, y), before.At(x, y)) << x << "," << y;
        }
      }
    }
    EXPECT_GT(shown, 200);
  }
}

TEST(WholeRun, SolvesAllElevenProblemsInARandomOrderToTheProgramsEnd) {
  for (const int clock : {0, 7, 12345, 99999}) {
    ScriptedScreen s;
    s.SetClockSeconds(clock);
    Program p(s);
    testing::SolveEachProblem(s, p);
    EXPECT_EQ(Play(p), Stop::kEnded);
    EXPECT_EQ(s.pauses(), 11);
    EXPECT_EQ(p.II, 12);
    EXPECT_EQ(p.RW, 1);
  }
}

TEST(WholeRun, EveryNetShowsItsShadedSquareAfterSlowAnswers) {
  // Each problem solved after 130 s: one ring, whose fill covers the whole
  // disc within radius 140, before the next net is drawn over its place.
  for (const int clock : {0, 5, 40, 12345}) {
    ScriptedScreen s;
    s.SetClockSeconds(clock);
    Program p(s);
    std::vector<int> shown, differences, shaded;
    s.on_wait = [&](ScriptedScreen& screen) {
      if (screen.StepsLeft() != 0) return;
      const int n = p.MNDAI(p.II);
      if (shown.size() < static_cast<std::size_t>(p.II)) {
        shown.push_back(n);
        differences.push_back(Differences(screen.surface(), testing::FreshProblemScreen(n)));
        // The shaded square's 99 x 99 inside.
        const int c = n <= 6 ? 0 : 1;
        int inside = 0;
        for (int y = 151; y < 250; ++y) {
          for (int x = 201 + 100 * c; x < 300 + 100 * c; ++x)
            inside += screen.surface().At(x, y) == 3;
        }
        shaded.push_back(inside);
      }
      screen.AdvanceClock(130);
      ClickCuts(screen, p.RI(n, 1));
      Click(screen, kOkButton);
    };
    std::vector<int> tims;
    s.on_pause = [&](ScriptedScreen&) { tims.push_back(p.TIM); };
    EXPECT_EQ(Play(p), Stop::kEnded);
    EXPECT_EQ(shown.size(), 11u);
    EXPECT_EQ(differences, std::vector<int>(11, 0)) << "clock " << clock;
    EXPECT_EQ(shaded, std::vector<int>(11, 99 * 99)) << "clock " << clock;
    EXPECT_EQ(tims, std::vector<int>(11, 130));
  }
}

TEST(WholeRun, ARunWhoseAnswerIsNeverAcceptedEndsAtTheWaitLimit) {
  // A hook that submits forever, as SolveEachProblem would if its patterns
  // were never accepted: the run must end with an exception the test sees.
  ScriptedScreen s;
  Program p(s);
  s.on_wait = [](ScriptedScreen& screen) {
    if (screen.StepsLeft() == 0) Click(screen, kOkButton);  // no cut is never right
  };
  EXPECT_THROW(Play(p), WaitLimitReached);
  EXPECT_EQ(s.waits(), ScriptedScreen::kDefaultWaitLimit);
  EXPECT_EQ(p.II, 1);
  EXPECT_EQ(s.pauses(), ScriptedScreen::kDefaultWaitLimit / 2);  // one OK in two waits
}

TEST(WholeRun, FigureElevenStaysWholeAfterAWrongAnswer) {
  // Find a clock whose problem order starts with No.11.
  int clock = 0;
  for (;; clock += 5) {
    ScriptedScreen probe;
    Program q(probe);
    probe.SeedRandom(clock / 5);
    ShuffleProblems(q);
    if (q.MNDAI(1) == 11) break;
  }
  ScriptedScreen s;
  s.SetClockSeconds(clock);
  Program p(s);
  Surface before_ok, after_message;
  Click(s, MarkerOf(1));
  s.Then([&](ScriptedScreen& screen) { before_ok = screen.surface(); });
  Click(s, kOkButton);
  s.Then([&](ScriptedScreen& screen) { after_message = screen.surface(); });
  EXPECT_EQ(Play(p), Stop::kWaiting);
  ASSERT_EQ(p.MNDAI(1), 11);
  EXPECT_EQ(p.B(1), 1);
  // After OK the centre segment of edge 8 is drawn again (over two pixels of
  // its marker); apart from that the screen is as it was before OK.
  before_ok.DrawLine(80, 80, 180, 80, 7);
  EXPECT_EQ(Differences(before_ok, after_message), 0);
  // The leftmost square's top-left corner, under the message, is whole.
  for (int x = 100; x <= 128; ++x) EXPECT_EQ(after_message.At(x, 250), 9) << x;
  for (int y = 250; y <= 282; ++y) EXPECT_EQ(after_message.At(100, y), 9) << y;
}

TEST(WholeRun, WrongAnswersCanRepeatWithoutLimit) {
  ScriptedScreen s;
  Program p(s);
  for (int i = 0; i < 30; ++i) Click(s, kOkButton);
  EXPECT_EQ(Play(p), Stop::kWaiting);
  EXPECT_EQ(s.pauses(), 30);
  EXPECT_EQ(p.II, 1);
  EXPECT_EQ(p.AN, "000000000000");
  // The 30 pauses count: 45 seconds on the clock, three rings.
  ClickCuts(s, p.RI(p.MNDAI(1), 2));
  Click(s, kOkButton);
  try {
    RunAtOnce(HandleClicks(p));
  } catch (const ScriptExhausted&) {
    FAIL();
  }
  p.scr.DrawLine(p.X, p.Y, p.X + 100, p.Y, p.B(8) == 1 ? p.CL : p.C0);
  CheckAnswer(p);
  ASSERT_EQ(p.RW, 1);
  ShowSpeedRings(p);
  EXPECT_EQ(p.TIM, 45);
}

}  // namespace
}  // namespace cubenet
