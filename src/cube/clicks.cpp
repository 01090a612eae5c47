#include "cube/cube.h"

namespace cubenet {

namespace {

// An open rectangle of pointer positions: a click hits it only when both
// coordinates lie strictly inside.
struct HitArea {
  int x_lo, x_hi, y_lo, y_hi;
  enum class Target { kEnd, kEdge, kOk } target;
  int edge;

  bool Contains(int x, int y) const { return x > x_lo && x < x_hi && y > y_lo && y < y_hi; }
};

// Tested in this order with the same position. The marker areas reach five
// pixels to each side of the marker centres; the buttons' areas are the
// insides of their boxes.
constexpr std::array<HitArea, 14> kHitAreas = {{
    {495, 550, 27, 47, HitArea::Target::kEnd, 0},
    {25, 35, 185, 195, HitArea::Target::kEdge, 1},
    {125, 135, 185, 195, HitArea::Target::kEdge, 2},
    {75, 85, 135, 145, HitArea::Target::kEdge, 3},
    {175, 185, 135, 145, HitArea::Target::kEdge, 4},
    {50, 60, 100, 110, HitArea::Target::kEdge, 5},
    {150, 160, 100, 110, HitArea::Target::kEdge, 6},
    {85, 95, 125, 135, HitArea::Target::kEdge, 7},
    {135, 145, 75, 85, HitArea::Target::kEdge, 8},
    {50, 60, 200, 210, HitArea::Target::kEdge, 9},
    {150, 160, 200, 210, HitArea::Target::kEdge, 10},
    {85, 95, 225, 235, HitArea::Target::kEdge, 11},
    {135, 145, 175, 185, HitArea::Target::kEdge, 12},
    {160, 190, 210, 230, HitArea::Target::kOk, 0},
}};

}  // namespace

void ToggleEdge(Program& p, int n) { p.B(n) = (p.B(n) + 1) % 2; }

void HandleClicks(Program& p) {
  for (;;) {
    // A click counts at the release, at the position read after it.
    while (p.scr.ButtonDown() == 0) p.scr.ServiceEventsWhileWaiting();
    while (p.scr.ButtonDown() != 0) p.scr.ServiceEventsWhileWaiting();
    p.MX = p.scr.PointerX();
    p.MY = p.scr.PointerY();
    for (const HitArea& area : kHitAreas) {
      if (!area.Contains(p.MX, p.MY)) continue;
      switch (area.target) {
        case HitArea::Target::kEnd:
          p.scr.EndProgram();
        case HitArea::Target::kEdge:
          ToggleEdge(p, area.edge);
          RedrawEdge(p, area.edge);
          break;
        case HitArea::Target::kOk:
          return;
      }
    }
  }
}

}  // namespace cubenet
