#include "problems/nets.h"

#include <algorithm>

namespace cubenet {

// Sketches, row 0 / row 1 / row 2 from column 0 (# shaded, o square):
const std::array<NetFigure, kProblemCount> kNetFigures = {{
    // o... / #ooo / o...
    {"No.1",
     {{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}}},
     {0, 1},
     50,
     150,
     {{{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 1}, {1, 1}}, {{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}}},
     400,
     280},
    // .o.. / #ooo / o...
    {"No.2",
     {{{1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}}},
     {0, 1},
     10,
     110,
     {{{{1, 0}, {1, 1}}, {{0, 1}, {0, 2}}, {{0, 1}, {1, 1}}, {{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}}},
     400,
     280},
    // ..o. / #ooo / o...
    {"No.3",
     {{{2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}}},
     {0, 1},
     10,
     110,
     {{{{2, 0}, {2, 1}}, {{0, 1}, {0, 2}}, {{0, 1}, {1, 1}}, {{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}}},
     400,
     280},
    // ...o / #ooo / o...
    {"No.4",
     {{{3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}}},
     {0, 1},
     10,
     110,
     {{{{3, 0}, {3, 1}}, {{0, 1}, {0, 2}}, {{0, 1}, {1, 1}}, {{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}}},
     400,
     280},
    // .o.. / #ooo / .o..
    {"No.5",
     {{{1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}}},
     {0, 1},
     10,
     110,
     {{{{1, 0}, {1, 1}}, {{1, 1}, {1, 2}}, {{0, 1}, {1, 1}}, {{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}}},
     450,
     280},
    // ..o. / #ooo / .o..
    {"No.6",
     {{{2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}}},
     {0, 1},
     10,
     110,
     {{{{2, 0}, {2, 1}}, {{1, 1}, {1, 2}}, {{0, 1}, {1, 1}}, {{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}}},
     450,
     280},
    // oo.. / .#oo / .o..
    {"No.7",
     {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {1, 2}}},
     {1, 1},
     110,
     110,
     {{{{1, 0}, {1, 1}}, {{1, 1}, {1, 2}}, {{0, 0}, {1, 0}}, {{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}}},
     450,
     280},
    // oo.. / .#oo / ...o
    {"No.8",
     {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 2}}},
     {1, 1},
     110,
     110,
     {{{{1, 0}, {1, 1}}, {{3, 1}, {3, 2}}, {{0, 0}, {1, 0}}, {{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}}},
     250,
     280},
    // oo.. / .#oo / ..o.
    {"No.9",
     {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {2, 2}}},
     {1, 1},
     110,
     110,
     {{{{1, 0}, {1, 1}}, {{2, 1}, {2, 2}}, {{0, 0}, {1, 0}}, {{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}}},
     200,
     280},
    // oo.. / .#o. / ..oo
    {"No.10",
     {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}}},
     {1, 1},
     110,
     110,
     {{{{1, 0}, {1, 1}}, {{2, 1}, {2, 2}}, {{0, 0}, {1, 0}}, {{1, 1}, {2, 1}}, {{2, 2}, {3, 2}}}},
     180,
     280},
    // ..... / ..#oo / ooo.. (from column -1)
    {"No.11",
     {{{1, 1}, {2, 1}, {3, 1}, {-1, 2}, {0, 2}, {1, 2}}},
     {1, 1},
     110,
     110,
     {{{{-1, 2}, {0, 2}}, {{0, 2}, {1, 2}}, {{1, 1}, {1, 2}}, {{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}}},
     410,
     280},
}};

namespace {

constexpr int kFigureCellSize = 100;

bool Has(std::span<const Cell> cells, Cell c) {
  return std::find(cells.begin(), cells.end(), c) != cells.end();
}

// Draws the side that two neighbouring cells share.
void DrawFold(Program& p, const Fold& f, int size, int colour) {
  const Cell lo{std::min(f.a.c, f.b.c), std::min(f.a.r, f.b.r)};
  if (f.a.r == f.b.r) {  // side by side: the vertical line between them
    const int x = p.X + size * (lo.c + 1);
    p.scr.DrawLine(x, p.Y + size * lo.r, x, p.Y + size * (lo.r + 1), colour);
  } else {  // one above the other: the horizontal line between them
    const int y = p.Y + size * (lo.r + 1);
    p.scr.DrawLine(p.X + size * lo.c, y, p.X + size * (lo.c + 1), y, colour);
  }
}

// The outline: every cell side with no cell beyond it, joined into maximal
// straight segments along each grid line.
void DrawOutline(Program& p, std::span<const Cell> cells, int size) {
  int min_col = cells.front().c, max_col = min_col;
  int min_row = cells.front().r, max_row = min_row;
  for (const Cell& c : cells) {
    min_col = std::min(min_col, c.c);
    max_col = std::max(max_col, c.c);
    min_row = std::min(min_row, c.r);
    max_row = std::max(max_row, c.r);
  }
  // Horizontal grid lines: line r is the top of row r.
  for (int line = min_row; line <= max_row + 1; ++line) {
    int run_start = 0;
    bool in_run = false;
    for (int c = min_col; c <= max_col + 1; ++c) {
      const bool side = c <= max_col && (Has(cells, {c, line}) != Has(cells, {c, line - 1}));
      if (side && !in_run) run_start = c;
      if (!side && in_run) {
        const int y = p.Y + size * line;
        p.scr.DrawLine(p.X + size * run_start, y, p.X + size * c, y, p.C1);
      }
      in_run = side;
    }
  }
  // Vertical grid lines: line c is the left side of column c.
  for (int line = min_col; line <= max_col + 1; ++line) {
    int run_start = 0;
    bool in_run = false;
    for (int r = min_row; r <= max_row + 1; ++r) {
      const bool side = r <= max_row && (Has(cells, {line, r}) != Has(cells, {line - 1, r}));
      if (side && !in_run) run_start = r;
      if (!side && in_run) {
        const int x = p.X + size * line;
        p.scr.DrawLine(x, p.Y + size * run_start, x, p.Y + size * r, p.C1);
      }
      in_run = side;
    }
  }
}

bool TouchesShaded(const NetSquares& net, const Fold& fold) {
  return net.shaded != nullptr && (fold.a == *net.shaded || fold.b == *net.shaded);
}

}  // namespace

const NetFigure& NetOf(int problem) {
  return kNetFigures.at(static_cast<std::size_t>(problem - 1));
}

void DrawNetSquares(Program& p, const NetSquares& net) {
  if (net.cells.empty()) return;
  DrawOutline(p, net.cells, net.size);
  if (net.shaded != nullptr && Has(net.cells, *net.shaded)) {
    // Close the shaded square with its folds so that the fill stays inside it.
    for (const Fold& fold : net.finish) {
      if (TouchesShaded(net, fold)) DrawFold(p, fold, net.size, p.C1);
    }
    p.scr.Paint(p.X + net.seed_dx, p.Y + net.seed_dy, p.C2, p.C1);
  }
  // The shaded square's folds are erased, the others drawn one shade dimmer.
  for (const Fold& fold : net.finish) {
    DrawFold(p, fold, net.size, TouchesShaded(net, fold) ? 0 : p.C1 - 1);
  }
}

void DrawNet(Program& p, int problem) {
  const NetFigure& f = NetOf(problem);
  DrawNetSquares(p, {f.cells, &f.shaded, f.finish, kFigureCellSize, f.seed_dx, f.seed_dy});
  p.scr.DrawText(f.label_x, f.label_y, f.label, 5, 8, kLabelColour);
}

}  // namespace cubenet
