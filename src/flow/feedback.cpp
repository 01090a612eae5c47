#include <array>
#include <cstdint>

#include "flow/puzzle.h"
#include "screen/font.h"

namespace cubenet {

namespace {

constexpr int kMessageX = 0;
constexpr int kMessageY = 250;
constexpr int kMessageMag = 2;
// "違います" is four full-width characters: eight columns at magnification 2.
constexpr int kMessageWidth = 8 * kColumnWidth * kMessageMag;
constexpr int kMessageHeight = kGlyphHeight * kMessageMag;
constexpr PixelRect kMessageCells{kMessageX, kMessageY, kMessageX + kMessageWidth - 1,
                                  kMessageY + kMessageHeight - 1};

}  // namespace

void CheckAnswer(Program& p) {
  p.AN.clear();
  p.RW = 0;
  for (int J = 1; J <= 12; ++J) p.AN.push_back(static_cast<char>('0' + p.B(J) % 10));
  for (int J = 1; J <= 4; ++J) {
    if (p.AN == p.RI(p.MNDAI(p.II), J)) p.RW = 1;
  }
}

Task<> ShowWrongMessage(Program& p) {
  // The message covers the top-left corner of figure No.11: what lies under
  // it is kept and put back afterwards, so the figure stays whole.
  std::array<std::uint8_t, kMessageWidth * kMessageHeight> under{};
  p.scr.surface().CopyOut(kMessageCells, under.data());
  p.scr.DrawText(kMessageX, kMessageY, kWrongMessage, kMessageMag, kMessageMag, kWarningColour);
  p.scr.ServiceEvents();
  co_await p.scr.Pause();
  p.scr.surface().CopyIn(kMessageCells, under.data());
}

int FirstRing(int seconds) {
  if (seconds >= 120) return 5;
  if (seconds >= 60) return 4;
  if (seconds >= 30) return 3;
  if (seconds >= 20) return 2;
  return 1;
}

void ShowSpeedRings(Program& p) {
  p.TIM = p.scr.ClockSeconds() - p.STIM;
  DrawRings(p.scr, FirstRing(p.TIM));
}

}  // namespace cubenet
