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

struct Ring {
  int seed_x, seed_y;
};

// All rings are centred on (370, 200); ring k reaches from radius 30 k - 10
// to 30 k, and its fill starts straight above the centre.
constexpr int kRingX = 370;
constexpr int kRingY = 200;
constexpr std::array<Ring, 5> kRings = {{
    {370, 180},  // on the inner circle of ring 1
    {370, 150},  // on the inner circle of ring 2
    {370, 120},  // on the inner circle of ring 3
    {370, 95},   // between ring 3 and the inner circle of ring 4
    {370, 70},   // between ring 4 and the inner circle of ring 5
}};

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
  for (int k = FirstRing(p.TIM); k <= 5; ++k) {
    p.scr.DrawCircle(kRingX, kRingY, 30 * k, kButtonColour);
    p.scr.DrawCircle(kRingX, kRingY, 30 * k - 10, kButtonColour);
    const Ring& ring = kRings.at(static_cast<std::size_t>(k - 1));
    p.scr.Paint(ring.seed_x, ring.seed_y, kButtonColour, kButtonColour);
  }
}

}  // namespace cubenet
