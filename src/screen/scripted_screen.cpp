#include "screen/scripted_screen.h"

#include <utility>

namespace cubenet {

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

ScriptedScreen& ScriptedScreen::AdvanceClock(int seconds) {
  steps_.push_back({Step::Kind::kAdvance, seconds, 0, {}});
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

float ScriptedScreen::Random() {
  ++randoms_drawn_;
  if (!queued_random_.empty()) {
    const float r = queued_random_.front();
    queued_random_.pop_front();
    return r;
  }
  return Screen::Random();
}

void ScriptedScreen::ServiceEventsWhileWaiting() {
  ++service_calls_;
  if (waits_ >= wait_limit_) throw WaitLimitReached(waits_);
  ++waits_;
  if (on_wait) on_wait(*this);
  while (!steps_.empty()) {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    switch (step.kind) {
      case Step::Kind::kAdvance:
        clock_ms_ += static_cast<std::int64_t>(step.x) * 1000;
        continue;
      case Step::Kind::kHook:
        step.hook(*this);
        continue;
      case Step::Kind::kPress:
        button_ = 1;
        break;
      case Step::Kind::kRelease:
        button_ = 0;
        break;
      case Step::Kind::kMove:
        break;
    }
    x_ = step.x;
    y_ = step.y;
    return;
  }
  throw ScriptExhausted{};
}

void ScriptedScreen::Pause() {
  ++service_calls_;
  ++pauses_;
  if (on_pause) on_pause(*this);
  clock_ms_ += kPauseMilliseconds;
}

}  // namespace cubenet
