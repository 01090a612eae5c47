#pragma once

#include <array>
#include <cstdint>

#include "screen/surface.h"

namespace cubenet {

// Palette index to window pixel value, for all 256 possible indices.
using PixelLut = std::array<std::uint32_t, 256>;

// A block of window pixels: `bytes_per_pixel` of 1 to 4, rows `pitch` bytes
// apart, the low bytes of each looked-up value stored in memory order.
struct PixelTarget {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  int pitch = 0;
  int bytes_per_pixel = 4;
};

// How the surface lies in the window: each surface pixel a `scale` x `scale`
// square, the surface's top left at window pixel (origin_x, origin_y).
struct ScaledPlacement {
  int scale = 1;
  int origin_x = 0, origin_y = 0;
};

// The surface in a window of window_w x window_h pixels: the largest whole
// scale at which it fits (1 when none does), centred; an origin is negative
// where the window is smaller than the surface.
ScaledPlacement PlaceInWindow(int window_w, int window_h);

// Where the program's first window goes in the usable area of a screen (its
// top left at area_x, area_y; area_w x area_h pixels) when the window's
// frame adds frame_w x frame_h pixels round its inside: the inside at the
// largest whole scale at which it and the frame fit (1 when none does), and
// the top left of the framed window that centres it in the area, never
// left of or above the area.
struct FirstWindow {
  int x = 0, y = 0;
  int inside_w = kSurfaceWidth, inside_h = kSurfaceHeight;
};
FirstWindow PlaceFirstWindow(int area_x, int area_y, int area_w, int area_h, int frame_w,
                             int frame_h);

// A surface pixel, or {-1, -1} for a window pixel off the surface.
struct SurfacePoint {
  int x = -1, y = -1;
};

// The surface pixel that window pixel (wx, wy) shows.
SurfacePoint SurfacePointAt(const ScaledPlacement& at, int wx, int wy);

// Writes the surface rectangle r into the window pixels, scaled by whole
// factor, nearest neighbour, clipped to the window. `row` is scratch room
// for one window row of the surface: at least kSurfaceWidth * scale values.
// Returns the window rectangle written, empty when none of it is inside.
PixelRect ScaleToWindow(const std::uint8_t* pixels, const PixelRect& r, const ScaledPlacement& at,
                        const PixelLut& lut, const PixelTarget& target, std::uint32_t* row);

}  // namespace cubenet
