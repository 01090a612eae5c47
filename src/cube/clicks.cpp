#include "cube/cube.h"

namespace cubenet {

void ToggleEdge(Program& p, int n) { p.B(n) = (p.B(n) + 1) % 2; }

Task<> WaitForClick(Program& p) {
  while (p.scr.ButtonDown() == 0) co_await p.scr.ServiceEventsWhileWaiting();
  while (p.scr.ButtonDown() != 0) co_await p.scr.ServiceEventsWhileWaiting();
  p.MX = p.scr.PointerX();
  p.MY = p.scr.PointerY();
}

Task<> HandleClicks(Program& p) {
  for (;;) {
    co_await WaitForClick(p);
    for (const HitArea& area : kHitAreas) {
      if (!area.Contains(p.MX, p.MY)) continue;
      switch (area.target) {
        case HitArea::Target::kEnd:
          // EndProgram is [[noreturn]]: it throws ProgramEnded, and nothing
          // falls through to the next case (were it ever to return, the
          // build's -Wimplicit-fallthrough would stop it here).
          p.scr.EndProgram();
        case HitArea::Target::kEdge:
          ToggleEdge(p, area.edge);
          RedrawEdge(p, area.edge);
          break;
        case HitArea::Target::kOk:
          co_return;
      }
    }
  }
}

}  // namespace cubenet
