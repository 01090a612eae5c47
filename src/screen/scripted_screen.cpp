/*
 * Plays a scripted time line in place of a window, so that every wait finishes inside the call
 * that begins it. The builder methods append steps to one queue; the waits take them from its
 * front and turn them into pointer state and clock time. A wait for the pointer throws once the
 * queue is empty, while a pause or a wait for input just lets its time pass.
 */
#include "screen/scripted_screen.h"

#include <utility>

namespace cubenet {

bool ScriptedScreen::WaitAtOnce(Wait& wait) {
  switch (wait.kind) {
    case WaitKind::kPointer:
      WaitPass();
      break;
    case WaitKind::kPause:
      PauseNow();
      break;
    case WaitKind::kInput:
      wait.input = WaitForInputNow(wait.milliseconds);
      break;
  }
  return true;
}

// Not reached through co_await, which suspends only when WaitAtOnce returns false.
void ScriptedScreen::WaitLater(Wait&, coro::coroutine_handle<>) {
  throw std::logic_error("the scripted screen does every wait at once");
}

ScriptedScreen& ScriptedScreen::Press(int x, int y) {
  steps_.push_back({Step::Kind::kPress, x, y, {}});
  return *this;
}

ScriptedScreen& ScriptedScreen::Release(int x, int y) {
  steps_.push_back({Step::Kind::kRelease, x, y, {}});
  return *this;
}

ScriptedScreen& ScriptedScreen::Move(int x, int y) {
  steps_.push_back({Step::Kind::kMove, x, y, {}});
  return *this;
}

ScriptedScreen& ScriptedScreen::AdvanceMilliseconds(int milliseconds) {
  steps_.push_back({Step::Kind::kAdvance, milliseconds, 0, {}});
  return *this;
}

ScriptedScreen& ScriptedScreen::Then(Hook hook) {
  steps_.push_back({Step::Kind::kHook, 0, 0, std::move(hook)});
  return *this;
}

void ScriptedScreen::QueueRandom(std::vector<float> values) {
  queued_random_.insert(queued_random_.end(), values.begin(), values.end());
}

void ScriptedScreen::SeedRandom(int seed) {
  seed_ = seed;
  Screen::SeedRandom(seed);
}

// A queued value leaves the seeded sequence where it was, and seeding does not empty the queue.
float ScriptedScreen::Random() {
  ++randoms_drawn_;
  if (!queued_random_.empty()) {
    const float r = queued_random_.front();
    queued_random_.pop_front();
    return r;
  }
  return Screen::Random();
}

void ScriptedScreen::WaitPass() {
  ++service_calls_;
  // With a limit of 3, three waits pass and the fourth throws, before its hook runs or a step is
  // taken.
  if (waits_ >= wait_limit_) throw WaitLimitReached(waits_);
  ++waits_;
  if (on_wait) on_wait(*this);
  while (!steps_.empty()) {
    Step step = std::move(steps_.front());
    // Off the queue before it runs, so a hook finds only later steps there and can append more,
    // which this same pass may go on to take.
    steps_.pop_front();
    switch (step.kind) {
      case Step::Kind::kAdvance:
        clock_ms_ += step.x;
        continue;
      case Step::Kind::kHook:
        step.hook(*this);
        continue;
      case Step::Kind::kPress:
      case Step::Kind::kRelease:
      case Step::Kind::kMove:
        Take(step);
        return;
    }
  }
  throw ScriptExhausted{};
}

void ScriptedScreen::Take(const Step& step) {
  if (step.kind == Step::Kind::kPress) button_ = 1;
  if (step.kind == Step::Kind::kRelease) button_ = 0;
  x_ = step.x;
  y_ = step.y;
}

bool ScriptedScreen::WaitForInputNow(int milliseconds) {
  ++service_calls_;
  ++frame_waits_;
  if (on_frame) on_frame(*this);
  std::int64_t left = milliseconds > 0 ? milliseconds : 0;
  while (!steps_.empty()) {
    Step& step = steps_.front();
    switch (step.kind) {
      case Step::Kind::kAdvance:
        // With 100 ms left and a step of 250, the clock gains 100 and 150 stay in the script. A
        // step of exactly 100 is used up instead, and a press right behind it still ends the wait
        // with true.
        if (step.x > left) {  // reaches past the wait: only its first part passes
          step.x -= static_cast<int>(left);
          clock_ms_ += left;
          return false;
        }
        clock_ms_ += step.x;
        left -= step.x;
        steps_.pop_front();
        continue;
      case Step::Kind::kHook:  // it belongs to the next wait for the pointer
        clock_ms_ += left;
        return false;
      case Step::Kind::kMove:
        Take(step);
        steps_.pop_front();
        continue;
      case Step::Kind::kPress:
      case Step::Kind::kRelease:
        Take(step);
        steps_.pop_front();
        return true;
    }
  }
  clock_ms_ += left;
  return false;
}

// Takes no steps: a press scripted next stays queued for a later wait.
void ScriptedScreen::PauseNow() {
  ++service_calls_;
  ++pauses_;
  if (on_pause) on_pause(*this);
  clock_ms_ += kPauseMilliseconds;
}

}  // namespace cubenet
