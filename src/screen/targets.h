#pragma once

// What a learner can click on the screen, for the hosts' keyboard focus
// and a finger's aim (hosts/focus.h, hosts/touch.h): each target's hit
// area and the order that Tab walks them in.

#include <span>

namespace cubenet {

// The open rectangle of pointer positions that a click on the target hits:
// both coordinates strictly inside.
struct Target {
  int x_lo, x_hi, y_lo, y_hi;
  // A finger chooses it only from inside, never as the nearest: 終わり,
  // for an accidental end loses the run.
  bool inside_only = false;
  // A slider: a finger that chooses it moves the pointer as the mouse does
  // with its button held, from a press where it touched to a release where
  // it lifts, each kept inside the target, with no loupe.
  bool drag = false;
  // On this target the keyboard's ← clicks target `back`, and → and Space
  // or Enter click target `on` (indices into the table's areas), in place of
  // moving the focus or clicking this one; -1 for none.
  int back = -1, on = -1;

  constexpr bool Contains(int x, int y) const {
    return x > x_lo && x < x_hi && y > y_lo && y < y_hi;
  }
};

// The targets that a screen shows: `areas` in the order the click loop
// tests them, which is also the order in which a finger's ties go; `order`,
// the keyboard focus's order from the first target to the last, as indices
// into `areas`. A focus position is a place in `order`. When a screen
// takes a new table, the focus stays on a target whose hit area the new
// table has too, and otherwise goes to position `first`.
struct Targets {
  std::span<const Target> areas;
  std::span<const int> order;
  int first = 0;

  int size() const { return static_cast<int>(order.size()); }
  const Target& At(int position) const {
    return areas[static_cast<std::size_t>(order[static_cast<std::size_t>(position)])];
  }
};

}  // namespace cubenet
