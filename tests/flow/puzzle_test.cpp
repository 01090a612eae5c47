#include "flow/puzzle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "screen/scripted_screen.h"
#include "support/play.h"

namespace cubenet {
namespace {

using testing::Click;
using testing::ClickCuts;
using testing::Differences;
using testing::FreshProblemScreen;
using testing::kEndButton;
using testing::kOkButton;
using testing::MarkerOf;
using testing::Play;
using testing::Stop;

std::vector<int> Order(const Program& p) {
  std::vector<int> out;
  for (int i = 1; i <= 11; ++i) out.push_back(p.MNDAI(i));
  return out;
}

TEST(Shuffle, AlwaysGivesAPermutationAndTheSameOrderForTheSameSeed) {
  std::map<std::vector<int>, int> orders;
  for (int seed = 0; seed < 500; ++seed) {
    ScriptedScreen s1, s2;
    Program a(s1), b(s2);
    s1.SeedRandom(seed);
    s2.SeedRandom(seed);
    ShuffleProblems(a);
    ShuffleProblems(b);
    std::vector<int> order = Order(a);
    EXPECT_EQ(order, Order(b));
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    ++orders[order];
  }
  EXPECT_GT(orders.size(), 490u);  // seeds give different orders
}

TEST(Shuffle, RedrawsOnlyTheSecondPositionWhenTheTwoAreEqual) {
  ScriptedScreen s;
  Program p(s);
  // Pass 1: K = 1, L = 1, so L alone is drawn again: 11. Passes 2 to 100
  // exchange positions 2 and 3, an odd number of times.
  std::vector<float> r = {0.0f, 0.0f, 0.95f};
  for (int pass = 2; pass <= 100; ++pass) r.insert(r.end(), {0.1f, 0.2f});
  s.QueueRandom(r);
  ShuffleProblems(p);
  EXPECT_EQ(Order(p), (std::vector<int>{11, 3, 2, 4, 5, 6, 7, 8, 9, 10, 1}));
  EXPECT_EQ(s.randoms_drawn(), 201);
}

TEST(Shuffle, TakesPositionsFromTheWholeRangeOfRandomNumbers) {
  ScriptedScreen s;
  Program p(s);
  // The largest number below 1 gives position 11, 0 gives position 1.
  std::vector<float> r;
  for (int pass = 1; pass <= 100; ++pass) r.insert(r.end(), {0.0f, 0.99999994f});
  s.QueueRandom(r);
  ShuffleProblems(p);
  EXPECT_EQ(Order(p), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));  // 100 swaps
}

TEST(RunPuzzle, SetsUpAndDrawsTheFirstProblem) {
  ScriptedScreen s;
  s.SetClockSeconds(1234);
  s.surface().FillBox(0, 0, 639, 399, 4);  // anything left on the screen is cleared
  Program p(s);
  ASSERT_EQ(Play(p), Stop::kWaiting);
  EXPECT_EQ(s.seed(), 246);
  EXPECT_EQ(p.C0, 7);
  EXPECT_EQ(p.C1, 9);
  EXPECT_EQ(p.C2, 3);
  EXPECT_EQ(p.CL, 11);
  EXPECT_EQ(p.RI(1, 1), "111100111000");
  EXPECT_EQ(p.RI(11, 4), "110011010101");
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(p.RI(12, j), "");
  EXPECT_EQ(p.II, 1);
  EXPECT_EQ(p.STIM, 1234);
  EXPECT_EQ(p.X, 80);
  EXPECT_EQ(p.Y, 80);
  // The whole surface: instruction lines, End button, net, cube, markers.
  EXPECT_EQ(Differences(s.surface(), FreshProblemScreen(p.MNDAI(1))), 0);
  // Spot checks of the fixed layout.
  EXPECT_EQ(s.surface().At(495, 27), 13);
  EXPECT_EQ(s.surface().At(550, 47), 13);
  EXPECT_EQ(s.surface().At(494, 27), 0);
  EXPECT_GT(s.service_calls(), 10);
}

TEST(RunPuzzle, TakesTheLearnerThroughElevenProblemsAndEnds) {
  ScriptedScreen s;
  s.SetClockSeconds(500);
  Program p(s);
  std::vector<int> shown;
  std::vector<int> differences;
  int last_position = 0;
  s.on_wait = [&](ScriptedScreen& screen) {
    if (screen.StepsLeft() != 0) return;
    if (p.II != last_position) {  // a fresh problem on a freshly cleared work area
      last_position = p.II;
      shown.push_back(p.MNDAI(p.II));
      differences.push_back(Differences(screen.surface(), FreshProblemScreen(p.MNDAI(p.II))));
    }
    ClickCuts(screen, p.RI(p.MNDAI(p.II), 1 + p.II % 4));
    Click(screen, kOkButton);
  };
  int rings_seen = 0;
  s.on_pause = [&](ScriptedScreen& screen) {
    EXPECT_EQ(p.RW, 1);
    rings_seen += screen.surface().At(370, 50) == 13;  // the outer ring
  };
  EXPECT_EQ(Play(p), Stop::kEnded);
  EXPECT_EQ(shown, Order(p));
  EXPECT_EQ(differences, std::vector<int>(11, 0));
  EXPECT_EQ(s.pauses(), 11);
  EXPECT_EQ(rings_seen, 11);
  // The last rings are cleared before the end.
  for (int y = 50; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) ASSERT_EQ(s.surface().At(x, y), 0);
  }
}

TEST(RunPuzzle, ShowsTheCentreOfACutEdgeEightInTheCutColour) {
  ScriptedScreen s;
  Program p(s);
  Click(s, MarkerOf(8));
  Click(s, kOkButton);  // one cut edge is always wrong
  std::vector<int> during_message;
  s.on_pause = [&](ScriptedScreen& screen) {
    for (int x = 80; x <= 180; ++x) during_message.push_back(screen.surface().At(x, 80));
  };
  ASSERT_EQ(Play(p), Stop::kWaiting);
  EXPECT_EQ(p.RW, 0);
  EXPECT_EQ(during_message, std::vector<int>(101, 11));
  // Every segment of the thick stroke: the centre line and its four shifts.
  for (int x = 80; x <= 180; ++x) {
    EXPECT_EQ(s.surface().At(x, 80), 11) << x;
    EXPECT_EQ(s.surface().At(x, 79), 11) << x;
    EXPECT_EQ(s.surface().At(x, 81), 11) << x;
  }
  EXPECT_EQ(s.surface().At(79, 80), 11);
  EXPECT_EQ(s.surface().At(181, 80), 11);

  // Toggled back and submitted again: uncut all along.
  Click(s, MarkerOf(8));
  Click(s, kOkButton);
  try {
    RunAtOnce(HandleClicks(p));
  } catch (const ScriptExhausted&) {
    FAIL();
  }
  s.DrawLine(p.X, p.Y, p.X + 100, p.Y, p.B(8) == 1 ? p.CL : p.C0);
  for (int x = 79; x <= 181; ++x) EXPECT_EQ(s.surface().At(x, 80), 7) << x;
}

TEST(RunPuzzle, EndsFromTheEndButtonInTheMiddleOfAProblem) {
  ScriptedScreen s;
  Program p(s);
  Click(s, MarkerOf(1));
  Click(s, kEndButton);
  EXPECT_EQ(Play(p), Stop::kEnded);
  EXPECT_EQ(p.II, 1);
  EXPECT_EQ(p.B(1), 1);
  EXPECT_EQ(p.AN, "");  // no answer check ran
  EXPECT_EQ(s.pauses(), 0);
  EXPECT_EQ(s.StepsLeft(), 0u);
}

TEST(RunPuzzle, KeepsTheCutsAndTheClockAfterAWrongAnswer) {
  ScriptedScreen s;
  s.SetClockSeconds(1000);
  Program p(s);
  s.on_wait = [&p](ScriptedScreen& screen) {
    if (screen.StepsLeft() != 0 || p.II != 1) return;
    if (p.B(1) == 0) {
      // A wrong start: edge 1 and edge 5, then OK.
      Click(screen, MarkerOf(1));
      Click(screen, MarkerOf(5));
      Click(screen, kOkButton);
    } else if (p.RW == 0 && screen.pauses() == 1) {
      // Back from the message: the cuts stand; complete a right pattern
      // from them.
      EXPECT_EQ(p.B(1), 1);
      EXPECT_EQ(p.B(5), 1);
      const std::string& right = p.RI(p.MNDAI(1), 1);
      for (int n = 1; n <= 12; ++n) {
        if ((right[static_cast<std::size_t>(n - 1)] == '1') != (p.B(n) == 1)) {
          Click(screen, MarkerOf(n));
        }
      }
      screen.AdvanceClock(25);
      Click(screen, kOkButton);
    }
  };
  std::vector<int> tims;
  s.on_pause = [&](ScriptedScreen&) { tims.push_back(p.RW == 1 ? p.TIM : -1); };
  EXPECT_EQ(Play(p), Stop::kWaiting);
  EXPECT_EQ(p.II, 2);
  // The wrong answer's pause counts in the time: 1.5 + 25 seconds.
  EXPECT_EQ(tims, (std::vector<int>{-1, 26}));
  EXPECT_EQ(p.STIM, 1028);  // 1000 + 1.5 + 25 + the rings' pause of 1.5
}

}  // namespace
}  // namespace cubenet
