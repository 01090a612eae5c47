#pragma once

#include <cstdint>
#include <memory>

#include "screen/scaling.h"
#include "screen/surface.h"

struct SDL_Window;

namespace cubenet {

// Puts the surface into an X11 window with plain X requests, a strip of rows
// at a time: no window-sized copy of the picture is kept on this side of the
// X connection, whatever the scale.
class X11Presenter {
 public:
  // Null unless the window is an X11 window with a 24-bit true- or
  // direct-colour visual of 32-bit pixels; the caller then presents some
  // other way.
  static std::unique_ptr<X11Presenter> For(SDL_Window* window);
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // Writes the surface rectangle r, scaled and placed as `at` says, into the
  // window of window_w x window_h pixels, and with `margins` paints the
  // window outside the surface in colour 0. `row` is scratch room of
  // kSurfaceWidth * at.scale values. Returns once the X server has taken it.
  void Present(const std::uint8_t* pixels, const PixelRect& r, const ScaledPlacement& at,
               int window_w, int window_h, bool margins, std::uint32_t* row);

 private:
  struct X;
  explicit X11Presenter(std::unique_ptr<X> x);
  std::unique_ptr<X> x_;
};

}  // namespace cubenet
