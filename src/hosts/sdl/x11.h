#pragma once

struct SDL_Window;

namespace cubenet {

// What the host does on SDL's X11 driver through Xlib itself. Xlib is the
// library that SDL loads at run time; the program loads it the same way and
// has no link-time dependency on it. Each call does nothing where there is
// no Xlib or the window is not an X11 one.

// Lets a late wake-up message of SDL's pass (see x11.cpp); to be called
// before SDL_Init.
void LetLateWakeUpsPass();

// When the connection to the X server is lost, prints one line
// "cubenet: ..." on standard error and exits with status 1.
void EndQuietlyWhenDisplayLost();

// The frame that the window manager puts around the window, in pixels.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// Asks the window manager, before the window is shown, what frame it will
// put around it. False when that cannot be known: a window manager runs but
// does not answer. With no window manager the frame is none, and true.
bool AskFrameExtents(SDL_Window* window, FrameExtents& extents);

// Maps the window and returns true once the server has it mapped; the map
// request is made again now and then while it is not. SDL, showing a
// window, asks once and then waits without end for the server to say it is
// mapped: a window manager that drops the request (one still starting, in
// the same breath as the program, can) would leave the program waiting
// unseen for good. Called before SDL_ShowWindow, which then finds the
// window mapped and does not wait. False when the window is still unmapped
// after some seconds (a window manager that holds it back): the last
// request stands, the program goes on to its events without SDL_ShowWindow,
// and SDL takes the window as shown when the window manager maps it. True
// on other video drivers.
bool MapWindow(SDL_Window* window);

// How F11 goes on X11, as ToggleFullScreenByWindowManager found it.
enum class FullScreenRequest {
  // The window manager was asked to toggle the window's full screen state.
  kSent,
  // No window manager runs: the host covers the screen with the window itself.
  kNoWindowManager,
  // Not an X11 window, or a window manager that does not name
  // _NET_WM_STATE_FULLSCREEN: SDL's own full screen is left to do it.
  kNotHere,
};

// Asks the window manager to toggle full screen (_NET_WM_STATE_TOGGLE of
// _NET_WM_STATE_FULLSCREEN). The window manager toggles the state it has,
// whoever set it: F11 also leaves a full screen that the desktop's own
// shortcut or menu made, and a press coming before the last one was carried
// out toggles back. SDL's note of its full screen is not used: SDL does not
// follow a change that the window manager makes itself, takes a window's
// maximized state away on the way to full screen, and, with no window
// manager, takes the window as the screen's size though it stays as it was.
FullScreenRequest ToggleFullScreenByWindowManager(SDL_Window* window);

// Writes the window's title and icon name in every form that window
// managers read: UTF-8 in _NET_WM_NAME and _NET_WM_ICON_NAME, and UTF-8 too
// in WM_NAME and WM_ICON_NAME, whatever the locale.
void SetTitleAndIconName(SDL_Window* window, const char* utf8);

}  // namespace cubenet
