#include "hosts/web/web_screen.h"

#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "hosts/out_of_memory.h"
#include "hosts/run.h"
#include "screen/palette.h"

// The page's side, in library.js.
extern "C" {
void cubenet_name(const char* name, int value);
void cubenet_open();
void cubenet_put_pixels(const std::uint8_t* pixels, int x, int y, int w, int h, int window_w,
                        int window_h);
int cubenet_whole_scale();
int cubenet_take_event(cubenet::WebScreen::Event* out);
void cubenet_schedule(int sleep_ms);
double cubenet_clock_ms();
void cubenet_ended(int status);
void cubenet_tell_focus(int shown, int position, int last);
}

namespace cubenet {

namespace {

// Canvas pixels: R, G, B, A in memory order.
constexpr PixelFormat kCanvasPixels{0, 8, 16, 0, 0, 0, 0xFF000000u};

// The kinds of the page's events. The page knows them, the focus keys and
// the last focus position only by the names of kConstants, which the
// constructor hands it (cubenet_name) before the canvas opens.
enum EventKind {
  kMove = 1,
  kDown = 2,
  kUp = 3,
  kViewport = 4,
  kKey = 5,   // x: the FocusKey, y: 1 on auto-repeat
  kBlur = 6,  // the canvas lost the page's focus
  kShow = 7,  // Tab brought the page's focus to the canvas
  // A finger: down, moved, lifted at (x, y), or taken back by the browser.
  kTouchDown = 8,
  kTouchMove = 9,
  kTouchUp = 10,
  kTouchCancel = 11,
  kReach = 12,  // x: the touch's reach, 26 CSS pixels, in device pixels
};

// The page's one finger, as it holds one pointer at a time.
constexpr std::int64_t kFinger = 1;

struct Named {
  const char* name;
  int value;
};

constexpr Named kConstants[] = {
    {"MOVE", kMove},
    {"DOWN", kDown},
    {"UP", kUp},
    {"VIEWPORT", kViewport},
    {"KEY", kKey},
    {"BLUR", kBlur},
    {"SHOW", kShow},
    {"TOUCH_DOWN", kTouchDown},
    {"TOUCH_MOVE", kTouchMove},
    {"TOUCH_UP", kTouchUp},
    {"TOUCH_CANCEL", kTouchCancel},
    {"REACH", kReach},
    {"FOCUS_NEXT", static_cast<int>(FocusKey::kNext)},
    {"FOCUS_PREVIOUS", static_cast<int>(FocusKey::kPrevious)},
    {"FOCUS_LEFT", static_cast<int>(FocusKey::kLeft)},
    {"FOCUS_RIGHT", static_cast<int>(FocusKey::kRight)},
    {"FOCUS_UP", static_cast<int>(FocusKey::kUp)},
    {"FOCUS_DOWN", static_cast<int>(FocusKey::kDown)},
    {"FOCUS_ACTIVATE", static_cast<int>(FocusKey::kActivate)},
};

}  // namespace

WebScreen::WebScreen() : HostScreen(Presenting::kOnlyWhenWaiting) {
  SetFormat(kCanvasPixels);
  if (cubenet_whole_scale() != 0) KeepWholeScales();
  for (const Named& c : kConstants) cubenet_name(c.name, c.value);
  cubenet_open();
  // The canvas starts black; the cleared surface goes to it with the first
  // drawing, at the first wait. The first event is the viewport's size.
  surface().Clear(0);
  TakePending();
}

std::int64_t WebScreen::ClockMilliseconds() {
  return static_cast<std::int64_t>(cubenet_clock_ms());
}

bool WebScreen::TakeOneEvent() {
  Event e;
  if (cubenet_take_event(&e) == 0) return false;
  switch (e.kind) {
    case kMove:
      OnPointerMove(e.x, e.y);
      break;
    case kDown:
    case kUp:
      OnButton(e.kind == kDown, e.x, e.y);
      break;
    case kKey:
      if (e.x >= 0 && e.x <= static_cast<int>(FocusKey::kActivate)) {
        OnKey(static_cast<FocusKey>(e.x), e.y != 0);
      }
      break;
    case kBlur:
      HideFocus();
      break;
    case kShow:
      // As a first key: shows the focus where it was, and does nothing else.
      if (!focus_shown()) OnKey(FocusKey::kNext, false);
      break;
    case kViewport:
      OnWindowSize(e.x, e.y);
      break;
    case kTouchDown:
      OnTouchPress(kFinger, e.x, e.y);
      break;
    case kTouchMove:
      OnTouchMove(kFinger, e.x, e.y);
      break;
    case kTouchUp:
      OnTouchLift(kFinger, e.x, e.y);
      break;
    case kTouchCancel:
      OnTouchCancel(kFinger);
      break;
    case kReach:
      SetTouchReach(e.x);
      break;
    default:
      break;
  }
  return true;
}

// The page calls the program back (cubenet_step) at its events and at the
// end of a timed wait: nothing sleeps here.
void WebScreen::WaitForEvent(int) {}

void WebScreen::PutBlock(const PixelTarget& block, int x, int y) {
  cubenet_put_pixels(block.pixels, x, y, block.width, block.height, window_width(),
                     window_height());
}

bool WebScreen::ShowFrame(const Frame& frame) {
  // The page shows what was put at its next rendering; it needs to know
  // where the focus is, for Tab to leave the canvas past its last target.
  const bool shown = !frame.overlay.empty();
  const int last = focus_targets() - 1;
  if (shown != focus_told_ || focus_position() != focus_told_at_ || last != focus_told_last_) {
    focus_told_ = shown;
    focus_told_at_ = focus_position();
    focus_told_last_ = last;
    cubenet_tell_focus(shown ? 1 : 0, focus_told_at_, last);
  }
  return true;
}

}  // namespace cubenet

namespace {

// The run that the page drives, from cubenet_play to its end.
std::unique_ptr<cubenet::ProgramRun> running;

// Runs the program on until it must wait, and tells the page when to call
// again (cubenet_schedule), or how it ended (cubenet_ended).
void StepOn() {
  const int sleep = running->Step();
  if (sleep != cubenet::HostScreen::kEnded) {
    cubenet_schedule(sleep);
    return;
  }
  const int status = running->status();
  running.reset();
  cubenet_ended(status);
}

}  // namespace

// Called by the page, at load and from its buttons to start again: a run of
// the puzzle (`mode` 0), of the explorer (1) or of the fold mode (2), drawn
// up to its first wait (the puzzle's program runs the puzzle at any mode);
// the page calls cubenet_step from then on, and is told how it ended.
extern "C" EMSCRIPTEN_KEEPALIVE void cubenet_play(int mode) {
  cubenet::EndWhenOutOfMemory();
  try {
    running = cubenet::StartRun(std::make_unique<cubenet::WebScreen>(), mode);
  } catch (const std::exception& e) {
    cubenet::ReportFailure(e.what());
    cubenet_ended(1);
    return;
  }
  StepOn();
}

// Called by the page at an event that the program waits for, and when the
// time it asked for has passed.
extern "C" EMSCRIPTEN_KEEPALIVE void cubenet_step() {
  if (running) StepOn();
}
