#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace cubenet {

inline constexpr int kSurfaceWidth = 640;
inline constexpr int kSurfaceHeight = 400;

// An inclusive pixel rectangle; empty when x1 > x2.
struct PixelRect {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool Empty() const { return x1 > x2 || y1 > y2; }
  int Width() const { return Empty() ? 0 : x2 - x1 + 1; }
  int Height() const { return Empty() ? 0 : y2 - y1 + 1; }
};

// Text columns (8 pixels each at magnification 1) that UTF-8 text takes.
int TextColumns(std::string_view text);

// The 640 x 400 drawing surface of palette indices. Every operation clips at
// the edges: no coordinate, however large or negative, writes outside it.
// All memory is taken at construction; drawing allocates nothing.
class Surface {
 public:
  Surface();

  // Palette index at (x, y), or -1 outside the surface.
  int At(int x, int y) const;
  const std::uint8_t* Pixels() const { return pixels_.data(); }

  void Clear(int colour);
  // Solid one-pixel segment, both end pixels included (Bresenham).
  void DrawLine(int x1, int y1, int x2, int y2, int colour);
  // Filled rectangle, both corners included, in either corner order.
  void FillBox(int x1, int y1, int x2, int y2, int colour);
  // Closed midpoint-circle outline with square pixels; a radius of 0 is one
  // pixel, a negative radius draws nothing.
  void DrawCircle(int x, int y, int radius, int colour);
  // 4-connected flood fill from the seed up to pixels of the border colour.
  // A seed on a border-coloured pixel, or off the surface, paints nothing.
  void Paint(int x, int y, int paint_colour, int border_colour);
  // Text with its top left at (x, y): each half-width column is 8 x 16
  // pixels times the magnifications; only glyph pixels are set.
  void DrawText(int x, int y, std::string_view text, int x_mag, int y_mag, int colour);

  // Copies a block out of / back into the surface (clipped), row by row.
  void CopyOut(const PixelRect& r, std::uint8_t* dst) const;
  void CopyIn(const PixelRect& r, const std::uint8_t* src);

  // The bounding box of every pixel written since the last call, and reset.
  PixelRect TakeDirty();
  bool IsDirty() const { return !dirty_.Empty(); }

 private:
  void Put(long long x, long long y, int colour);
  void FillClipped(long long x1, long long y1, long long x2, long long y2, int colour);
  void MarkDirty(int x1, int y1, int x2, int y2);

  // Sets Paint's visited marks of pixels first to last (indices y * 640 + x).
  void MarkSeen(std::size_t first, std::size_t last);

  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint64_t> seen_;       // Paint's visited marks, one bit a pixel
  std::vector<std::int32_t> fill_stack_;  // Paint's pending seeds
  PixelRect dirty_;
};

}  // namespace cubenet
