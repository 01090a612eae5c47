/*
 * Runs the program through RunProgram on a fake host and checks the exit status together with what
 * was drawn or printed. The host lets the program draw until it waits without a time limit, has
 * the screen compared at that moment, then feeds a click on End so the run can finish. Another
 * test makes the host factory throw instead.
 */
#include "hosts/run.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "flow/explore.h"
#include "flow/puzzle.h"
#include "support/play.h"

namespace cubenet {
namespace {

// A host whose learner looks at the screen when the program first sleeps,
// and then clicks End.
class EndingHost final : public HostScreen {
 public:
  using Look = std::function<void(const Surface&)>;
  explicit EndingHost(Look look) : look_(std::move(look)) { OnWindowSize(640, 400); }

  void WaitForEvent(int timeout_ms) override {
    // A timed wait returns at once and queues nothing; only an endless one brings the look and the
    // click.
    if (timeout_ms != kForever) return;
    if (!looked_) look_(surface());
    looked_ = true;
    // A press, then its release, handed over one per TakeOneEvent call.
    presses_.assign({true, false});
  }
  std::int64_t ClockMilliseconds() override { return 5000; }

 private:
  bool TakeOneEvent() override {
    if (presses_.empty()) return false;
    OnButton(presses_.front(), testing::kEndButton.x, testing::kEndButton.y);
    presses_.pop_front();
    return true;
  }
  void PutBlock(const PixelTarget&, int, int) override {}
  bool ShowFrame(const Frame&) override { return true; }

  Look look_;
  bool looked_ = false;
  std::deque<bool> presses_;
};

// Runs the program in `mode` on the ending host and tells whether it ended
// well with `line` as the first instruction line shown.
bool ShowsFirst(std::string_view line, Mode mode) {
  Surface expected;
  expected.DrawText(8, 0, line, 1, 1, kTextLayerColour);
  // Starts false, so a run that never reaches an endless wait fails.
  bool same = false;
  const int status = RunProgram(
      [&] {
        return std::make_unique<EndingHost>([&](const Surface& s) {
          same = true;
          for (int y = 0; y < 16; ++y) {
            // Compares 16 full rows, so a stray pixel beside the text fails too.
            for (int x = 0; x < kSurfaceWidth; ++x) same = same && s.At(x, y) == expected.At(x, y);
          }
        });
      },
      mode);
  return status == 0 && same;
}

TEST(RunProgram, RunsThePuzzleUnlessTheExplorerIsAskedFor) {
  EXPECT_TRUE(ShowsFirst(kFirstInstruction, Mode::kPuzzle));
  EXPECT_TRUE(ShowsFirst(kExploreFirstInstruction, Mode::kExplorer));
  // Shows that the comparison can tell the two lines apart.
  EXPECT_FALSE(ShowsFirst(kExploreFirstInstruction, Mode::kPuzzle));
}

TEST(RunProgram, EndsWithOneWhenTheScreenCannotBeOpened) {
  ::testing::internal::CaptureStderr();
  const int status = RunProgram(
      []() -> std::unique_ptr<HostScreen> { throw std::runtime_error("cannot open the window"); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cubenet: cannot open the window\n");
}

}  // namespace
}  // namespace cubenet
