#pragma once

#include <array>
#include <string>

#include "screen/screen.h"

namespace cubenet {

// An array indexed from 1, as the program's tables are numbered: B(1) to
// B(12) for the twelve edges, MNDAI(1) to MNDAI(11) for the problem order.
template <typename T, int N>
class Table {
 public:
  T& operator()(int i) { return items_.at(static_cast<std::size_t>(i - 1)); }
  const T& operator()(int i) const { return items_.at(static_cast<std::size_t>(i - 1)); }

 private:
  std::array<T, N> items_{};
};

// Rows and columns both from 1: RI(problem, column).
template <typename T, int Rows, int Cols>
class Table2 {
 public:
  T& operator()(int r, int c) { return rows_(r)(c); }
  const T& operator()(int r, int c) const { return rows_(r)(c); }

 private:
  Table<Table<T, Cols>, Rows> rows_;
};

// The program variables that every routine reads and writes, and the screen
// services they draw with. Whole-number variables are ints.
struct Program {
  explicit Program(Screen& screen) : scr(screen) {}

  Screen& scr;

  Table<int, 12> B;               // cut state of each edge, 1 = cut
  Table<int, 11> MNDAI;           // problem order: problem number at position II
  Table2<std::string, 12, 4> RI;  // accepted cut patterns; row 12 stays empty
  int II = 0;                     // position in the problem order
  int STIM = 0;                   // clock reading when the problem began
  int TIM = 0;                    // seconds taken on the problem
  int RW = 0;                     // verdict on the last submission, 1 = right
  std::string AN;                 // cut pattern of the last submission
  int X = 0, Y = 0;               // origin of the figure being drawn
  int C0 = 0;                     // uncut cube edges
  int C1 = 0;                     // net lines
  int C2 = 0;                     // shaded faces
  int CL = 0;                     // cut cube edges
  int CC = 0;                     // colour of the edge being redrawn
  int MX = 0, MY = 0;             // pointer position at the last click
};

}  // namespace cubenet
