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

  constexpr bool Contains(int x, int y) const {
    return x > x_lo && x < x_hi && y > y_lo && y < y_hi;
  }
};

// The targets that a screen shows: `areas` in the order the click loop
// tests them, which is also the order in which a finger's ties go; `order`,
// the keyboard focus's order from the first target to the last, as indices
// into `areas`. A focus position is a place in `order`.
struct Targets {
  std::span<const Target> areas;
  std::span<const int> order;

  int size() const { return static_cast<int>(order.size()); }
  const Target& At(int position) const {
    return areas[static_cast<std::size_t>(order[static_cast<std::size_t>(position)])];
  }
};

}  // namespace cubenet
