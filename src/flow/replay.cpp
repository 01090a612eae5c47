#include "flow/replay.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "cube/cube.h"
#include "flow/cube_view.h"
#include "unfold/unfold.h"

namespace cubenet {

namespace {

// The click loop's order: End, 「もどる」, the step back, the track, the step
// on; the focus starts on the track.
constexpr int kEndArea = 0, kBackArea = 1, kStepBackArea = 2, kTrackArea = 3, kStepOnArea = 4;

constexpr Target Inside(const PixelRect& r) { return {r.x1, r.x2, r.y1, r.y2}; }

constexpr std::array<Target, 5> kAreas = [] {
  std::array<Target, 5> out{};
  out[kEndArea] = Inside(kEndBox);
  out[kEndArea].inside_only = true;
  out[kBackArea] = Inside(kBackBox);
  out[kStepBackArea] = Inside(kStepBackBox);
  out[kTrackArea] = Inside(kTrackBox);
  out[kTrackArea].drag = true;
  out[kTrackArea].back = kStepBackArea;
  out[kTrackArea].on = kStepOnArea;
  out[kStepOnArea] = Inside(kStepOnBox);
  return out;
}();

constexpr std::array<int, 5> kOrder = {kTrackArea, kStepBackArea, kStepOnArea, kBackArea, kEndArea};

void DrawButton(Screen& s, const PixelRect& box) {
  s.FillBox(box.x1, box.y1, box.x2, box.y2, kButtonColour);
}

// A filled triangle in the middle of a step's box, pointing left or right.
void DrawArrow(Screen& s, const PixelRect& box, bool right) {
  const int cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
  const int tip = right ? cx + 6 : cx - 6, base = right ? cx - 5 : cx + 5;
  FillQuad(s, {{{base, cy - 7}, {tip, cy}, {tip, cy}, {base, cy + 7}}}, 0);
}

}  // namespace

void DrawAgainButton(Screen& s) {
  DrawButton(s, kAgainBox);
  s.DrawText(kAgainBox.x1 + 4, kAgainBox.y1 + 3, kAgainLabel, 1, 1, 0);
}

int KnobX(int step, int last) {
  if (last <= 0) return kKnobFirstX;
  return kKnobFirstX + (std::clamp(step, 0, last) * (kKnobLastX - kKnobFirstX) + last / 2) / last;
}

int StepAt(int x, int last) {
  int best = 0;
  for (int k = 1; k <= last; ++k) {
    if (std::abs(KnobX(k, last) - x) < std::abs(KnobX(best, last) - x)) best = k;
  }
  return best;
}

void DrawSlider(Screen& s, int step, int last) {
  s.FillBox(0, kSliderTop, kSurfaceWidth - 1, kSurfaceHeight - 1, 0);
  DrawButton(s, kBackBox);
  s.DrawText(kBackBox.x1 + 12, kBackBox.y1 + 4, kBackLabel, 1, 1, 0);
  DrawButton(s, kStepBackBox);
  DrawArrow(s, kStepBackBox, false);
  DrawButton(s, kStepOnBox);
  DrawArrow(s, kStepOnBox, true);
  // The track, a bar in the uncut edges' grey, and the knob on it.
  const int mid = (kTrackBox.y1 + kTrackBox.y2) / 2;
  s.FillBox(kKnobFirstX, mid - 1, kKnobLastX, mid + 1, 7);
  const int x = KnobX(step, last);
  s.FillBox(x - 4, kTrackBox.y1 + 2, x + 4, kTrackBox.y2 - 2, kButtonColour);
}

const Targets& ReplayTargets() {
  static const Targets kTargets{kAreas, kOrder, 0};
  return kTargets;
}

Task<> WatchAgain(Program& p, int last, const std::function<void(int)>& draw) {
  Screen& s = p.scr;
  s.UseTargets(ReplayTargets());
  int step = -1;
  const auto show = [&](int k) {
    if (k == step) return;
    step = k;
    draw(k);
    DrawSlider(s, k, last);
  };
  show(0);
  s.ServiceEvents();
  // It plays from the start at the fold's pace; a press or release stops it
  // where it is and is taken as the learner's.
  bool playing = last > 0;
  const std::int64_t start = s.ClockMilliseconds();
  for (;;) {
    if (playing) {
      const std::int64_t now = s.ClockMilliseconds();
      show(static_cast<int>(
          std::clamp<std::int64_t>((now - start) / kFoldFrameMilliseconds, 0, last)));
      if (step == last) {
        playing = false;
        continue;
      }
      const std::int64_t next =
          start + static_cast<std::int64_t>(step + 1) * kFoldFrameMilliseconds;
      const bool ended_by_input = co_await s.WaitForInput(static_cast<int>(next - now));
      if (!ended_by_input) continue;
      playing = false;
    } else {
      while (s.ButtonDown() == 0) co_await s.ServiceEventsWhileWaiting();
    }
    if (s.ButtonDown() != 0 && kAreas[kTrackArea].Contains(s.PointerX(), s.PointerY())) {
      // Dragged: the step follows the pointer to the release.
      for (;;) {
        if (s.PointerX() >= 0) show(StepAt(s.PointerX(), last));  // off the picture: it stays
        if (s.ButtonDown() == 0) break;
        co_await s.ServiceEventsWhileWaiting();
      }
      continue;
    }
    // Anything else counts at the release, at the position read after it.
    while (s.ButtonDown() != 0) co_await s.ServiceEventsWhileWaiting();
    p.MX = s.PointerX();
    p.MY = s.PointerY();
    if (kAreas[kEndArea].Contains(p.MX, p.MY)) s.EndProgram();
    if (kAreas[kBackArea].Contains(p.MX, p.MY)) co_return;
    if (kAreas[kStepBackArea].Contains(p.MX, p.MY)) show(std::max(0, step - 1));
    if (kAreas[kStepOnArea].Contains(p.MX, p.MY)) show(std::min(last, step + 1));
    if (kAreas[kTrackArea].Contains(p.MX, p.MY)) show(StepAt(p.MX, last));
  }
}

}  // namespace cubenet
