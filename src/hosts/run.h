#pragma once

#include <functional>
#include <memory>

#include "screen/screen.h"

namespace cubenet {

// What the program runs: the puzzle, or the explorer, where the learner
// cuts the cube freely and watches it unfold.
enum class Mode { kPuzzle, kExplorer };

// What every host's main does: opens its screen with `open`, runs the puzzle
// (or the explorer) on it to the end and takes the screen down. Returns the
// exit status: 0 when the program ended (End, the eleventh answer, the
// window closed); 1 when the screen could not be opened or failed, after one
// line "cubenet: <reason>" on standard error; when memory runs out, 1 after
// "cubenet: out of memory".
int RunProgram(const std::function<std::unique_ptr<Screen>()>& open, Mode mode = Mode::kPuzzle);

}  // namespace cubenet
