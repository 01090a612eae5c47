#include "screen/icon.h"

#include <algorithm>
#include <array>

namespace cubenet {

namespace {

struct IconCell {
  int c, r;
  bool shaded;
};

// The cross-shaped net: .o.. / #ooo / .o.. with the shaded square second.
constexpr std::array<IconCell, 6> kIconCells = {{
    {1, 0, false},
    {0, 1, true},
    {1, 1, false},
    {2, 1, false},
    {3, 1, false},
    {1, 2, false},
}};

constexpr int kLineColour = 9;
constexpr int kFaceColour = 8;
constexpr int kShadedColour = 3;

}  // namespace

void DrawIcon(Surface& s, int size) {
  s.FillBox(0, 0, size - 1, size - 1, 0);
  const int cell = std::max(3, (size - 2) / 4);
  const int thick = std::max(1, size / 40);
  const int ox = (size - 4 * cell) / 2;
  const int oy = (size - 3 * cell) / 2;
  for (const IconCell& c : kIconCells) {
    const int x = ox + c.c * cell;
    const int y = oy + c.r * cell;
    for (int t = 0; t < thick; ++t) {
      s.DrawLine(x, y + t, x + cell, y + t, kLineColour);
      s.DrawLine(x, y + cell - t, x + cell, y + cell - t, kLineColour);
      s.DrawLine(x + t, y, x + t, y + cell, kLineColour);
      s.DrawLine(x + cell - t, y, x + cell - t, y + cell, kLineColour);
    }
    s.Paint(x + cell / 2, y + cell / 2, c.shaded ? kShadedColour : kFaceColour, kLineColour);
  }
}

}  // namespace cubenet
