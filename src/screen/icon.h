#pragma once

#include <cstdint>
#include <vector>

#include "screen/surface.h"

namespace cubenet {

// One filled box of the icon, its corners included.
struct IconBox {
  int x1, y1, x2, y2, colour;
};

// The boxes that make the program's icon at size x size, any size, filled
// in order over a background of index 0.
std::vector<IconBox> IconBoxes(int size);

// The program's icon, a net of a cube with its shaded square, drawn into the
// top-left size x size pixels of the surface. Index 0 is the icon's
// transparent background.
void DrawIcon(Surface& s, int size);

// The icon's pixel at (x, y) of a surface it was drawn into, as a window
// system's icon takes it: 0xAARRGGBB, transparent where the background is.
std::uint32_t IconArgbAt(const Surface& s, int x, int y);

}  // namespace cubenet
