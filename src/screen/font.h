#pragma once

#include <cstdint>

namespace cubenet {

// One glyph of the embedded 16-pixel-high font. Row bits are left-aligned:
// bit 15 is the leftmost pixel. Half-width glyphs are 8 pixels wide and take
// one text column; full-width glyphs are 16 pixels wide and take two.
struct Glyph {
  char32_t code;
  int width;
  std::uint16_t rows[16];
};

inline constexpr int kGlyphHeight = 16;
inline constexpr int kColumnWidth = 8;

extern const Glyph kGlyphs[];  // sorted by code
extern const int kGlyphCount;

// The glyph for a code point, or nullptr when the font has none.
const Glyph* FindGlyph(char32_t code);

// Text columns that a code point takes: 2 for full-width, 1 otherwise.
int ColumnsOf(char32_t code);

}  // namespace cubenet
