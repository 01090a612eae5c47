#include "hosts/host_screen.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "flow/explore.h"
#include "program/program.h"
#include "support/play.h"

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
  static Event Key(FocusKey key) {
    return [=](FakeHost& h) { h.OnKey(key, false); };
  }
  static Event Close() {
    return [](FakeHost& h) { h.OnCloseAsked(); };
  }
  static Event Size(int w, int h) {
    return [=](FakeHost& host) { host.OnWindowSize(w, h); };
  }

  void Pending(Event e) { pending_.push_back(std::move(e)); }
  void Arrives(std::int64_t at_ms, Event e) { future_.push_back({at_ms, std::move(e)}); }
  void Advance(std::int64_t ms) { now_ += ms; }

  std::size_t pending() const { return pending_.size(); }
  std::int64_t now() const { return now_; }
  const std::vector<int>& waits() const { return waits_; }
  // Every frame ('f') and wait ('w') in turn.
  const std::string& history() const { return history_; }
  const std::vector<Frame>& frames() const { return frames_; }
  void FailPresents(bool fail) { fail_presents_ = fail; }
  // Each frame takes this long on the clock (a busy machine).
  void PresentTakes(int ms) { present_ms_ = ms; }

  using HostScreen::focus_position;
  using HostScreen::focus_shown;
  using HostScreen::Presenting;
  using HostScreen::PresentNow;

 private:
  bool TakeOneEvent() override {
    if (pending_.empty()) return false;
    const Event e = pending_.front();
    pending_.pop_front();
    e(*this);
    return true;
  }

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

  std::int64_t NowMs() override { return now_; }

  bool PresentFrame(const Frame& frame) override {
    if (fail_presents_) return false;
    now_ += present_ms_;
    frames_.push_back(frame);
    history_ += 'f';
    return true;
  }

  struct Timed {
    std::int64_t at;
    Event event;
  };
  std::deque<Event> pending_;
  std::deque<Timed> future_;
  std::int64_t now_ = 100000;
  std::vector<int> waits_;
  std::vector<Frame> frames_;
  std::string history_;
  bool fail_presents_ = false;
  int present_ms_ = 0;
};

constexpr int kForever = HostScreen::kForever;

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
  h.ServiceEventsWhileWaiting();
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
  h.Pause();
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
  h.Pause();
  EXPECT_EQ(h.ButtonDown(), 0);
}

TEST(HostPause, TakesKeysInItAsNothing) {
  FakeHost h;
  h.Pending(FakeHost::Key(FocusKey::kNext));
  h.ServiceEvents();
  ASSERT_TRUE(h.focus_shown());
  h.Arrives(h.now() + 200, FakeHost::Key(FocusKey::kNext));
  h.Arrives(h.now() + 300, FakeHost::Key(FocusKey::kActivate));
  h.Pause();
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
  h.Pause();
  EXPECT_EQ(h.now(), start + kPauseMilliseconds);
  EXPECT_EQ(h.waits(), (std::vector<int>{kPauseMilliseconds, kPauseMilliseconds - 300}));
}

TEST(HostWait, SleepsUntilTheNextEventWithNoWakeUpBefore) {
  FakeHost h;
  const std::int64_t start = h.now();
  h.Arrives(start + 60000, FakeHost::Button(true, 20, 30));
  while (h.ButtonDown() == 0) h.ServiceEventsWhileWaiting();
  EXPECT_EQ(h.now(), start + 60000);
  EXPECT_EQ(h.waits(), std::vector<int>{kForever});
  EXPECT_EQ(h.PointerX(), 20);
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
         for (;;) h.ServiceEventsWhileWaiting();
       }},
      {"pausing",
       [](FakeHost& h) {
         h.Arrives(h.now() + 700, FakeHost::Close());
         h.Pause();
       }},
      {"behind a press",
       [](FakeHost& h) {
         h.Pending(FakeHost::Button(true, 1, 1));
         h.Pending(FakeHost::Close());
         h.ServiceEvents();
         EXPECT_EQ(h.ButtonDown(), 1);
         h.ServiceEvents();
       }},
      {"behind a move in a pass",
       [](FakeHost& h) {
         h.Pending(FakeHost::Move(1, 1));
         h.Pending(FakeHost::Close());
         h.Pending(FakeHost::Move(2, 2));
         h.ServiceEventsWhileWaiting();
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
  h.ServiceEventsWhileWaiting();
  ASSERT_EQ(h.frames().size(), 2u);
  const PixelRect& r = h.frames()[1].changed;
  EXPECT_EQ(r.x1, 10);
  EXPECT_EQ(r.y1, 20);
  EXPECT_EQ(r.x2, 30);
  EXPECT_EQ(r.y2, 40);
  EXPECT_FALSE(h.frames()[1].whole);
  h.Pending(FakeHost::Move(2, 2));
  h.ServiceEventsWhileWaiting();  // nothing changed: nothing presented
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
  h.ServiceEventsWhileWaiting();
  ASSERT_EQ(h.frames().size(), 1u);
  EXPECT_TRUE(h.frames()[0].whole);
  EXPECT_EQ(h.frames()[0].changed.x2, 80);
}

TEST(HostPresent, ANewSizeOrAFailedFramePresentsTheWholeWindowNext) {
  FakeHost h;
  h.PresentNow();
  h.Pending(FakeHost::Size(1300, 900));
  h.ServiceEventsWhileWaiting();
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
  h.ServiceEventsWhileWaiting();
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

TEST(HostPresent, TheFocusOutlineGoesOverThePictureAndItsOldPlaceIsPresentedAgain) {
  FakeHost h;
  h.PresentNow();
  h.Pending(FakeHost::Key(FocusKey::kNext));
  h.ServiceEventsWhileWaiting();
  ASSERT_EQ(h.frames().size(), 2u);
  EXPECT_EQ(h.frames()[1].overlay.size(), 4u * kOutlineRings);
  const PixelRect shown = OutlineBounds(0);
  EXPECT_EQ(h.frames()[1].changed.x1, shown.x1);
  EXPECT_EQ(h.frames()[1].changed.y2, shown.y2);
  h.Pending(FakeHost::Button(true, 600, 300));
  h.ServiceEventsWhileWaiting();
  ASSERT_EQ(h.frames().size(), 3u);
  EXPECT_TRUE(h.frames()[2].overlay.empty());
  EXPECT_EQ(h.frames()[2].changed.x1, shown.x1);
}

TEST(HostWaitForInput, ReturnsAtTheFirstButtonEventOrWhenTheTimeRunsOut) {
  FakeHost h;
  const std::int64_t start = h.ClockMilliseconds();
  h.Arrives(start + 10, FakeHost::Move(3, 3));
  EXPECT_FALSE(h.WaitForInput(33));
  EXPECT_EQ(h.ClockMilliseconds(), start + 33);
  h.Arrives(start + 40, FakeHost::Button(true, 3, 3));
  EXPECT_TRUE(h.WaitForInput(33));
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
  EXPECT_TRUE(h.WaitForInput(50));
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
    const auto click = [&](testing::Point at) {
      h.Arrives(at_ms += 100, FakeHost::Button(true, at.x, at.y));
      h.Arrives(at_ms += 100, FakeHost::Button(false, at.x, at.y));
    };
    const std::string cuts = "110110111000";
    for (int n = 1; n <= 12; ++n) {
      if (cuts[static_cast<std::size_t>(n - 1)] == '1') click(testing::MarkerOf(n));
    }
    click(testing::kOkButton);
    Program p(h);
    EXPECT_THROW(RunExplorer(p), Idle);
    EXPECT_GT(h.frames().size(), 20u);
    EXPECT_EQ(h.history().find("ff"), std::string::npos) << h.history();
  }
}

TEST(HostWaitForInput, AWindowThatShowsEveryFrameIsNotMadeToWait) {
  FakeHost h;
  h.PresentNow();
  h.PresentTakes(25);
  h.FillBox(0, 60, 10, 70, 3);
  EXPECT_FALSE(h.WaitForInput(5));
  EXPECT_EQ(h.history(), "ff");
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
