#include "hosts/sdl/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#endif

namespace cubenet {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The Xlib calls used here, found in the library that SDL loads too; the
// handle is kept to the end.
struct Xlib {
  decltype(&XSetErrorHandler) SetErrorHandler = nullptr;
  decltype(&XSetIOErrorHandler) SetIOErrorHandler = nullptr;
  decltype(&XInternAtom) InternAtom = nullptr;
  decltype(&XChangeProperty) ChangeProperty = nullptr;
  decltype(&XGetWindowProperty) GetWindowProperty = nullptr;
  decltype(&XGetWindowAttributes) GetWindowAttributes = nullptr;
  decltype(&XDefaultRootWindow) DefaultRoot = nullptr;
  decltype(&XSendEvent) SendEvent = nullptr;
  decltype(&XMapRaised) MapRaised = nullptr;
  decltype(&XFlush) Flush = nullptr;
  decltype(&XFree) Free = nullptr;
};

template <typename F>
bool Find(void* library, const char* name, F& f) {
  f = reinterpret_cast<F>(SDL_LoadFunction(library, name));
  return f != nullptr;
}

const Xlib* LoadXlib() {
  static const Xlib* const loaded = []() -> const Xlib* {
    void* library = SDL_LoadObject("libX11.so.6");
    if (library == nullptr) {
      SDL_ClearError();
      return nullptr;
    }
    static Xlib x;
    const bool all = Find(library, "XSetErrorHandler", x.SetErrorHandler) &&
                     Find(library, "XSetIOErrorHandler", x.SetIOErrorHandler) &&
                     Find(library, "XInternAtom", x.InternAtom) &&
                     Find(library, "XChangeProperty", x.ChangeProperty) &&
                     Find(library, "XGetWindowProperty", x.GetWindowProperty) &&
                     Find(library, "XGetWindowAttributes", x.GetWindowAttributes) &&
                     Find(library, "XDefaultRootWindow", x.DefaultRoot) &&
                     Find(library, "XSendEvent", x.SendEvent) &&
                     Find(library, "XMapRaised", x.MapRaised) && Find(library, "XFlush", x.Flush) &&
                     Find(library, "XFree", x.Free);
    if (!all) SDL_ClearError();
    return all ? &x : nullptr;
  }();
  return loaded;
}

// The X connection and window behind an SDL window; false when it is no
// X11 window or Xlib is not at hand.
bool X11Window(SDL_Window* window, Display*& display, Window& xwindow) {
  if (LoadXlib() == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    SDL_ClearError();
    return false;
  }
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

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

// Xlib's own handler prints several lines of its own and exits; this one
// says it in the program's words. It must not return: Xlib would exit then.
[[noreturn]] int DisplayLost(Display*) {
  static constexpr char kLine[] = "cubenet: the connection to the display was lost\n";
  const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  static_cast<void>(written);
  _exit(1);
}

// Whether the server's _NET_SUPPORTED list of the window manager names
// `atom`.
bool Supported(const Xlib& x, Display* display, Window root, Atom atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom supported = x.InternAtom(display, "_NET_SUPPORTED", False);
  if (x.GetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                          &after, &data) != Success) {
    return false;
  }
  bool found = false;
  if (data != nullptr && type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == atom;
  }
  if (data != nullptr) x.Free(data);
  return found;
}

bool ReadFrameExtents(const Xlib& x, Display* display, Window window, Atom property,
                      FrameExtents& extents) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (x.GetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format,
                          &count, &after, &data) != Success) {
    return false;
  }
  const bool found = data != nullptr && type == XA_CARDINAL && format == 32 && count == 4;
  if (found) {
    const auto* values = reinterpret_cast<const long*>(data);
    extents = {static_cast<int>(values[0]), static_cast<int>(values[1]),
               static_cast<int>(values[2]), static_cast<int>(values[3])};
  }
  if (data != nullptr) x.Free(data);
  return found;
}

// Whether a window manager runs: the client that redirects the root
// window's children. False when that cannot be read.
bool WindowManagerRuns(const Xlib& x, Display* display, Window root, bool& runs) {
  XWindowAttributes root_attributes{};
  if (x.GetWindowAttributes(display, root, &root_attributes) == 0) return false;
  runs = (root_attributes.all_event_masks & SubstructureRedirectMask) != 0;
  return true;
}

// Sends the window manager (through the root window) a client message
// about `window`, with up to five longs of data.
void SendToWindowManager(const Xlib& x, Display* display, Window root, Window window,
                         Atom message_type, std::initializer_list<long> data) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = message_type;
  e.xclient.format = 32;
  int i = 0;
  for (const long value : data) e.xclient.data.l[i++] = value;
  x.SendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  x.Flush(display);
}

// How long the window manager may take to answer; a slower one leaves the
// frame unknown.
constexpr Uint64 kFrameAnswerMs = 500;
constexpr Uint64 kFrameAskAgainMs = 100;
// How often a map request that has not been answered is made again, and
// for how long.
constexpr Uint64 kMapAskAgainMs = 1000;
constexpr Uint64 kMapWaitMs = 5000;

}  // namespace

void LetLateWakeUpsPass() {
  const Xlib* x = LoadXlib();
  if (x != nullptr) previous_x_error_handler = x->SetErrorHandler(LetLateWakeUpPass);
}

void EndQuietlyWhenDisplayLost() {
  const Xlib* x = LoadXlib();
  if (x != nullptr) x->SetIOErrorHandler(DisplayLost);
}

bool AskFrameExtents(SDL_Window* window, FrameExtents& extents) {
  extents = {};
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return false;
  const Xlib& x = *LoadXlib();
  const Window root = x.DefaultRoot(display);
  // Without a window manager no frame is drawn.
  bool runs = false;
  if (!WindowManagerRuns(x, display, root, runs)) return false;
  if (!runs) return true;

  const Atom request = x.InternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom property = x.InternAtom(display, "_NET_FRAME_EXTENTS", False);
  if (!Supported(x, display, root, request)) return false;
  // Asked again now and then: a window manager that is still starting (one
  // started in the same breath as the program) can drop the request.
  const Uint64 start = SDL_GetTicks64();
  Uint64 asked = 0;
  for (;;) {
    const Uint64 now = SDL_GetTicks64();
    if (asked == 0 || now - asked >= kFrameAskAgainMs) {
      SendToWindowManager(x, display, root, xwindow, request, {});
      asked = now;
    }
    if (ReadFrameExtents(x, display, xwindow, property, extents)) return true;
    if (now - start >= kFrameAnswerMs) return false;
    SDL_Delay(2);
  }
}

bool MapWindow(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return true;
  const Xlib& x = *LoadXlib();
  const Uint64 start = SDL_GetTicks64();
  Uint64 asked = 0;
  for (;;) {
    XWindowAttributes attributes{};
    if (x.GetWindowAttributes(display, xwindow, &attributes) == 0) return true;
    if (attributes.map_state != IsUnmapped) return true;
    const Uint64 now = SDL_GetTicks64();
    if (now - start >= kMapWaitMs) return false;
    if (asked == 0 || now - asked >= kMapAskAgainMs) {
      x.MapRaised(display, xwindow);
      x.Flush(display);
      asked = now;
    }
    SDL_Delay(2);
  }
}

FullScreenRequest ToggleFullScreenByWindowManager(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return FullScreenRequest::kNotHere;
  const Xlib& x = *LoadXlib();
  const Window root = x.DefaultRoot(display);
  bool runs = false;
  if (!WindowManagerRuns(x, display, root, runs)) return FullScreenRequest::kNotHere;
  if (!runs) return FullScreenRequest::kNoWindowManager;
  const Atom state = x.InternAtom(display, "_NET_WM_STATE", False);
  const Atom full = x.InternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  if (!Supported(x, display, root, state) || !Supported(x, display, root, full)) {
    return FullScreenRequest::kNotHere;
  }
  constexpr long kToggle = 2;       // _NET_WM_STATE_TOGGLE
  constexpr long kApplication = 1;  // the request comes from the program itself
  SendToWindowManager(x, display, root, xwindow, state,
                      {kToggle, static_cast<long>(full), 0, kApplication});
  return FullScreenRequest::kSent;
}

void SetTitleAndIconName(SDL_Window* window, const char* utf8) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return;
  const Xlib& x = *LoadXlib();
  const Atom utf8_string = x.InternAtom(display, "UTF8_STRING", False);
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
  const int length = static_cast<int>(std::strlen(utf8));
  for (const char* name : {"WM_NAME", "_NET_WM_NAME", "WM_ICON_NAME", "_NET_WM_ICON_NAME"}) {
    x.ChangeProperty(display, xwindow, x.InternAtom(display, name, False), utf8_string, 8,
                     PropModeReplace, bytes, length);
  }
  x.Flush(display);
}

#else

void LetLateWakeUpsPass() {}
void EndQuietlyWhenDisplayLost() {}
bool AskFrameExtents(SDL_Window*, FrameExtents& extents) {
  extents = {};
  return false;
}
bool MapWindow(SDL_Window*) { return true; }
FullScreenRequest ToggleFullScreenByWindowManager(SDL_Window*) {
  return FullScreenRequest::kNotHere;
}
void SetTitleAndIconName(SDL_Window*, const char*) {}

#endif

}  // namespace cubenet
