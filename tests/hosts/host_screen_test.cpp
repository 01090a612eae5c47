#include "hosts/host_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "flow/explore.h"
#include "flow/folding.h"
#include "flow/replay.h"
#include "program/program.h"
#include "screen/palette.h"
#include "support/play.h"
#include "support/targets.h"

namespace cubenet {
namespace {

// Thrown by a wait without end when nothing more will come.
struct Idle {};

// A platform played by the test: events that are pending now, events that
// arrive at a time on its clock, a clock that only its waits move, and every
// wait and frame written down.
class FakeHost final : public HostScreen {
 public:
  using Event = std::function<void(FakeHost&)>;

  static constexpr bool kWholeScales = true;
  explicit FakeHost(Presenting presenting = Presenting::kEveryFrame, bool whole_scales = false)
      : HostScreen(presenting) {
    if (whole_scales) KeepWholeScales();
    OnWindowSize(kSurfaceWidth, kSurfaceHeight);
  }

  // What a platform's event source reports.
  static Event Move(int x, int y) {
    return [=](FakeHost& h) { h.OnPointerMove(x, y); };
  }
  static Event Button(bool down, int x, int y) {
    return [=](FakeHost& h) { h.OnButton(down, x, y); };
  }
  static Event Key(FocusKey key, bool repeat = false) {
    return [=](FakeHost& h) { h.OnKey(key, repeat); };
  }
  static Event Close() {
    return [](FakeHost& h) { h.OnCloseAsked(); };
  }
  static Event Size(int w, int h) {
    return [=](FakeHost& host) { host.OnWindowSize(w, h); };
  }
  static Event TouchDown(int finger, int x, int y) {
    return [=](FakeHost& h) { h.OnTouchPress(finger, x, y); };
  }
  static Event TouchMove(int finger, int x, int y) {
    return [=](FakeHost& h) { h.OnTouchMove(finger, x, y); };
  }
  static Event TouchUp(int finger, int x, int y) {
    return [=](FakeHost& h) { h.OnTouchLift(finger, x, y); };
  }
  static Event TouchCancel(int finger) {
    return [=](FakeHost& h) { h.OnTouchCancel(finger); };
  }

  // Keeps the window's pixels as the blocks put leave them (a pixel that no
  // block has put since the window took its size is 0xDEAD).
  void KeepWindow() { window_.emplace(); }
  const std::vector<std::uint32_t>& window() const { return window_->pixels; }
  // The window as it would be presented whole now, with no loupe, made
  // here on its own: black, the whole picture by the scaler, and the
  // outline's boxes over it. What the mouse leaves.
  std::vector<std::uint32_t> Untouched() {
    const int ww = window_width(), wh = window_height();
    PictureScaler scaler(kPalette, kFormat);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(ww) * wh, scaler.lut()[0]);
    scaler.ScaleToWindow(surface().Pixels(), {0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1},
                         placement(),
                         {reinterpret_cast<std::uint8_t*>(pixels.data()), ww, wh, 4 * ww, 4});
    if (focus_shown()) {
      for (const OutlineBox& b : OutlineBoxes(focus_position(), placement())) {
        for (int y = std::max(b.y, 0); y < std::min(b.y + b.h, wh); ++y) {
          for (int x = std::max(b.x, 0); x < std::min(b.x + b.w, ww); ++x) {
            pixels[static_cast<std::size_t>(y) * ww + x] = Pixel(b.colour);
          }
        }
      }
    }
    return pixels;
  }
  static std::uint32_t Pixel(Rgb c) { return PackPixel(kFormat, c); }

  void Pending(Event e) { pending_.push_back(std::move(e)); }
  void Arrives(std::int64_t at_ms, Event e) { future_.push_back({at_ms, std::move(e)}); }
  // A click at `at`: the press 100 ms after `at_ms`, the release 100 ms
  // after the press, where `at_ms` then stands.
  void ClickArrives(std::int64_t& at_ms, testing::Point at) {
    Arrives(at_ms += 100, Button(true, at.x, at.y));
    Arrives(at_ms += 100, Button(false, at.x, at.y));
  }
  void Advance(std::int64_t ms) { now_ += ms; }

  std::size_t pending() const { return pending_.size(); }
  std::int64_t now() const { return now_; }
  const std::vector<int>& waits() const { return waits_; }
  // Every frame ('f') and wait ('w') in turn.
  const std::string& history() const { return history_; }
  // What each frame presented, as ShowFrame was told.
  struct Shown {
    PixelRect changed;
    bool whole = false;
    ScaledPlacement at;
    std::vector<PixelRect> rects;
    std::vector<OutlineBox> overlay;
    Loupe loupe;
    int chosen = kNoTarget;
  };
  const std::vector<Shown>& frames() const { return frames_; }
  void FailPresents(bool fail) { fail_presents_ = fail; }
  // Each frame takes this long on the clock (a busy machine).
  void PresentTakes(int ms) { present_ms_ = ms; }

  using HostScreen::focus_position;
  using HostScreen::focus_shown;
  using HostScreen::placement;
  using HostScreen::Presenting;
  using HostScreen::PresentNow;
  using HostScreen::SetTouchReach;
  using HostScreen::touch_held;

 private:
  bool TakeOneEvent() override {
    if (pending_.empty()) return false;
    const Event e = pending_.front();
    pending_.pop_front();
    e(*this);
    return true;
  }

 public:
  // The platform's sleep: to the next event due, or for the timeout.
  void WaitForEvent(int timeout_ms) override {
    waits_.push_back(timeout_ms);
    history_ += 'w';
    if (!pending_.empty()) return;
    if (future_.empty()) {
      if (timeout_ms == kForever) throw Idle{};
      now_ += timeout_ms;
      return;
    }
    const std::int64_t next = future_.front().at;
    if (timeout_ms != kForever && next > now_ + timeout_ms) {
      now_ += timeout_ms;
      return;
    }
    now_ = std::max(now_, next);
    while (!future_.empty() && future_.front().at <= now_) {
      pending_.push_back(future_.front().event);
      future_.pop_front();
    }
  }

  std::int64_t ClockMilliseconds() override { return now_; }

 private:
  void PutBlock(const PixelTarget& block, int x, int y) override {
    // Every block lies inside the window.
    ASSERT_GE(x, 0);
    ASSERT_GE(y, 0);
    ASSERT_LE(x + block.width, window_width());
    ASSERT_LE(y + block.height, window_height());
    ASSERT_LE(block.width * block.height * 4, kBandBytes);
    if (!window_ || fail_presents_) return;
    const int ww = window_width(), wh = window_height();
    std::vector<std::uint32_t>& w = window_->pixels;
    if (window_->w != ww || window_->h != wh) {
      w.assign(static_cast<std::size_t>(ww) * wh, 0xDEADu);
      window_->w = ww;
      window_->h = wh;
    }
    for (int row = 0; row < block.height; ++row) {
      std::memcpy(&w[static_cast<std::size_t>(y + row) * ww + x],
                  block.pixels + static_cast<std::ptrdiff_t>(row) * block.pitch,
                  static_cast<std::size_t>(block.width) * 4);
    }
  }

  bool ShowFrame(const Frame& frame) override {
    if (fail_presents_) return false;
    now_ += present_ms_;
    frames_.push_back({frame.changed,
                       frame.whole,
                       frame.at,
                       {frame.rects.begin(), frame.rects.end()},
                       {frame.overlay.begin(), frame.overlay.end()},
                       frame.loupe,
                       frame.chosen});
    history_ += 'f';
    return true;
  }

  static constexpr PixelFormat kFormat{};
  struct Window {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
  };

  struct Timed {
    std::int64_t at;
    Event event;
  };
  std::optional<Window> window_;
  std::deque<Event> pending_;
  std::deque<Timed> future_;
  std::int64_t now_ = 100000;
  std::vector<int> waits_;
  std::vector<Shown> frames_;
  std::string history_;
  bool fail_presents_ = false;
  int present_ms_ = 0;
};

constexpr int kForever = HostScreen::kForever;

// The host's loop, as a desktop host runs it: Step, and sleep as it says,
// until the routine has ended.
void Drive(FakeHost& h, Task<> routine) {
  for (;;) {
    const int sleep = h.Step(routine);
    if (sleep == HostScreen::kEnded) return;
    h.WaitForEvent(sleep);
  }
}

Task<> Awaiting(Screen::Wait wait, bool& out) { out = co_await wait; }

// One of the screen's waits, driven so; its result.
bool Await(FakeHost& h, Screen::Wait wait) {
  bool out = false;
  Drive(h, Awaiting(wait, out));
  return out;
}

TEST(HostEvents, OnePassTakesEventsUpToTheFirstButtonEventAndNoFurther) {
  FakeHost h;
  h.Pending(FakeHost::Move(10, 10));
  h.Pending(FakeHost::Button(true, 100, 200));
  h.Pending(FakeHost::Button(false, 101, 201));
  h.Pending(FakeHost::Move(300, 300));
  h.ServiceEvents();
  EXPECT_EQ(h.ButtonDown(), 1);
  EXPECT_EQ(h.PointerX(), 100);
  EXPECT_EQ(h.PointerY(), 200);
  EXPECT_EQ(h.pending(), 2u);
  Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_EQ(h.ButtonDown(), 0);
  EXPECT_EQ(h.PointerX(), 101);
  EXPECT_EQ(h.pending(), 1u);
}

TEST(HostEvents, PointerPositionsAreMappedThroughThePlacement) {
  FakeHost h(FakeHost::Presenting::kEveryFrame, FakeHost::kWholeScales);
  h.Pending(FakeHost::Size(2 * kSurfaceWidth + 11, 2 * kSurfaceHeight + 20));
  h.Pending(FakeHost::Move(5 + 2 * 37 + 1, 10 + 2 * 99));
  h.ServiceEvents();
  EXPECT_EQ(h.PointerX(), 37);
  EXPECT_EQ(h.PointerY(), 99);
  h.Pending(FakeHost::Move(4, 10));  // in the margin
  h.ServiceEvents();
  EXPECT_EQ(h.PointerX(), -1);
  EXPECT_EQ(h.PointerY(), -1);
}

TEST(HostEvents, PointerPositionsAreMappedThroughAPlacementBetweenWholeScales) {
  FakeHost h;
  // 1291 x 820: the picture 1291 x 807 (1291 x 5/8 = 806.9) from (0, 6).
  h.Pending(FakeHost::Size(2 * kSurfaceWidth + 11, 2 * kSurfaceHeight + 20));
  // Window column 75 is centred at 75.5 x 640 / 1291 = 37.4 surface pixels,
  // row 206 at (200.5) x 400 / 807 = 99.4.
  h.Pending(FakeHost::Move(75, 206));
  h.ServiceEvents();
  EXPECT_EQ(h.PointerX(), 37);
  EXPECT_EQ(h.PointerY(), 99);
  h.Pending(FakeHost::Move(100, 5));  // in the margin
  h.ServiceEvents();
  EXPECT_EQ(h.PointerX(), -1);
  EXPECT_EQ(h.PointerY(), -1);
}

// Shows the focus (the first key only shows it) and activates its first
// target, the marker of edge 8; the real press behind the keys waits.
FakeHost& KeysThenARealPress(FakeHost& h) {
  h.Pending(FakeHost::Key(FocusKey::kNext));
  h.Pending(FakeHost::Key(FocusKey::kActivate));
  h.Pending(FakeHost::Button(true, 5, 5));
  return h;
}

TEST(HostEvents, AClickThatAKeyQueuedComesFirstOneEventAPass) {
  FakeHost h;
  KeysThenARealPress(h);
  h.ServiceEvents();  // up to the key that queued the click
  EXPECT_EQ(h.ButtonDown(), 0);
  EXPECT_EQ(h.pending(), 1u);
  const Edge& e8 = EdgeOf(8);
  h.ServiceEvents();
  EXPECT_EQ(h.ButtonDown(), 1);
  EXPECT_EQ(h.PointerX(), e8.marker_x);
  EXPECT_EQ(h.PointerY(), e8.marker_y);
  h.ServiceEvents();
  EXPECT_EQ(h.ButtonDown(), 0);
  EXPECT_EQ(h.PointerX(), e8.marker_x);
  EXPECT_EQ(h.pending(), 1u);  // the real press still waits its turn
  h.ServiceEvents();
  EXPECT_EQ(h.ButtonDown(), 1);
  EXPECT_EQ(h.PointerX(), 5);
  EXPECT_FALSE(h.focus_shown());  // a real press hides the focus
}

TEST(HostPause, DropsTheClicksThatKeysQueuedBeforeIt) {
  FakeHost h;
  h.Pending(FakeHost::Key(FocusKey::kNext));
  h.Pending(FakeHost::Key(FocusKey::kActivate));
  h.ServiceEvents();
  // The message drawn, then a frame so slow that the pause ends with it:
  // a click queued before would be half taken, its press held after.
  h.FillBox(0, 250, 100, 280, 5);
  h.PresentTakes(kPauseMilliseconds);
  Await(h, h.Pause());
  EXPECT_EQ(h.ButtonDown(), 0);
  h.ServiceEvents();
  EXPECT_EQ(h.ButtonDown(), 0);
  h.Pending(FakeHost::Move(7, 8));
  h.ServiceEvents();
  EXPECT_EQ(h.PointerX(), 7);  // no fed press came first
}

TEST(HostPause, KeepsTheReleaseOfAPressTakenInSoTheButtonIsNotLeftHeld) {
  FakeHost h;
  h.Pending(FakeHost::Key(FocusKey::kNext));
  h.Pending(FakeHost::Key(FocusKey::kActivate));
  h.ServiceEvents();
  h.ServiceEvents();
  ASSERT_EQ(h.ButtonDown(), 1);
  Await(h, h.Pause());
  EXPECT_EQ(h.ButtonDown(), 0);
}

TEST(HostPause, TakesKeysInItAsNothing) {
  FakeHost h;
  h.Pending(FakeHost::Key(FocusKey::kNext));
  h.ServiceEvents();
  ASSERT_TRUE(h.focus_shown());
  h.Arrives(h.now() + 200, FakeHost::Key(FocusKey::kNext));
  h.Arrives(h.now() + 300, FakeHost::Key(FocusKey::kActivate));
  Await(h, h.Pause());
  EXPECT_EQ(h.focus_position(), 0);
  h.Pending(FakeHost::Move(7, 8));
  h.ServiceEvents();
  EXPECT_EQ(h.ButtonDown(), 0);
  EXPECT_EQ(h.PointerX(), 7);
}

TEST(HostPause, StandsForItsLengthAndSleepsUntilTheNextEventOrItsEnd) {
  FakeHost h;
  const std::int64_t start = h.now();
  h.Arrives(start + 300, FakeHost::Move(1, 1));
  Await(h, h.Pause());
  EXPECT_EQ(h.now(), start + kPauseMilliseconds);
  EXPECT_EQ(h.waits(), (std::vector<int>{kPauseMilliseconds, kPauseMilliseconds - 300}));
}

TEST(HostWait, SleepsUntilTheNextEventWithNoWakeUpBefore) {
  FakeHost h;
  const std::int64_t start = h.now();
  h.Arrives(start + 60000, FakeHost::Button(true, 20, 30));
  while (h.ButtonDown() == 0) Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_EQ(h.now(), start + 60000);
  EXPECT_EQ(h.waits(), std::vector<int>{kForever});
  EXPECT_EQ(h.PointerX(), 20);
}

// A window that could not be drawn on (its framebuffer refused) is tried
// again before long, not only at the next event; once drawn, the wait
// sleeps to the next event again.
TEST(HostWait, AWindowThatCouldNotBeDrawnOnIsTriedAgainBeforeLong) {
  FakeHost h;
  h.FailPresents(true);
  const std::int64_t start = h.now();
  h.Arrives(start + 1000, FakeHost::Button(true, 20, 30));
  h.FillBox(0, 60, 10, 70, 3);
  Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_EQ(h.waits(), std::vector<int>{HostScreen::kRetryMs});
  h.FailPresents(false);
  while (h.ButtonDown() == 0) Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_EQ(h.now(), start + 1000);
  EXPECT_EQ(h.waits(), (std::vector<int>{HostScreen::kRetryMs, kForever}));
  ASSERT_FALSE(h.frames().empty());
  EXPECT_TRUE(h.frames().back().whole);
}

// The moments at which a close can come: pending when the puzzle draws, while
// it waits for the pointer, during a pause, behind a button event.
struct CloseCase {
  const char* name;
  std::function<void(FakeHost&)> run;
};

TEST(HostClose, EndsTheProgramAtAnyMoment) {
  const std::vector<CloseCase> cases = {
      {"drawing",
       [](FakeHost& h) {
         h.Pending(FakeHost::Close());
         h.ServiceEvents();
       }},
      {"waiting",
       [](FakeHost& h) {
         h.Arrives(h.now() + 5000, FakeHost::Close());
         for (;;) Await(h, h.ServiceEventsWhileWaiting());
       }},
      {"pausing",
       [](FakeHost& h) {
         h.Arrives(h.now() + 700, FakeHost::Close());
         Await(h, h.Pause());
       }},
      {"behind a press",
       [](FakeHost& h) {
         h.Pending(FakeHost::Button(true, 1, 1));
         h.Pending(FakeHost::Close());
         h.ServiceEvents();
         EXPECT_EQ(h.ButtonDown(), 1);
         h.ServiceEvents();
       }},
      {"while a finger is held",
       [](FakeHost& h) {
         h.Pending(FakeHost::TouchDown(1, 300, 200));
         h.ServiceEvents();
         EXPECT_TRUE(h.touch_held());
         h.Arrives(h.now() + 1000, FakeHost::TouchMove(1, 310, 200));
         h.Arrives(h.now() + 2000, FakeHost::Close());
         for (;;) Await(h, h.ServiceEventsWhileWaiting());
       }},
      {"behind a move in a pass",
       [](FakeHost& h) {
         h.Pending(FakeHost::Move(1, 1));
         h.Pending(FakeHost::Close());
         h.Pending(FakeHost::Move(2, 2));
         Await(h, h.ServiceEventsWhileWaiting());
       }},
  };
  for (const CloseCase& c : cases) {
    FakeHost h;
    const std::int64_t start = h.now();
    EXPECT_THROW(c.run(h), ProgramEnded) << c.name;
    EXPECT_LT(h.now(), start + 5001) << c.name;
  }
}

TEST(HostPresent, DrawingIsPresentedAtMostOnceAFrame) {
  FakeHost h;
  h.PresentNow();
  ASSERT_EQ(h.frames().size(), 1u);
  EXPECT_TRUE(h.frames()[0].whole);
  // 100 ms of drawing, a call every 2 ms.
  for (int t = 0; t < 100; t += 2) {
    h.FillBox(t, 0, t, 0, 3);
    h.ServiceEvents();
    h.Advance(2);
  }
  const std::size_t drawn = h.frames().size() - 1;
  EXPECT_GE(drawn, 100u / HostScreen::kFrameMs - 1);
  EXPECT_LE(drawn, 100u / HostScreen::kFrameMs + 1);
  for (std::size_t i = 1; i < h.frames().size(); ++i) EXPECT_FALSE(h.frames()[i].whole);
}

TEST(HostPresent, AWaitPresentsWhatChangedAtOnce) {
  FakeHost h;
  h.PresentNow();
  h.FillBox(10, 20, 30, 40, 3);
  h.ServiceEvents();  // within the frame: not yet
  ASSERT_EQ(h.frames().size(), 1u);
  h.Pending(FakeHost::Move(1, 1));
  Await(h, h.ServiceEventsWhileWaiting());
  ASSERT_EQ(h.frames().size(), 2u);
  const PixelRect& r = h.frames()[1].changed;
  EXPECT_EQ(r.x1, 10);
  EXPECT_EQ(r.y1, 20);
  EXPECT_EQ(r.x2, 30);
  EXPECT_EQ(r.y2, 40);
  EXPECT_FALSE(h.frames()[1].whole);
  h.Pending(FakeHost::Move(2, 2));
  Await(h, h.ServiceEventsWhileWaiting());  // nothing changed: nothing presented
  EXPECT_EQ(h.frames().size(), 2u);
}

TEST(HostPresent, AWindowThatShowsNothingBeforeAWaitIsPresentedOnlyThen) {
  FakeHost h(FakeHost::Presenting::kOnlyWhenWaiting);
  for (int t = 0; t < 100; t += 20) {
    h.FillBox(t, 0, t, 0, 3);
    h.ServiceEvents();
    h.Advance(20);
  }
  EXPECT_TRUE(h.frames().empty());
  h.Pending(FakeHost::Move(1, 1));
  Await(h, h.ServiceEventsWhileWaiting());
  ASSERT_EQ(h.frames().size(), 1u);
  EXPECT_TRUE(h.frames()[0].whole);
  EXPECT_EQ(h.frames()[0].changed.x2, 80);
}

TEST(HostPresent, ANewSizeOrAFailedFramePresentsTheWholeWindowNext) {
  FakeHost h;
  h.PresentNow();
  h.Pending(FakeHost::Size(1300, 900));
  Await(h, h.ServiceEventsWhileWaiting());
  ASSERT_EQ(h.frames().size(), 2u);
  EXPECT_TRUE(h.frames()[1].whole);
  // As wide as the window, 1300 x 5/8 = 812.5 high, centred.
  EXPECT_EQ(h.frames()[1].at.scale, 0);
  EXPECT_EQ(h.frames()[1].at.origin_x, 0);
  EXPECT_EQ(h.frames()[1].at.origin_y, 43);
  EXPECT_EQ(h.frames()[1].at.width, 1300);
  EXPECT_EQ(h.frames()[1].at.height, 813);
  h.FailPresents(true);
  h.FillBox(0, 0, 1, 1, 3);
  h.PresentNow();
  h.FailPresents(false);
  h.FillBox(5, 5, 6, 6, 3);
  h.PresentNow();
  ASSERT_EQ(h.frames().size(), 3u);
  EXPECT_TRUE(h.frames()[2].whole);
}

TEST(HostPresent, WholeScalesOnlyPlaceThePictureAtTheLargestWholeMultiple) {
  FakeHost h(FakeHost::Presenting::kEveryFrame, FakeHost::kWholeScales);
  h.Pending(FakeHost::Size(1300, 900));
  Await(h, h.ServiceEventsWhileWaiting());
  ASSERT_FALSE(h.frames().empty());
  const ScaledPlacement& at = h.frames().back().at;
  EXPECT_EQ(at.scale, 2);
  EXPECT_EQ(at.origin_x, 10);
  EXPECT_EQ(at.origin_y, 50);
  EXPECT_EQ(at.width, 1280);
  EXPECT_EQ(at.height, 800);
  // A pointer maps through it: window pixel (10 + 2 x 175, 50 + 2 x 220).
  h.Pending(FakeHost::Move(360, 490));
  h.ServiceEvents();
  EXPECT_EQ(h.PointerX(), 175);
  EXPECT_EQ(h.PointerY(), 220);
}

// The window is made a band at a time, none larger than kBandBytes (the
// fake host checks each block it is handed): at whole scales and between
// them, with the outline shown, in windows taller and wider than a band, a
// whole frame and then frames of parts that changed leave the window as
// one made whole on its own would be.
TEST(HostPresent, TheWindowMadeBandByBandIsTheWholeWindowMadeAtOnce) {
  struct Window {
    int w, h;
  };
  for (const Window size : {Window{1700, 1100}, Window{1920, 1200}, Window{3840, 2160},
                            Window{645, 4000}, Window{70000, 9}, Window{1, 1}, Window{0, 0}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    FakeHost h;
    h.KeepWindow();
    h.Pending(FakeHost::Size(size.w, size.h));
    h.ServiceEvents();
    for (int k = 0; k < 40; ++k)
      h.FillBox(k * 16, (k * 37) % 400, k * 16 + 9, (k * 37) % 400 + 5, k % 15);
    h.PresentNow();
    EXPECT_EQ(h.window(), h.Untouched());
    // A key shows the focus; parts change, here and there.
    h.Pending(FakeHost::Key(FocusKey::kNext));
    h.ServiceEvents();
    h.FillBox(0, 0, 3, 2, 9);
    h.FillBox(630, 395, 639, 399, 11);
    h.FillBox(100, 170, 180, 230, 13);
    h.PresentNow();
    EXPECT_EQ(h.window(), h.Untouched());
    EXPECT_TRUE(h.focus_shown());
  }
}

TEST(HostPresent, TheFocusOutlineGoesOverThePictureAndItsOldPlaceIsPresentedAgain) {
  FakeHost h;
  h.PresentNow();
  h.Pending(FakeHost::Key(FocusKey::kNext));
  Await(h, h.ServiceEventsWhileWaiting());
  ASSERT_EQ(h.frames().size(), 2u);
  EXPECT_EQ(h.frames()[1].overlay.size(), 4u * kOutlineRings);
  const PixelRect shown = OutlineBounds(0);
  EXPECT_EQ(h.frames()[1].changed.x1, shown.x1);
  EXPECT_EQ(h.frames()[1].changed.y2, shown.y2);
  h.Pending(FakeHost::Button(true, 600, 300));
  Await(h, h.ServiceEventsWhileWaiting());
  ASSERT_EQ(h.frames().size(), 3u);
  EXPECT_TRUE(h.frames()[2].overlay.empty());
  EXPECT_EQ(h.frames()[2].changed.x1, shown.x1);
}

// A key held down: its first press shows the focus, a click hides it, and
// the key's repeats leave it hidden, in a wait for the pointer and in the
// fold's wait for input alike; a new press shows it again.
TEST(HostPresent, AKeyHeldThroughAClickLeavesTheFocusHidden) {
  FakeHost h;
  h.PresentNow();
  h.Pending(FakeHost::Key(FocusKey::kDown));
  Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_TRUE(h.focus_shown());
  EXPECT_FALSE(h.frames().back().overlay.empty());
  h.Pending(FakeHost::Key(FocusKey::kDown, true));
  h.Pending(FakeHost::Button(true, 600, 300));
  h.Pending(FakeHost::Key(FocusKey::kDown, true));
  h.Pending(FakeHost::Button(false, 600, 300));
  while (h.pending() != 0) Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_FALSE(h.focus_shown());
  EXPECT_TRUE(h.frames().back().overlay.empty());
  const std::size_t frames = h.frames().size();
  h.Pending(FakeHost::Key(FocusKey::kDown, true));
  h.Pending(FakeHost::Key(FocusKey::kNext, true));
  Await(h, h.ServiceEventsWhileWaiting());
  h.Pending(FakeHost::Key(FocusKey::kActivate, true));
  EXPECT_FALSE(Await(h, h.WaitForInput(20)));
  EXPECT_FALSE(h.focus_shown());
  EXPECT_EQ(h.frames().size(), frames);  // nothing presented again
  h.Pending(FakeHost::Key(FocusKey::kDown));
  Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_TRUE(h.focus_shown());
  EXPECT_FALSE(h.frames().back().overlay.empty());
}

// Touch. The window 1000 x 800: the picture 1000 x 625 from (0, 87), black
// bands above and below; 1.5625 window pixels a surface pixel.
constexpr int kTouchW = 1000, kTouchH = 800;

// The window pixel under the middle of the hit area of the target at focus
// position `position`, moved by (dx, dy).
FocusPoint TouchAt(const FakeHost& h, int position, int dx = 0, int dy = 0) {
  const FocusPoint a = ActivationPoint(position);
  const WindowPixel w = WindowPixelUnder(h.placement(), a.x, a.y);
  return {w.x + dx, w.y + dy};
}

// Passes until the pass that takes a press in; the surface pixel pressed.
FocusPoint NextPress(FakeHost& h) {
  for (int i = 0; i < 4 && h.ButtonDown() == 0; ++i) h.ServiceEvents();
  EXPECT_EQ(h.ButtonDown(), 1);
  return {h.PointerX(), h.PointerY()};
}

FakeHost& TouchWindow(FakeHost& h) {
  h.KeepWindow();
  h.Pending(FakeHost::Size(kTouchW, kTouchH));
  Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_EQ(h.placement().origin_y, 87);
  return h;
}

TEST(HostTouch, ALiftClicksTheChosenTargetThroughTheFedButtonAndThePressHidesTheFocus) {
  FakeHost h;
  TouchWindow(h);
  h.SetTouchReach(40);
  h.Pending(FakeHost::Key(FocusKey::kNext));
  Await(h, h.ServiceEventsWhileWaiting());
  ASSERT_TRUE(h.focus_shown());
  // 25 window pixels right of edge 8's marker: off its hit area, within
  // the reach.
  const int eight = testing::PositionOf(8);
  const FocusPoint at = TouchAt(h, eight, 25, 0);
  h.Pending(FakeHost::TouchDown(1, at.x, at.y));
  Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_FALSE(h.focus_shown());
  EXPECT_TRUE(h.touch_held());
  EXPECT_EQ(h.ButtonDown(), 0);
  ASSERT_FALSE(h.frames().back().loupe.dest.Empty());
  EXPECT_EQ(h.frames().back().chosen, eight);
  EXPECT_TRUE(h.frames().back().overlay.empty());
  // The finger lifts: the pass ends there, the next ones press and release
  // the marker's middle.
  h.Pending(FakeHost::TouchUp(1, at.x, at.y));
  h.Pending(FakeHost::Move(3, 3));
  h.ServiceEvents();
  EXPECT_EQ(h.pending(), 1u);
  const FocusPoint pressed = NextPress(h);
  EXPECT_EQ(pressed.x, EdgeOf(8).marker_x);
  EXPECT_EQ(pressed.y, EdgeOf(8).marker_y);
  h.ServiceEvents();
  EXPECT_EQ(h.ButtonDown(), 0);
  EXPECT_EQ(h.PointerX(), EdgeOf(8).marker_x);
  h.ServiceEvents();
  EXPECT_EQ(h.PointerX(), -1);  // the real move at (3, 3), over the band
  // A smaller reach: the same touch chooses nothing and clicks nothing.
  h.SetTouchReach(12);
  h.Pending(FakeHost::TouchDown(2, at.x, at.y));
  h.Pending(FakeHost::TouchUp(2, at.x, at.y));
  h.Pending(FakeHost::Move(4, 4));
  h.ServiceEvents();
  EXPECT_EQ(h.pending(), 0u);
  EXPECT_EQ(h.ButtonDown(), 0);
}

TEST(HostTouch, AfterTheLiftTheWindowIsWhatTheMouseWouldHaveLeft) {
  FakeHost h;
  TouchWindow(h);
  const std::vector<std::uint32_t> before = h.window();
  ASSERT_EQ(before, h.Untouched());
  const FocusPoint ok = TouchAt(h, testing::PositionOf(testing::kOk));
  h.Pending(FakeHost::TouchDown(1, ok.x, ok.y));
  Await(h, h.ServiceEventsWhileWaiting());
  ASSERT_NE(h.window(), h.Untouched());
  const PixelRect d = h.frames().back().loupe.dest;
  ASSERT_FALSE(d.Empty());
  EXPECT_EQ(h.window()[static_cast<std::size_t>(d.y1) * kTouchW + d.x1],
            FakeHost::Pixel(kLoupeDark));
  // Over the band above (the loupe beside the finger), the band below (the
  // loupe above it, half on the picture), the window's corners and sides,
  // while the picture under the loupe changes.
  const FocusPoint path[] = {{500, 3},  {500, 796}, {0, 0},    {999, 0},  {999, 799},   {0, 799},
                             {40, 400}, {960, 100}, {300, 90}, {301, 90}, {ok.x, ok.y}, {700, 770}};
  int colour = 2;
  for (const FocusPoint& f : path) {
    h.FillBox(f.x * 640 / kTouchW, 300, f.x * 640 / kTouchW + 30, 399, colour++ % 15 + 1);
    h.Pending(FakeHost::TouchMove(1, f.x, f.y));
    Await(h, h.ServiceEventsWhileWaiting());
    EXPECT_TRUE(h.touch_held());
    EXPECT_NE(h.window(), h.Untouched()) << f.x << "," << f.y;
  }
  // Lifted far from every target: nothing clicks, and the window is as if
  // no finger had been there.
  h.Pending(FakeHost::TouchUp(1, 700, 770));
  h.Pending(FakeHost::Move(5, 5));
  Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_FALSE(h.touch_held());
  EXPECT_EQ(h.ButtonDown(), 0);
  EXPECT_EQ(h.pending(), 0u);
  EXPECT_TRUE(h.frames().back().loupe.dest.Empty());
  EXPECT_EQ(h.window(), h.Untouched());
}

TEST(HostTouch, APauseTakesBackAHeldFingerAndTouchesInItDoNothing) {
  FakeHost h;
  TouchWindow(h);
  const FocusPoint one = TouchAt(h, testing::PositionOf(1));
  const FocusPoint ok = TouchAt(h, testing::PositionOf(testing::kOk));
  h.Pending(FakeHost::TouchDown(1, one.x, one.y));
  Await(h, h.ServiceEventsWhileWaiting());
  ASSERT_TRUE(h.touch_held());
  // The message drawn, then the pause: the held finger moves and lifts in
  // it, a second finger taps OK in it, a third goes down in it and lifts
  // after it.
  h.FillBox(0, 250, 100, 280, 5);
  const std::size_t before = h.frames().size();
  const std::int64_t start = h.now();
  h.Arrives(start + 100, FakeHost::TouchMove(1, one.x + 2, one.y));
  h.Arrives(start + 200, FakeHost::TouchUp(1, one.x + 2, one.y));
  h.Arrives(start + 300, FakeHost::TouchDown(2, ok.x, ok.y));
  h.Arrives(start + 400, FakeHost::TouchUp(2, ok.x, ok.y));
  h.Arrives(start + 500, FakeHost::TouchDown(3, ok.x, ok.y));
  Await(h, h.Pause());
  EXPECT_EQ(h.now(), start + kPauseMilliseconds);
  EXPECT_FALSE(h.touch_held());
  ASSERT_GT(h.frames().size(), before);
  for (std::size_t i = before; i < h.frames().size(); ++i) {
    EXPECT_TRUE(h.frames()[i].loupe.dest.Empty()) << i;
  }
  EXPECT_EQ(h.window(), h.Untouched());
  h.Pending(FakeHost::TouchUp(3, ok.x, ok.y));
  h.Pending(FakeHost::Move(7, 8));
  h.ServiceEvents();
  h.ServiceEvents();
  EXPECT_EQ(h.ButtonDown(), 0);
  EXPECT_EQ(h.pending(), 0u);
  // After the pause a tap works again.
  h.Pending(FakeHost::TouchDown(4, ok.x, ok.y));
  h.Pending(FakeHost::TouchUp(4, ok.x, ok.y));
  const FocusPoint pressed = NextPress(h);
  EXPECT_EQ(pressed.x, testing::kOkButton.x);
  EXPECT_EQ(pressed.y, testing::kOkButton.y);
}

TEST(HostTouch, ALiftJustBeforeOrAsAPauseBeginsClicksNothing) {
  for (const bool taken_before : {true, false}) {
    SCOPED_TRACE(taken_before);
    FakeHost h;
    TouchWindow(h);
    const FocusPoint ok = TouchAt(h, testing::PositionOf(testing::kOk));
    h.Pending(FakeHost::TouchDown(1, ok.x, ok.y));
    Await(h, h.ServiceEventsWhileWaiting());
    // The screen finishes: the last drawing's pass takes the lift in, or
    // the lift is still pending when the pause begins.
    h.FillBox(0, 250, 100, 280, 5);
    h.Pending(FakeHost::TouchUp(1, ok.x, ok.y));
    if (taken_before) h.ServiceEvents();
    Await(h, h.Pause());
    EXPECT_EQ(h.ButtonDown(), 0);
    h.Pending(FakeHost::Move(7, 8));
    h.ServiceEvents();
    EXPECT_EQ(h.ButtonDown(), 0);
    EXPECT_EQ(h.PointerX(), -1);  // (7, 8) lies over the band: no fed press came first
    EXPECT_EQ(h.window(), h.Untouched());
  }
}

TEST(HostTouch, ALiftAsTheScreenIsDrawnIsTakenByTheClickLoopAfterIt) {
  // The cube drawn while a finger is held on edge 3's marker (each stroke a
  // pass that presents at most once a frame); it lifts before the drawing
  // ends, and the click loop that follows cuts edge 3 alone.
  FakeHost h;
  TouchWindow(h);
  const FocusPoint three = TouchAt(h, testing::PositionOf(3), 0, 2);
  h.Pending(FakeHost::TouchDown(1, three.x, three.y));
  h.ServiceEvents();
  Program p(h);
  SetColours(p);
  p.X = 80;
  p.Y = 80;
  h.Pending(FakeHost::TouchUp(1, three.x, three.y));
  DrawCube(p);
  h.ServiceEvents();
  DrawEdgeMarkers(p);
  EXPECT_THROW(Drive(h, HandleClicks(p)), Idle);
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(p.B(n), n == 3 ? 1 : 0) << n;
  EXPECT_EQ(h.window(), h.Untouched());
}

TEST(HostTouch, KeysTakeAHeldFingerForAHeldButton) {
  FakeHost h;
  TouchWindow(h);
  const FocusPoint one = TouchAt(h, testing::PositionOf(1));
  h.Pending(FakeHost::Key(FocusKey::kNext));  // shows the focus on edge 8
  h.Pending(FakeHost::TouchDown(1, one.x, one.y));
  h.Pending(FakeHost::Key(FocusKey::kActivate));
  h.Pending(FakeHost::TouchUp(1, one.x, one.y));
  const FocusPoint pressed = NextPress(h);
  EXPECT_EQ(pressed.x, EdgeOf(1).marker_x);
  h.ServiceEvents();
  EXPECT_EQ(h.ButtonDown(), 0);
  // No click of edge 8 follows.
  h.Pending(FakeHost::Move(7, 8));
  h.ServiceEvents();
  EXPECT_EQ(h.ButtonDown(), 0);
  EXPECT_EQ(h.pending(), 0u);
}

TEST(HostTouch, AMousePressWhileAFingerIsHeldTakesTheFingerBack) {
  FakeHost h;
  TouchWindow(h);
  const FocusPoint one = TouchAt(h, testing::PositionOf(1));
  h.Pending(FakeHost::TouchDown(1, one.x, one.y));
  Await(h, h.ServiceEventsWhileWaiting());
  h.Pending(FakeHost::Button(true, 5, 5));
  h.Pending(FakeHost::TouchUp(1, one.x, one.y));
  h.Pending(FakeHost::Button(false, 5, 5));
  Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_EQ(h.ButtonDown(), 1);
  EXPECT_EQ(h.PointerX(), -1);
  Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_EQ(h.ButtonDown(), 0);
  EXPECT_EQ(h.PointerX(), -1);  // the real release, and no fed click
  EXPECT_EQ(h.pending(), 0u);
  EXPECT_EQ(h.window(), h.Untouched());
}

TEST(HostTouch, ANewWindowSizeWhileAFingerIsHeldPlacesItsLoupeAnew) {
  FakeHost h;
  TouchWindow(h);
  h.Pending(FakeHost::TouchDown(1, 900, 700));
  Await(h, h.ServiceEventsWhileWaiting());
  h.Pending(FakeHost::Size(640, 400));
  Await(h, h.ServiceEventsWhileWaiting());
  const PixelRect d = h.frames().back().loupe.dest;
  ASSERT_FALSE(d.Empty());
  EXPECT_LT(d.x2, 640);
  EXPECT_LT(d.y2, 400);
  h.Pending(FakeHost::TouchCancel(1));
  Await(h, h.ServiceEventsWhileWaiting());
  EXPECT_FALSE(h.touch_held());
  EXPECT_EQ(h.window(), h.Untouched());
}

TEST(HostWaitForInput, ReturnsAtTheFirstButtonEventOrWhenTheTimeRunsOut) {
  FakeHost h;
  const std::int64_t start = h.ClockMilliseconds();
  h.Arrives(start + 10, FakeHost::Move(3, 3));
  EXPECT_FALSE(Await(h, h.WaitForInput(33)));
  EXPECT_EQ(h.ClockMilliseconds(), start + 33);
  h.Arrives(start + 40, FakeHost::Button(true, 3, 3));
  EXPECT_TRUE(Await(h, h.WaitForInput(33)));
  EXPECT_EQ(h.ClockMilliseconds(), start + 40);
  EXPECT_EQ(h.ButtonDown(), 1);
}

TEST(HostWaitForInput, AKeyThatClicksEndsItAsAClickDoes) {
  // In the fold, the first key only shows the focus; Enter on it then ends
  // the wait as a press would.
  FakeHost h;
  const std::int64_t start = h.ClockMilliseconds();
  h.Arrives(start + 10, FakeHost::Key(FocusKey::kNext));
  h.Arrives(start + 20, FakeHost::Key(FocusKey::kActivate));
  EXPECT_TRUE(Await(h, h.WaitForInput(50)));
  EXPECT_EQ(h.ClockMilliseconds(), start + 20);
  EXPECT_TRUE(h.focus_shown());
}

TEST(HostWaitForInput, OnAWindowThatShowsOnlyWhileWaitingEveryFrameOfAFoldIsShown) {
  // The explorer's fold of an answer of No.7 on a busy machine, where every
  // frame takes longer to present than the time left to the next one: the
  // browser's canvas shows a frame only once the program has waited after
  // it, and must have the chance before the next frame is drawn.
  for (const int present_ms : {0, 25}) {
    SCOPED_TRACE(present_ms);
    FakeHost h(FakeHost::Presenting::kOnlyWhenWaiting);
    h.PresentTakes(present_ms);
    std::int64_t at_ms = h.now();
    const std::string cuts = "110110111000";
    for (int n = 1; n <= 12; ++n) {
      if (cuts[static_cast<std::size_t>(n - 1)] == '1') h.ClickArrives(at_ms, testing::MarkerOf(n));
    }
    h.ClickArrives(at_ms, testing::kOkButton);
    Program p(h);
    EXPECT_THROW(Drive(h, RunExplorer(p)), Idle);
    EXPECT_GT(h.frames().size(), 20u);
    EXPECT_EQ(h.history().find("ff"), std::string::npos) << h.history();
  }
}

TEST(HostWaitForInput, AFingersTapOrAKeyThatEndsTheFoldDoesNothingElse) {
  // The fold of an answer of No.7 (edges 1, 2, 4, 5, 7, 8 and 9 cut), ended
  // half a second in by a finger's tap on edge 12's marker, or by Enter
  // on the focus, shown on edge 8 by a first key: the fold ends, and its
  // click cuts or joins nothing, as a mouse's click that ends it.
  const std::string cuts = "110110111000";
  for (const bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "a key" : "a finger");
    FakeHost h;
    std::int64_t at_ms = h.now();
    for (int n = 1; n <= 12; ++n) {
      if (cuts[static_cast<std::size_t>(n - 1)] == '1') h.ClickArrives(at_ms, testing::MarkerOf(n));
    }
    h.ClickArrives(at_ms, testing::kOkButton);
    at_ms += 500;
    if (by_key) {
      h.Arrives(at_ms, FakeHost::Key(FocusKey::kNext));
      h.Arrives(at_ms + 10, FakeHost::Key(FocusKey::kActivate));
    } else {
      const testing::Point m = testing::MarkerOf(12);
      h.Arrives(at_ms, FakeHost::TouchDown(1, m.x, m.y));
      h.Arrives(at_ms + 10, FakeHost::TouchUp(1, m.x, m.y));
    }
    Program p(h);
    EXPECT_THROW(Drive(h, RunExplorer(p)), Idle);
    // Well before the fold's 2.1 s would have ended it.
    EXPECT_LT(h.now(), at_ms + 1000);
    for (int n = 1; n <= 12; ++n) {
      EXPECT_EQ(p.B(n), cuts[static_cast<std::size_t>(n - 1)] - '0') << "edge " << n;
    }
  }
}

TEST(HostWaitForInput, AWindowThatShowsEveryFrameIsNotMadeToWait) {
  FakeHost h;
  h.PresentNow();
  h.PresentTakes(25);
  h.FillBox(0, 60, 10, 70, 3);
  EXPECT_FALSE(Await(h, h.WaitForInput(5)));
  EXPECT_EQ(h.history(), "ff");
}

// A platform's clock of milliseconds since 1970, as the page's, passes an
// int's seconds in January 2038: the seconds still run on, and the time
// taken across that moment is what passed.
TEST(HostClock, SecondsRunOnPast2038) {
  FakeHost h;
  h.Advance(2147483000000LL - h.now());  // 2038-01-19, 10 minutes before
  const int before = h.ClockSeconds();
  EXPECT_GE(before, 0);
  h.Advance(2000 * 1000);  // 23 minutes on: past 2^31 seconds since 1970
  const int after = h.ClockSeconds();
  EXPECT_GE(after, 0);
  EXPECT_EQ(after - before, 2000);
  h.Advance(30LL * 365 * 24 * 3600 * 1000);  // and thirty years more
  EXPECT_EQ(h.ClockSeconds() - before, 2000 + 30 * 365 * 24 * 3600);
}

TEST(HostClock, SecondsAreThePlatformsMillisecondsInWholeSeconds) {
  FakeHost h;
  EXPECT_EQ(h.ClockSeconds(), 100);
  h.Advance(999);
  EXPECT_EQ(h.ClockSeconds(), 100);
  h.Advance(1);
  EXPECT_EQ(h.ClockSeconds(), 101);
}

}  // namespace
}  // namespace cubenet

namespace cubenet {
namespace {

// The fold mode's targets through the host: keys walk its cells, a finger
// aims at the nearest cell, and End ends the program even during a fold.
TEST(HostTargets, KeysAndAFingerLaySquaresOnTheFoldModesGrid) {
  FakeHost h;
  h.Pending(FakeHost::Key(FocusKey::kNext));   // shows cell (0, 0)
  h.Pending(FakeHost::Key(FocusKey::kRight));  // to cell (1, 0)
  h.Pending(FakeHost::Key(FocusKey::kActivate));
  h.Pending(FakeHost::TouchDown(1, 630, 210));  // right of the grid, by cell (7, 3)
  h.Pending(FakeHost::TouchUp(1, 630, 210));
  Program p(h);
  EXPECT_THROW(Drive(h, RunFolding(p)), Idle);
  EXPECT_EQ(h.surface().At(295, 85), 3);   // (1, 0), laid first, is shaded
  EXPECT_EQ(h.surface().At(595, 210), 9);  // the top of (7, 3), an outline
  EXPECT_EQ(h.surface().At(595, 235), 0);
  // The outline went round cell (1, 0) as the table has it.
  const auto want = OutlineBoxes(FoldingTargets(), 1, h.placement());
  bool shown = false;
  for (const auto& f : h.frames()) {
    shown = shown || (f.overlay.size() == want.size() && f.overlay[0].x == want[0].x &&
                      f.overlay[0].y == want[0].y && f.overlay[0].w == want[0].w);
  }
  EXPECT_TRUE(shown);
  EXPECT_FALSE(h.focus_shown());  // the finger hid it
}

TEST(HostTargets, EndByAKeyOrAFingerDuringTheFoldEndsTheProgram) {
  for (const bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "a key" : "a finger");
    FakeHost h;
    std::int64_t at_ms = h.now();
    // No.7 as drawn: oo.. / .#oo / .o.., the shaded square first.
    for (const testing::Point c : std::vector<testing::Point>{
             {295, 135}, {245, 85}, {295, 85}, {345, 135}, {395, 135}, {295, 185}}) {
      h.ClickArrives(at_ms, c);
    }
    h.ClickArrives(at_ms, testing::kOkButton);
    at_ms += 300;
    if (by_key) {
      h.Arrives(at_ms, FakeHost::Key(FocusKey::kNext));
      h.Arrives(at_ms + 10, FakeHost::Key(FocusKey::kPrevious));  // round to End
      h.Arrives(at_ms + 20, FakeHost::Key(FocusKey::kActivate));
    } else {
      h.Arrives(at_ms, FakeHost::TouchDown(1, 520, 37));
      h.Arrives(at_ms + 20, FakeHost::TouchUp(1, 520, 37));
    }
    Program p(h);
    EXPECT_THROW(Drive(h, RunFolding(p)), ProgramEnded);
    EXPECT_LT(h.now(), at_ms + 100);
  }
}

}  // namespace
}  // namespace cubenet

namespace cubenet {
namespace {

// The replay's slider through the host: ← and → on the focused track click
// the steps back and on, Enter steps on, and a finger on the track drags
// the knob as the mouse would, from below the track where it touched.
TEST(HostTargets, KeysStepTheReplaysSliderAndAFingerDragsIt) {
  FakeHost h;
  const auto knob = [](int step) { return 144 + (step * 436 + 15) / 30; };
  std::int64_t at = h.now() + 1000;  // the replay has played to its end
  for (const FocusKey k :
       {FocusKey::kNext, FocusKey::kLeft, FocusKey::kLeft, FocusKey::kRight, FocusKey::kActivate}) {
    h.Arrives(at += 10, FakeHost::Key(k));
  }
  h.Arrives(at += 10, FakeHost::TouchDown(1, knob(10), 398));
  h.Arrives(at += 10, FakeHost::TouchMove(1, knob(20), 380));
  h.Arrives(at += 10, FakeHost::TouchDown(2, knob(3), 380));  // a second finger: nothing
  h.Arrives(at += 10, FakeHost::TouchMove(1, 639, 200));
  h.Arrives(at += 10, FakeHost::TouchUp(1, knob(25), 200));
  h.Arrives(at += 10, FakeHost::TouchUp(2, knob(3), 380));
  Program p(h);
  std::vector<int> drawn;
  EXPECT_THROW(Drive(h, WatchAgain(p, 30, [&](int k) { drawn.push_back(k); })), Idle);
  std::vector<int> want;
  for (int k = 0; k <= 30; ++k) want.push_back(k);
  want.insert(want.end(), {29, 28, 29, 30, 10, 20, 30, 25});
  EXPECT_EQ(drawn, want);
  EXPECT_EQ(h.ButtonDown(), 0);
  EXPECT_FALSE(h.touch_held());
}

}  // namespace
}  // namespace cubenet
