#include "screen/sdl_screen.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include "screen/icon.h"
#include "screen/palette.h"
#include "screen/scaling.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

#if CUBENET_TIMESTAMPS
#include <SDL_syswm.h>
#include <time.h>

#include <cstdio>
#endif

namespace cubenet {

namespace {

constexpr char kWindowTitle[] = "立方体の展開図";
constexpr int kIconSize = 64;
// While drawing runs, the window is refreshed at most this often; a wait
// for the pointer presents at once.
constexpr std::uint64_t kFrameMs = 16;

std::runtime_error SdlFailure(const char* what) {
  return std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// The video drivers that show a window. SDL would otherwise fall back to
// its offscreen driver when there is no display, and the program would run
// unseen. Wayland is left out where it cannot connect anyway (its library
// would print a warning of its own).
std::string VisibleVideoDrivers() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && SDL_getenv("XDG_RUNTIME_DIR") == nullptr) continue;
    list += (list.empty() ? "" : ",") + name;
  }
  return list;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL wakes its own event wait by sending a message to the window over a
// second X connection. When the click or the close that ends the program
// came in during such a wait, that message can still be on its way when the
// window is destroyed; the server answers it with BadWindow, and SDL_Quit,
// closing that connection, hands the error to the X error handler that was
// in place before SDL started, by default one that exits with status 1. So
// that handler is this one: it lets that error pass and hands any other on
// to the handler before it.
XErrorHandler previous_x_error_handler = nullptr;

int LetLateWakeUpPass(Display* display, XErrorEvent* e) {
  if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
  return previous_x_error_handler != nullptr ? previous_x_error_handler(display, e) : 0;
}

// Xlib, when there is one, is the library that SDL loads too; the handle is
// kept to the end.
void LetLateWakeUpsPass() {
  void* xlib = SDL_LoadObject("libX11.so.6");
  if (xlib == nullptr) {
    SDL_ClearError();
    return;
  }
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  const auto set = reinterpret_cast<SetHandler>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
  if (set != nullptr) previous_x_error_handler = set(LetLateWakeUpPass);
}
#else
void LetLateWakeUpsPass() {}
#endif

int LargestScale(int w, int h) {
  return std::max(1, std::min(w / kSurfaceWidth, h / kSurfaceHeight));
}

void SetIcon(SDL_Window* window, Surface& scratch) {
  DrawIcon(scratch, kIconSize);
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormat(0, kIconSize, kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  for (int y = 0; y < kIconSize; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) +
                                                 y * icon->pitch);
    for (int x = 0; x < kIconSize; ++x) {
      const int index = scratch.At(x, y);
      const Rgb c = kPalette.at(static_cast<std::size_t>(index & 15));
      row[x] = index == 0 ? 0u : (0xFF000000u | c.r << 16 | c.g << 8 | c.b);
    }
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

#if CUBENET_TIMESTAMPS
// Moments for the window benchmarks in bench/, on stderr: the first complete
// frame, every present after it (CLOCK_MONOTONIC nanoseconds) and every
// button release (the X server's milliseconds).
long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void Stamp(const char* what, long long value) {
  std::fprintf(stderr, "stamp %s %lld\n", what, value);
}
#endif

}  // namespace

SdlScreen::SdlScreen() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  LetLateWakeUpsPass();  // before SDL takes note of the X error handler
  SDL_SetHint(SDL_HINT_VIDEODRIVER, VisibleVideoDrivers().c_str());
  // The program takes no keyboard input, so the X input method that SDL
  // opens needs no compose table; left to itself, Xlib parses the locale's
  // whole Compose file at start, a third of the time to the first frame and
  // half a megabyte.
  SDL_setenv("XCOMPOSEFILE", "/dev/null", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    throw SdlFailure("cannot open the window, no display is available");
  }
#if CUBENET_TIMESTAMPS
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif

  SDL_Rect usable{0, 0, kSurfaceWidth, kSurfaceHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kSurfaceWidth, kSurfaceHeight};
  scale_ = LargestScale(usable.w, usable.h);
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kSurfaceWidth * scale_, kSurfaceHeight * scale_,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    const std::runtime_error failure = SdlFailure("cannot open the window");
    SDL_Quit();
    throw failure;
  }
  // The title bar counts against the usable area too, where it is known.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (scale_ > 1 && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
    const int fit = LargestScale(usable.w - left - right, usable.h - top - bottom);
    if (fit < scale_) {
      scale_ = fit;
      SDL_SetWindowSize(window_, kSurfaceWidth * scale_, kSurfaceHeight * scale_);
    }
  }
  SDL_SetWindowMinimumSize(window_, kSurfaceWidth, kSurfaceHeight);
  SetIcon(window_, surface());
  surface().Clear(0);
  Layout(kSurfaceWidth * scale_, kSurfaceHeight * scale_);
  SDL_ShowWindow(window_);
  Present();
}

SdlScreen::~SdlScreen() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlScreen::Layout(int window_w, int window_h) {
  scale_ = LargestScale(window_w, window_h);
  origin_x_ = (window_w - kSurfaceWidth * scale_) / 2;
  origin_y_ = (window_h - kSurfaceHeight * scale_) / 2;
  row_.assign(static_cast<std::size_t>(kSurfaceWidth * scale_), 0);
  whole_window_stale_ = true;
}

bool SdlScreen::PointerOnSurface() const {
  return window_x_ >= origin_x_ && window_x_ < origin_x_ + kSurfaceWidth * scale_ &&
         window_y_ >= origin_y_ && window_y_ < origin_y_ + kSurfaceHeight * scale_;
}

int SdlScreen::PointerX() { return PointerOnSurface() ? (window_x_ - origin_x_) / scale_ : -1; }

int SdlScreen::PointerY() { return PointerOnSurface() ? (window_y_ - origin_y_) / scale_ : -1; }

int SdlScreen::ClockSeconds() {
  // A monotonic clock: the time taken on a problem is never negative, even
  // across midnight or a change of the system time.
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

bool SdlScreen::TakeEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      throw ProgramEnded{};
    case SDL_MOUSEMOTION:
      window_x_ = e.motion.x;
      window_y_ = e.motion.y;
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      button_ = e.type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
      window_x_ = e.button.x;
      window_y_ = e.button.y;
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Layout(e.window.data1, e.window.data2);
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        whole_window_stale_ = true;
      }
      return false;
#if CUBENET_TIMESTAMPS
    case SDL_SYSWMEVENT:
      if (e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
          e.syswm.msg->msg.x11.event.type == ButtonRelease) {
        Stamp("release", static_cast<long long>(e.syswm.msg->msg.x11.event.xbutton.time));
      }
      return false;
#endif
    default:
      return false;
  }
}

bool SdlScreen::TakePending() {
  bool any = false;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    any = true;
    if (TakeEvent(e)) break;
  }
  return any;
}

void SdlScreen::ServiceEvents() {
  TakePending();
  PresentIfChanged(false);
}

void SdlScreen::ServiceEventsWhileWaiting() {
  const bool any = TakePending();
  PresentIfChanged(true);
#if CUBENET_TIMESTAMPS
  if (!frame_stamped_) {
    frame_stamped_ = true;
    Stamp("frame", last_present_ns_);
  }
#endif
  // Only an event can change what the click loop waits for, so it sleeps
  // until the next one: no wake-ups while the learner thinks, and a click
  // wakes it at once.
  if (!any) {
    SDL_Event e;
    if (SDL_WaitEvent(&e) != 0) TakeEvent(e);
  }
}

void SdlScreen::Pause() {
  const std::uint64_t end = SDL_GetTicks64() + kPauseMilliseconds;
  for (;;) {
    TakePending();
    PresentIfChanged(true);
    const std::uint64_t now = SDL_GetTicks64();
    if (now >= end) return;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(end - now)) != 0) TakeEvent(e);
  }
}

void SdlScreen::PresentIfChanged(bool waiting) {
  if (!whole_window_stale_ && !surface().IsDirty()) return;
  if (!waiting && SDL_GetTicks64() - last_present_ms_ < kFrameMs) return;
  Present();
}

void SdlScreen::Present() {
  last_present_ms_ = SDL_GetTicks64();
  SDL_Surface* ws = SDL_GetWindowSurface(window_);
  if (ws == nullptr) return;
  if (ws->format->format != lut_format_) {
    lut_format_ = ws->format->format;
    lut_.fill(SDL_MapRGB(ws->format, 0, 0, 0));
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
      lut_[i] = SDL_MapRGB(ws->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
    }
  }
  PixelRect r = surface().TakeDirty();
  const bool whole = whole_window_stale_;
  if (whole) r = {0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1};
  if (r.Empty()) return;

  if (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0) return;
  if (whole) SDL_FillRect(ws, nullptr, lut_[0]);
  const PixelTarget target{static_cast<std::uint8_t*>(ws->pixels), ws->w, ws->h, ws->pitch,
                           ws->format->BytesPerPixel};
  const PixelRect w = ScaleToWindow(surface().Pixels(), r, {scale_, origin_x_, origin_y_}, lut_,
                                    target, row_.data());
  if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
  whole_window_stale_ = false;
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (!w.Empty()) {
    const SDL_Rect rect{w.x1, w.y1, w.Width(), w.Height()};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
#if CUBENET_TIMESTAMPS
  last_present_ns_ = MonotonicNs();
  if (frame_stamped_) Stamp("present", last_present_ns_);
#endif
}

}  // namespace cubenet
