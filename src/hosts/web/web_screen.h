#pragma once

#include <cstdint>
#include <memory>

#include "hosts/host_screen.h"

namespace cubenet {

// The browser host: the window pixels that HostScreen makes, put on the
// page's canvas, which covers the viewport in device pixels: the picture at
// the largest size that fits (or the largest whole multiple, with
// ?scale=whole), centred;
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
  void PutBlock(const PixelTarget& block, int x, int y) override;
  bool ShowFrame(const Frame& frame) override;

  // What the page last heard of the focus: shown, and where.
  bool focus_told_ = false;
  int focus_told_at_ = -1;
  int focus_told_last_ = -1;
};

class ProgramRun;

// The run of `mode` (0 the puzzle, 1 the explorer, 2 the fold mode) on the
// page's screen. The page has two programs: the puzzle's (web_puzzle.cpp),
// which links no other mode and so comes sooner, and one of every mode
// (web_modes.cpp), which the page loads for the others.
std::unique_ptr<ProgramRun> StartRun(std::unique_ptr<HostScreen> screen, int mode);

}  // namespace cubenet
