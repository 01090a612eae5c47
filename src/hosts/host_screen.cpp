#include "hosts/host_screen.h"

#include <algorithm>
#include <climits>
#include <cstring>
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
  dragging_ = false;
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
  if (dragging_ || !touch_.OnPress(finger, window_x, window_y, View(),
                                   {.pausing = pausing_, .pointer_held = button_ != 0})) {
    return;
  }
  keys_.OnPointerPress();
  const int chosen = touch_.chosen();
  if (chosen == kNoTarget || !touch_.targets().At(chosen).drag) return;
  // A slider: the finger is the pointer with its button held, and clicks
  // nothing at its lift.
  touch_.Cancel();
  dragging_ = true;
  drag_finger_ = finger;
  drag_target_ = touch_.targets().At(chosen);
  DragTo(window_x, window_y);
  button_ = 1;
  button_event_ = true;
}

void HostScreen::DragTo(int window_x, int window_y) {
  const Target& t = drag_target_;
  const SurfacePoint under = SurfacePixelUnder(placement_, window_x, window_y);
  const FocusPoint at{std::clamp(under.x, t.x_lo + 1, t.x_hi - 1),
                      std::clamp(under.y, t.y_lo + 1, t.y_hi - 1)};
  const FocusPoint w = WindowPixelOf(at, placement_);
  pointer_x_ = w.x;
  pointer_y_ = w.y;
}

void HostScreen::EndDrag() {
  dragging_ = false;
  button_ = 0;
  button_event_ = true;
}

void HostScreen::OnTouchMove(std::int64_t finger, int window_x, int window_y) {
  if (dragging_) {
    if (finger == drag_finger_) DragTo(window_x, window_y);
    return;
  }
  touch_.OnMove(finger, window_x, window_y, View());
}

void HostScreen::OnTouchLift(std::int64_t finger, int window_x, int window_y) {
  if (dragging_) {
    if (finger != drag_finger_) return;
    DragTo(window_x, window_y);
    EndDrag();
    return;
  }
  const std::optional<FocusPoint> click = touch_.OnLift(
      finger, window_x, window_y, View(), {.pausing = pausing_, .pointer_held = button_ != 0});
  // Its click ends the pass, as a key's does.
  if (click) {
    keys_.FeedClick(*click);
    button_event_ = true;
    click_queued_ = true;
  }
}

void HostScreen::OnTouchCancel(std::int64_t finger) {
  if (dragging_) {
    if (finger == drag_finger_) EndDrag();
    return;
  }
  touch_.OnCancel(finger);
}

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
    // A window that could not be drawn on is tried again before long.
    return present_failed_ ? kRetryMs : kForever;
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

HostScreen::HostScreen(Presenting presenting)
    : presenting_(presenting),
      scaler_(kPalette, format_),
      presented_(static_cast<std::size_t>(kSurfaceWidth) * kSurfaceHeight) {
  SetFormat(format_);
}

void HostScreen::SetFormat(const PixelFormat& format) {
  format_ = format;
  scaler_ = PictureScaler(kPalette, format);
  inks_ = LoupeInksOf([&](Rgb c) { return PackPixel(format, c); });
  whole_stale_ = true;
}

bool HostScreen::PresentIfChanged(bool waiting) {
  if (!whole_stale_ && !surface().IsDirty() && keys_.stale().Empty() && touch_.stale().Empty()) {
    return false;
  }
  if (!waiting) {
    if (presenting_ == Presenting::kOnlyWhenWaiting) return false;
    if (ClockMilliseconds() - last_present_ms_ < kFrameMs) return false;
  }
  return PresentNow();
}

namespace {

// The rectangle inside the window.
PixelRect InWindow(const PixelRect& r, int window_w, int window_h) {
  const PixelRect in{std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, window_w - 1),
                     std::min(r.y2, window_h - 1)};
  return in.Empty() ? PixelRect{} : in;
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
  return !a.Empty() && !b.Empty() && a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Fills the part of `block` (its top left at window pixel (x, y)) that
// window rectangle r covers.
void Fill(const PixelTarget& block, int x, int y, const PixelRect& r, std::uint32_t v) {
  const PixelRect in =
      InWindow({r.x1 - x, r.y1 - y, r.x2 - x, r.y2 - y}, block.width, block.height);
  if (in.Empty()) return;
  const auto bpp = static_cast<std::size_t>(block.bytes_per_pixel);
  const auto count = static_cast<std::size_t>(in.x2 - in.x1 + 1);
  const auto row_at = [&](int row) {
    return block.pixels + static_cast<std::ptrdiff_t>(row) * block.pitch +
           static_cast<std::ptrdiff_t>(in.x1) * block.bytes_per_pixel;
  };
  // The first row pixel by pixel (4 bytes each a store of its own), the
  // others copies of it.
  std::uint8_t* first = row_at(in.y1);
  if (bpp == 4) {
    for (std::size_t i = 0; i < count; ++i) std::memcpy(first + 4 * i, &v, 4);
  } else {
    for (std::size_t i = 0; i < count; ++i) std::memcpy(first + bpp * i, &v, bpp);
  }
  for (int row = in.y1 + 1; row <= in.y2; ++row) std::memcpy(row_at(row), first, count * bpp);
}

}  // namespace

bool HostScreen::PresentNow() {
  last_present_ms_ = ClockMilliseconds();
  constexpr PixelRect kAll{0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1};
  bool whole = whole_stale_;
  // Of what was drawn, only the pixels that differ from what the window
  // shows go out (a frame of the fold redraws the whole work area, and
  // changes a fifth of it); where the outline was or now is, the surface's
  // pixels again.
  const PixelRect drawn = surface().TakeDirty();
  const PixelRect differ =
      UpdateCopy(surface().Pixels(), whole ? kAll : drawn, SameIndex{}, presented_.data());
  const PixelRect changed = Union(differ, keys_.TakeStale());
  // Where the loupe was or now is; and where it is, when what it shows
  // changed.
  const PixelRect loupe_stale = touch_.TakeStale();
  const Loupe& loupe = touch_.loupe();
  const bool loupe_changed = Overlap(loupe.source, differ);
  if (!whole && changed.Empty() && loupe_stale.Empty() && !loupe_changed) return false;
  const PixelTarget window = BeginFrame(whole);
  // A new pixel format (told as the frame began) makes the frame whole.
  if (whole_stale_) whole = true;
  whole_stale_ = false;

  std::size_t n = 0;
  if (whole) {
    const PixelRect all = InWindow({0, 0, window_w_ - 1, window_h_ - 1}, window_w_, window_h_);
    if (!all.Empty()) rects_[n++] = all;
  } else {
    const PixelRect parts[] = {WindowRectTouching(placement_, changed), loupe_stale,
                               loupe_changed ? loupe.dest : PixelRect{}};
    for (const PixelRect& part : parts) {
      PixelRect r = InWindow(part, window_w_, window_h_);
      if (r.Empty()) continue;
      // Rectangles that overlap go as one.
      for (std::size_t k = 0; k < n;) {
        if (Overlap(rects_[k], r)) {
          r = Union(r, rects_[k]);
          rects_[k] = rects_[--n];
          k = 0;
        } else {
          ++k;
        }
      }
      rects_[n++] = r;
    }
  }
  const std::span<const PixelRect> rects(rects_.data(), n);
  NewPicture();
  for (const PixelRect& r : rects) ComposeRect(r, window);
  present_failed_ =
      !ShowFrame({changed, whole, placement_, rects, Overlay(placement_), loupe, touch_.chosen()});
  if (present_failed_) whole_stale_ = true;
  return true;
}

void HostScreen::Repaint() {
  const PixelRect all = InWindow({0, 0, window_w_ - 1, window_h_ - 1}, window_w_, window_h_);
  const PixelTarget window = BeginFrame(true);
  NewPicture();
  if (!all.Empty()) ComposeRect(all, window);
  const std::span<const PixelRect> rects(&all, all.Empty() ? 0 : 1);
  ShowFrame({{}, true, placement_, rects, Overlay(placement_), touch_.loupe(), touch_.chosen()});
}

void HostScreen::NewPicture() {
  // Never 0, which would keep nothing.
  if (++picture_ == 0) picture_ = 1;
}

void HostScreen::ComposeRect(const PixelRect& r, const PixelTarget& window) {
  // Bands of whole rows of r; a row wider than a band, in blocks across.
  constexpr int kBandPixels = kBandBytes / 4;
  const int width = std::min(r.Width(), kBandPixels);
  const int rows = std::max(1, std::min(r.Height(), kBandPixels / width));
  // The band, for a host that has not the window's pixels in memory (SDL's
  // framebuffer has them, and never needs it), taken at its first frame.
  if (window.pixels == nullptr && band_.empty()) band_.resize(kBandPixels);
  for (int y = r.y1; y <= r.y2; y += rows) {
    const int h = std::min(rows, r.y2 - y + 1);
    for (int x = r.x1; x <= r.x2; x += width) {
      const int w = std::min(width, r.x2 - x + 1);
      // The block: in the window's own pixels where the host has them, else
      // in the band kept here, made and then put.
      const PixelTarget block =
          window.pixels != nullptr
              ? PixelTarget{window.pixels + static_cast<std::ptrdiff_t>(y) * window.pitch +
                                static_cast<std::ptrdiff_t>(x) * 4,
                            w, h, window.pitch, 4}
              : PixelTarget{reinterpret_cast<std::uint8_t*>(band_.data()), w, h, 4 * w, 4};
      ComposeBlock(block, x, y);
      PutBlock(block, x, y);
    }
  }
}

void HostScreen::ComposeBlock(const PixelTarget& block, int x, int y) {
  const ScaledPlacement& at = placement_;
  const PixelRect here{x, y, x + block.width - 1, y + block.height - 1};
  const PixelRect picture{at.origin_x, at.origin_y, at.origin_x + at.width - 1,
                          at.origin_y + at.height - 1};
  // Black off the picture: above and below it, and left and right of it.
  const std::uint32_t black = scaler_.lut()[0];
  const int top = std::max(here.y1, picture.y1), bottom = std::min(here.y2, picture.y2);
  Fill(block, x, y, {here.x1, here.y1, here.x2, std::min(here.y2, picture.y1 - 1)}, black);
  Fill(block, x, y, {here.x1, std::max(here.y1, picture.y2 + 1), here.x2, here.y2}, black);
  Fill(block, x, y, {here.x1, top, std::min(here.x2, picture.x1 - 1), bottom}, black);
  Fill(block, x, y, {std::max(here.x1, picture.x2 + 1), top, here.x2, bottom}, black);
  // The picture, as it lies in the block.
  if (Overlap(here, picture)) {
    ScaledPlacement in_block = at;
    in_block.origin_x -= x;
    in_block.origin_y -= y;
    scaler_.ScaleToWindow(surface().Pixels(),
                          SurfaceRectUnder(at, {std::max(here.x1, picture.x1), top,
                                                std::min(here.x2, picture.x2), bottom}),
                          in_block, block, picture_);
  }
  for (const OutlineBox& b : Overlay(at)) {
    Fill(block, x, y, {b.x, b.y, b.x + b.w - 1, b.y + b.h - 1}, PackPixel(format_, b.colour));
  }
  RenderLoupe(touch_.loupe(), surface().Pixels(), keys_.targets(), touch_.chosen(), scaler_.lut(),
              inks_, block, x, y);
}

std::span<const OutlineBox> HostScreen::Overlay(const ScaledPlacement& at) {
  if (!keys_.shown()) return {};
  overlay_ = OutlineBoxes(keys_.targets(), keys_.position(), at);
  return overlay_;
}

}  // namespace cubenet
