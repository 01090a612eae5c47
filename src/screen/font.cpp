/*
 * Binary-searches the glyph table and measures characters in text columns.
 */
#include "screen/font.h"

#include <algorithm>

namespace cubenet {

const Glyph* FindGlyph(char32_t code) {
  const Glyph* end = kGlyphs + kGlyphCount;
  const Glyph* it =
      std::lower_bound(kGlyphs, end, code, [](const Glyph& g, char32_t c) { return g.code < c; });
  // lower_bound may stop at the next higher code.
  return (it != end && it->code == code) ? it : nullptr;
}

int ColumnsOf(char32_t code) {
  if (const Glyph* g = FindGlyph(code)) return g->width / kColumnWidth;
  // Without a glyph, ASCII takes one column, others two.
  return code < 0x80 ? 1 : 2;
}

}  // namespace cubenet
