#pragma once

#include <cstdint>
#include <vector>

#include "hosts/host_screen.h"
#include "screen/scaling.h"

namespace cubenet {

// The browser host: the surface shown on the page's canvas at the largest
// size in device pixels that fits the viewport (or the largest whole
// multiple, with ?scale=whole), centred;
// the pointer taken from the page's pointer events, and the keys of the
// keyboard focus from its key events. The rules of events and presenting
// are HostScreen's; the page drives the program, calling it at its events
// and when a wait's time is up.
class WebScreen final : public HostScreen {
 public:
  WebScreen();

  // One input event as the page queues it: a kind and two numbers.
  struct Event {
    int kind = 0, x = 0, y = 0;
  };

 private:
  bool TakeOneEvent() override;
  void WaitForEvent(int timeout_ms) override;
  std::int64_t ClockMilliseconds() override;
  bool PresentFrame(const Frame& frame) override;

  // Shows the outline and a finger's loupe on the page's overlay, or clears
  // it, when it is not as the overlay last showed it.
  void ShowOverlay(const Frame& frame);
  // Puts the window pixels that show surface rectangle r on the page's
  // canvas, for a placement between whole scales, a band of rows at a time.
  void PutScaled(const PixelRect& r, const ScaledPlacement& at);

  // What the overlay last showed.
  struct Shown {
    bool shown = false;
    int position = 0;
    ScaledPlacement at;
    bool loupe = false;
  };
  Shown overlay_shown_;
  PixelLut lut_{};
  LoupeInks inks_{};
  std::vector<std::uint32_t> loupe_;  // the loupe's pixels on their way to the overlay
  std::vector<std::uint32_t> rgba_;   // the surface as last presented, in the canvas's pixels
  PictureScaler scaler_;
  std::vector<std::uint32_t> band_;  // window pixels on their way to the page
};

}  // namespace cubenet
