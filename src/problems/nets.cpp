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

constexpr int kCellSize = 100;

bool Has(const NetFigure& f, Cell c) {
  return std::find(f.cells.begin(), f.cells.end(), c) != f.cells.end();
}

// Draws the side that two neighbouring cells share.
void DrawFold(Program& p, const Fold& f, int colour) {
  const Cell lo{std::min(f.a.c, f.b.c), std::min(f.a.r, f.b.r)};
  if (f.a.r == f.b.r) {  // side by side: the vertical line between them
    const int x = p.X + kCellSize * (lo.c + 1);
    p.scr.DrawLine(x, p.Y + kCellSize * lo.r, x, p.Y + kCellSize * (lo.r + 1), colour);
  } else {  // one above the other: the horizontal line between them
    const int y = p.Y + kCellSize * (lo.r + 1);
    p.scr.DrawLine(p.X + kCellSize * lo.c, y, p.X + kCellSize * (lo.c + 1), y, colour);
  }
}

// The outline: every cell side with no figure cell beyond it, joined into
// maximal straight segments along each grid line.
void DrawOutline(Program& p, const NetFigure& f) {
  constexpr int kMinCol = -1, kMaxCol = 3, kMaxRow = 2;
  // Horizontal grid lines: line r is the top of row r.
  for (int line = 0; line <= kMaxRow + 1; ++line) {
    int run_start = 0;
    bool in_run = false;
    for (int c = kMinCol; c <= kMaxCol + 1; ++c) {
      const bool side = c <= kMaxCol && (Has(f, {c, line}) != Has(f, {c, line - 1}));
      if (side && !in_run) run_start = c;
      if (!side && in_run) {
        const int y = p.Y + kCellSize * line;
        p.scr.DrawLine(p.X + kCellSize * run_start, y, p.X + kCellSize * c, y, p.C1);
      }
      in_run = side;
    }
  }
  // Vertical grid lines: line c is the left side of column c.
  for (int line = kMinCol; line <= kMaxCol + 1; ++line) {
    int run_start = 0;
    bool in_run = false;
    for (int r = 0; r <= kMaxRow + 1; ++r) {
      const bool side = r <= kMaxRow && (Has(f, {line, r}) != Has(f, {line - 1, r}));
      if (side && !in_run) run_start = r;
      if (!side && in_run) {
        const int x = p.X + kCellSize * line;
        p.scr.DrawLine(x, p.Y + kCellSize * run_start, x, p.Y + kCellSize * r, p.C1);
      }
      in_run = side;
    }
  }
}

bool TouchesShaded(const NetFigure& f, const Fold& fold) {
  return fold.a == f.shaded || fold.b == f.shaded;
}

}  // namespace

const NetFigure& NetOf(int problem) {
  return kNetFigures.at(static_cast<std::size_t>(problem - 1));
}

void DrawNet(Program& p, int problem) {
  const NetFigure& f = NetOf(problem);
  DrawOutline(p, f);
  // Close the shaded square with its folds so that the fill stays inside it.
  for (const Fold& fold : f.finish) {
    if (TouchesShaded(f, fold)) DrawFold(p, fold, p.C1);
  }
  p.scr.Paint(p.X + f.seed_dx, p.Y + f.seed_dy, p.C2, p.C1);
  // The shaded square's folds are erased, the others drawn one shade dimmer.
  for (const Fold& fold : f.finish) {
    DrawFold(p, fold, TouchesShaded(f, fold) ? 0 : p.C1 - 1);
  }
  p.scr.DrawText(f.label_x, f.label_y, f.label, 5, 8, 11);
}

}  // namespace cubenet
