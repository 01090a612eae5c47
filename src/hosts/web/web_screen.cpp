#include "hosts/web/web_screen.h"

#include <emscripten.h>

#include <array>
#include <memory>

#include "hosts/run.h"
#include "screen/palette.h"

// The page's side, in library.js.
extern "C" {
void cubenet_open();
void cubenet_present(const std::uint32_t* pixels, int x, int y, int w, int h);
void cubenet_place_canvas(int scale, int x, int y);
int cubenet_take_event(cubenet::WebScreen::Event* out);
void cubenet_wait_event(int timeout_ms);
int cubenet_clock_seconds();
void cubenet_ended(int status);
void cubenet_show_focus(int shown, int position, int last, const int* boxes, int count);
}

namespace cubenet {

namespace {

// Event kinds, as library.js numbers them.
enum EventKind {
  kMove = 1,
  kDown = 2,
  kUp = 3,
  kViewport = 4,
  kKey = 5,   // x: the FocusKey, y: 1 on auto-repeat
  kBlur = 6,  // the canvas lost the page's focus
  kShow = 7,  // Tab brought the page's focus to the canvas
};

constexpr int kNoTimeout = -1;

}  // namespace

WebScreen::WebScreen() : rgba_(static_cast<std::size_t>(kSurfaceWidth) * kSurfaceHeight) {
  // Canvas pixels are R, G, B, A in memory order.
  for (std::size_t i = 0; i < lut_.size(); ++i) {
    const Rgb c = i < kPalette.size() ? kPalette[i] : kPalette[0];
    lut_[i] = 0xFF000000u | static_cast<std::uint32_t>(c.b) << 16 |
              static_cast<std::uint32_t>(c.g) << 8 | c.r;
  }
  cubenet_open();
  // The canvas starts black; the cleared surface goes to it with the first
  // drawing, at the first wait.
  surface().Clear(0);
  TakePending();
}

int WebScreen::ClockSeconds() { return cubenet_clock_seconds(); }

bool WebScreen::TakeEvent(const Event& e) {
  switch (e.kind) {
    case kMove:
      viewport_x_ = e.x;
      viewport_y_ = e.y;
      return false;
    case kDown:
    case kUp:
      button_ = e.kind == kDown ? 1 : 0;
      viewport_x_ = e.x;
      viewport_y_ = e.y;
      if (button_ != 0) HideFocus();
      return true;
    case kKey:
      if (e.x < 0 || e.x > static_cast<int>(FocusKey::kActivate)) return false;
      return TakeKey(static_cast<FocusKey>(e.x), e.y != 0);
    case kBlur:
      HideFocus();
      return false;
    case kShow:
      // As a first key: shows the focus where it was, and does nothing else.
      if (!keys_.focus().shown()) TakeKey(FocusKey::kNext, false);
      return false;
    case kViewport:
      placement_ = PlaceInWindow(e.x, e.y);
      cubenet_place_canvas(placement_.scale, placement_.origin_x, placement_.origin_y);
      // The outline follows the picture.
      if (keys_.focus().shown()) ShowFocus();
      return false;
    default:
      return false;
  }
}

bool WebScreen::TakeKey(FocusKey key, bool repeat) {
  const bool click =
      keys_.OnKey(key, {.pausing = pausing_, .pointer_held = button_ != 0, .repeat = repeat});
  // The page's overlay holds the outline alone: a change of it is drawn
  // there whole, and no canvas pixels need presenting again.
  if (!keys_.TakeStale().Empty()) ShowFocus();
  return click;
}

bool WebScreen::TakeFed() {
  // The middle device pixel of the surface pixel, as a real click there.
  return keys_.TakeFedInto(placement_, button_, viewport_x_, viewport_y_);
}

void WebScreen::HideFocus() {
  if (keys_.OnPointerPress()) ShowFocus();
  keys_.TakeStale();
}

void WebScreen::ShowFocus() {
  // The rings in device pixels, where the surface lies in the page's canvas.
  std::array<int, 5 * 4 * kOutlineRings> boxes{};
  std::size_t i = 0;
  for (const OutlineBox& b : OutlineBoxes(keys_.focus().position(), placement_)) {
    boxes[i++] = b.x;
    boxes[i++] = b.y;
    boxes[i++] = b.w;
    boxes[i++] = b.h;
    boxes[i++] = b.colour.r << 16 | b.colour.g << 8 | b.colour.b;
  }
  cubenet_show_focus(keys_.focus().shown() ? 1 : 0, keys_.focus().position(), kFocusTargets - 1,
                     boxes.data(), 4 * kOutlineRings);
}

bool WebScreen::TakePending() {
  if (TakeFed()) return true;
  bool any = false;
  Event e;
  while (cubenet_take_event(&e) != 0) {
    any = true;
    if (TakeEvent(e)) break;
  }
  return any;
}

// The page shows the canvas only when the program waits, so drawing is
// presented there, all of it at once.
void WebScreen::ServiceEvents() { TakePending(); }

void WebScreen::ServiceEventsWhileWaiting() {
  const bool any = TakePending();
  Present();
  // Only an event can change what the click loop waits for: the program
  // sleeps until the page has one.
  if (!any) cubenet_wait_event(kNoTimeout);
}

void WebScreen::Pause() {
  const double end = emscripten_get_now() + kPauseMilliseconds;
  // Keys in a pause are dropped, as clicks are, and so is a click that a key
  // queued on the way to it; only a release whose press has been taken in
  // still comes, as a real one would, so the button is never left held.
  keys_.DropQueuedClicks();
  pausing_ = true;
  for (;;) {
    TakePending();
    Present();
    const double now = emscripten_get_now();
    if (now >= end) {
      pausing_ = false;
      return;
    }
    cubenet_wait_event(static_cast<int>(end - now) + 1);
  }
}

void WebScreen::Present() {
  const PixelRect r = surface().TakeDirty();
  if (r.Empty()) return;
  const std::uint8_t* src = surface().Pixels();
  for (int y = r.y1; y <= r.y2; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kSurfaceWidth;
    for (int x = r.x1; x <= r.x2; ++x) rgba_[row + x] = lut_[src[row + x]];
  }
  cubenet_present(rgba_.data(), r.x1, r.y1, r.Width(), r.Height());
}

}  // namespace cubenet

// Called by the page, at load and from its button to start again: one whole
// run of the puzzle, after which the page is told how it ended.
extern "C" EMSCRIPTEN_KEEPALIVE void cubenet_play() {
  const int status = cubenet::RunProgram([] { return std::make_unique<cubenet::WebScreen>(); });
  cubenet_ended(status);
}
