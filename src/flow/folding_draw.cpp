// The fold mode's drawings: the grid and its squares, the found row, the
// frames of the fold and the screen at rest. They draw only; the mode's
// flow, which waits, is in folding.cpp.

#include <algorithm>
#include <cmath>
#include <vector>

#include "cube/cube.h"
#include "flow/folding.h"
#include "screen/font.h"

namespace cubenet {

namespace {

constexpr int kGridRight = kGridX + kGridColumns * kGridCell;  // 620
constexpr int kGridBottom = kGridY + kGridRows * kGridCell;    // 360
constexpr int kSeedInset = 10;      // the shaded square's fill, right of and below its corner
constexpr int kFoundSeedInset = 2;  // the same in the found row's small figures
constexpr int kNotFoundColour = 6;  // a figure's number while it is still to find

// The sides that laid squares share, each once: from every square, its
// right and bottom sides where a square lies beyond them.
std::vector<Fold> SharedSides(const LaidSquares& laid) {
  std::vector<Fold> out;
  for (const Cell& c : laid.Laid()) {
    for (const int side : {kRightSide, kBottomSide}) {
      const Cell next = Beyond(c, side);
      if (laid.IndexOf(next) >= 0) out.push_back({c, next});
    }
  }
  return out;
}

}  // namespace

std::optional<Cell> CellAt(int x, int y) {
  const int dx = x - kGridX, dy = y - kGridY;
  if (dx <= 0 || dy <= 0 || x >= kGridRight || y >= kGridBottom) return std::nullopt;
  if (dx % kGridCell == 0 || dy % kGridCell == 0) return std::nullopt;
  return Cell{dx / kGridCell, dy / kGridCell};
}

int FoldingRun::FoundCount() const {
  return static_cast<int>(std::count(found.begin(), found.end(), true));
}

std::string FoldingLine(const FoldingResult& result) {
  switch (result.folding.kind) {
    case Folding::Kind::kNotSixJoined:
      return std::string(kLaySix);
    case Folding::Kind::kSquaresMeet:
      return std::string(kFacesMeet);
    case Folding::Kind::kCube:
      break;
  }
  const std::string label(NetOf(result.folding.figure.number).label);
  if (result.found_before) return label + std::string(kFoundAlready);
  return label + std::string(kSameShape) + (result.found_last ? std::string(kFoundEvery) : "");
}

void DrawGrid(Program& p, const LaidSquares& laid, const Folding* meeting) {
  Screen& s = p.scr;
  s.FillBox(kGridX, kGridY, kGridRight, kGridBottom, 0);
  // Dotted, every other pixel from the grid's corner, so that the squares'
  // solid lines stand out from them.
  for (int c = 0; c <= kGridColumns; ++c) {
    const int x = kGridX + c * kGridCell;
    for (int y = kGridY; y <= kGridBottom; y += 2) s.DrawLine(x, y, x, y, p.C1 - 1);
  }
  for (int r = 0; r <= kGridRows; ++r) {
    const int y = kGridY + r * kGridCell;
    for (int x = kGridX; x <= kGridRight; x += 2) s.DrawLine(x, y, x, y, p.C1 - 1);
  }
  if (laid.count == 0) return;
  const std::vector<Fold> folds = SharedSides(laid);
  const Cell shaded = laid.cells[0];
  p.X = kGridX;
  p.Y = kGridY;
  DrawNetSquares(p, {laid.Laid(), &shaded, folds, kGridCell, kGridCell * shaded.c + kSeedInset,
                     kGridCell * shaded.r + kSeedInset});
  p.X = 80;
  p.Y = 80;
  if (meeting == nullptr || meeting->kind != Folding::Kind::kSquaresMeet) return;
  for (const int i : {meeting->first, meeting->second}) {
    const Cell c = laid.cells[static_cast<std::size_t>(i)];
    const int x = kGridX + c.c * kGridCell, y = kGridY + c.r * kGridCell;
    s.FillBox(x + 1, y + 1, x + kGridCell - 1, y + kGridCell - 1, kWarningColour);
  }
}

void DrawFoundRow(Program& p, const FoldingRun& run) {
  Screen& s = p.scr;
  s.FillBox(0, kGridBottom + 1, kSurfaceWidth - 1, kSurfaceHeight - 1, 0);
  for (int n = 1; n <= kProblemCount; ++n) {
    const int x = kFoundSlotX + (n - 1) * kFoundSlotPitch;
    const bool found = run.found[static_cast<std::size_t>(n - 1)];
    s.DrawText(x, kFoundNumberY, std::to_string(n), 1, 1, found ? kLabelColour : kNotFoundColour);
    if (!found) continue;
    const NetFigure& f = NetOf(n);
    int left = 0;
    for (const Cell& c : f.cells) left = std::min(left, c.c);
    p.X = x - left * kFoundCell;
    p.Y = kFoundFigureY;
    DrawNetSquares(
        p, {f.cells, &f.shaded, f.finish, kFoundCell, kFoundCell * f.shaded.c + kFoundSeedInset,
            kFoundCell * f.shaded.r + kFoundSeedInset});
  }
  p.X = 80;
  p.Y = 80;
  s.DrawText(kFoundHeadingX, kFoundNumberY, kFoundHeading, 1, 1, kLabelColour);
  s.DrawText(kFoundHeadingX, kFoundFigureY,
             std::string(kStillToFindBefore) + std::to_string(kProblemCount - run.FoundCount()) +
                 std::string(kStillToFindAfter),
             1, 1, kLabelColour);
}

void DrawSquaresFrame(Program& p, const FoldPlace& at, const LaidSquares& laid,
                      const Folding& folding, int frame) {
  Screen& s = p.scr;
  ClearWorkAreaButLegend(s);
  const Hanging& h = folding.hanging;
  const FacesInSpace squares = FoldSquares(laid, h, frame);
  const auto pixel = [&](const Point3& q) { return PixelAt(at, q); };
  // The shaded square never moves: it lies where the bottom face does.
  ShadeBottomFace(s, at, squares[0], p.C2);
  const bool met = folding.kind == Folding::Kind::kSquaresMeet && frame >= folding.last_frame;
  const auto meets = [&](int i) { return met && (i == folding.first || i == folding.second); };
  const auto corners = [&](int i) {
    const FaceCorners& q = squares[static_cast<std::size_t>(i)];
    return std::array<Offset, 4>{pixel(q[0]), pixel(q[1]), pixel(q[2]), pixel(q[3])};
  };
  if (met) {
    FillQuad(s, corners(folding.first), kWarningColour);
    FillQuad(s, corners(folding.second), kWarningColour);
  }
  // The sides seen through a square first, one shade dimmer, then the
  // others over them; a side that two squares share is drawn once, by the
  // square that the other hangs from.
  for (const bool through : {true, false}) {
    for (int i = 0; i < laid.count; ++i) {
      if (meets(i)) continue;
      const FaceCorners& q = squares[static_cast<std::size_t>(i)];
      for (int side = 0; side < 4; ++side) {
        const int other = h.joined[static_cast<std::size_t>(i)][static_cast<std::size_t>(side)];
        if (other >= 0 && other == h.parent[static_cast<std::size_t>(i)]) continue;
        const Point3 a = q[static_cast<std::size_t>(side)];
        const Point3 b = q[static_cast<std::size_t>((side + 1) % 4)];
        const auto along = [&](double k) {
          return Point3{a.x + k * (b.x - a.x), a.y + k * (b.y - a.y), a.z + k * (b.z - a.z)};
        };
        const bool hidden =
            SeenThroughAFace(squares, along(0.25)) && SeenThroughAFace(squares, along(0.75));
        if (hidden != through) continue;
        const int colour = (other >= 0 ? p.C0 : p.CL) - (hidden ? 1 : 0);
        StrokeSegment(s, pixel(a), pixel(b), Stroke::kThick, colour);
      }
    }
  }
  if (!met) return;
  for (const int i : {folding.first, folding.second}) {
    const std::array<Offset, 4> q = corners(i);
    for (std::size_t k = 0; k < 4; ++k) {
      StrokeSegment(s, q[k], q[(k + 1) % 4], Stroke::kThick, kWarningColour);
    }
  }
}

FoldPlace PlaceSquaresFold(const LaidSquares& laid, const Folding& folding) {
  FoldFootprint footprint;
  for (int frame = 0; frame <= folding.last_frame; ++frame) {
    footprint.Add(FoldSquares(laid, folding.hanging, frame));
  }
  return PlaceClearOfLegend(footprint);
}

void DrawFoldingScreen(Program& p, const FoldingRun& run, const FoldingResult* result) {
  ClearWorkArea(p.scr);
  const bool cube = result != nullptr && result->folding.kind == Folding::Kind::kCube;
  for (int n = 1; n <= 12; ++n) p.B(n) = cube && IsCut(result->folding.cuts, n) ? 1 : 0;
  DrawCutCube(p);
  DrawGrid(p, run.laid, result != nullptr ? &result->folding : nullptr);
  DrawFoundRow(p, run);
}

}  // namespace cubenet
