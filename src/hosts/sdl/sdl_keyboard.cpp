// Keyboard play and full screen in the SDL host: keys mapped onto the shared
// keyboard focus, the overlay drawn over the presented picture, F11.

#include <SDL.h>

#include <algorithm>
#include <span>

#include "hosts/sdl/sdl_screen.h"
#include "hosts/sdl/x11.h"

namespace cubenet {

namespace {

struct KeyMeaning {
  SDL_Keycode sym;
  FocusKey key;
};

// The keys that move or activate the focus (Tab apart: Shift decides).
constexpr KeyMeaning kFocusKeys[] = {
    {SDLK_LEFT, FocusKey::kLeft},
    {SDLK_RIGHT, FocusKey::kRight},
    {SDLK_UP, FocusKey::kUp},
    {SDLK_DOWN, FocusKey::kDown},
    {SDLK_SPACE, FocusKey::kActivate},
    {SDLK_RETURN, FocusKey::kActivate},
    {SDLK_KP_ENTER, FocusKey::kActivate},
};

// The keypad's 4, 6, 8 and 2 are its arrows while Num Lock is off, as the
// desktop reads them (SDL names the key, not what it means then).
constexpr KeyMeaning kKeypadArrows[] = {
    {SDLK_KP_4, FocusKey::kLeft},
    {SDLK_KP_6, FocusKey::kRight},
    {SDLK_KP_8, FocusKey::kUp},
    {SDLK_KP_2, FocusKey::kDown},
};

bool LookUp(std::span<const KeyMeaning> table, SDL_Keycode sym, FocusKey& out) {
  for (const KeyMeaning& m : table) {
    if (m.sym == sym) {
      out = m.key;
      return true;
    }
  }
  return false;
}

// The focus key of a key press; false for every other key. Keys held with
// Ctrl, Alt or the logo key belong to the desktop.
bool FocusKeyOf(const SDL_Keysym& k, FocusKey& out) {
  if ((k.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return false;
  if (k.sym == SDLK_TAB) {
    out = (k.mod & KMOD_SHIFT) != 0 ? FocusKey::kPrevious : FocusKey::kNext;
    return true;
  }
  return LookUp(kFocusKeys, k.sym, out) ||
         ((k.mod & KMOD_NUM) == 0 && LookUp(kKeypadArrows, k.sym, out));
}

}  // namespace

void SdlScreen::TakeKey(const SDL_KeyboardEvent& key) {
  if (key.keysym.sym == SDLK_F11) {
    if (key.repeat == 0) ToggleFullScreen();
    return;
  }
  FocusKey k{};
  if (FocusKeyOf(key.keysym, k)) OnKey(k, key.repeat != 0);
}

void SdlScreen::ToggleFullScreen() {
  // The desktop's own resolution: no change of video mode. The window
  // manager puts the window back as it was on the way out.
  switch (ToggleFullScreenByWindowManager(window_)) {
    case FullScreenRequest::kSent:
      return;
    case FullScreenRequest::kNoWindowManager:
      ToggleOwnFullScreen();
      return;
    case FullScreenRequest::kNotHere:
      break;
  }
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                    SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlScreen::ToggleOwnFullScreen() {
  if (own_full_screen_from_) {
    const WindowPlace& p = *own_full_screen_from_;
    SDL_SetWindowSize(window_, p.w, p.h);
    SDL_SetWindowPosition(window_, p.x, p.y);
    own_full_screen_from_.reset();
    return;
  }
  SDL_Rect screen{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0) return;
  WindowPlace from{};
  SDL_GetWindowPosition(window_, &from.x, &from.y);
  SDL_GetWindowSize(window_, &from.w, &from.h);
  own_full_screen_from_ = from;
  SDL_SetWindowPosition(window_, screen.x, screen.y);
  SDL_SetWindowSize(window_, screen.w, screen.h);
  SDL_RaiseWindow(window_);
}

}  // namespace cubenet
