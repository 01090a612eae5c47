#include "screen/scripted_screen.h"

#include <gtest/gtest.h>

#include "screen/random.h"

namespace cubenet {
namespace {

TEST(RandomSequence, IsTheSameForTheSameSeedAndBelowOne) {
  RandomSequence a, b, c;
  a.Seed(246);
  b.Seed(246);
  c.Seed(247);
  bool differs = false;
  for (int i = 0; i < 10000; ++i) {
    const float r = a.Next();
    EXPECT_EQ(r, b.Next());
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.0f);
    differs = differs || r != c.Next();
  }
  EXPECT_TRUE(differs);
}

TEST(RandomSequence, IsPinnedAcrossPlatforms) {
  // The 10000th output of the standard Mersenne Twister with its default
  // seed is fixed by the C++ standard; our number is its top 24 bits.
  RandomSequence r;
  r.Seed(5489);
  float last = 0;
  for (int i = 0; i < 10000; ++i) last = r.Next();
  EXPECT_EQ(last, static_cast<float>(4123659995u >> 8) / 16777216.0f);
}

TEST(ScriptedScreen, TakesOneInputStepPerWaitAndMovesItsClock) {
  ScriptedScreen s;
  s.SetClockSeconds(100);
  s.Press(30, 190).AdvanceClock(5).Release(31, 191);
  s.ServiceEventsWhileWaiting();
  EXPECT_EQ(s.ButtonDown(), 1);
  EXPECT_EQ(s.PointerX(), 30);
  EXPECT_EQ(s.ClockSeconds(), 100);
  s.ServiceEventsWhileWaiting();
  EXPECT_EQ(s.ButtonDown(), 0);
  EXPECT_EQ(s.PointerY(), 191);
  EXPECT_EQ(s.ClockSeconds(), 105);
  s.Pause();
  s.Pause();
  EXPECT_EQ(s.ClockSeconds(), 108);
  EXPECT_EQ(s.pauses(), 2);
  EXPECT_THROW(s.ServiceEventsWhileWaiting(), ScriptExhausted);
  EXPECT_THROW(s.EndProgram(), ProgramEnded);
}

TEST(ScriptedScreen, EndsAScriptThatAHookKeepsRefilling) {
  ScriptedScreen s;
  s.SetWaitLimit(50);
  s.on_wait = [](ScriptedScreen& screen) {
    if (screen.StepsLeft() == 0) screen.Click(10, 10);
  };
  for (int i = 0; i < 50; ++i) s.ServiceEventsWhileWaiting();
  EXPECT_THROW(s.ServiceEventsWhileWaiting(), WaitLimitReached);
  EXPECT_THROW(s.ServiceEventsWhileWaiting(), WaitLimitReached);
  EXPECT_EQ(s.waits(), 50);
  EXPECT_EQ(ScriptedScreen().waits(), 0);
}

}  // namespace
}  // namespace cubenet
