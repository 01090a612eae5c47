#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "screen/coroutine.h"
#include "screen/palette.h"
#include "screen/random.h"
#include "screen/surface.h"
#include "screen/targets.h"
#include "screen/task.h"

namespace cubenet {

// Thrown by EndProgram (and by a host when its window is closed); the host
// catches it, takes the window down and exits with status 0.
struct ProgramEnded {};

// Real-time length of the program's pauses: the wrong-answer message and the
// rings after a right answer each stand this long.
inline constexpr int kPauseMilliseconds = 1500;

// The screen and pointer services that the puzzle logic talks to. Drawing
// goes to the surface; a host supplies the window, pointer and clock.
class Screen {
 public:
  virtual ~Screen() = default;
  Screen() = default;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Surface& surface() { return surface_; }
  const Surface& surface() const { return surface_; }

  // Text layer and surface all background.
  void ClearScreen() { surface_.Clear(0); }
  // Writes text on the text layer from cell (column, row); a cell is 8 x 16
  // pixels and a full-width character takes two columns.
  void PrintAt(int column, int row, std::string_view text) {
    surface_.DrawText(column * 8, row * 16, text, 1, 1, kTextLayerColour);
  }
  void DrawLine(int x1, int y1, int x2, int y2, int colour) {
    surface_.DrawLine(x1, y1, x2, y2, colour);
  }
  void FillBox(int x1, int y1, int x2, int y2, int colour) {
    surface_.FillBox(x1, y1, x2, y2, colour);
  }
  void DrawCircle(int x, int y, int radius, int colour) {
    surface_.DrawCircle(x, y, radius, colour);
  }
  void Paint(int x, int y, int paint_colour, int border_colour) {
    surface_.Paint(x, y, paint_colour, border_colour);
  }
  void DrawText(int x, int y, std::string_view text, int x_mag, int y_mag, int colour) {
    surface_.DrawText(x, y, text, x_mag, y_mag, colour);
  }

  // Non-zero while the pointer button is held, as of the latest event taken
  // in; the pointer position in surface pixels (-1 when off the surface).
  virtual int ButtonDown() = 0;
  virtual int PointerX() = 0;
  virtual int PointerY() = 0;

  // Whole seconds of a monotonic clock.
  virtual int ClockSeconds() = 0;

  virtual void SeedRandom(int seed) { random_.Seed(seed); }
  virtual float Random() { return random_.Next(); }

  // Handles pending window events and returns at once.
  virtual void ServiceEvents() = 0;

  // The waits of the program, each co_awaited by a routine that is a Task
  // (screen/task.h):
  //   co_await ServiceEventsWhileWaiting(): one pass of a wait for the
  //     pointer; events are serviced, and the host may sleep until the next
  //     one instead of spinning.
  //   co_await Pause(): stands still for kPauseMilliseconds while events
  //     keep being serviced.
  //   co_await WaitForInput(milliseconds): services events for up to
  //     `milliseconds` (0 or less: only what is pending), with what has
  //     been drawn shown; true as soon as the pointer's button has been
  //     pressed or released, false when the time has run out. An animation
  //     waits so between its frames, so that a click ends it at once.
  enum class WaitKind { kPointer, kPause, kInput };
  struct [[nodiscard]] Wait {
    Screen& screen;
    WaitKind kind;
    int milliseconds = 0;
    bool input = false;  // for kInput: a press or release ended it

    bool await_ready() { return screen.WaitAtOnce(*this); }
    void await_suspend(coro::coroutine_handle<> waiting) { screen.WaitLater(*this, waiting); }
    bool await_resume() const noexcept { return input; }
  };
  Wait ServiceEventsWhileWaiting() { return {*this, WaitKind::kPointer}; }
  Wait Pause() { return {*this, WaitKind::kPause, kPauseMilliseconds}; }
  Wait WaitForInput(int milliseconds) { return {*this, WaitKind::kInput, milliseconds}; }

  // Milliseconds of a monotonic clock, for animations: differences are
  // elapsed time. Each screen has its own (the browser's build would carry
  // the standard library's error messages and printf for a steady clock
  // here that it never reads).
  virtual std::int64_t ClockMilliseconds() = 0;

  // Ends the program; never returns.
  [[noreturn]] void EndProgram() { throw ProgramEnded{}; }

  // What can be clicked, for a host's keyboard focus and a finger's aim: a
  // mode whose targets are not the cube's markers, OK and End says which at
  // its start. The tables must outlive the program. Until then, or with no
  // areas, the cube's. A host takes the focus to the first target.
  virtual void UseTargets(const Targets& targets) { targets_ = targets; }
  const Targets& targets() const { return targets_; }

 protected:
  // A screen that can do a wait there and then (the tests' scripted screen)
  // does it in WaitAtOnce, sets its result and returns true. Otherwise
  // WaitAtOnce returns false, the routine that waits is suspended, and
  // WaitLater hands it over: the screen resumes `waiting` when the wait is
  // over, with `wait.input` set (the Wait lives until then).
  virtual bool WaitAtOnce(Wait& wait) = 0;
  virtual void WaitLater(Wait& wait, coro::coroutine_handle<> waiting) = 0;

 private:
  Surface surface_;
  RandomSequence random_;
  Targets targets_;
};

// Does one of the screen's waits there and then, on a screen that does every
// wait at once (the scripted screen), and returns its result.
inline bool RunAtOnce(Screen::Wait wait) {
  if (!wait.await_ready()) throw std::logic_error("a wait on a screen that cannot wait at once");
  return wait.await_resume();
}

}  // namespace cubenet
