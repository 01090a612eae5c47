#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/screen.h"

namespace cubenet {

// Thrown when the program waits for the pointer and the script has no step
// left: the test has seen what it wanted.
struct ScriptExhausted {};

// Thrown when the program has waited for the pointer more often than the
// screen's wait limit allows: a hook that keeps refilling the script has
// kept a run going that would never end by itself.
struct WaitLimitReached : std::runtime_error {
  explicit WaitLimitReached(long long waits)
      : std::runtime_error("the program waited for the pointer " + std::to_string(waits) +
                           " times without ending: a script that never runs out") {}
};

// The screen services without a window, for tests: pointer presses and
// releases come from a script, one input step each time the program waits
// for the pointer; the clock moves only when the script or a pause moves it,
// so pauses take no real time; the surface is there to inspect.
//
// The script is a time line. A wait for the pointer takes every clock step
// and hook up to the next input step, and then that step. A wait for input
// of an animation (WaitForInput) lets its time pass on the clock unless an
// input step comes first: a press or release right at the front of the
// script, or after clock steps that end within the wait, is taken then and
// ends the wait early; a clock step that reaches past the wait is used up
// only in part; a hook stops the taking of steps, for it and what follows
// it belong to the next wait for the pointer.
class ScriptedScreen : public Screen {
 public:
  using Hook = std::function<void(ScriptedScreen&)>;

  // Input steps, each taken at one wait of the click loop.
  ScriptedScreen& Press(int x, int y);
  ScriptedScreen& Release(int x, int y);
  ScriptedScreen& Move(int x, int y);
  ScriptedScreen& Click(int x, int y) { return Press(x, y).Release(x, y); }
  // Steps taken on the way to the next input step.
  ScriptedScreen& AdvanceClock(int seconds) { return AdvanceMilliseconds(seconds * 1000); }
  ScriptedScreen& AdvanceMilliseconds(int milliseconds);
  ScriptedScreen& Then(Hook hook);

  // Random numbers to hand out before the seeded sequence takes over.
  void QueueRandom(std::vector<float> values);

  // Called at each pause, before the clock moves on.
  Hook on_pause;
  // Called at each wait of the click loop, before the next step is taken.
  Hook on_wait;
  // Called at each WaitForInput, before the clock moves on: the surface then
  // holds the frame just drawn.
  Hook on_frame;

  void SetClockSeconds(int seconds) { clock_ms_ = static_cast<std::int64_t>(seconds) * 1000; }
  // Waits allowed before WaitLimitReached; a whole run of eleven problems
  // takes a few hundred.
  static constexpr long long kDefaultWaitLimit = 20000;
  void SetWaitLimit(long long waits) { wait_limit_ = waits; }
  std::size_t StepsLeft() const { return steps_.size(); }
  int pauses() const { return pauses_; }
  long long service_calls() const { return service_calls_; }
  long long waits() const { return waits_; }
  int frame_waits() const { return frame_waits_; }
  int seed() const { return seed_; }
  int randoms_drawn() const { return randoms_drawn_; }

  int ButtonDown() override { return button_; }
  int PointerX() override { return x_; }
  int PointerY() override { return y_; }
  int ClockSeconds() override { return static_cast<int>(clock_ms_ / 1000); }
  void SeedRandom(int seed) override;
  float Random() override;
  void ServiceEvents() override { ++service_calls_; }
  std::int64_t ClockMilliseconds() override { return clock_ms_; }

 protected:
  // Every wait is done at once, from the script: the program never
  // suspends on this screen.
  bool WaitAtOnce(Wait& wait) override;
  void WaitLater(Wait& wait, coro::coroutine_handle<> waiting) override;

 private:
  // The waits: one pass of a wait for the pointer, a pause, and a wait for
  // input between the frames of an animation.
  void WaitPass();
  void PauseNow();
  bool WaitForInputNow(int milliseconds);

  struct Step {
    enum class Kind { kPress, kRelease, kMove, kAdvance, kHook } kind;
    int x = 0, y = 0;  // the pointer position; for kAdvance, x is milliseconds
    Hook hook;
  };

  // Takes an input step: the pointer's new state.
  void Take(const Step& step);

  std::deque<Step> steps_;
  std::deque<float> queued_random_;
  std::int64_t clock_ms_ = 0;
  int button_ = 0;
  int x_ = -1, y_ = -1;
  int pauses_ = 0;
  int frame_waits_ = 0;
  long long service_calls_ = 0;
  long long waits_ = 0;
  long long wait_limit_ = kDefaultWaitLimit;
  int seed_ = 0;
  int randoms_drawn_ = 0;
};

}  // namespace cubenet
