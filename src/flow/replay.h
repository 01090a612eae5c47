#pragma once

// Watching a fold again, at the learner's own pace: after a fold a mode
// shows 「もう一度見る」 below the cube; clicked, the fold plays again from
// its first step, and a slider along the bottom of the screen steps through
// it backwards and forwards, dragged by the mouse or a finger, clicked, or
// moved by ← and → from the keyboard focus. 「もどる」 goes back to the
// result. Each mode draws its own steps; the replay knows only how many
// there are.

#include <functional>
#include <string_view>

#include "program/program.h"
#include "screen/surface.h"
#include "screen/targets.h"

namespace cubenet {

inline constexpr std::string_view kAgainLabel = "もう一度見る";
inline constexpr std::string_view kBackLabel = "もどる";

// The button below the cube that starts the replay, corners included: a
// click hits it strictly inside.
inline constexpr PixelRect kAgainBox{8, 244, 112, 266};
void DrawAgainButton(Screen& s);

// The slider's band at the bottom of the screen, from this row down: the
// fold keeps above it while it is replayed. In it, 「もどる」, a step back,
// the track with its knob, a step on.
inline constexpr int kSliderTop = 364;
inline constexpr PixelRect kBackBox{8, 368, 80, 392};
inline constexpr PixelRect kStepBackBox{96, 368, 124, 392};
inline constexpr PixelRect kTrackBox{136, 368, 588, 392};
inline constexpr PixelRect kStepOnBox{600, 368, 628, 392};
// The knob's middle runs from x 144 (the first step) to x 580 (the last).
inline constexpr int kKnobFirstX = 144, kKnobLastX = 580;

// The slider with step `step` of `last` shown, the band cleared first.
void DrawSlider(Screen& s, int step, int last);
// The step that the pointer's x on the track stands for: the one whose
// knob stands nearest, the first of two as near.
int StepAt(int x, int last);
// Where the knob's middle stands for `step`.
int KnobX(int step, int last);

// What can be clicked in the replay: the track (a slider: ← and → click
// the steps back and on, a finger drags it), the step back, the step on,
// 「もどる」, End, in this focus order.
const Targets& ReplayTargets();

// The replay of steps 0 to `last`, each drawn by `draw` (the slider is
// drawn over it): it plays from step 0 at the fold's pace until it reaches
// the last or the learner takes over; then it waits for the learner. The
// routine returns at 「もどる」; End ends the program.
Task<> WatchAgain(Program& p, int last, const std::function<void(int)>& draw);

}  // namespace cubenet
