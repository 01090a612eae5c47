#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/focus.h"
#include "screen/scaling.h"
#include "screen/screen.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_KeyboardEvent;
union SDL_Event;

namespace cubenet {

// The window host: one SDL window that shows the surface scaled by a whole
// factor, presented through the window framebuffer without a GPU context.
class SdlScreen final : public Screen {
 public:
  // Opens the window; throws std::runtime_error with SDL's reason when it
  // cannot.
  SdlScreen();
  ~SdlScreen() override;

  int ButtonDown() override { return button_; }
  int PointerX() override;
  int PointerY() override;
  int ClockSeconds() override;
  void ServiceEvents() override;
  void ServiceEventsWhileWaiting() override;
  void Pause() override;

 private:
  // Opens the window, after SDL's video has started.
  void OpenWindow();
  // Takes in one event; true when it was a press or release of the button.
  bool TakeEvent(const SDL_Event& e);
  // Takes in pending events up to and including the next button event, so
  // the click loop sees every press and every release. True when any came.
  bool TakePending();
  void PresentIfChanged(bool waiting);
  void Present();
  void Layout(int window_w, int window_h);

  // Keyboard play and full screen (sdl_keyboard.cpp). A key that activates
  // the focused target queues a press and a release of the button at its
  // activation point; TakeFed hands them to the pointer state one a call,
  // ahead of the window's events. True when a key queued them.
  bool TakeKey(const SDL_KeyboardEvent& key);
  bool TakeFed();
  // Draws the outline over the presented window surface, when it is shown;
  // returns the window rectangle it covers (empty when hidden).
  PixelRect DrawOutline(SDL_Surface* ws) const;
  void ToggleFullScreen();
  // Full screen where no window manager runs: the window itself moved and
  // sized to cover the screen, and back.
  void ToggleOwnFullScreen();

  SDL_Window* window_ = nullptr;
  int scale_ = 1;
  int origin_x_ = 0, origin_y_ = 0;
  bool whole_window_stale_ = true;
  std::uint64_t last_present_ms_ = 0;
  int button_ = 0;
  int window_x_ = -1, window_y_ = -1;
  std::uint32_t lut_format_ = 0;
  PixelLut lut_{};
  std::vector<std::uint32_t> row_;
  // The focus, the clicks its keys queue, and where the outline was.
  KeyboardInput keys_;
  bool pausing_ = false;
  // Where the window was before ToggleOwnFullScreen covered the screen.
  struct WindowPlace {
    int x, y, w, h;
  };
  std::optional<WindowPlace> own_full_screen_from_;
#if CUBENET_TIMESTAMPS
  long long last_present_ns_ = 0;
  bool frame_stamped_ = false;
#endif
};

}  // namespace cubenet
