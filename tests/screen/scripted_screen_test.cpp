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
  RunAtOnce(s.ServiceEventsWhileWaiting());
  EXPECT_EQ(s.ButtonDown(), 1);
  EXPECT_EQ(s.PointerX(), 30);
  EXPECT_EQ(s.ClockSeconds(), 100);
  RunAtOnce(s.ServiceEventsWhileWaiting());
  EXPECT_EQ(s.ButtonDown(), 0);
  EXPECT_EQ(s.PointerY(), 191);
  EXPECT_EQ(s.ClockSeconds(), 105);
  RunAtOnce(s.Pause());
  RunAtOnce(s.Pause());
  EXPECT_EQ(s.ClockSeconds(), 108);
  EXPECT_EQ(s.pauses(), 2);
  EXPECT_THROW(RunAtOnce(s.ServiceEventsWhileWaiting()), ScriptExhausted);
  EXPECT_THROW(s.EndProgram(), ProgramEnded);
}

TEST(ScriptedScreen, EndsAScriptThatAHookKeepsRefilling) {
  ScriptedScreen s;
  s.SetWaitLimit(50);
  s.on_wait = [](ScriptedScreen& screen) {
    if (screen.StepsLeft() == 0) screen.Click(10, 10);
  };
  for (int i = 0; i < 50; ++i) RunAtOnce(s.ServiceEventsWhileWaiting());
  EXPECT_THROW(RunAtOnce(s.ServiceEventsWhileWaiting()), WaitLimitReached);
  EXPECT_THROW(RunAtOnce(s.ServiceEventsWhileWaiting()), WaitLimitReached);
  EXPECT_EQ(s.waits(), 50);
  EXPECT_EQ(ScriptedScreen().waits(), 0);
}

TEST(ScriptedScreen, LetsTheTimeOfAWaitForInputPassUnlessAPressOrReleaseComesFirst) {
  ScriptedScreen s;
  s.SetClockSeconds(10);
  int frames_seen = 0;
  s.on_frame = [&](ScriptedScreen&) { ++frames_seen; };
  // Nothing scripted: the whole wait passes.
  EXPECT_FALSE(RunAtOnce(s.WaitForInput(20)));
  EXPECT_EQ(s.ClockMilliseconds(), 10020);
  // A clock step longer than the waits is used up over several of them, a
  // move on the way changes only the position, and the press after it ends
  // the wait in which it comes, at its own time.
  s.AdvanceMilliseconds(50).Move(5, 6).AdvanceMilliseconds(5).Press(7, 8).Release(7, 8);
  EXPECT_FALSE(RunAtOnce(s.WaitForInput(20)));
  EXPECT_FALSE(RunAtOnce(s.WaitForInput(20)));
  EXPECT_EQ(s.ClockMilliseconds(), 10060);
  EXPECT_EQ(s.PointerX(), -1);
  EXPECT_TRUE(RunAtOnce(s.WaitForInput(20)));
  EXPECT_EQ(s.ClockMilliseconds(), 10075);
  EXPECT_EQ(s.ButtonDown(), 1);
  EXPECT_EQ(s.PointerX(), 7);
  // The release is next: it ends the following wait at once.
  EXPECT_TRUE(RunAtOnce(s.WaitForInput(20)));
  EXPECT_EQ(s.ClockMilliseconds(), 10075);
  EXPECT_EQ(s.ButtonDown(), 0);
  // A wait of no time only looks; the click loop's wait still throws when
  // the script has run out.
  EXPECT_FALSE(RunAtOnce(s.WaitForInput(0)));
  EXPECT_FALSE(RunAtOnce(s.WaitForInput(-5)));
  EXPECT_EQ(s.ClockMilliseconds(), 10075);
  EXPECT_EQ(frames_seen, 7);
  EXPECT_EQ(s.frame_waits(), 7);
  EXPECT_EQ(s.waits(), 0);
  EXPECT_THROW(RunAtOnce(s.ServiceEventsWhileWaiting()), ScriptExhausted);
}

TEST(ScriptedScreen, KeepsTheRestOfAClockStepAndEveryHookForTheNextWaitForThePointer) {
  ScriptedScreen s;
  int hooked = 0;
  s.AdvanceClock(2).Then([&](ScriptedScreen&) { ++hooked; }).Click(1, 1);
  EXPECT_FALSE(RunAtOnce(s.WaitForInput(500)));
  EXPECT_FALSE(RunAtOnce(s.WaitForInput(3000)));  // stops at the hook: the press waits too
  EXPECT_EQ(s.ClockMilliseconds(), 3500);
  EXPECT_EQ(hooked, 0);
  RunAtOnce(s.ServiceEventsWhileWaiting());
  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(s.ClockSeconds(), 3);
  EXPECT_EQ(s.ButtonDown(), 1);
}

}  // namespace
}  // namespace cubenet
