/*
 * Checks which program a run starts by comparing the top 16 pixel rows of its screen, at the first
 * wait, with an instruction line drawn separately; a scripted End click then finishes the run.
 */
#include "hosts/run.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>

#include "flow/explore.h"
#include "flow/puzzle.h"
#include "screen/scripted_screen.h"
#include "support/play.h"

namespace cubenet {
namespace {

// Runs the shared run on a scripted screen that clicks End at once, and
// tells whether the first instruction line it showed was `line`.
bool ShowsFirst(std::string_view line, const std::function<int(ScriptedScreen::Hook)>& run) {
  Surface expected;
  expected.DrawText(8, 0, line, 1, 1, kTextLayerColour);
  bool same = true;
  const int status = run([&](ScriptedScreen& s) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < kSurfaceWidth; ++x)
        same = same && s.surface().At(x, y) == expected.At(x, y);
    }
  });
  return status == 0 && same;
}

// The hook is queued before the End click, so it sees the screen while the run is still going. The
// returned factory holds its own copy of the hook, because it is called after this function has
// returned.
std::function<std::unique_ptr<Screen>()> EndingScreen(ScriptedScreen::Hook on_first_wait) {
  return [on_first_wait] {
    auto s = std::make_unique<ScriptedScreen>();
    s->Then(on_first_wait);
    testing::Click(*s, testing::kEndButton);
    return s;
  };
}

TEST(RunProgram, RunsThePuzzleUnlessTheExplorerIsAskedFor) {
  // No mode is passed here, so this pins the default to the puzzle.
  EXPECT_TRUE(ShowsFirst(kFirstInstruction,
                         [](ScriptedScreen::Hook h) { return RunProgram(EndingScreen(h)); }));
  EXPECT_TRUE(ShowsFirst(kFirstInstruction, [](ScriptedScreen::Hook h) {
    return RunProgram(EndingScreen(h), Mode::kPuzzle);
  }));
  EXPECT_TRUE(ShowsFirst(kExploreFirstInstruction, [](ScriptedScreen::Hook h) {
    return RunProgram(EndingScreen(h), Mode::kExplorer);
  }));
}

}  // namespace
}  // namespace cubenet
