// The explorer's drawings: the frames of the fold and the results. They
// draw only; the explorer's flow, which waits, is in explore.cpp.

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "cube/cube.h"
#include "flow/explore.h"
#include "problems/nets.h"
#include "screen/font.h"

namespace cubenet {

namespace {

// The net area: the figures' origin, and the room right of the cube.
constexpr int kNetX = 200, kNetY = 50;
constexpr int kNetWidth = kSurfaceWidth - kNetX;    // 440
constexpr int kNetHeight = kSurfaceHeight - kNetY;  // 350
constexpr int kFigureCell = 100;
constexpr int kSeedInset = 10;  // the fill's seed, right of and below the corner

// One piece of the unfolded cube: its squares from (0, 0), and its folds.
struct Piece {
  std::array<Cell, kFaceCount> cells{};
  std::array<Fold, kFaceCount - 1> folds{};
  int cell_count = 0, fold_count = 0;
  int shaded = -1;  // the bottom face's square, when it is in the piece
  int cols = 0, rows = 0;
};

// The faces of piece `piece` as the layout lays them, with the uncut edges
// among them as folds.
Piece PieceOf(const Layout& layout, const Pieces& pieces, int piece, int cuts) {
  Piece out;
  int min_c = 99, min_r = 99, max_c = -99, max_r = -99;
  for (int f = 0; f < kFaceCount; ++f) {
    if (pieces.of[f] != piece) continue;
    min_c = std::min(min_c, layout.cell[f].c);
    min_r = std::min(min_r, layout.cell[f].r);
    max_c = std::max(max_c, layout.cell[f].c);
    max_r = std::max(max_r, layout.cell[f].r);
  }
  const auto moved = [&](int f) {
    return Cell{layout.cell[f].c - min_c, layout.cell[f].r - min_r};
  };
  for (int f = 0; f < kFaceCount; ++f) {
    if (pieces.of[f] != piece) continue;
    if (f == kBottomFace) out.shaded = out.cell_count;
    out.cells[out.cell_count++] = moved(f);
    const int parent = layout.parent[f];
    if (parent >= 0 && !IsCut(cuts, layout.hinge[f])) {
      out.folds[out.fold_count++] = {moved(f), moved(parent)};
    }
  }
  out.cols = max_c - min_c + 1;
  out.rows = max_r - min_r + 1;
  return out;
}

// The pieces side by side in the net area, from its origin, half a square
// apart; the squares are the figures' 100 pixels, or smaller where the
// pieces would not fit.
void DrawPiecesApart(Program& p, const std::array<Piece, kFaceCount>& pieces, int count) {
  int cols = 0, rows = 0;
  for (int k = 0; k < count; ++k) {
    cols += pieces[k].cols;
    rows = std::max(rows, pieces[k].rows);
  }
  // Width: cols squares and count - 1 half squares.
  const int size = std::min(
      {kFigureCell, (kNetWidth - 1) * 2 / (2 * cols + count - 1), (kNetHeight - 1) / rows});
  int x = kNetX;
  for (int k = 0; k < count; ++k) {
    const Piece& piece = pieces[k];
    const Cell* shaded = piece.shaded >= 0 ? &piece.cells[piece.shaded] : nullptr;
    p.X = x;
    p.Y = kNetY;
    DrawNetSquares(p, {std::span(piece.cells.data(), piece.cell_count), shaded,
                       std::span(piece.folds.data(), piece.fold_count), size,
                       shaded ? size * shaded->c + kSeedInset : 0,
                       shaded ? size * shaded->r + kSeedInset : 0});
    x += size * piece.cols + size / 2;
  }
  p.X = 80;
  p.Y = 80;
}

}  // namespace

void DrawResult(Program& p, const Outcome& outcome, int cuts) {
  Screen& s = p.scr;
  ClearWorkArea(s);
  DrawCutCube(p);
  if (outcome.kind == Outcome::Kind::kNet && outcome.figure.accepted) {
    p.X = kNetX;
    p.Y = kNetY;
    DrawNet(p, outcome.figure.number);
    p.X = 80;
    p.Y = 80;
  } else if (outcome.kind == Outcome::Kind::kRing) {
    // The edges to cut next: each one, cut, opens a ring. Drawn as the click
    // loop draws an edge, in the warning colour, the hidden ones too.
    for (int n = 1; n <= 12; ++n) {
      if (!IsCut(outcome.ring, n)) continue;
      StrokeEdge(p, n, n == 12 ? Stroke::kNarrowHorizontal : Stroke::kThick, kWarningColour);
    }
  } else if (outcome.kind != Outcome::Kind::kClosed) {
    const Layout layout = LayOut(JoinPieces(cuts));
    const Pieces pieces = FindPieces(cuts);
    // The piece with the bottom face first, the others by their first face.
    std::array<Piece, kFaceCount> apart{};
    int count = 0;
    const int bottom_piece = pieces.of[kBottomFace];
    apart[count++] = PieceOf(layout, pieces, bottom_piece, cuts);
    for (int k = 0; k < pieces.count; ++k) {
      if (k != bottom_piece) apart[count++] = PieceOf(layout, pieces, k, cuts);
    }
    DrawPiecesApart(p, apart, count);
  }
  s.DrawText(kResultX, kResultY, ResultLine(outcome), 1, 1, kResultColour);
}

void TakeResultAway(Program& p) {
  ClearResultLine(p.scr);
  ClearWorkArea(p.scr);
  DrawCutCube(p);
}

std::string ResultLine(const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::kClosed:
      return std::string(kStillClosed);
    case Outcome::Kind::kRing:
      return std::string(kRingLeft) + std::to_string(outcome.pieces) + std::string(kPiecesBeside);
    case Outcome::Kind::kApart:
      return std::to_string(outcome.pieces) + std::string(kPiecesApart);
    case Outcome::Kind::kNet:
      break;
  }
  return std::string(NetOf(outcome.figure.number).label) +
         std::string(outcome.figure.accepted ? kAnswerOf : kSameShapeAs);
}

int FoldPlan::TurnFrames() const {
  return (quarter_turns == 2 ? 2 : quarter_turns == 0 ? 0 : 1) * kTurnFramesPerQuarter;
}

FoldPlace FoldPlan::PlaceOf(int frame) const {
  return frame < kMoveFrames ? MovingPlace(at, frame) : at;
}

FacesInSpace FoldPlan::FacesOf(int frame) const {
  const int turning = std::max(0, frame - kMoveFrames), turn_frames = TurnFrames();
  const FacesInSpace faces = FoldFaces(layout, std::clamp(turning - turn_frames, 0, kFoldFrames));
  if (quarter_turns == 0) return faces;
  return TurnedAboutTheVertical(faces, VerticalTurn(turning, turn_frames, quarter_turns));
}

FoldPlan PlanFold(int cuts, int bottom) {
  FoldPlan plan;
  plan.cuts = cuts;
  plan.layout = LayOut(cuts);
  plan.quarter_turns = QuarterTurnsToFigure(cuts);
  FoldFootprint footprint;
  for (int frame = kMoveFrames; frame <= plan.LastFrame(); ++frame) {
    footprint.Add(plan.FacesOf(frame));
  }
  plan.at = PlaceClearOfLegend(footprint, bottom);
  return plan;
}

void DrawFoldFrame(Program& p, const FoldPlan& plan, int frame) {
  Screen& s = p.scr;
  ClearWorkAreaButLegend(s);
  const FoldPlace at = plan.PlaceOf(frame);
  const int cuts = plan.cuts;
  const FacesInSpace faces = plan.FacesOf(frame);
  const auto pixel = [&](const Point3& q) { return PixelAt(at, q); };
  // The bottom face lies as it lay, or turned by whole quarter turns onto
  // the same square, except while the cube turns.
  const int turning = frame - kMoveFrames;
  if (turning > 0 && turning < plan.TurnFrames()) {
    const FaceCorners& b = faces[kBottomFace];
    FillQuad(s, {pixel(b[0]), pixel(b[1]), pixel(b[2]), pixel(b[3])}, p.C2);
  } else {
    ShadeBottomFace(s, at, FoldFaces(plan.layout, 0)[kBottomFace], p.C2);
  }
  // The sides seen through a face first, one shade dimmer, then the others
  // over them. An uncut edge is one side of two faces that stay together:
  // it is drawn once.
  for (const bool through : {true, false}) {
    for (int f = 0; f < kFaceCount; ++f) {
      const FaceCorners& q = faces.at(static_cast<std::size_t>(f));
      for (int side = 0; side < 4; ++side) {
        const int e = SideEdge(f, side);
        const bool cut = IsCut(cuts, e);
        const Hinge h = HingeOf(e);
        if (!cut && f != h.a) continue;
        const Point3 a = q.at(static_cast<std::size_t>(side));
        const Point3 b = q.at(static_cast<std::size_t>((side + 1) % 4));
        const auto along = [&](double k) {
          return Point3{a.x + k * (b.x - a.x), a.y + k * (b.y - a.y), a.z + k * (b.z - a.z)};
        };
        const bool hidden =
            SeenThroughAFace(faces, along(0.25)) && SeenThroughAFace(faces, along(0.75));
        if (hidden != through) continue;
        const int colour = (cut ? p.CL : p.C0) - (hidden ? 1 : 0);
        StrokeSegment(s, pixel(a), pixel(b), Stroke::kThick, colour);
      }
    }
  }
}

}  // namespace cubenet
