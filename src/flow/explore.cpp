#include "flow/explore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cube/cube.h"
#include "flow/puzzle.h"
#include "problems/nets.h"
#include "screen/font.h"

namespace cubenet {

namespace {

// The work area, and the part of it that the fold's strokes, one pixel to
// each side of their lines, may be centred on.
constexpr int kWorkTop = 50;
constexpr int kFoldLeft = 1, kFoldRight = kSurfaceWidth - 2;
constexpr int kFoldTop = kWorkTop + 1, kFoldBottom = kSurfaceHeight - 2;
// The flat net stands this long before the figure takes its place.
constexpr int kFlatMilliseconds = 300;

// The net area: the figures' origin, and the room right of the cube.
constexpr int kNetX = 200, kNetY = 50;
constexpr int kNetWidth = kSurfaceWidth - kNetX;    // 440
constexpr int kNetHeight = kSurfaceHeight - kNetY;  // 350
constexpr int kFigureCell = 100;
constexpr int kSeedInset = 10;  // the fill's seed, right of and below the corner

void ClearWorkArea(Screen& s) { s.FillBox(0, kWorkTop, kSurfaceWidth - 1, kSurfaceHeight - 1, 0); }

// The result line's row, up to the End button.
constexpr int kEndButtonLeft = 495;
void ClearResultLine(Screen& s) {
  s.FillBox(0, kResultY, kEndButtonLeft - 1, kResultY + kGlyphHeight - 1, 0);
}

int CutsOf(const Program& p) {
  int cuts = 0;
  for (int n = 1; n <= 12; ++n) {
    if (p.B(n) == 1) cuts |= 1 << (n - 1);
  }
  return cuts;
}

// The cube figure with its markers and OK, and its cut edges over them as
// the click loop redraws them.
void DrawCutCube(Program& p) {
  p.X = 80;
  p.Y = 80;
  DrawCube(p);
  DrawEdgeMarkers(p);
  for (int n = 1; n <= 12; ++n) {
    if (p.B(n) == 1) RedrawEdge(p, n);
  }
}

// One piece of the unfolded cube: its squares from (0, 0), and its folds.
struct Piece {
  std::vector<Cell> cells;
  std::vector<Fold> folds;
  bool shaded = false;  // holds the bottom face
  Cell bottom{};
  int cols = 0, rows = 0;
};

// The faces of piece `piece` as the layout lays them, with the uncut edges
// among them as folds.
Piece PieceOf(const Layout& layout, const Pieces& pieces, int piece, int cuts) {
  Piece out;
  int min_c = 0, min_r = 0, max_c = 0, max_r = 0;
  bool first = true;
  for (int f = 0; f < kFaceCount; ++f) {
    if (pieces.of.at(static_cast<std::size_t>(f)) != piece) continue;
    const Cell c = layout.cell.at(static_cast<std::size_t>(f));
    min_c = first ? c.c : std::min(min_c, c.c);
    min_r = first ? c.r : std::min(min_r, c.r);
    max_c = first ? c.c : std::max(max_c, c.c);
    max_r = first ? c.r : std::max(max_r, c.r);
    first = false;
  }
  const auto moved = [&](Cell c) { return Cell{c.c - min_c, c.r - min_r}; };
  for (int f = 0; f < kFaceCount; ++f) {
    const std::size_t fi = static_cast<std::size_t>(f);
    if (pieces.of[fi] != piece) continue;
    out.cells.push_back(moved(layout.cell[fi]));
    if (f == kBottomFace) {
      out.shaded = true;
      out.bottom = moved(layout.cell[fi]);
    }
    const int parent = layout.parent[fi];
    if (parent >= 0 && !IsCut(cuts, layout.hinge[fi])) {
      out.folds.push_back(
          {moved(layout.cell[fi]), moved(layout.cell.at(static_cast<std::size_t>(parent)))});
    }
  }
  out.cols = max_c - min_c + 1;
  out.rows = max_r - min_r + 1;
  return out;
}

// The pieces side by side in the net area, from its origin, half a square
// apart; the squares are the figures' 100 pixels, or smaller where the
// pieces would not fit.
void DrawPiecesApart(Program& p, const std::vector<Piece>& pieces) {
  int cols = 0, rows = 0;
  for (const Piece& piece : pieces) {
    cols += piece.cols;
    rows = std::max(rows, piece.rows);
  }
  const int gaps = static_cast<int>(pieces.size()) - 1;
  // Width: cols squares and gaps half squares.
  const int size =
      std::min({kFigureCell, (kNetWidth - 1) * 2 / (2 * cols + gaps), (kNetHeight - 1) / rows});
  int x = kNetX;
  for (const Piece& piece : pieces) {
    p.X = x;
    p.Y = kNetY;
    DrawNetSquares(p, {piece.cells, piece.shaded ? &piece.bottom : nullptr, piece.folds, size,
                       size * piece.bottom.c + kSeedInset, size * piece.bottom.r + kSeedInset});
    x += size * piece.cols + size / 2;
  }
  p.X = 80;
  p.Y = 80;
}

// The result in the work area and its line: the cube with its cuts, and the
// net or the pieces in the net area.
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
  } else if (outcome.kind != Outcome::Kind::kClosed) {
    const Layout layout = LayOut(JoinPieces(cuts));
    const Pieces pieces = FindPieces(cuts);
    std::vector<Piece> apart;
    // The piece with the bottom face first, the others by their first face.
    const int bottom_piece = pieces.of[kBottomFace];
    apart.push_back(PieceOf(layout, pieces, bottom_piece, cuts));
    for (int k = 0; k < pieces.count; ++k) {
      if (k != bottom_piece) apart.push_back(PieceOf(layout, pieces, k, cuts));
    }
    DrawPiecesApart(p, apart);
  }
  s.DrawText(kResultX, kResultY, ResultLine(outcome), 1, 1, kResultColour);
}

// Draws the fold frame by frame on the clock; false when a press or release
// ended it early.
bool PlayFold(Program& p, const Layout& layout, int cuts) {
  Screen& s = p.scr;
  const FoldPlace at = PlaceFold(layout);
  const std::int64_t start = s.ClockMilliseconds();
  int shown = -1;
  for (;;) {
    const std::int64_t now = s.ClockMilliseconds();
    // A late frame is skipped, so that the fold keeps its length.
    const int frame = static_cast<int>(
        std::clamp<std::int64_t>((now - start) / kFoldFrameMilliseconds, 0, kFoldFrames));
    if (frame != shown) {
      DrawFoldFrame(p, at, layout, cuts, frame);
      shown = frame;
    }
    if (frame == kFoldFrames) break;
    const std::int64_t next = start + static_cast<std::int64_t>(frame + 1) * kFoldFrameMilliseconds;
    if (s.WaitForInput(static_cast<int>(next - now))) return false;
  }
  return !s.WaitForInput(kFlatMilliseconds);
}

}  // namespace

Outcome Judge(int cuts) {
  const Pieces pieces = FindPieces(cuts);
  if (pieces.AnyLoop()) return {Outcome::Kind::kClosed, pieces.count, {}};
  if (pieces.count > 1) return {Outcome::Kind::kApart, pieces.count, {}};
  return {Outcome::Kind::kNet, 1, FigureOf(cuts)};
}

std::string ResultLine(const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::kClosed:
      return std::string(kStillClosed);
    case Outcome::Kind::kApart:
      return std::to_string(outcome.pieces) + std::string(kPiecesApart);
    case Outcome::Kind::kNet:
      break;
  }
  return std::string(NetOf(outcome.figure.number).label) +
         std::string(outcome.figure.accepted ? kAnswerOf : kSameShapeAs);
}

FoldPlace PlaceFold(const Layout& layout) {
  const Extent e = FoldExtent(layout);
  const double room_x = kFoldRight - kFoldLeft, room_y = kFoldBottom - kFoldTop;
  const double scale = std::min({1.0, room_x / (e.right - e.left), room_y / (e.bottom - e.top)});
  // The origins that keep every frame in: from the one that puts the fold's
  // left (top) on the room's left (top) to the one that puts its right
  // (bottom) on the room's right (bottom).
  const auto nearest = [](double lo, double hi, int want) {
    const int first = static_cast<int>(std::ceil(lo)), last = static_cast<int>(std::floor(hi));
    return first > last ? first : std::clamp(want, first, last);
  };
  return {nearest(kFoldLeft - scale * e.left, kFoldRight - scale * e.right, 80),
          nearest(kFoldTop - scale * e.top, kFoldBottom - scale * e.bottom, 80), scale};
}

void DrawFoldFrame(Program& p, const FoldPlace& at, const Layout& layout, int cuts, int frame) {
  Screen& s = p.scr;
  ClearWorkArea(s);
  const FacesInSpace faces = FoldFaces(layout, frame);
  const auto pixel = [&](const Point3& q) {
    const ScreenPoint sp = Project(q);
    return Offset{static_cast<int>(std::lround(at.x + at.scale * sp.x)),
                  static_cast<int>(std::lround(at.y + at.scale * sp.y))};
  };
  // The bottom face never moves: its back side T-U and front side W-V are
  // level on the screen, and it is shaded row by row between them.
  const FaceCorners& bottom = faces[kBottomFace];  // T, U, V, W
  const Offset t = pixel(bottom[0]), u = pixel(bottom[1]), v = pixel(bottom[2]),
               w = pixel(bottom[3]);
  for (int y = t.dy; y <= w.dy; ++y) {
    const double k = w.dy == t.dy ? 0 : static_cast<double>(y - t.dy) / (w.dy - t.dy);
    s.DrawLine(static_cast<int>(std::lround(t.dx + k * (w.dx - t.dx))), y,
               static_cast<int>(std::lround(u.dx + k * (v.dx - u.dx))), y, p.C2);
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

void ShowUnfolding(Program& p) {
  Screen& s = p.scr;
  const int cuts = CutsOf(p);
  const Outcome outcome = Judge(cuts);
  ClearResultLine(s);
  s.ServiceEvents();
  const bool cut_short = outcome.kind == Outcome::Kind::kNet && !PlayFold(p, LayOut(cuts), cuts);
  DrawResult(p, outcome, cuts);
  // The click that ended the fold does nothing else.
  if (cut_short) {
    while (s.ButtonDown() != 0) s.ServiceEventsWhileWaiting();
  }
}

void RunExplorer(Program& p) {
  Screen& s = p.scr;
  s.ClearScreen();
  SetColours(p);
  s.PrintAt(1, 0, kExploreFirstInstruction);
  s.PrintAt(1, 1, kExploreSecondInstruction);
  s.FillBox(495, 27, 550, 47, 13);
  s.DrawText(500, 30, kEndLabel, 1, 1, 5);
  s.ServiceEvents();
  for (int I = 1; I <= 12; ++I) p.B(I) = 0;
  DrawCutCube(p);
  s.ServiceEvents();
  for (;;) {
    HandleClicks(p);
    s.ServiceEvents();
    ShowUnfolding(p);
    s.ServiceEvents();
  }
}

}  // namespace cubenet
