#include "hosts/run.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "flow/explore.h"
#include "flow/folding.h"
#include "flow/puzzle.h"
#include "hosts/out_of_memory.h"

namespace cubenet {

Task<> RunMode(Program& p, Mode mode) {
  if (mode == Mode::kExplorer) return RunExplorer(p);
  if (mode == Mode::kFolding) return RunFolding(p);
  return RunPuzzle(p);
}

const char* WindowTitleOf(Mode mode) {
  // In escapes, as the program's own glyphs need not hold them: 「立方体の
  // 展開図」, then " \u2014 " and 「自由に切って開く」 or 「組み立てて調べる」.
  switch (mode) {
    case Mode::kExplorer:
      return "\u7acb\u65b9\u4f53\u306e\u5c55\u958b\u56f3 \u2014 "
             "\u81ea\u7531\u306b\u5207\u3063\u3066\u958b\u304f";
    case Mode::kFolding:
      return "\u7acb\u65b9\u4f53\u306e\u5c55\u958b\u56f3 \u2014 "
             "\u7d44\u307f\u7acb\u3066\u3066\u8abf\u3079\u308b";
    case Mode::kPuzzle:
      break;
  }
  return "\u7acb\u65b9\u4f53\u306e\u5c55\u958b\u56f3";
}

void ReportFailure(const char* reason) {
  // Put out without printf, which the browser's build would carry for
  // this line alone.
  std::fputs("cubenet: ", stderr);
  std::fputs(reason, stderr);
  std::fputc('\n', stderr);
}

ProgramRun::ProgramRun(std::unique_ptr<HostScreen> screen, Mode mode)
    : screen_(std::move(screen)), program_(*screen_), routine_(RunMode(program_, mode)) {}

ProgramRun::ProgramRun(std::unique_ptr<HostScreen> screen, Routine routine)
    : screen_(std::move(screen)), program_(*screen_), routine_(routine(program_)) {}

int ProgramRun::Step() {
  if (ended_) return HostScreen::kEnded;
  try {
    const int sleep = screen_->Step(routine_);
    if (sleep != HostScreen::kEnded) return sleep;
  } catch (const ProgramEnded&) {
  } catch (const std::exception& e) {
    ReportFailure(e.what());
    status_ = 1;
  }
  // Whatever ended it, the routine goes now, with all it waited on.
  routine_ = {};
  ended_ = true;
  return HostScreen::kEnded;
}

int RunProgram(const std::function<std::unique_ptr<HostScreen>()>& open, Mode mode) {
  EndWhenOutOfMemory();
  try {
    ProgramRun run(open(), mode);
    for (int sleep = run.Step(); sleep != HostScreen::kEnded; sleep = run.Step()) {
      run.screen().WaitForEvent(sleep);
    }
    return run.status();
  } catch (const std::exception& e) {
    ReportFailure(e.what());
    return 1;
  }
}

}  // namespace cubenet
