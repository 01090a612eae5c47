#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "hosts/focus.h"
#include "hosts/touch.h"
#include "screen/scaling.h"
#include "screen/screen.h"

namespace cubenet {

// The screen services as every host gives them: the rules of events,
// presenting, waiting and pausing, written once over what a platform alone
// can do. A host derives from HostScreen, implements the platform calls
// (TakeOneEvent, ClockMilliseconds, PresentFrame, and for a host with a loop
// of its own WaitForEvent), and reports what its events say through the
// On... calls, in window pixels. It keeps only what is its platform's own:
// opening the window, reading its events and keys, and putting pixels on it.
//
// The host drives. The program's waits suspend it (screen/task.h), and the
// host's loop calls Step, which takes events in, presents, and resumes the
// program whenever the wait it is in is over, until it has to sleep: Step
// returns how long the host may sleep before it calls Step again (or at the
// next event, whichever comes first), kForever for a wait without end.
// Nothing blocks inside the program, and no host needs a second stack.
//
// The rules:
//  - One pass takes in pending events up to and including the first press
//    or release of the button, so that the click loop sees every one.
//  - A press or release that a key queued (activating the keyboard focus)
//    comes first, one a pass, ahead of the platform's events.
//  - A pause drops the clicks that keys queued before it, and keys in it do
//    nothing, as clicks in it do nothing to the puzzle.
//  - A close ends the program at any moment, drawing, waiting or pausing:
//    the pass that takes it in throws ProgramEnded.
//  - While the puzzle draws, what changed is presented at most once a frame
//    (kFrameMs); while it waits or pauses, at once.
//  - A wait sleeps until the next event, a pause until the next event or its
//    end: nothing wakes the program while nothing happens.
//  - On a window that shows only while the program waits, a timed wait
//    (a pause, a frame of the explorer's fold) that presented always waits,
//    if only for no time, so that the frame is shown.
//  - A finger (touch.h) chooses the target nearest it and clicks it when it
//    lifts, through the presses and releases that keys feed; a pause takes
//    a held finger back, and keys take a held finger for a held button.
//    Its loupe goes over the presented picture, never into the surface,
//    and where it was is presented again, so that after the lift the window
//    is what the mouse would have left.
class HostScreen : public Screen {
 public:
  int ButtonDown() final { return button_; }
  int PointerX() final { return SurfacePointAt(placement_, pointer_x_, pointer_y_).x; }
  int PointerY() final { return SurfacePointAt(placement_, pointer_x_, pointer_y_).y; }
  int ClockSeconds() final;
  void ServiceEvents() final;
  // The keyboard focus and a finger move over these from now on.
  void UseTargets(const Targets& targets) final;

  // What Step returns: the host may sleep without end (until the next
  // event), and the routine has ended.
  static constexpr int kForever = -1;
  static constexpr int kEnded = -2;

  // Runs `program` on: starts it at the first call, takes events in,
  // presents, and resumes it each time the wait it is in is over, until it
  // must sleep: returns how long (kForever: until the next event), or
  // kEnded once the program has returned. The end of the program by
  // EndProgram or by a close comes out as ProgramEnded, a failure as its
  // exception. The waits, as the program sees them:
  //  - a pass of the wait for the pointer takes in what is pending, and
  //    when nothing was, sleeps until the next event;
  //  - a pause and a wait for input sleep until their end or the next
  //    event; a wait for input ends at the first press or release of the
  //    button (a real one, or one that a key or a finger fed).
  int Step(Task<>& program);

  // While the puzzle draws, the window is refreshed at most this often.
  static constexpr int kFrameMs = 16;

  // For a host that runs its own loop: sleeps until an event may be
  // pending, or for at most `timeout_ms` (not negative) or without end
  // (kForever). A host that is called back instead (the page) never sleeps
  // here.
  virtual void WaitForEvent(int timeout_ms) = 0;

 protected:
  // kOnlyWhenWaiting: for a window that shows nothing new until the
  // program waits (the browser's canvas, while the program runs on the
  // page's thread), drawing is presented only then, all of it at once.
  enum class Presenting { kEveryFrame, kOnlyWhenWaiting };
  explicit HostScreen(Presenting presenting = Presenting::kEveryFrame) : presenting_(presenting) {}

  // What is to go on the window: the surface's pixels in `changed` (surface
  // pixels, may be empty); with `whole`, the whole window anew, margins
  // included (after a new size, an exposure, at the start), and then all
  // of the surface. The surface lies at `at`; `overlay` is drawn over the
  // picture, in window pixels, and never goes into the surface. `blank`:
  // window pixels off the picture where a loupe was, to be made black again
  // (the picture's pixels where it was are in `changed`). Last, over all of
  // it, the loupe of a held finger (when its dest is not empty), through
  // RenderLoupeOf.
  struct Frame {
    PixelRect changed;
    bool whole = false;
    ScaledPlacement at;
    std::span<const OutlineBox> overlay;
    std::span<const PixelRect> blank;
    Loupe loupe;
    int chosen = kNoTarget;
  };

  // The platform. TakeOneEvent takes one pending event in, through the
  // On... calls, and returns false when none was pending.
  // ClockMilliseconds (Screen's) is the platform's monotonic clock; its
  // seconds seed the problem order, so it must not start from zero at each
  // start of the program. PresentFrame puts a frame on the window; false
  // when it could not draw on it at all (the next frame is then whole).
  virtual bool TakeOneEvent() = 0;
  virtual bool PresentFrame(const Frame& frame) = 0;
  // Once, at the first wait, when its frame has been presented.
  virtual void FirstFrameShown() {}

  // What the platform's events say.
  void OnPointerMove(int window_x, int window_y);
  // A press or release of the button (the left one, a finger, a pen), where
  // it happened; a release off the window's picture hits nothing.
  void OnButton(bool down, int window_x, int window_y);
  // A key that the host maps to the keyboard focus.
  void OnKey(FocusKey key, bool repeat);
  // The window's inside, in window pixels, at the start and on every change.
  // The picture takes the largest size that fits it (FitInWindow), or with
  // KeepWholeScales the largest whole multiple (PlaceInWindow).
  void OnWindowSize(int width, int height);
  // Whole multiples only, for a learner who prefers square blocks at every
  // size (`--whole-scale`, `?scale=whole`); before the first OnWindowSize.
  void KeepWholeScales() { whole_scales_ = true; }
  // The window must be presented whole again (it was covered, say).
  void OnExposed() { whole_stale_ = true; }
  // A finger of a touch screen, at a window pixel: down, moved, lifted, or
  // taken back by the platform (which clicks nothing). `finger` tells the
  // fingers apart; only the first one down counts.
  void OnTouchPress(std::int64_t finger, int window_x, int window_y);
  void OnTouchMove(std::int64_t finger, int window_x, int window_y);
  void OnTouchLift(std::int64_t finger, int window_x, int window_y);
  void OnTouchCancel(std::int64_t finger);
  // How far from a target's hit area a finger still chooses it, in window
  // pixels: about 7 mm on the window's screen (the default, 26, is 7 mm at
  // 96 pixels an inch).
  void SetTouchReach(int window_pixels);
  // The window was asked to close: the program ends at this pass.
  void OnCloseAsked() { close_asked_ = true; }
  // The window lost the keyboard: the focus hides, as at a click.
  void HideFocus() { keys_.Hide(); }

  // What one pass takes in. kQueued: the pass ended at a key or a finger
  // that queued a click, whose press the next pass takes in.
  enum class Took { kNothing, kEvents, kButton, kQueued };
  // One pass of taking in, as the services do it: pending events up to and
  // including the first press or release; a host may take its first events
  // so before the program starts.
  Took TakePending();
  // Presents what changed now, whatever the frame time.
  void PresentNow();

  const ScaledPlacement& placement() const { return placement_; }
  int window_width() const { return window_w_; }
  int window_height() const { return window_h_; }
  bool pausing() const { return pausing_; }
  bool focus_shown() const { return keys_.shown(); }
  // The focused target as a position in the targets' focus order, and the
  // number of targets.
  int focus_position() const { return keys_.position(); }
  int focus_targets() const { return keys_.targets().size(); }
  // What goes over the picture for the placement `at`: the focus's outline
  // when it is shown, else nothing.
  std::span<const OutlineBox> Overlay(const ScaledPlacement& at);
  // Draws the frame's loupe into `target`, a block of window pixels whose top
  // left is the window pixel at frame.loupe.dest's top left and that holds
  // at least its width and height; `lut` takes a palette index to a window
  // pixel value (the picture's own, PictureScaler::lut()), `inks` are the
  // loupe's other colours as the window's pixel values (LoupeInksOf).
  void RenderLoupeOf(const Frame& frame, const PixelLut& lut, const LoupeInks& inks,
                     const PixelTarget& target) {
    RenderLoupe(frame.loupe, surface().Pixels(), touch_.targets(), frame.chosen, lut, inks, target);
  }
  bool touch_held() const { return touch_.held(); }
  // The frame that shows the window whole as it is now, loupe and all, for
  // a host that repaints its window of itself (an exposure).
  Frame WholeFrame() {
    return {{}, true, placement_, Overlay(placement_), {}, touch_.loupe(), touch_.chosen()};
  }

 private:
  // Every wait suspends the program, which Step resumes.
  bool WaitAtOnce(Wait&) final { return false; }
  void WaitLater(Wait& wait, coro::coroutine_handle<> waiting) final;
  // Goes on with the wait the program is in: kResume when it is over (its
  // result set), else how long the host may sleep.
  static constexpr int kResume = -3;
  int GoOnWaiting();
  // The wait is over: the program goes on from it with `input`.
  int EndWait(bool input);

  // True when it presented.
  bool PresentIfChanged(bool waiting);
  // The parts of window rectangle `window` that lie inside the window and
  // off the picture (at most four), kept until the next call.
  std::span<const PixelRect> BlankAround(const PixelRect& window);
  // The window as a finger's choice needs it.
  TouchView View() const { return {placement_, window_w_, window_h_, reach_}; }

  // The wait the program is in, and the routine that waits.
  struct Waiting {
    Wait* wait = nullptr;
    coro::coroutine_handle<> routine;
    std::int64_t deadline = 0;  // of a pause or a wait for input
    // A pass of the wait for the pointer that found nothing pending has
    // slept; a timed wait reached its end just as it presented, on a window
    // that shows that only while the program waits, and has given it the
    // time to show it.
    bool slept = false;
  };
  Waiting waiting_;
  // The clock's first reading in seconds.
  bool clock_started_ = false;
  std::int64_t clock_first_ = 0;

  const Presenting presenting_;
  ScaledPlacement placement_;
  int window_w_ = kSurfaceWidth, window_h_ = kSurfaceHeight;
  int button_ = 0;
  int pointer_x_ = -1, pointer_y_ = -1;
  bool button_event_ = false;
  bool click_queued_ = false;
  bool close_asked_ = false;
  bool pausing_ = false;
  bool whole_stale_ = true;
  bool first_wait_done_ = false;
  bool whole_scales_ = false;
  std::int64_t last_present_ms_ = 0;
  // The focus, the clicks its keys queue, and where the outline was.
  KeyboardInput keys_;
  std::array<OutlineBox, 4 * kOutlineRings> overlay_{};
  // The finger, its reach, and the window pixels off the picture that its
  // loupe left.
  TouchInput touch_;
  int reach_ = kDefaultTouchReach;
  std::array<PixelRect, 4> blank_{};
};

}  // namespace cubenet
