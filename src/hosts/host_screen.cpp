#include "hosts/host_screen.h"

#include <algorithm>
#include <climits>

namespace cubenet {

int HostScreen::ClockSeconds() {
  // Whole seconds of the platform's monotonic clock: the time taken on a
  // problem is never negative, even across midnight or a change of the
  // system time.
  return static_cast<int>(NowMs() / 1000);
}

void HostScreen::OnPointerMove(int window_x, int window_y) {
  pointer_x_ = window_x;
  pointer_y_ = window_y;
}

void HostScreen::OnButton(bool down, int window_x, int window_y) {
  button_ = down ? 1 : 0;
  if (down) keys_.OnPointerPress();
  pointer_x_ = window_x;
  pointer_y_ = window_y;
  button_event_ = true;
}

void HostScreen::OnKey(FocusKey key, bool repeat) {
  // A click that a key queued ends the pass, as a button event does.
  if (keys_.OnKey(key, {.pausing = pausing_, .pointer_held = button_ != 0, .repeat = repeat})) {
    button_event_ = true;
  }
}

void HostScreen::OnWindowSize(int width, int height) {
  window_w_ = width;
  window_h_ = height;
  placement_ = whole_scales_ ? PlaceInWindow(width, height) : FitInWindow(width, height);
  whole_stale_ = true;
}

HostScreen::Took HostScreen::TakePending() {
  if (close_asked_) throw ProgramEnded{};
  // The middle window pixel of the fed button's surface pixel, as a real
  // click there.
  if (keys_.TakeFedInto(placement_, button_, pointer_x_, pointer_y_)) return Took::kButton;
  bool any = false;
  button_event_ = false;
  while (!close_asked_ && !button_event_ && TakeOneEvent()) any = true;
  if (close_asked_) throw ProgramEnded{};
  if (button_event_) return Took::kButton;
  return any ? Took::kEvents : Took::kNothing;
}

void HostScreen::ServiceEvents() {
  TakePending();
  PresentIfChanged(false);
}

void HostScreen::ServiceEventsWhileWaiting() {
  const Took took = TakePending();
  PresentIfChanged(true);
  if (!first_wait_done_) {
    first_wait_done_ = true;
    FirstFrameShown();
  }
  // Only an event can change what the click loop waits for, so it sleeps
  // until the next one: no wake-ups while the learner thinks, and a click
  // wakes it at once.
  if (took == Took::kNothing) {
    WaitForEvent(kForever);
    TakePending();
  }
}

void HostScreen::Pause() {
  const std::int64_t end = NowMs() + kPauseMilliseconds;
  // Keys in a pause are dropped, as clicks are, and so is a click that a key
  // queued on the way to it; only a release whose press has been taken in
  // still comes, as a real one would, so the button is never left held.
  keys_.DropQueuedClicks();
  pausing_ = true;
  ServiceUntil(end, false);
  pausing_ = false;
}

bool HostScreen::WaitForInput(int milliseconds) {
  return ServiceUntil(NowMs() + std::max(0, milliseconds), true);
}

bool HostScreen::ServiceUntil(std::int64_t deadline, bool until_button) {
  for (;;) {
    const Took took = TakePending();
    const bool presented = PresentIfChanged(true);
    if (until_button && took == Took::kButton) return true;
    const std::int64_t now = NowMs();
    if (now >= deadline) {
      // A window that shows nothing new until the program waits shows this
      // frame before the next one is drawn over it, even when presenting
      // it took the wait's whole time (a late frame of an animation).
      if (presented && presenting_ == Presenting::kOnlyWhenWaiting) WaitForEvent(0);
      return false;
    }
    WaitForEvent(static_cast<int>(std::min<std::int64_t>(deadline - now, INT_MAX)));
  }
}

bool HostScreen::PresentIfChanged(bool waiting) {
  if (!whole_stale_ && !surface().IsDirty() && keys_.stale().Empty()) return false;
  if (!waiting) {
    if (presenting_ == Presenting::kOnlyWhenWaiting) return false;
    if (NowMs() - last_present_ms_ < kFrameMs) return false;
  }
  PresentNow();
  return true;
}

void HostScreen::PresentNow() {
  last_present_ms_ = NowMs();
  const PixelRect changed = Union(surface().TakeDirty(), keys_.TakeStale());
  const bool whole = whole_stale_;
  if (!whole && changed.Empty()) return;
  whole_stale_ = false;
  if (!PresentFrame({changed, whole, placement_, Overlay(placement_)})) whole_stale_ = true;
}

std::span<const OutlineBox> HostScreen::Overlay(const ScaledPlacement& at) {
  if (!keys_.shown()) return {};
  overlay_ = OutlineBoxes(keys_.position(), at);
  return overlay_;
}

}  // namespace cubenet
