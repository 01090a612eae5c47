#pragma once

#include <functional>
#include <memory>

#include "screen/screen.h"

namespace cubenet {

// What every host's main does: opens its screen with `open`, runs the puzzle
// on it to the end and takes the screen down. Returns the exit status: 0 when
// the program ended (End, the eleventh answer, the window closed); 1 when the
// screen could not be opened or failed, after one line "cubenet: <reason>" on
// standard error.
int RunProgram(const std::function<std::unique_ptr<Screen>()>& open);

}  // namespace cubenet
