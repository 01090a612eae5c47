#pragma once

#include <cstdint>
#include <memory>

#include "hosts/focus.h"
#include "screen/screen.h"

namespace cubenet {

struct Win32WindowParts;

// The Windows host: one window that shows the surface scaled by a whole
// factor, centred on black, painted with GDI from an 8-bit DIB of the
// surface and its palette. Only this host's source file includes windows.h;
// here the window's handles are kept as untyped pointers.
class Win32Screen final : public Screen {
 public:
  // Opens the window; throws std::runtime_error with Windows' reason when it
  // cannot.
  Win32Screen();
  ~Win32Screen() override;

  int ButtonDown() override { return button_; }
  int PointerX() override;
  int PointerY() override;
  int ClockSeconds() override;
  void ServiceEvents() override;
  void ServiceEventsWhileWaiting() override;
  void Pause() override;

 private:
  friend struct Win32WindowProcedure;

  // Pointer input as the window procedure takes it in, in window client
  // pixels.
  void Move(int window_x, int window_y);
  void Button(bool down, int window_x, int window_y);

  // Keyboard play and full screen. A key that activates the focused target
  // queues a press and a release of the button at its activation point;
  // TakeFed hands them to the pointer state one a call, ahead of the
  // window's messages. Key takes a key press (`repeat` for the keyboard's
  // auto-repeat) and returns true when it queued a click.
  bool Key(unsigned virtual_key, bool repeat);
  bool TakeFed();
  // Draws the outline over the picture in the window when it is shown.
  void DrawOutline(void* dc) const;
  void ToggleFullScreen();

  // Dispatches pending messages up to and including the next button event,
  // so the click loop sees every press and every release; throws
  // ProgramEnded once the window has been asked to close. True when any
  // message came.
  bool TakePending();
  // Sleeps until a message arrives or `milliseconds` pass (negative: no
  // limit).
  void WaitForMessage(long long milliseconds);
  void PresentIfChanged(bool waiting);
  // Paints the dirty part of the surface, or all of it and the margins.
  void Present();
  // All of it and the margins, on a device context that reaches the whole
  // window: nothing is left to present.
  void PaintAll(void* dc);
  // All of it and the margins, leaving what is to present as it was.
  void PaintWhole(void* dc);
  void PaintRows(void* dc, const PixelRect& r);
  void Layout(int client_w, int client_h);
  bool PointerOnSurface() const;

  void* instance_ = nullptr;
  void* window_ = nullptr;
  void* big_icon_ = nullptr;
  void* small_icon_ = nullptr;
  std::unique_ptr<Win32WindowParts> parts_;  // the DIB's header and colours, and more
  int client_w_ = 0, client_h_ = 0;
  int scale_ = 1;
  int origin_x_ = 0, origin_y_ = 0;
  bool whole_window_stale_ = true;
  std::uint64_t last_present_ms_ = 0;
  int button_ = 0;
  int window_x_ = -1, window_y_ = -1;
  bool button_event_ = false;  // a press or release came in this dispatch
  bool close_asked_ = false;   // the window was asked to close
  // The focus, the clicks its keys queue, and where the outline was.
  KeyboardInput keys_;
  bool pausing_ = false;
  bool full_screen_ = false;
  int full_screen_refits_ = 0;
#if CUBENET_TIMESTAMPS
  bool frame_stamped_ = false;
#endif
};

}  // namespace cubenet
