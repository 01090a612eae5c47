// The page's program of the puzzle alone: what its first frame waits for.
#include "flow/puzzle.h"
#include "hosts/run.h"
#include "hosts/web/web_screen.h"

namespace cubenet {

std::unique_ptr<ProgramRun> StartRun(std::unique_ptr<HostScreen> screen, int) {
  return std::make_unique<ProgramRun>(std::move(screen), &RunPuzzle);
}

}  // namespace cubenet
