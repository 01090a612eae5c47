#include "hosts/run.h"

#include <cstdio>
#include <exception>

#include "flow/explore.h"
#include "flow/puzzle.h"
#include "hosts/out_of_memory.h"

namespace cubenet {

int RunProgram(const std::function<std::unique_ptr<Screen>()>& open, Mode mode) {
  EndWhenOutOfMemory();
  try {
    const std::unique_ptr<Screen> screen = open();
    Program program(*screen);
    try {
      if (mode == Mode::kExplorer) {
        RunExplorer(program);
      } else {
        RunPuzzle(program);
      }
    } catch (const ProgramEnded&) {
    }
  } catch (const std::exception& e) {
    // Put out without printf, which the browser's build would carry for
    // this line alone.
    std::fputs("cubenet: ", stderr);
    std::fputs(e.what(), stderr);
    std::fputc('\n', stderr);
    return 1;
  }
  return 0;
}

}  // namespace cubenet
