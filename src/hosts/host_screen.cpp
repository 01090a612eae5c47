#include "hosts/host_screen.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

namespace cubenet {

int HostScreen::ClockSeconds() {
  // Whole seconds of the platform's monotonic clock: the time taken on a
  // problem is never negative, even across midnight or a change of the
  // system time. Counted from the first reading, which keeps its seconds
  // below 2^30 (a clock of milliseconds since 1970, as the page's, would
  // pass an int's seconds in 2038): the readings still differ from one run
  // to the next, as the problem order's seed needs, and stay in range for
  // decades of one run.
  const std::int64_t seconds = ClockMilliseconds() / 1000;
  if (!clock_started_) {
    clock_started_ = true;
    clock_first_ = seconds;
  }
  return static_cast<int>(clock_first_ % (std::int64_t{1} << 30) + (seconds - clock_first_));
}

void HostScreen::OnPointerMove(int window_x, int window_y) {
  pointer_x_ = window_x;
  pointer_y_ = window_y;
}

void HostScreen::OnButton(bool down, int window_x, int window_y) {
  button_ = down ? 1 : 0;
  if (down) {
    keys_.OnPointerPress();
    // The mouse's press wins over a finger held at the same time, which then
    // clicks nothing: one pointer at a time is the button.
    touch_.Cancel();
  }
  pointer_x_ = window_x;
  pointer_y_ = window_y;
  button_event_ = true;
}

void HostScreen::OnKey(FocusKey key, bool repeat) {
  // A click that a key queued ends the pass, as a button event does.
  const bool held = button_ != 0 || touch_.held();
  if (keys_.OnKey(key, {.pausing = pausing_, .pointer_held = held, .repeat = repeat})) {
    button_event_ = true;
    click_queued_ = true;
  }
}

void HostScreen::OnWindowSize(int width, int height) {
  window_w_ = width;
  window_h_ = height;
  placement_ = whole_scales_ ? PlaceInWindow(width, height) : FitInWindow(width, height);
  whole_stale_ = true;
  touch_.OnView(View());
}

void HostScreen::OnTouchPress(std::int64_t finger, int window_x, int window_y) {
  // As a real press, it hides the focus.
  if (touch_.OnPress(finger, window_x, window_y, View(),
                     {.pausing = pausing_, .pointer_held = button_ != 0})) {
    keys_.OnPointerPress();
  }
}

void HostScreen::OnTouchMove(std::int64_t finger, int window_x, int window_y) {
  touch_.OnMove(finger, window_x, window_y, View());
}

void HostScreen::OnTouchLift(std::int64_t finger, int window_x, int window_y) {
  const std::optional<FocusPoint> click = touch_.OnLift(
      finger, window_x, window_y, View(), {.pausing = pausing_, .pointer_held = button_ != 0});
  // Its click ends the pass, as a key's does.
  if (click) {
    keys_.FeedClick(*click);
    button_event_ = true;
    click_queued_ = true;
  }
}

void HostScreen::OnTouchCancel(std::int64_t finger) { touch_.OnCancel(finger); }

void HostScreen::SetTouchReach(int window_pixels) {
  reach_ = std::max(1, window_pixels);
  touch_.OnView(View());
}

HostScreen::Took HostScreen::TakePending() {
  if (close_asked_) throw ProgramEnded{};
  // The middle window pixel of the fed button's surface pixel, as a real
  // click there.
  if (keys_.TakeFedInto(placement_, button_, pointer_x_, pointer_y_)) return Took::kButton;
  bool any = false;
  button_event_ = false;
  click_queued_ = false;
  while (!close_asked_ && !button_event_ && TakeOneEvent()) any = true;
  if (close_asked_) throw ProgramEnded{};
  if (button_event_) return click_queued_ ? Took::kQueued : Took::kButton;
  return any ? Took::kEvents : Took::kNothing;
}

void HostScreen::ServiceEvents() {
  TakePending();
  PresentIfChanged(false);
}

void HostScreen::UseTargets(const Targets& targets) {
  Screen::UseTargets(targets);
  keys_.SetTargets(targets);
  touch_.SetTargets(targets);
}

int HostScreen::Step(Task<>& program) {
  if (!program.started()) program.Start();
  while (!program.done()) {
    const int sleep = GoOnWaiting();
    if (sleep != kResume) return sleep;
    std::exchange(waiting_, {}).routine.resume();
  }
  program.Result();
  return kEnded;
}

void HostScreen::WaitLater(Wait& wait, coro::coroutine_handle<> routine) {
  waiting_ = {&wait, routine, 0, false};
  switch (wait.kind) {
    case WaitKind::kPointer:
      break;
    case WaitKind::kPause:
      waiting_.deadline = ClockMilliseconds() + wait.milliseconds;
      // Keys in a pause are dropped, as clicks are, and so is a click that a
      // key queued on the way to it; only a release whose press has been
      // taken in still comes, as a real one would, so the button is never
      // left held.
      keys_.DropQueuedClicks();
      // A finger held when the pause begins clicks nothing when it lifts.
      touch_.Cancel();
      pausing_ = true;
      break;
    case WaitKind::kInput:
      waiting_.deadline = ClockMilliseconds() + std::max(0, wait.milliseconds);
      break;
  }
}

int HostScreen::EndWait(bool input) {
  waiting_.wait->input = input;
  pausing_ = false;
  return kResume;
}

int HostScreen::GoOnWaiting() {
  if (waiting_.wait->kind == WaitKind::kPointer) {
    // A pass that slept takes in what woke it, and the click loop looks
    // again.
    if (waiting_.slept) {
      TakePending();
      return kResume;
    }
    const Took took = TakePending();
    PresentIfChanged(true);
    if (!first_wait_done_) {
      first_wait_done_ = true;
      FirstFrameShown();
    }
    // Only an event can change what the click loop waits for, so it sleeps
    // until the next one: no wake-ups while the learner thinks, and a click
    // wakes it at once.
    if (took != Took::kNothing) return kResume;
    waiting_.slept = true;
    return kForever;
  }
  // A pause, or a wait for input that a press or release ends.
  const bool until_button = waiting_.wait->kind == WaitKind::kInput;
  if (waiting_.slept) return EndWait(false);
  Took took = TakePending();
  // A click that a key or a finger queued ends the wait with its press
  // taken in, as a real press does: the one who waited sees the button
  // down, and can let its release go by (as the fold does, whose ending
  // click does nothing else).
  if (until_button && took == Took::kQueued) took = TakePending();
  const bool presented = PresentIfChanged(true);
  if (until_button && took == Took::kButton) return EndWait(true);
  const std::int64_t now = ClockMilliseconds();
  if (now < waiting_.deadline) {
    return static_cast<int>(std::min<std::int64_t>(waiting_.deadline - now, INT_MAX));
  }
  // A window that shows nothing new until the program waits shows this
  // frame before the next one is drawn over it, even when presenting it
  // took the wait's whole time (a late frame of an animation).
  if (presented && presenting_ == Presenting::kOnlyWhenWaiting) {
    waiting_.slept = true;
    return 0;
  }
  return EndWait(false);
}

bool HostScreen::PresentIfChanged(bool waiting) {
  if (!whole_stale_ && !surface().IsDirty() && keys_.stale().Empty() && touch_.stale().Empty()) {
    return false;
  }
  if (!waiting) {
    if (presenting_ == Presenting::kOnlyWhenWaiting) return false;
    if (ClockMilliseconds() - last_present_ms_ < kFrameMs) return false;
  }
  PresentNow();
  return true;
}

void HostScreen::PresentNow() {
  last_present_ms_ = ClockMilliseconds();
  // Where a loupe was or now is: the picture's pixels there, and black off
  // the picture.
  const PixelRect loupe_stale = touch_.TakeStale();
  const PixelRect changed = Union(Union(surface().TakeDirty(), keys_.TakeStale()),
                                  SurfaceRectUnder(placement_, loupe_stale));
  const bool whole = whole_stale_;
  if (!whole && changed.Empty() && loupe_stale.Empty()) return;
  whole_stale_ = false;
  const std::span<const PixelRect> blank = BlankAround(loupe_stale);
  if (!PresentFrame({changed, whole, placement_, Overlay(placement_), blank, touch_.loupe(),
                     touch_.chosen()})) {
    whole_stale_ = true;
  }
}

std::span<const PixelRect> HostScreen::BlankAround(const PixelRect& window) {
  // The parts of `window` above, below, left and right of the picture,
  // inside the window.
  const ScaledPlacement& at = placement_;
  const PixelRect inside{std::max(window.x1, 0), std::max(window.y1, 0),
                         std::min(window.x2, window_w_ - 1), std::min(window.y2, window_h_ - 1)};
  if (window.Empty() || inside.Empty()) return {};
  const int left = at.origin_x, top = at.origin_y;
  const int right = at.origin_x + at.width - 1, bottom = at.origin_y + at.height - 1;
  const int y1 = std::max(inside.y1, top), y2 = std::min(inside.y2, bottom);
  const PixelRect parts[] = {
      {inside.x1, inside.y1, inside.x2, std::min(inside.y2, top - 1)},
      {inside.x1, std::max(inside.y1, bottom + 1), inside.x2, inside.y2},
      {inside.x1, y1, std::min(inside.x2, left - 1), y2},
      {std::max(inside.x1, right + 1), y1, inside.x2, y2},
  };
  std::size_t n = 0;
  for (const PixelRect& r : parts) {
    if (!r.Empty()) blank_[n++] = r;
  }
  return {blank_.data(), n};
}

std::span<const OutlineBox> HostScreen::Overlay(const ScaledPlacement& at) {
  if (!keys_.shown()) return {};
  overlay_ = OutlineBoxes(keys_.targets(), keys_.position(), at);
  return overlay_;
}

}  // namespace cubenet
