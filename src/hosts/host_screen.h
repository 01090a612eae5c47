#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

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
//    a held finger back, and keys take a held finger for a held button. A
//    finger that chooses a slider (Target::drag) is the pointer instead,
//    its button held until the finger lifts.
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
  // While the window cannot be drawn on (ShowFrame failed), a wait without
  // end tries again this often.
  static constexpr int kRetryMs = 250;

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
  explicit HostScreen(Presenting presenting = Presenting::kEveryFrame);

  // The frame composer. HostScreen makes the window's pixels itself, a band
  // of whole rows at a time, none larger than kBandBytes: black off the
  // picture, the picture scaled (by whole multiples, or averaged between
  // them), the focus's outline over it and a held finger's loupe over all.
  // No buffer of it grows with the window beyond one band. A host puts
  // each block where it goes (PutBlock), and shows them when the frame is
  // complete (ShowFrame).
  static constexpr int kBandBytes = 1 << 18;

  // What a frame presented: the surface pixels that changed since the last
  // one (the outline's too), whether it is the whole window, where the picture lies,
  // the window rectangles put (in window pixels, inside the window), and
  // what went over the picture.
  struct Frame {
    PixelRect changed;
    bool whole = false;
    ScaledPlacement at;
    std::span<const PixelRect> rects;
    std::span<const OutlineBox> overlay;
    Loupe loupe;
    int chosen = kNoTarget;
  };

  // The platform. TakeOneEvent takes one pending event in, through the
  // On... calls, and returns false when none was pending.
  // ClockMilliseconds (Screen's) is the platform's monotonic clock; its
  // seconds seed the problem order, so it must not start from zero at each
  // start of the program.
  virtual bool TakeOneEvent() = 0;
  // Puts `block`, w x h window pixels in the window's format (SetFormat),
  // 4 bytes each, with its top left at window pixel (x, y).
  virtual void PutBlock(const PixelTarget& block, int x, int y) = 0;
  // Every block of `frame` has been put: shows them. False when the window
  // could not be drawn on at all (the next frame is then whole).
  virtual bool ShowFrame(const Frame& frame) = 0;
  // Optional: a frame (`whole`: of all the window) is about to be made. A
  // host that holds the window's pixels in memory, 4 bytes each, returns
  // them, for the frame to be made straight in them (the blocks put then
  // lie there already); the default, an empty target, has the blocks
  // copied.
  virtual PixelTarget BeginFrame(bool /*whole*/) { return {}; }
  // The window's pixel format; the default is 0x00RRGGBB.
  void SetFormat(const PixelFormat& format);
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
  // Presents what changed now, whatever the frame time; true when a frame
  // went out.
  bool PresentNow();

  const ScaledPlacement& placement() const { return placement_; }
  int window_width() const { return window_w_; }
  int window_height() const { return window_h_; }
  bool pausing() const { return pausing_; }
  bool focus_shown() const { return keys_.shown(); }
  // The focused target as a position in the targets' focus order, and the
  // number of targets.
  int focus_position() const { return keys_.position(); }
  int focus_targets() const { return keys_.targets().size(); }
  // The targets that the focus and a finger go by now (the cube's until a
  // mode says otherwise).
  const Targets& active_targets() const { return keys_.targets(); }
  // What goes over the picture for the placement `at`: the focus's outline
  // when it is shown, else nothing.
  std::span<const OutlineBox> Overlay(const ScaledPlacement& at);
  bool touch_held() const { return touch_.held(); }
  // A held finger's loupe (its dest empty when none shows) and the target
  // it has chosen.
  const Loupe& loupe() const { return touch_.loupe(); }
  int touch_chosen() const { return touch_.chosen(); }
  // Paints the whole window as it is now, loupe and all, for a host whose
  // platform asks for it at once (the part of the window that came back
  // into view). The platform may draw only that part, so what was drawn and
  // not yet presented stays to be presented.
  void Repaint();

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
  // Makes and puts the window pixels of window rectangle r (inside the
  // window), band by band.
  // A frame's pixels of the surface, from here until the next: the
  // scaler's bands of one picture (it keeps its work from one to the next).
  void NewPicture();
  void ComposeRect(const PixelRect& r, const PixelTarget& window);
  // Makes the window pixels of `block`, whose top left is window pixel
  // (x, y).
  void ComposeBlock(const PixelTarget& block, int x, int y);
  // The window as a finger's choice needs it.
  TouchView View() const { return {placement_, window_w_, window_h_, reach_}; }
  // A finger on a slider (a drag target) is the pointer: at the surface
  // pixel under it, kept inside the target; at its lift or cancel the
  // button is released.
  void DragTo(int window_x, int window_y);
  void EndDrag();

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
  bool present_failed_ = false;
  bool first_wait_done_ = false;
  bool whole_scales_ = false;
  std::int64_t last_present_ms_ = 0;
  // The focus, the clicks its keys queue, and where the outline was.
  KeyboardInput keys_;
  std::array<OutlineBox, 4 * kOutlineRings> overlay_{};
  // The finger and its reach.
  TouchInput touch_;
  int reach_ = kDefaultTouchReach;
  bool dragging_ = false;
  std::int64_t drag_finger_ = 0;
  Target drag_target_{};
  // The composer: the window's format, the scaler and the loupe's inks in
  // it; the surface as last presented, so that only what changed goes out;
  // one band of window pixels; the window rectangles of the frame.
  PixelFormat format_;
  PictureScaler scaler_;
  std::uint32_t picture_ = 0;
  LoupeInks inks_{};
  std::vector<std::uint8_t> presented_;
  std::vector<std::uint32_t> band_;  // empty until a frame needs it
  std::array<PixelRect, 3> rects_{};
};

}  // namespace cubenet
