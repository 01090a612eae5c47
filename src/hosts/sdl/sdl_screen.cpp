#include "hosts/sdl/sdl_screen.h"

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hosts/sdl/x11.h"
#include "screen/icon.h"
#include "screen/palette.h"
#include "screen/scaling.h"

#if CUBENET_TIMESTAMPS
#include <SDL_syswm.h>
#include <time.h>
#endif

namespace cubenet {

namespace {

constexpr int kIconSize = 64;
// The frame assumed where the window manager does not tell its own: a title
// bar and borders as large as common desktops draw them.
constexpr FrameExtents kAssumedFrame{8, 8, 48, 8};

std::runtime_error SdlFailure(const char* what) {
  return std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// The video drivers to try, in order: those that SDL_VIDEODRIVER names
// when it is set, else SDL's own; only those that show a window. SDL would
// otherwise fall back to its offscreen driver when there is no display, and
// the program would run unseen. Wayland is left out where it cannot connect
// anyway (its library would print a warning of its own).
std::vector<std::string> VisibleVideoDrivers() {
  std::vector<std::string> available;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) available.emplace_back(SDL_GetVideoDriver(i));
  std::vector<std::string> wanted = available;
  if (const char* asked = SDL_getenv("SDL_VIDEODRIVER"); asked != nullptr && *asked != '\0') {
    wanted.clear();
    std::string list = asked;
    for (std::size_t at = 0; at <= list.size();) {
      const std::size_t comma = std::min(list.find(',', at), list.size());
      wanted.push_back(list.substr(at, comma - at));
      at = comma + 1;
    }
  }
  std::vector<std::string> drivers;
  for (const std::string& name : wanted) {
    const auto known = std::find_if(available.begin(), available.end(), [&](const std::string& a) {
      return SDL_strcasecmp(a.c_str(), name.c_str()) == 0;
    });
    if (known == available.end()) continue;
    if (*known == "offscreen" || *known == "dummy" || *known == "evdev") continue;
    if (*known == "wayland" && SDL_getenv("XDG_RUNTIME_DIR") == nullptr) continue;
    if (std::find(drivers.begin(), drivers.end(), *known) == drivers.end())
      drivers.push_back(*known);
  }
  return drivers;
}

// Starts SDL's video on the first driver that connects. On X11 the input
// method that SDL opens gets no compose table: the program takes no text,
// and left to itself Xlib parses the locale's whole Compose file at start,
// a third of the time to the first frame and half a megabyte. Elsewhere the
// environment stays as it was (xkbcommon, on Wayland, would complain about
// /dev/null). With many clients starting at once an X server now and then
// refuses a connection that it accepts a moment later: the drivers are
// tried twice.
void StartVideo() {
  const std::vector<std::string> drivers = VisibleVideoDrivers();
  const char* compose = SDL_getenv("XCOMPOSEFILE");
  const std::string own_compose = compose != nullptr ? compose : "";
  std::string reasons;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) SDL_Delay(250);
    reasons.clear();
    for (const std::string& name : drivers) {
      if (name == "x11") {
        SDL_setenv("XCOMPOSEFILE", "/dev/null", 1);
      } else if (compose != nullptr) {
        SDL_setenv("XCOMPOSEFILE", own_compose.c_str(), 1);
      } else {
        unsetenv("XCOMPOSEFILE");
      }
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name.c_str(), SDL_HINT_OVERRIDE);
      if (SDL_Init(SDL_INIT_VIDEO) == 0) return;
      reasons += (reasons.empty() ? "" : "; ") + std::string(SDL_GetError());
    }
    // Only a display that was named can come back.
    const char* display = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) break;
  }
  if (drivers.empty()) reasons = "SDL has no video driver that shows a window";
  throw std::runtime_error("cannot open the window, no display is available: " + reasons);
}

void SetIcon(SDL_Window* window, Surface& scratch) {
  DrawIcon(scratch, kIconSize);
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormat(0, kIconSize, kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  for (int y = 0; y < kIconSize; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) +
                                                 y * icon->pitch);
    for (int x = 0; x < kIconSize; ++x) row[x] = IconArgbAt(scratch, x, y);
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

SdlScreen::SdlScreen(bool whole_scales, const char* title)
    : waited_(std::make_unique<SDL_Event>()) {
  if (whole_scales) KeepWholeScales();
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  LetLateWakeUpsPass();  // before SDL takes note of the X error handler
  StartVideo();
  try {
    OpenWindow(title);
  } catch (...) {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
    throw;
  }
}

void SdlScreen::OpenWindow(const char* title) {
  // X11 gives the window a framebuffer of its own, shared memory with the X
  // server and no GPU context. Other drivers have none (SDL's Wayland driver
  // among them): there SDL presents the same framebuffer through a
  // streaming texture of its renderer.
  const bool x11 = std::string(SDL_GetCurrentVideoDriver()) == "x11";
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, x11 ? "0" : "1");
  if (x11) EndQuietlyWhenDisplayLost();
#if CUBENET_TIMESTAMPS
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif

  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kSurfaceWidth,
                             kSurfaceHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) throw SdlFailure("cannot open the window");
  SetTitleAndIconName(window_, title);

  // The first window, frame included, fits the usable area of the screen
  // at the largest whole scale, and is centred in it.
  SDL_Rect usable{0, 0, kSurfaceWidth, kSurfaceHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kSurfaceWidth, kSurfaceHeight};
  FrameExtents frame;
  if (!AskFrameExtents(window_, frame)) frame = kAssumedFrame;
  const FirstWindow first = PlaceFirstWindow(usable.x, usable.y, usable.w, usable.h,
                                             frame.left + frame.right, frame.top + frame.bottom);
  SDL_SetWindowSize(window_, first.inside_w, first.inside_h);
  SDL_SetWindowPosition(window_, first.x, first.y);
  SDL_SetWindowMinimumSize(window_, kSurfaceWidth, kSurfaceHeight);
  // Keys are taken as keys: no input method composes them into text, so
  // Space and Enter reach the keyboard focus even with one switched on.
  SDL_StopTextInput();
  SetIcon(window_, surface());
  surface().Clear(0);
  OnWindowSize(first.inside_w, first.inside_h);
  TakeTouchReach();
  // The framebuffer is made before the window shows: where there is none,
  // the program ends before anything appears rather than run unseen.
  if (SDL_GetWindowSurface(window_) == nullptr) throw SdlFailure("cannot draw in the window");
  if (MapWindow(window_)) SDL_ShowWindow(window_);
  PresentNow();
}

void SdlScreen::TakeTouchReach() {
  // 7 mm at the display's pixels an inch; 96 where SDL cannot tell them.
  float dpi = 0;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) != 0 || !(dpi > 0)) {
    dpi = 96;
  }
  SetTouchReach(TouchReachOf(dpi));
}

SdlScreen::~SdlScreen() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

std::int64_t SdlScreen::ClockMilliseconds() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

bool SdlScreen::TakeOneEvent() {
  if (has_waited_) {
    has_waited_ = false;
    TakeEvent(*waited_);
    return true;
  }
  SDL_Event e;
  if (SDL_PollEvent(&e) == 0) return false;
  TakeEvent(e);
  return true;
}

void SdlScreen::WaitForEvent(int timeout_ms) {
  if (has_waited_) return;
  has_waited_ = SDL_WaitEventTimeout(waited_.get(), timeout_ms) != 0;
}

void SdlScreen::FirstFrameShown() {
#if CUBENET_TIMESTAMPS
  frame_stamped_ = true;
  Stamp("frame", last_present_ns_);
#endif
}

void SdlScreen::TakeEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      OnCloseAsked();
      return;
    // The mouse events that SDL makes of a finger are left out: the finger
    // comes as itself, below.
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) OnPointerMove(e.motion.x, e.motion.y);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
        OnButton(e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
      }
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The finger's place from 0 to 1 across and down the window.
      const int x = FingerPixel(e.tfinger.x, window_width());
      const int y = FingerPixel(e.tfinger.y, window_height());
      const std::int64_t finger = e.tfinger.fingerId;
      if (e.type == SDL_FINGERDOWN) {
        OnTouchPress(finger, x, y);
      } else if (e.type == SDL_FINGERMOTION) {
        OnTouchMove(finger, x, y);
      } else {
        OnTouchLift(finger, x, y);
      }
      return;
    }
    case SDL_KEYDOWN:
      TakeKey(e.key);
      return;
    case SDL_WINDOWEVENT:
      // Closing the window ends the program, whether or not SDL also turns
      // it into SDL_QUIT (SDL_QUIT_ON_LAST_WINDOW_CLOSE=0 in the
      // environment stops that).
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        OnCloseAsked();
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        OnWindowSize(e.window.data1, e.window.data2);
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        OnExposed();
      } else if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
        TakeTouchReach();
      }
      return;
#if CUBENET_TIMESTAMPS
    case SDL_SYSWMEVENT:
      if (e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
          e.syswm.msg->msg.x11.event.type == ButtonRelease) {
        Stamp("release", static_cast<long long>(e.syswm.msg->msg.x11.event.xbutton.time));
      }
      return;
#endif
    default:
      return;
  }
}

PixelTarget SdlScreen::BeginFrame([[maybe_unused]] bool whole) {
#if CUBENET_TIMESTAMPS
  if (frame_stamped_) Stamp(whole ? "begin-whole" : "begin", MonotonicNs());
#endif
  SDL_Surface* ws = SDL_GetWindowSurface(window_);
  frame_surface_ = ws;
  if (ws == nullptr) {
    // Said once, and tried again at every frame (a window restored from full
    // screen, or given a smaller size, gets a framebuffer again); given up
    // when it never comes.
    const std::int64_t now = ClockMilliseconds();
    if (!failing_since_) {
      failing_since_ = now;
      const std::string line =
          "cubenet: cannot draw in the window of " + std::to_string(window_width()) + " x " +
          std::to_string(window_height()) + " pixels (" + SDL_GetError() + "); trying again\n";
      std::fputs(line.c_str(), stderr);
    } else if (now - *failing_since_ >= kGiveUpMs) {
      throw SdlFailure("cannot draw in the window");
    }
    return {};
  }
  failing_since_.reset();
  const SDL_PixelFormat& f = *ws->format;
  if (f.format != surface_format_) {
    surface_format_ = f.format;
    SetFormat({f.Rshift, f.Gshift, f.Bshift, f.Rloss, f.Gloss, f.Bloss, f.Amask});
  }
  if (f.BytesPerPixel != 4) return {};
  locked_ = SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) == 0;
  if (SDL_MUSTLOCK(ws) && !locked_) return {};
  return {static_cast<std::uint8_t*>(ws->pixels), ws->w, ws->h, ws->pitch, 4};
}

void SdlScreen::PutBlock(const PixelTarget& block, int x, int y) {
  SDL_Surface* ws = frame_surface_;
  if (ws == nullptr || x < 0 || y < 0 || x + block.width > ws->w || y + block.height > ws->h) {
    return;
  }
  const int bpp = ws->format->BytesPerPixel;
  auto* at = static_cast<std::uint8_t*>(ws->pixels) + static_cast<std::ptrdiff_t>(y) * ws->pitch +
             static_cast<std::ptrdiff_t>(x) * bpp;
  // Made in the framebuffer itself: it is there already.
  if (at == block.pixels) return;
  if (SDL_MUSTLOCK(ws) && !locked_ && SDL_LockSurface(ws) != 0) return;
  locked_ = locked_ || SDL_MUSTLOCK(ws);
  for (int row = 0; row < block.height; ++row) {
    const std::uint8_t* src = block.pixels + static_cast<std::ptrdiff_t>(row) * block.pitch;
    std::uint8_t* dst = at + static_cast<std::ptrdiff_t>(row) * ws->pitch;
    // The low bytes of each 32-bit pixel, for a framebuffer of fewer.
    for (int col = 0; col < block.width; ++col) {
      std::memcpy(dst + col * bpp, src + col * 4, static_cast<std::size_t>(bpp));
    }
  }
}

bool SdlScreen::ShowFrame(const Frame& frame) {
  SDL_Surface* ws = std::exchange(frame_surface_, nullptr);
  if (ws == nullptr) return false;
  if (locked_) SDL_UnlockSurface(ws);
  locked_ = false;
  if (frame.whole) {
    SDL_UpdateWindowSurface(window_);
  } else {
    std::array<SDL_Rect, 3> rects{};
    const std::size_t n = std::min(rects.size(), frame.rects.size());
    for (std::size_t k = 0; k < n; ++k) {
      const PixelRect& r = frame.rects[k];
      rects[k] = {r.x1, r.y1, r.Width(), r.Height()};
    }
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(n));
  }
#if CUBENET_TIMESTAMPS
  last_present_ns_ = MonotonicNs();
  if (frame_stamped_) Stamp("present", last_present_ns_);
#endif
  return true;
}

}  // namespace cubenet
