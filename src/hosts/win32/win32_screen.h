#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "hosts/command_line.h"
#include "hosts/host_screen.h"
#include "screen/scaling.h"

namespace cubenet {

// The program's arguments as Windows hands them to wmain, in UTF-8, without
// the program's name.
std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv);
// What a command line that runs nothing asks for, told in a box (a program
// started from Explorer has no console): CommandLineBoxText's, an error's
// with the error icon. Returns the exit status: 0, or 2 for a usage error.
int AnswerInABox(const CommandLine& command_line, const char* version);

// The client area's size that WM_SIZE tells in its LPARAM: two unsigned
// 16-bit words.
struct WindowSize {
  int width, height;
};
WindowSize ClientSizeOf(std::intptr_t lparam);

struct Win32WindowParts;

// The Windows host: one window that shows the surface at the largest size
// that fits it (or the largest whole multiple), centred on black, painted
// with GDI from the blocks of 32-bit window pixels that HostScreen makes.
// The rules of events and presenting are HostScreen's; here are Windows'
// messages, keys and painting. Only this host's source file includes
// windows.h; here the window's handles are kept as untyped pointers.
class Win32Screen final : public HostScreen {
 public:
  // Opens the window; throws std::runtime_error with Windows' reason when it
  // cannot. With `whole_scales`, the picture takes whole multiples only.
  // `title`: the window's, in UTF-8.
  explicit Win32Screen(bool whole_scales = false, const char* title = "cubenet");
  ~Win32Screen() override;

 private:
  friend struct Win32WindowProcedure;

  // Dispatches one pending message; its window procedure reports what it
  // says.
  bool TakeOneEvent() override;
  // Sleeps until a message arrives or the time passes.
  void WaitForEvent(int timeout_ms) override;
  std::int64_t ClockMilliseconds() override;
  PixelTarget BeginFrame(bool whole) override;
  void PutBlock(const PixelTarget& block, int x, int y) override;
  bool ShowFrame(const Frame& frame) override;
  void FirstFrameShown() override;

  // Keyboard play and full screen: a key press (`repeat` for the keyboard's
  // auto-repeat).
  void Key(unsigned virtual_key, bool repeat);
  void ToggleFullScreen();

  // Paints the whole window on `dc`, BeginPaint's, when Windows asks.
  void Paint(void* dc);

  void* instance_ = nullptr;
  void* window_ = nullptr;
  // The DIB's header, the icons, where the window was before full screen.
  std::unique_ptr<Win32WindowParts> parts_;
  // The device context that the frame being made goes to, and whether it
  // is BeginPaint's.
  void* frame_dc_ = nullptr;
  bool painting_ = false;
  bool full_screen_ = false;
  int full_screen_refits_ = 0;
#if CUBENET_TIMESTAMPS
  bool frame_stamped_ = false;
#endif
};

}  // namespace cubenet
