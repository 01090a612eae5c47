#include "screen/icon.h"

#include <algorithm>
#include <array>

#include "screen/palette.h"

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

std::vector<IconBox> IconBoxes(int size) {
  // Every line of the net is `thick` pixels wide, the lines between two
  // squares as much as the outline, and the net keeps a margin of a
  // sixteenth of the icon from its edges (none at the smallest sizes).
  const int thick = std::max(1, size / 32);
  const int margin = size >= 32 ? size / 16 : size / 24;
  const int cell = std::max(3, (size - 2 * margin - thick) / 4);
  const int ox = (size - (4 * cell + thick)) / 2;
  const int oy = (size - (3 * cell + thick)) / 2;
  std::vector<IconBox> boxes;
  for (const IconCell& c : kIconCells) {
    const int x = ox + c.c * cell;
    const int y = oy + c.r * cell;
    boxes.push_back({x, y, x + cell + thick - 1, y + cell + thick - 1, kLineColour});
    boxes.push_back(
        {x + thick, y + thick, x + cell - 1, y + cell - 1, c.shaded ? kShadedColour : kFaceColour});
  }
  return boxes;
}

std::uint32_t IconArgbAt(const Surface& s, int x, int y) {
  const int index = s.At(x, y);
  if (index <= 0) return 0;
  const Rgb c = kPalette.at(static_cast<std::size_t>(index & 15));
  return 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 |
         static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

void DrawIcon(Surface& s, int size) {
  s.FillBox(0, 0, size - 1, size - 1, 0);
  for (const IconBox& b : IconBoxes(size)) s.FillBox(b.x1, b.y1, b.x2, b.y2, b.colour);
}

}  // namespace cubenet
