#pragma once

#include <array>
#include <span>
#include <string_view>

#include "program/program.h"

namespace cubenet {

inline constexpr int kProblemCount = 11;

// A cell of the figure grid: 100 x 100 pixels with its top-left corner at
// (X + 100 c, Y + 100 r).
struct Cell {
  int c, r;
  friend constexpr bool operator==(Cell, Cell) = default;
};

// A fold: the side shared by two cells of the figure.
struct Fold {
  Cell a, b;
};

struct NetFigure {
  std::string_view label;
  std::array<Cell, 6> cells;
  Cell shaded;
  int seed_dx, seed_dy;        // fill seed relative to (X, Y)
  std::array<Fold, 5> finish;  // folds in the order they are finished
  int label_x, label_y;        // screen position of the label
};

// The eleven nets of a cube; index 0 is problem number 1.
extern const std::array<NetFigure, kProblemCount> kNetFigures;

const NetFigure& NetOf(int problem);

// The figure of problem number n at the origin (X, Y), with its label.
void DrawNet(Program& p, int problem);

// Squares in the style of the net figures, without a label: cell (c, r) has
// its top-left corner at (X + size c, Y + size r). The outline is drawn in
// C1, every fold in C1 - 1; the shaded square, when it is one of the cells,
// is filled with C2 from the seed (relative to (X, Y)) and its folds are
// erased. The folds are finished in the order given.
struct NetSquares {
  std::span<const Cell> cells;
  const Cell* shaded;  // nullptr: no shaded square
  std::span<const Fold> finish;
  int size;
  int seed_dx, seed_dy;
};
void DrawNetSquares(Program& p, const NetSquares& net);

}  // namespace cubenet
