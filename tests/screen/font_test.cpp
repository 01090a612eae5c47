#include "screen/font.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cube/cube.h"
#include "flow/puzzle.h"
#include "problems/nets.h"
#include "screen/surface.h"
#include "screen/utf8.h"

namespace cubenet {
namespace {

std::vector<std::string_view> DrawnTexts() {
  std::vector<std::string_view> texts = {kFirstInstruction, kSecondInstruction, kEndLabel,
                                         kWrongMessage,     kCutLegend,         kOkLabel};
  for (const NetFigure& f : kNetFigures) texts.push_back(f.label);
  return texts;
}

TEST(Font, HasAGlyphForEveryCharacterTheProgramDraws) {
  for (std::string_view text : DrawnTexts()) {
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t at = pos;
      const char32_t code = NextCodePoint(text, pos);
      const Glyph* g = FindGlyph(code);
      ASSERT_NE(g, nullptr) << "no glyph for U+" << std::hex << static_cast<unsigned>(code)
                            << " in \"" << text << "\" at byte " << std::dec << at;
      // Japanese text: everything but ASCII is full-width.
      EXPECT_EQ(g->width, code < 0x80 ? 8 : 16) << std::hex << static_cast<unsigned>(code);
      bool inked = code == U' ';
      for (const std::uint16_t row : g->rows) inked = inked || row != 0;
      EXPECT_TRUE(inked) << "blank glyph U+" << std::hex << static_cast<unsigned>(code);
    }
  }
}

TEST(Font, GlyphTableIsSortedForLookup) {
  for (int i = 1; i < kGlyphCount; ++i) EXPECT_LT(kGlyphs[i - 1].code, kGlyphs[i].code);
  EXPECT_EQ(FindGlyph(U'\u4E00' + 1), nullptr);  // a character no text uses
}

TEST(Font, PunctuationAndCircleAreFullWidth) {
  for (const char32_t c : {U'○', U'，', U'。'}) EXPECT_EQ(ColumnsOf(c), 2);
}

TEST(Font, InstructionLinesFitTheirRows) {
  // From column 1, the first line covers columns 1 to 64.
  EXPECT_EQ(TextColumns(kFirstInstruction), 64);
  EXPECT_LE((1 + TextColumns(kSecondInstruction)) * kColumnWidth, 495);  // clear of End
  EXPECT_EQ(TextColumns(kWrongMessage), 8);
}

TEST(Utf8, DecodesAndRejectsMalformedInput) {
  std::string_view text = "a○\xE3\x81";
  std::size_t pos = 0;
  EXPECT_EQ(NextCodePoint(text, pos), U'a');
  EXPECT_EQ(NextCodePoint(text, pos), U'○');
  EXPECT_EQ(NextCodePoint(text, pos), U'\uFFFD');  // truncated sequence
  EXPECT_EQ(NextCodePoint(text, pos), U'\uFFFD');
  EXPECT_EQ(pos, text.size());
}

// A view that ends inside a sequence whose last bytes do lie in the buffer
// beyond it: the decoder must stop at the view's end, not at the buffer's,
// for every cut of every length of sequence.
TEST(Utf8, StopsAtTheEndOfAViewCutShortOfItsBuffer) {
  const std::string_view whole[] = {"\xC2\xA9", "\xE3\x81\x82", "\xF0\x9F\x98\x80"};
  for (const std::string_view sequence : whole) {
    for (std::size_t cut = 1; cut < sequence.size(); ++cut) {
      const std::string_view text = sequence.substr(0, cut);
      std::size_t pos = 0;
      EXPECT_EQ(NextCodePoint(text, pos), U'\uFFFD') << sequence.size() << " bytes cut to " << cut;
      EXPECT_EQ(pos, 1u);
    }
    std::size_t pos = 0;
    EXPECT_NE(NextCodePoint(sequence, pos), U'\uFFFD');  // whole, it decodes
    EXPECT_EQ(pos, sequence.size());
  }
}

}  // namespace
}  // namespace cubenet
