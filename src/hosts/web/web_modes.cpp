// The page's program of every mode: the puzzle, the explorer and the fold
// mode.
#include "hosts/run.h"
#include "hosts/web/web_screen.h"

namespace cubenet {

std::unique_ptr<ProgramRun> StartRun(std::unique_ptr<HostScreen> screen, int mode) {
  return std::make_unique<ProgramRun>(std::move(screen), mode == 1   ? Mode::kExplorer
                                                         : mode == 2 ? Mode::kFolding
                                                                     : Mode::kPuzzle);
}

}  // namespace cubenet
