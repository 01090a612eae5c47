#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "hosts/command_line.h"
#include "hosts/host_screen.h"

namespace cubenet {

// The program's arguments as Windows hands them to wmain, in UTF-8, without
// the program's name.
std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv);
// What a command line that runs nothing asks for, told in a box (a program
// started from Explorer has no console): the usage for --help, the version
// for --version, a usage error in Japanese and English with the usage.
// Returns the exit status: 0, or 2 for a usage error.
int AnswerInABox(const CommandLine& command_line, const char* version);

struct Win32WindowParts;

// The Windows host: one window that shows the surface scaled by a whole
// factor, centred on black, painted with GDI from an 8-bit DIB of the
// surface and its palette. The rules of events and presenting are
// HostScreen's; here are Windows' messages, keys and painting. Only this
// host's source file includes windows.h; here the window's handles are kept
// as untyped pointers.
class Win32Screen final : public HostScreen {
 public:
  // Opens the window; throws std::runtime_error with Windows' reason when it
  // cannot.
  Win32Screen();
  ~Win32Screen() override;

 private:
  friend struct Win32WindowProcedure;

  // Dispatches one pending message; its window procedure reports what it
  // says.
  bool TakeOneEvent() override;
  // Sleeps until a message arrives or the time passes.
  void WaitForEvent(int timeout_ms) override;
  std::int64_t NowMs() override;
  bool PresentFrame(const Frame& frame) override;
  void FirstFrameShown() override;

  // Keyboard play and full screen: a key press (`repeat` for the keyboard's
  // auto-repeat).
  void Key(unsigned virtual_key, bool repeat);
  void ToggleFullScreen();

  // All of the window: the margins, the surface and the overlay, leaving
  // what is to present as it was.
  void PaintWhole(void* dc);
  void PaintRows(void* dc, const PixelRect& r, const ScaledPlacement& at);
  static void PaintOverlay(void* dc, std::span<const OutlineBox> overlay);

  void* instance_ = nullptr;
  void* window_ = nullptr;
  // The DIB's header and colours, the icons, where the window was before
  // full screen.
  std::unique_ptr<Win32WindowParts> parts_;
  bool full_screen_ = false;
  int full_screen_refits_ = 0;
};

}  // namespace cubenet
