#pragma once

#include <cstdint>
#include <vector>

#include "hosts/focus.h"
#include "screen/scaling.h"
#include "screen/screen.h"

namespace cubenet {

// The browser host: the surface shown on the page's canvas, scaled by the
// largest whole factor of device pixels that fits the viewport and centred;
// the pointer taken from the page's pointer events, and the keys of the
// keyboard focus from its key events. Its waits suspend the
// program (the build's ASYNCIFY) until the page has an event for it.
class WebScreen final : public Screen {
 public:
  WebScreen();

  int ButtonDown() override { return button_; }
  int PointerX() override { return SurfacePointAt(placement_, viewport_x_, viewport_y_).x; }
  int PointerY() override { return SurfacePointAt(placement_, viewport_x_, viewport_y_).y; }
  int ClockSeconds() override;
  void ServiceEvents() override;
  void ServiceEventsWhileWaiting() override;
  void Pause() override;

  // One input event as the page queues it: a kind and two numbers.
  struct Event {
    int kind = 0, x = 0, y = 0;
  };

 private:
  // Takes in one event; true when it was a press or release of the button.
  bool TakeEvent(const Event& e);
  // Takes in queued events up to and including the next button event, so
  // the click loop sees every press and every release. True when any came.
  bool TakePending();
  void Present();
  // A key of the keyboard focus; true when it queued a click.
  bool TakeKey(FocusKey key, bool repeat);
  // Hands a queued press or release of a key's click to the pointer state,
  // ahead of the page's events; true when there was one.
  bool TakeFed();
  void HideFocus();
  // Shows the outline on the page's overlay, or clears it.
  void ShowFocus();

  ScaledPlacement placement_;
  // The focus and the clicks its keys queue.
  KeyboardInput keys_;
  bool pausing_ = false;
  int button_ = 0;
  int viewport_x_ = -1, viewport_y_ = -1;
  PixelLut lut_{};
  std::vector<std::uint32_t> rgba_;  // the surface as the canvas's pixels
};

}  // namespace cubenet
