// libFuzzer target of the host core: arbitrary bytes become what a platform
// reports to HostScreen (the mouse, keys, up to three fingers, the touch's
// reach, the window's size, exposures, the clock and a close) while a mode
// runs in it, driven as a host's own loop drives it (Step, then the sleep it
// asks for). Built with AddressSanitizer and UndefinedBehaviorSanitizer.
// What must hold whatever the input:
//   - every block put lies inside the window and is no larger than a band,
//     and every rectangle a frame tells of lies inside the window; so does
//     a loupe shown;
//   - whenever the program sleeps, the window is what a whole redraw of it
//     makes on its own: black, the picture scaled, the focus's outline and
//     the loupe over them (for windows of up to kKeptPixels pixels);
//   - the program ends only by End, by the end of its run, or by the close.
//
// With CUBENET_FUZZ_PLANT=1 in the environment the host drops one block in
// seven, as a composer that missed a part of the window would: the check
// must catch it (a test runs the seeds so and wants them to fail).
//
// Input: a byte of mode (taken modulo the number of modes), a byte of
// window (a size of kSizes; bit 7: whole scales only; bit 6: a window that
// shows only while the program waits, as the page's), then operations of a
// byte each (taken modulo 16) and their arguments, decoded whenever the
// program sleeps:
//   0 click at a target, 1 press, 2 release, 3 move: target byte, jitter byte
//   4 key: byte (FocusKey, modulo 7; bit 7 auto-repeat)
//   5 finger down, 6 move, 7 lift: finger byte (modulo 3), target, jitter
//   8 finger taken back: finger byte
//   9 reach: byte (one of kReaches)
//   10 window size: byte (one of kSizes)
//   11 exposure          12 clock on by a byte of 4 ms
//   13 clock on by a byte of seconds
//   14 close             15 solve: the problem shown, by clicks, then OK
// A target byte names a surface point (kTargets), found in the window
// where the picture lies now; a jitter byte j moves it by
// (j % 16 - 8, j / 16 - 8) window pixels, or with j of 0 to the window's
// far corner beyond it.

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "cube/cube.h"
#include "fuzz/fuzz_input.h"
#include "hosts/host_screen.h"
#include "hosts/run.h"
#include "problems/answers.h"
#include "program/program.h"
#include "screen/palette.h"

namespace {

using cubenet::FocusKey;
using cubenet::HostScreen;
using cubenet::PixelRect;
using cubenet::PixelTarget;

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

using cubenet::fuzzing::Input;

struct Size {
  int w, h;
};

// Windows from none at all to very large sides (kept to areas that a run
// can redraw often).
constexpr std::array<Size, 16> kSizes = {{{640, 400},
                                          {0, 0},
                                          {1, 1},
                                          {1280, 800},
                                          {1366, 768},
                                          {1000, 800},
                                          {390, 844},
                                          {844, 390},
                                          {1179, 1210},
                                          {100000, 3},
                                          {3, 100000},
                                          {70000, 11},
                                          {641, 401},
                                          {639, 399},
                                          {1920, 1200},
                                          {5, 7000}}};

constexpr std::array<int, 10> kReaches = {INT_MIN, -1, 0, 1, 2, 26, 100, 4096, 1 << 20, INT_MAX};

// Surface points worth aiming at: the markers, OK, End, the corners, points
// off the surface, and cells of the fold mode's grid (six that make a net,
// and two beside them).
constexpr std::array<cubenet::FocusPoint, 28> kTargets = {{
    {30, 190},  {130, 190}, {80, 140},  {180, 140}, {55, 105},  {155, 105}, {90, 130},
    {140, 80},  {55, 205},  {155, 205}, {90, 230},  {140, 180}, {175, 220}, {522, 37},
    {0, 0},     {639, 399}, {-40, -3},  {700, 420}, {370, 200}, {300, 300}, {295, 85},
    {245, 135}, {295, 135}, {345, 135}, {395, 135}, {295, 185}, {445, 135}, {345, 185},
}};

// The largest window whose pixels are kept and checked.
constexpr long long kKeptPixels = 1 << 19;

bool Planted() {
  static const bool planted = [] {
    const char* v = std::getenv("CUBENET_FUZZ_PLANT");
    return v != nullptr && v[0] == '1';
  }();
  return planted;
}

class FuzzHost final : public HostScreen {
 public:
  explicit FuzzHost(Presenting presenting) : HostScreen(presenting) {}

  std::deque<std::function<void(FuzzHost&)>> pending;
  std::int64_t now = 50000000;

  using HostScreen::KeepWholeScales;
  using HostScreen::OnButton;
  using HostScreen::OnCloseAsked;
  using HostScreen::OnExposed;
  using HostScreen::OnKey;
  using HostScreen::OnPointerMove;
  using HostScreen::OnTouchCancel;
  using HostScreen::OnTouchLift;
  using HostScreen::OnTouchMove;
  using HostScreen::OnTouchPress;
  using HostScreen::OnWindowSize;
  using HostScreen::placement;
  using HostScreen::Presenting;
  using HostScreen::SetTouchReach;
  using HostScreen::window_height;
  using HostScreen::window_width;

  bool Kept() const {
    return 1LL * window_width() * window_height() <= kKeptPixels && window_width() > 0 &&
           window_height() > 0;
  }

  // The window as a whole redraw of it makes it, here on its own.
  std::vector<std::uint32_t> Redrawn() {
    const int ww = window_width(), wh = window_height();
    cubenet::PictureScaler scaler(cubenet::kPalette, cubenet::PixelFormat{});
    std::vector<std::uint32_t> out(static_cast<std::size_t>(ww) * wh, scaler.lut()[0]);
    const PixelTarget all{reinterpret_cast<std::uint8_t*>(out.data()), ww, wh, 4 * ww, 4};
    scaler.ScaleToWindow(surface().Pixels(), {0, 0, cubenet::kSurfaceWidth - 1, 399}, placement(),
                         all);
    if (focus_shown()) {
      for (const cubenet::OutlineBox& b :
           cubenet::OutlineBoxes(active_targets(), focus_position(), placement())) {
        const std::uint32_t v = cubenet::PackPixel({}, b.colour);
        for (int y = std::max(b.y, 0); y < std::min(b.y + b.h, wh); ++y) {
          for (int x = std::max(b.x, 0); x < std::min(b.x + b.w, ww); ++x) {
            out[static_cast<std::size_t>(y) * ww + x] = v;
          }
        }
      }
    }
    cubenet::RenderLoupe(
        loupe(), surface().Pixels(), active_targets(), touch_chosen(), scaler.lut(),
        cubenet::LoupeInksOf([](cubenet::Rgb c) { return PackPixel({}, c); }), all, 0, 0);
    return out;
  }

  void Check() {
    const cubenet::Loupe& l = loupe();
    if (!l.dest.Empty() && (l.dest.x1 < 0 || l.dest.y1 < 0 || l.dest.x2 >= window_width() ||
                            l.dest.y2 >= window_height())) {
      Broken("a loupe off the window");
    }
    if (!Kept()) return;
    // A redraw is made of the surface, the placement, the focus and the
    // loupe alone: when none of them changed since the last check, the
    // window must be the redraw checked then.
    const Drawn drawn{{surface().Pixels(), surface().Pixels() + 640 * 400},
                      placement().scale,
                      placement().origin_x,
                      placement().origin_y,
                      placement().width,
                      placement().height,
                      window_width(),
                      window_height(),
                      focus_shown() ? focus_position() : -1,
                      l.dest,
                      l.source,
                      touch_chosen()};
    if (!(drawn == last_)) {
      redrawn_ = Redrawn();
      last_ = drawn;
    }
    if (window_ != redrawn_) Broken("the window is not its whole redraw");
  }

  void WaitForEvent(int timeout_ms) override {
    if (timeout_ms > 0) now += timeout_ms;
  }
  std::int64_t ClockMilliseconds() override { return now; }

 private:
  bool TakeOneEvent() override {
    if (pending.empty()) return false;
    const auto e = std::move(pending.front());
    pending.pop_front();
    e(*this);
    return true;
  }

  void PutBlock(const PixelTarget& block, int x, int y) override {
    if (x < 0 || y < 0 || x + block.width > window_width() || y + block.height > window_height()) {
      Broken("a block off the window");
    }
    if (block.width < 1 || block.height < 1 || 4LL * block.width * block.height > kBandBytes) {
      Broken("a block of no size or larger than a band");
    }
    if (!Kept()) return;
    if (Planted() && ++blocks_ % 7 == 0) return;
    const int ww = window_width();
    if (window_.size() != static_cast<std::size_t>(ww) * window_height()) {
      window_.assign(static_cast<std::size_t>(ww) * window_height(), 0xDEADu);
    }
    for (int row = 0; row < block.height; ++row) {
      std::memcpy(&window_[static_cast<std::size_t>(y + row) * ww + x],
                  block.pixels + static_cast<std::ptrdiff_t>(row) * block.pitch,
                  static_cast<std::size_t>(block.width) * 4);
    }
  }

  bool ShowFrame(const Frame& frame) override {
    for (const PixelRect& r : frame.rects) {
      if (r.Empty() || r.x1 < 0 || r.y1 < 0 || r.x2 >= window_width() || r.y2 >= window_height()) {
        Broken("a frame's rectangle off the window");
      }
    }
    return true;
  }

  // What the last redraw was made of.
  struct Drawn {
    std::vector<std::uint8_t> surface;
    int scale = 0, x = 0, y = 0, w = 0, h = 0, window_w = -1, window_h = -1, focus = -1;
    PixelRect loupe, source;
    int chosen = -1;
    bool operator==(const Drawn& o) const {
      return scale == o.scale && x == o.x && y == o.y && w == o.w && h == o.h &&
             window_w == o.window_w && window_h == o.window_h && focus == o.focus &&
             Same(loupe, o.loupe) && Same(source, o.source) && chosen == o.chosen &&
             surface == o.surface;
    }
    static bool Same(const PixelRect& a, const PixelRect& b) {
      return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    }
  };

  std::vector<std::uint32_t> window_;
  long long blocks_ = 0;
  Drawn last_;
  std::vector<std::uint32_t> redrawn_;
};

class Run {
 public:
  Run(const std::uint8_t* data, std::size_t size)
      : in_(data, size),
        mode_(static_cast<cubenet::Mode>(in_.Byte() % 3)),
        window_byte_(in_.Byte()),
        h_((window_byte_ & 64) != 0 ? FuzzHost::Presenting::kOnlyWhenWaiting
                                    : FuzzHost::Presenting::kEveryFrame),
        p_(h_) {
    if ((window_byte_ & 128) != 0) h_.KeepWholeScales();
    const Size s = kSizes[static_cast<std::size_t>(window_byte_ % 16)];
    h_.OnWindowSize(s.w, s.h);
  }

  void Play() {
    cubenet::Task<> routine = cubenet::RunMode(p_, mode_);
    try {
      for (;;) {
        const int sleep = h_.Step(routine);
        if (sleep == HostScreen::kEnded) Broken("the mode returned");
        h_.Check();
        if (in_.Empty()) {
          h_.pending.push_back([](FuzzHost& h) { h.OnCloseAsked(); });
          continue;
        }
        // The platform sleeps until the next event, or as long as asked.
        while (!in_.Empty() && h_.pending.empty()) {
          if (Decode()) break;
        }
        if (h_.pending.empty() && sleep >= 0) h_.WaitForEvent(sleep);
      }
    } catch (const cubenet::ProgramEnded&) {
      if (std::getenv("CUBENET_FUZZ_TELL") != nullptr) {
        std::fprintf(stderr, "ended with %d bytes left\n", in_.Left());
      }
    }
  }

 private:
  // The window pixel of target byte t, moved by jitter byte j.
  cubenet::FocusPoint At(int t, int j) const {
    if (j == 0) return {h_.window_width() + 3, h_.window_height() + 3};
    const cubenet::FocusPoint s = kTargets[static_cast<std::size_t>(t) % kTargets.size()];
    const cubenet::WindowPixel w = cubenet::WindowPixelUnder(h_.placement(), s.x, s.y);
    return {w.x + j % 16 - 8, w.y + j / 16 - 8};
  }

  void Queue(std::function<void(FuzzHost&)> e) { h_.pending.push_back(std::move(e)); }

  void Click(cubenet::FocusPoint w) {
    Queue([w](FuzzHost& h) { h.OnButton(true, w.x, w.y); });
    Queue([w](FuzzHost& h) { h.OnButton(false, w.x, w.y); });
  }

  // Decodes one operation; true when it queued events or moved the clock.
  bool Decode() {
    const int op = in_.Byte() % 16;
    switch (op) {
      case 0:
      case 1:
      case 2:
      case 3: {
        const int t = in_.Byte();
        const cubenet::FocusPoint w = At(t, in_.Byte());
        if (op == 0) {
          Click(w);
        } else if (op == 3) {
          Queue([w](FuzzHost& h) { h.OnPointerMove(w.x, w.y); });
        } else {
          Queue([w, op](FuzzHost& h) { h.OnButton(op == 1, w.x, w.y); });
        }
        return true;
      }
      case 4: {
        const int k = in_.Byte();
        Queue([k](FuzzHost& h) { h.OnKey(static_cast<FocusKey>(k % 7), (k & 128) != 0); });
        return true;
      }
      case 5:
      case 6:
      case 7: {
        const int finger = in_.Byte() % 3;
        const int t = in_.Byte();
        const cubenet::FocusPoint w = At(t, in_.Byte());
        Queue([=](FuzzHost& h) {
          if (op == 5) h.OnTouchPress(finger, w.x, w.y);
          if (op == 6) h.OnTouchMove(finger, w.x, w.y);
          if (op == 7) h.OnTouchLift(finger, w.x, w.y);
        });
        return true;
      }
      case 8: {
        const int finger = in_.Byte() % 3;
        Queue([finger](FuzzHost& h) { h.OnTouchCancel(finger); });
        return true;
      }
      case 9: {
        const int reach = kReaches[static_cast<std::size_t>(in_.Byte()) % kReaches.size()];
        Queue([reach](FuzzHost& h) { h.SetTouchReach(reach); });
        return true;
      }
      case 10: {
        const Size s = kSizes[static_cast<std::size_t>(in_.Byte()) % kSizes.size()];
        Queue([s](FuzzHost& h) { h.OnWindowSize(s.w, s.h); });
        return true;
      }
      case 11:
        Queue([](FuzzHost& h) { h.OnExposed(); });
        return true;
      case 12:
        h_.now += 4 * in_.Byte();
        return true;
      case 13:
        h_.now += 1000LL * in_.Byte();
        return true;
      case 14:
        Queue([](FuzzHost& h) { h.OnCloseAsked(); });
        return true;
      default: {
        // The problem shown solved by clicks (in the explorer, a net of a
        // figure), then OK.
        const int problem = mode_ == cubenet::Mode::kPuzzle && p_.II >= 1 && p_.II <= 11
                                ? p_.MNDAI(p_.II)
                                : in_.Byte() % 11 + 1;
        // The record's first pattern: its first twelve characters.
        const std::string_view pattern =
            cubenet::kAnswerRecords[static_cast<std::size_t>(problem - 1)].substr(0, 12);
        for (int n = 1; n <= 12; ++n) {
          if (pattern[static_cast<std::size_t>(n - 1)] == '1') Click(At(n - 1, 0x88));
        }
        Click(At(12, 0x88));
        return true;
      }
    }
  }

  Input in_;
  cubenet::Mode mode_;
  int window_byte_;
  FuzzHost h_;
  cubenet::Program p_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run run(data, size);
  run.Play();
  return 0;
}
