#pragma once

#include <functional>
#include <memory>

#include "hosts/host_screen.h"
#include "program/program.h"

namespace cubenet {

// What the program runs: the puzzle, the explorer, where the learner cuts
// the cube freely and watches it unfold, or the fold mode, where the learner
// lays six squares and folds them into a cube.
enum class Mode { kPuzzle, kExplorer, kFolding };

// The routine of a mode, from its set-up to its end.
Task<> RunMode(Program& p, Mode mode);

// The window's title in a mode, in UTF-8: the puzzle's name, and for the
// other modes what they do after it. The window system shows it in its own
// font.
const char* WindowTitleOf(Mode mode);

// One run of the program on a host's screen, which the host drives: Step
// runs it on until it must sleep, as HostScreen::Step, and returns how long
// the host may sleep (HostScreen::kForever: until the next event), or
// HostScreen::kEnded once the program has ended; status() then tells how:
// 0 when it ended (End, the eleventh answer, the window closed), 1 when the
// screen failed, after one line "cubenet: <reason>" on standard error.
class ProgramRun {
 public:
  // The routine that it runs: RunMode's for a mode, or a program's own.
  using Routine = Task<> (*)(Program&);

  ProgramRun(std::unique_ptr<HostScreen> screen, Mode mode);
  // A program that runs one routine and links no other mode's (the page's
  // puzzle, whose first frame comes sooner for it).
  ProgramRun(std::unique_ptr<HostScreen> screen, Routine routine);
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  int Step();
  int status() const { return status_; }
  HostScreen& screen() { return *screen_; }

 private:
  std::unique_ptr<HostScreen> screen_;
  Program program_;
  Task<> routine_;  // destroyed before the program and the screen
  int status_ = 0;
  bool ended_ = false;
};

// What a desktop host's main does: opens its screen with `open`, runs the
// mode on it to the end in the host's loop (Step, then the platform's wait
// for as long as it says) and takes the screen down. Returns the exit
// status as ProgramRun's; 1 too when the screen could not be opened, after
// its reason; when memory runs out, 1 after "cubenet: out of memory".
int RunProgram(const std::function<std::unique_ptr<HostScreen>()>& open, Mode mode = Mode::kPuzzle);

// Says "cubenet: <reason>" on standard error.
void ReportFailure(const char* reason);

}  // namespace cubenet
