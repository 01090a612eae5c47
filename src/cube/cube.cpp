#include "cube/cube.h"

namespace cubenet {

namespace {

Offset CornerOf(Corner c) { return kCorners.at(static_cast<std::size_t>(c)); }

// The segments of a stroke: the edge itself, then moved right, left, down
// and up; the narrow strokes keep three of them.
constexpr std::array<Offset, 5> kThickShifts = {{{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
constexpr std::array<Offset, 3> kVerticalShifts = {{{0, 0}, {1, 0}, {-1, 0}}};
constexpr std::array<Offset, 3> kHorizontalShifts = {{{0, 0}, {0, 1}, {0, -1}}};

// Visible edges in the order the cube is first stroked, then the two hidden
// edges that bound the bottom face's fills.
constexpr std::array<int, 9> kVisibleStrokeOrder = {8, 6, 7, 5, 4, 2, 1, 10, 11};
constexpr std::array<int, 2> kHiddenStrokeOrder = {12, 9};

// The bottom face is split in two by edge 2 on the screen: a triangle
// bounded by edges 12, 2 and 10, and a four-sided region bounded by 9, 12,
// 2 and 11. Each gets one fill.
constexpr std::array<Offset, 2> kBottomFaceSeeds = {{{80, 110}, {-20, 140}}};

}  // namespace

void StrokeSegment(Screen& scr, Offset a, Offset b, Stroke stroke, int colour) {
  const auto draw = [&](const auto& shifts) {
    for (const Offset& s : shifts) {
      scr.DrawLine(a.dx + s.dx, a.dy + s.dy, b.dx + s.dx, b.dy + s.dy, colour);
    }
  };
  switch (stroke) {
    case Stroke::kThick:
      draw(kThickShifts);
      break;
    case Stroke::kNarrowVertical:
      draw(kVerticalShifts);
      break;
    case Stroke::kNarrowHorizontal:
      draw(kHorizontalShifts);
      break;
  }
}

void StrokeEdge(Program& p, int n, Stroke stroke, int colour) {
  const Edge& e = EdgeOf(n);
  const Offset a = CornerOf(e.from);
  const Offset b = CornerOf(e.to);
  StrokeSegment(p.scr, {p.X + a.dx, p.Y + a.dy}, {p.X + b.dx, p.Y + b.dy}, stroke, colour);
}

void DrawCube(Program& p) {
  for (const int n : kVisibleStrokeOrder) StrokeEdge(p, n, Stroke::kThick, p.C0);
  for (const int n : kHiddenStrokeOrder) StrokeEdge(p, n, Stroke::kThick, p.C0);
  for (const Offset& s : kBottomFaceSeeds) p.scr.Paint(p.X + s.dx, p.Y + s.dy, p.C2, p.C0);
  // The hidden edges: 3 one shade dimmer, 9 and 12 cleared through the face.
  StrokeEdge(p, 3, Stroke::kNarrowVertical, p.C0 - 1);
  StrokeEdge(p, 12, Stroke::kNarrowHorizontal, 0);
  StrokeEdge(p, 9, Stroke::kThick, 0);
  // Edge 3 has drawn over the left end of edge 8: its centre segment again.
  p.scr.DrawLine(p.X, p.Y, p.X + 100, p.Y, p.C0);
  // Legend: a bar in the cut colour, then its label.
  p.scr.FillBox(0, 79, 20, 81, p.CL);
  p.scr.DrawText(25, 73, kCutLegend, 1, 1, kLabelColour);
}

void DrawEdgeMarkers(Program& p) {
  for (const Edge& e : kEdges) {
    p.scr.DrawCircle(e.marker_x, e.marker_y, kMarkerRadius, kButtonColour);
  }
  p.scr.FillBox(kOkBox.x1, kOkBox.y1, kOkBox.x2, kOkBox.y2, kButtonColour);
  p.scr.DrawText(kOkBox.x1, kOkBox.y1 + 3, kOkLabel, 2, 1, 0);
}

void RedrawEdge(Program& p, int n) {
  p.CC = p.B(n) == 1 ? p.CL : p.C0;
  const Edge& e = EdgeOf(n);
  if (!e.hidden) {
    StrokeEdge(p, n, Stroke::kThick, p.CC);
  } else if (n == 12) {
    StrokeEdge(p, n, Stroke::kNarrowHorizontal, p.CC - 1);
  } else {
    StrokeEdge(p, n, Stroke::kThick, p.CC - 1);
  }
}

}  // namespace cubenet
