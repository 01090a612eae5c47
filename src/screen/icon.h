#pragma once

#include "screen/surface.h"

namespace cubenet {

// The program's icon, a net of a cube with its shaded square, drawn into the
// top-left size x size pixels of the surface. Index 0 is the icon's
// transparent background.
void DrawIcon(Surface& s, int size);

}  // namespace cubenet
