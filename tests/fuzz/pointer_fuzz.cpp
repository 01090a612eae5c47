// libFuzzer target: arbitrary bytes become a pointer script that plays the
// whole puzzle on the scripted screen (built with AddressSanitizer and
// UndefinedBehaviorSanitizer, which catch any write outside the surface).
// What must hold whatever the input:
//   - every B(n) is 0 or 1 and MNDAI is a permutation of 1 to 11, at every
//     wait for the pointer and every pause;
//   - the instruction lines and the End button stay as set up;
//   - the surface holds palette indices only;
//   - what is drawn, against the same routines on a fresh surface: at the
//     first wait of every problem the work area (rows 50 to 399) is that
//     problem as drawn alone, without rings or cuts; and back from every
//     wrong-answer message it is as it was before OK, but for the centre
//     segment of edge 8, drawn again at OK in the colour of its state;
//   - the program ends only by End, by the eleventh right answer, or by the
//     script running out (which stands for the window being closed).
//
// Input: two bytes of start clock (seconds = 1000 a + b, so the problem
// order follows the input), then operations, one byte each (taken modulo
// 16) and their arguments, decoded when the program waits with no step
// left:
//   0-2 press, 3-5 release, 6 move: target byte, then x and y (see
//       Coordinate) around that target
//   7-9 click the marker of edge (byte % 12) + 1, jitter byte
//   10  click OK, jitter byte          11  click End, jitter byte
//   12  clock forward by a byte of seconds
//   13-14 cut to accepted pattern (byte % 4) + 1 of the problem shown, then OK
//   15  click at x, y
// A jitter byte j moves the click by (j % 16 - 8, j / 16 - 8).

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cube/cube.h"
#include "flow/puzzle.h"
#include "fuzz/fuzz_input.h"
#include "problems/nets.h"
#include "program/program.h"
#include "screen/scripted_screen.h"
#include "support/play.h"

namespace {

using cubenet::Program;
using cubenet::ScriptedScreen;

using cubenet::fuzzing::Input;

struct Target {
  int x, y;
};

// Places worth aiming at: the markers, OK, End, the surface's corners and
// the points just off it.
constexpr std::array<Target, 20> kTargets = {{
    {30, 190}, {130, 190}, {80, 140},  {180, 140}, {55, 105},  {155, 105}, {90, 130},
    {140, 80}, {55, 205},  {155, 205}, {90, 230},  {140, 180}, {175, 220}, {520, 37},
    {0, 0},    {639, 399}, {-1, -1},   {640, 400}, {370, 200}, {300, 300},
}};

constexpr std::array<int, 12> kExtremes = {INT_MIN, INT_MIN + 1, -1000000, -65536,  -1,     0, 1,
                                           639,     640,         65536,    1000000, INT_MAX};

// One coordinate: mostly close to `near`; otherwise any 16-bit value, or
// one of the extremes.
int Coordinate(Input& in, int near) {
  const int kind = in.Byte() % 8;
  if (kind == 0) return kExtremes[static_cast<std::size_t>(in.Byte()) % kExtremes.size()];
  if (kind == 1) {
    const int hi = in.Byte();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(hi << 8 | in.Byte()));
  }
  return near + in.Byte() % 32 - 16;
}

void Jittered(ScriptedScreen& s, Target t, int jitter) {
  s.Click(t.x + jitter % 16 - 8, t.y + jitter / 16 - 8);
}

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

class Run {
 public:
  Run(const std::uint8_t* data, std::size_t size) : in_(data, size), p_(s_) {
    const int thousands = in_.Byte();
    s_.SetClockSeconds(thousands * 1000 + in_.Byte());
    // The input is finite, so the run ends by itself: no limit on waits.
    s_.SetWaitLimit(LLONG_MAX);
    s_.on_wait = [this](ScriptedScreen&) {
      Check();
      CheckDrawn();
      // A clock step is taken on the way to the next input step: decode
      // on until there is one.
      if (s_.StepsLeft() == 0) {
        while (!in_.Empty() && !Decode()) {
        }
      }
    };
    s_.on_pause = [this](ScriptedScreen&) {
      Check();
      if (p_.RW == 1) ++right_answers_;
    };
  }

  void Play() {
    try {
      cubenet::RunAtOnce(cubenet::RunPuzzle(p_));
    } catch (const cubenet::ScriptExhausted&) {
      CheckSurface();
      return;
    } catch (const cubenet::ProgramEnded&) {
      CheckSurface();
      const bool by_end = p_.MX > 495 && p_.MX < 550 && p_.MY > 27 && p_.MY < 47 && p_.II >= 1 &&
                          p_.II <= cubenet::kProblemCount;
      const bool by_last = p_.II == cubenet::kProblemCount + 1 && p_.RW == 1 &&
                           right_answers_ == cubenet::kProblemCount;
      if (!by_end && !by_last) Broken("the program ended otherwise than by End or the last answer");
      return;
    }
    Broken("RunPuzzle returned");
  }

 private:
  void Check() {
    for (int n = 1; n <= 12; ++n) {
      if (p_.B(n) != 0 && p_.B(n) != 1) Broken("a cut state other than 0 or 1");
    }
    std::array<bool, cubenet::kProblemCount + 1> seen{};
    for (int i = 1; i <= cubenet::kProblemCount; ++i) {
      const int m = p_.MNDAI(i);
      if (m < 1 || m > cubenet::kProblemCount || seen[static_cast<std::size_t>(m)]) {
        Broken("the problem order is no permutation");
      }
      seen[static_cast<std::size_t>(m)] = true;
    }
    // The instruction lines and the End button, as first seen in a wait.
    const std::uint8_t* top = s_.surface().Pixels();
    if (top_.empty()) {
      top_.assign(top, top + kTopBytes);
    } else if (std::memcmp(top_.data(), top, kTopBytes) != 0) {
      Broken("the instruction lines or the End button changed");
    }
  }

  // The problem as drawn alone on a fresh surface, once per problem number.
  static const cubenet::Surface& Fresh(int problem) {
    static std::array<cubenet::Surface, cubenet::kProblemCount + 1> fresh;
    static std::array<bool, cubenet::kProblemCount + 1> made{};
    const auto n = static_cast<std::size_t>(problem);
    if (!made[n]) {
      fresh[n] = cubenet::testing::FreshProblemScreen(problem);
      made[n] = true;
    }
    return fresh[n];
  }

  // True when the work areas agree; otherwise tells where they differ.
  bool SameWorkArea(const cubenet::Surface& a, const std::uint8_t* b) const {
    if (std::memcmp(a.Pixels() + kTopBytes, b + kTopBytes, kSurfaceBytes - kTopBytes) == 0) {
      return true;
    }
    int differ = 0;
    std::size_t first = 0;
    for (std::size_t i = kTopBytes; i < kSurfaceBytes; ++i) {
      if (a.Pixels()[i] != b[i] && differ++ == 0) first = i;
    }
    std::fprintf(stderr,
                 "problem No.%d at position %d: %d pixels of the work area differ, the first at "
                 "(%d, %d): %d where %d is expected\n",
                 p_.MNDAI(p_.II), p_.II, differ, static_cast<int>(first % cubenet::kSurfaceWidth),
                 static_cast<int>(first / cubenet::kSurfaceWidth), a.Pixels()[first], b[first]);
    return false;
  }

  void CheckDrawn() {
    cubenet::Surface& now = s_.surface();
    if (p_.II != drawn_for_) {
      drawn_for_ = p_.II;
      if (!SameWorkArea(now, Fresh(p_.MNDAI(p_.II)).Pixels())) {
        Broken("a problem is drawn otherwise than on a fresh surface");
      }
    } else if (s_.pauses() != pauses_seen_ && p_.RW == 0) {
      cubenet::Surface expected;
      expected.CopyIn({0, 0, cubenet::kSurfaceWidth - 1, cubenet::kSurfaceHeight - 1},
                      before_.data());
      expected.DrawLine(80, 80, 180, 80, p_.B(8) == 1 ? p_.CL : p_.C0);
      if (!SameWorkArea(now, expected.Pixels())) {
        Broken("the screen after the wrong-answer message is not the screen before OK");
      }
    }
    pauses_seen_ = s_.pauses();
    // Keep a copy of the screen as it is at this wait: the rows changed
    // since the last one.
    const cubenet::PixelRect changed = now.TakeDirty();
    if (before_.empty()) {
      before_.assign(now.Pixels(), now.Pixels() + kSurfaceBytes);
    } else if (!changed.Empty()) {
      const std::size_t from = static_cast<std::size_t>(changed.y1) * cubenet::kSurfaceWidth;
      const std::size_t to = static_cast<std::size_t>(changed.y2 + 1) * cubenet::kSurfaceWidth;
      std::memcpy(before_.data() + from, now.Pixels() + from, to - from);
    }
  }

  void CheckSurface() const {
    const std::uint8_t* px = s_.surface().Pixels();
    for (int i = 0; i < cubenet::kSurfaceWidth * cubenet::kSurfaceHeight; ++i) {
      if (px[i] >= cubenet::kPaletteSize) Broken("a pixel that is no palette index");
    }
  }

  // Queues the steps of the next operation; false when it queued no input.
  bool Decode() {
    const int op = in_.Byte() % 16;
    if (op <= 6) {
      const Target t = kTargets[static_cast<std::size_t>(in_.Byte()) % kTargets.size()];
      const int x = Coordinate(in_, t.x);
      const int y = Coordinate(in_, t.y);
      if (op <= 2) {
        s_.Press(x, y);
      } else if (op <= 5) {
        s_.Release(x, y);
      } else {
        s_.Move(x, y);
      }
    } else if (op <= 9) {
      const int edge = in_.Byte() % 12;
      Jittered(s_, kTargets[static_cast<std::size_t>(edge)], in_.Byte());
    } else if (op == 10) {
      Jittered(s_, kTargets[12], in_.Byte());
    } else if (op == 11) {
      Jittered(s_, kTargets[13], in_.Byte());
    } else if (op == 12) {
      s_.AdvanceClock(in_.Byte());
      return false;
    } else if (op <= 14) {
      const std::string& right = p_.RI(p_.MNDAI(p_.II), in_.Byte() % 4 + 1);
      for (int n = 1; n <= 12; ++n) {
        if ((right[static_cast<std::size_t>(n - 1)] == '1') != (p_.B(n) == 1)) {
          const cubenet::Edge& e = cubenet::EdgeOf(n);
          s_.Click(e.marker_x, e.marker_y);
        }
      }
      Jittered(s_, kTargets[12], 0x88);
    } else {
      const int x = Coordinate(in_, 320);
      s_.Click(x, Coordinate(in_, 200));
    }
    return true;
  }

  static constexpr std::size_t kTopBytes = static_cast<std::size_t>(cubenet::kSurfaceWidth) * 50;
  static constexpr std::size_t kSurfaceBytes =
      static_cast<std::size_t>(cubenet::kSurfaceWidth) * cubenet::kSurfaceHeight;

  Input in_;
  ScriptedScreen s_;
  Program p_;
  std::vector<std::uint8_t> top_;
  std::vector<std::uint8_t> before_;  // the screen at the last wait
  int drawn_for_ = 0;                 // the position whose first wait has been checked
  int pauses_seen_ = 0;
  int right_answers_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run run(data, size);
  run.Play();
  return 0;
}
