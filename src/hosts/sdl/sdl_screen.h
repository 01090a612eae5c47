#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "hosts/host_screen.h"
#include "screen/scaling.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_KeyboardEvent;
union SDL_Event;

namespace cubenet {

// The window host: one SDL window that shows the surface at the largest size
// that fits it (or the largest whole multiple), presented through the window
// framebuffer without a GPU context.
// The rules of events and presenting are HostScreen's; here are SDL's
// events, keys and framebuffer.
class SdlScreen final : public HostScreen {
 public:
  // Opens the window; throws std::runtime_error with SDL's reason when it
  // cannot. With `whole_scales`, the picture takes whole multiples only.
  explicit SdlScreen(bool whole_scales = false, const char* title = "cubenet");
  // How long the window may stay one that cannot be drawn on before the
  // program gives up.
  static constexpr int kGiveUpMs = 30000;
  ~SdlScreen() override;

 private:
  bool TakeOneEvent() override;
  void WaitForEvent(int timeout_ms) override;
  std::int64_t ClockMilliseconds() override;
  PixelTarget BeginFrame(bool whole) override;
  void PutBlock(const PixelTarget& block, int x, int y) override;
  bool ShowFrame(const Frame& frame) override;
  void FirstFrameShown() override;

  // Opens the window, after SDL's video has started.
  void OpenWindow(const char* title);
  void TakeEvent(const SDL_Event& e);

  // Keyboard play and full screen (sdl_keyboard.cpp).
  void TakeKey(const SDL_KeyboardEvent& key);
  // The touch's reach, 7 mm on the window's display.
  void TakeTouchReach();
  void ToggleFullScreen();
  // Full screen where no window manager runs: the window itself moved and
  // sized to cover the screen, and back.
  void ToggleOwnFullScreen();

  SDL_Window* window_ = nullptr;
  // The event that a wait took from SDL's queue, to be taken in next.
  std::unique_ptr<SDL_Event> waited_;
  bool has_waited_ = false;
  // The window framebuffer of the frame being made, and its pixel format;
  // whether it is locked.
  SDL_Surface* frame_surface_ = nullptr;
  std::uint32_t surface_format_ = 0;
  bool locked_ = false;
  // Since when the window cannot be drawn on, while it cannot.
  std::optional<std::int64_t> failing_since_;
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
