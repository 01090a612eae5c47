#include "flow/explore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cube/cube.h"
#include "flow/puzzle.h"
#include "problems/answers.h"
#include "screen/font.h"
#include "screen/scripted_screen.h"
#include "screen/utf8.h"
#include "support/fold_area.h"
#include "support/names.h"
#include "support/play.h"

namespace cubenet {
namespace {

using testing::Click;
using testing::ClickCuts;
using testing::CubeOrigin;
using testing::Differences;
using testing::ExpectClosedCube;
using testing::FoldRecord;
using testing::InTheMargin;
using testing::kEndButton;
using testing::kLegend;
using testing::kMargin;
using testing::kOkButton;
using testing::MarkerOf;
using testing::RoundTheLegend;
using testing::Stop;

constexpr int kCutColour = 11, kUncutColour = 7, kShade = 3, kWarning = 5;
constexpr int kLine = 9, kFold = 8;

// The layout that the explorer shares with the puzzle, drawn by the
// puzzle's own routines: the instruction lines given, End, the cube with
// the cuts of `pattern`, its markers and OK; and what `extra` adds.
Surface ExpectedScreen(const std::string& pattern, const std::function<void(Program&)>& extra) {
  ScriptedScreen s;
  Program p(s);
  testing::DrawStartScreen(p, kExploreFirstInstruction, kExploreSecondInstruction, 0);
  for (int n = 1; n <= 12; ++n) {
    p.B(n) = pattern[static_cast<std::size_t>(n - 1)] == '1';
    if (p.B(n) == 1) RedrawEdge(p, n);
  }
  if (extra) extra(p);
  return s.surface();
}

// The result line as it stands alone.
Surface LineAlone(const std::string& text) {
  Surface s;
  s.DrawText(kResultX, kResultY, text, 1, 1, kResultColour);
  return s;
}

int LineDifferences(const Surface& a, const Surface& b) {
  int n = 0;
  for (int y = 32; y < 48; ++y) {
    for (int x = 0; x < 495; ++x) n += a.At(x, y) != b.At(x, y);
  }
  return n;
}

// The pixel of a point given in cube-figure offsets from the origin.
int At(const Surface& s, int x, int y, int dx, int dy) { return s.At(x + dx, y + dy); }

struct Explorer {
  ScriptedScreen s;
  Program p{s};
  Stop Run() { return testing::Explore(p); }
  const Surface& Screen() const { return s.surface(); }
};

// Cuts the edges of `pattern` and clicks OK; `cut_short` presses on the
// marker of edge 5 right away, which ends the fold at its first frame.
void CutAndOk(ScriptedScreen& s, const std::string& pattern, bool cut_short) {
  ClickCuts(s, pattern);
  Click(s, kOkButton);
  if (cut_short) Click(s, MarkerOf(5));
}

TEST(Explorer, StartsWithThePuzzlesCubeAndAnEmptyNetArea) {
  Explorer e;
  e.s.surface().FillBox(0, 0, 639, 399, 4);
  ASSERT_EQ(e.Run(), Stop::kWaiting);
  EXPECT_EQ(Differences(e.Screen(), ExpectedScreen("000000000000", nullptr)), 0);
  // The puzzle's first screen, where its net is not: the same pixels.
  const Surface puzzle = testing::FreshProblemScreen(1);
  int differ = 0, drawn_right_of_cube = 0;
  for (int y = 50; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      if (x < 195 && y < 245) {
        differ += e.Screen().At(x, y) != puzzle.At(x, y);
      } else {
        drawn_right_of_cube += e.Screen().At(x, y) != 0;
      }
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(drawn_right_of_cube, 0);
  for (int y = 27; y <= 47; ++y) {
    for (int x = 495; x <= 550; ++x) ASSERT_EQ(e.Screen().At(x, y), puzzle.At(x, y));
  }
}

TEST(Explorer, CutsAndJoinsAsThePuzzleDoesAndEndsByEnd) {
  Explorer e;
  Click(e.s, MarkerOf(9));
  Click(e.s, MarkerOf(3));
  Click(e.s, MarkerOf(3));
  Click(e.s, kEndButton);
  ASSERT_EQ(e.Run(), Stop::kEnded);
  EXPECT_EQ(e.p.B(9), 1);
  EXPECT_EQ(e.p.B(3), 0);
  Explorer puzzle_like;
  Click(puzzle_like.s, MarkerOf(9));
  Click(puzzle_like.s, MarkerOf(3));
  Click(puzzle_like.s, MarkerOf(3));
  ASSERT_EQ(puzzle_like.Run(), Stop::kWaiting);
  // Edge 3 joined again shows in its uncut colour over what it crossed,
  // exactly as the puzzle redraws it.
  ScriptedScreen ref;
  Program r(ref);
  testing::DrawStartScreen(r, kExploreFirstInstruction, kExploreSecondInstruction, 0);
  for (const int n : {9, 3, 3}) {
    ToggleEdge(r, n);
    RedrawEdge(r, n);
  }
  EXPECT_EQ(Differences(puzzle_like.Screen(), ref.surface()), 0);
}

struct AnswerCase {
  int problem, column;
};

class AcceptedAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AcceptedAnswer, UnfoldsIntoThePuzzlesDrawingOfItsFigure) {
  const auto [n, j] = GetParam();
  const std::string pattern(kAnswerRecords[static_cast<std::size_t>(n - 1)].substr(
      static_cast<std::size_t>(13 * (j - 1)), 12));
  Explorer e;
  CutAndOk(e.s, pattern, true);
  ASSERT_EQ(e.Run(), Stop::kWaiting);
  const std::string line = std::string(NetOf(n).label) + " の答えです";
  const Surface expected = ExpectedScreen(pattern, [&](Program& p) {
    p.X = 200;
    p.Y = 50;
    DrawNet(p, n);
    p.scr.DrawText(8, 32, line, 1, 1, 11);
  });
  EXPECT_EQ(Differences(e.Screen(), expected), 0);
  EXPECT_EQ(e.p.B(5), pattern[4] - '0');  // the press that ended the fold toggled nothing
}

std::vector<AnswerCase> AllAnswers() {
  std::vector<AnswerCase> out;
  for (int n = 1; n <= 11; ++n) {
    for (int j = 1; j <= 4; ++j) out.push_back({n, j});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(All, AcceptedAnswer, ::testing::ValuesIn(AllAnswers()),
                         testing::NamedBy([](const AnswerCase& c) {
                           return "No" + std::to_string(c.problem) + "Column" +
                                  std::to_string(c.column);
                         }));

// An unfolding of the test's own: a die rolled from the bottom face over
// the uncut edges. Gives the cell of each face, the bottom face on (0, 0)
// with edge 12 along its top side, 10 right, 11 below and 9 left.
std::map<int, Cell> RollOut(const std::string& pattern) {
  // Faces by the edges they share with the bottom face and with each other.
  const auto shared = [](int f, int g) {
    for (const int e : kFaces[static_cast<std::size_t>(f)].edges) {
      const auto& o = kFaces[static_cast<std::size_t>(g)].edges;
      if (f != g && std::find(o.begin(), o.end(), e) != o.end()) return e;
    }
    return 0;
  };
  struct Die {
    int down, up, n, s, e, w;
  };
  Die start{1, 0, -1, -1, -1, -1};
  for (int f = 0; f < 6; ++f) {
    const int e = shared(1, f);
    if (e == 12) start.n = f;
    if (e == 11) start.s = f;
    if (e == 10) start.e = f;
    if (e == 9) start.w = f;
  }
  std::map<int, Cell> cells = {{1, {0, 0}}};
  std::vector<std::pair<Die, Cell>> todo = {{start, {0, 0}}};
  while (!todo.empty()) {
    const auto [d, at] = todo.back();
    todo.pop_back();
    const std::array<std::pair<int, Die>, 4> rolls = {{
        {d.n, {d.n, d.s, d.up, d.down, d.e, d.w}},
        {d.s, {d.s, d.n, d.down, d.up, d.e, d.w}},
        {d.e, {d.e, d.w, d.n, d.s, d.up, d.down}},
        {d.w, {d.w, d.e, d.n, d.s, d.down, d.up}},
    }};
    const std::array<Cell, 4> steps = {{{0, -1}, {0, 1}, {1, 0}, {-1, 0}}};
    for (std::size_t k = 0; k < 4; ++k) {
      const int side = rolls[k].first;
      if (pattern[static_cast<std::size_t>(shared(d.down, side) - 1)] == '1') continue;
      if (cells.count(side) != 0) continue;
      const Cell next{at.c + steps[k].c, at.r + steps[k].r};
      cells[side] = next;
      todo.push_back({rolls[k].second, next});
    }
  }
  return cells;
}

using CellSet = std::set<std::pair<int, int>>;

// The squares drawn in the net area, read back from the surface: their
// cells from the top-left one, the shaded one, and the size of a square.
struct NetSeen {
  CellSet cells;
  std::pair<int, int> shaded{-1, -1};
  int size = 0;
  std::vector<std::string> faults;
};

NetSeen ReadNet(const Surface& s, int cols, int rows) {
  NetSeen out;
  int x0 = kSurfaceWidth, y0 = kSurfaceHeight, x1 = -1, y1 = -1;
  for (int y = 50; y < kSurfaceHeight; ++y) {
    for (int x = 195; x < kSurfaceWidth; ++x) {
      const int c = s.At(x, y);
      if (c != kLine && c != kFold && c != kShade) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if ((x1 - x0) % cols != 0 || (y1 - y0) % rows != 0 || (x1 - x0) / cols != (y1 - y0) / rows) {
    out.faults.push_back("not a grid of squares");
    return out;
  }
  const int size = out.size = (x1 - x0) / cols;
  const auto centre = [&](int c, int r) {
    return s.At(x0 + size * c + size / 2, y0 + size * r + size / 2);
  };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (centre(c, r) == kShade) out.shaded = {c, r};
    }
  }
  // A square is there when each of its sides is a line, or the side it
  // shares with the shaded square.
  const auto side = [&](int c, int r, int dc, int dr) {
    const int x = x0 + size * c + (dc == 0 ? size / 2 : dc > 0 ? size : 0);
    const int y = y0 + size * r + (dr == 0 ? size / 2 : dr > 0 ? size : 0);
    return s.At(x, y);
  };
  const std::array<std::pair<int, int>, 4> dirs = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      bool closed = true;
      for (const auto& [dc, dr] : dirs) {
        closed =
            closed && (side(c, r, dc, dr) != 0 || std::make_pair(c + dc, r + dr) == out.shaded);
      }
      if (closed || std::make_pair(c, r) == out.shaded) out.cells.insert({c, r});
    }
  }
  // Outline sides in the line colour, folds one shade dimmer, the shaded
  // square's folds erased.
  for (const auto& [c, r] : out.cells) {
    for (const auto& [dc, dr] : dirs) {
      const bool fold = out.cells.count({c + dc, r + dr}) != 0;
      const bool shaded =
          std::make_pair(c, r) == out.shaded || std::make_pair(c + dc, r + dr) == out.shaded;
      const int want = !fold ? kLine : shaded ? 0 : kFold;
      if (side(c, r, dc, dr) != want) {
        out.faults.push_back("side of " + std::to_string(c) + "," + std::to_string(r));
      }
    }
  }
  return out;
}

// Every spanning tree that is not an accepted answer: the result names the
// figure of the same shape and shows the squares as the cube unfolded them.
TEST(Explorer, ShowsEveryOtherNetAsTheCubeUnfoldedItAndNamesItsShape) {
  ScriptedScreen table_screen;
  Program table(table_screen);
  LoadAnswerTable(table);
  std::set<std::string> accepted;
  for (int n = 1; n <= 11; ++n) {
    for (int j = 1; j <= 4; ++j) accepted.insert(table.RI(n, j));
  }
  int shown = 0;
  for (int cuts = 0; cuts < kCutSetCount; ++cuts) {
    const std::string pattern = PatternOf(cuts);
    if (__builtin_popcount(static_cast<unsigned>(cuts)) != 7 || accepted.count(pattern) != 0)
      continue;
    const std::map<int, Cell> rolled = RollOut(pattern);
    if (rolled.size() != 6) continue;  // not one piece
    CellSet cells;
    int min_c = 9, min_r = 9, max_c = -9, max_r = -9;
    for (const auto& [face, cell] : rolled) {
      min_c = std::min(min_c, cell.c);
      min_r = std::min(min_r, cell.r);
      max_c = std::max(max_c, cell.c);
      max_r = std::max(max_r, cell.r);
    }
    for (const auto& [face, cell] : rolled) cells.insert({cell.c - min_c, cell.r - min_r});
    if (cells.size() != 6) continue;  // overlapping: not a tree
    ++shown;
    Explorer e;
    CutAndOk(e.s, pattern, true);
    ASSERT_EQ(e.Run(), Stop::kWaiting);
    const NetSeen seen = ReadNet(e.Screen(), max_c - min_c + 1, max_r - min_r + 1);
    EXPECT_TRUE(seen.faults.empty())
        << pattern << ": " << (seen.faults.empty() ? "" : seen.faults[0]);
    EXPECT_EQ(seen.cells, cells) << pattern;
    EXPECT_EQ(seen.shaded, std::make_pair(-min_c, -min_r)) << pattern;
    // As large as the figures' squares when they fit right of the cube.
    if (max_c - min_c < 4 && max_r - min_r < 3) {
      EXPECT_EQ(seen.size, 100) << pattern;
    }
    // The line names the figure of the same shape; no label.
    std::vector<Cell> as_cells;
    for (const auto& [c, r] : cells) as_cells.push_back({c, r});
    int same = 0;
    for (int n = 1; n <= 11; ++n) {
      std::array<Cell, 6> a{};
      std::copy(as_cells.begin(), as_cells.end(), a.begin());
      if (Congruent(a, NetOf(n).cells)) same = n;
    }
    ASSERT_NE(same, 0);
    const std::string line = std::string(NetOf(same).label) + " と同じ形です";
    EXPECT_EQ(LineDifferences(e.Screen(), LineAlone(line)), 0) << pattern;
    for (int x = 0; x < kSurfaceWidth; ++x)
      ASSERT_NE(e.Screen().At(x, 399), 11) << "a label at " << x;
  }
  EXPECT_EQ(shown, 384 - 44);
}

// The pieces in the net area, as groups of drawn pixels less than three
// pixels apart: the shaded square's folds are erased to their ends, which
// leaves one-pixel gaps in the outline of a piece.
int GroupsInNetArea(const Surface& s) {
  std::vector<int> seen(static_cast<std::size_t>(kSurfaceWidth * kSurfaceHeight), 0);
  int groups = 0;
  for (int y = 50; y < kSurfaceHeight; ++y) {
    for (int x = 195; x < kSurfaceWidth; ++x) {
      if (s.At(x, y) == 0 || seen[static_cast<std::size_t>(y * kSurfaceWidth + x)] != 0) continue;
      ++groups;
      std::vector<std::pair<int, int>> todo = {{x, y}};
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        if (px < 195 || py < 50 || px >= kSurfaceWidth || py >= kSurfaceHeight) continue;
        const std::size_t i = static_cast<std::size_t>(py * kSurfaceWidth + px);
        if (s.At(px, py) == 0 || seen[i] != 0) continue;
        seen[i] = 1;
        for (int dy = -2; dy <= 2; ++dy) {
          for (int dx = -2; dx <= 2; ++dx) todo.push_back({px + dx, py + dy});
        }
      }
    }
  }
  return groups;
}

struct LooseCase {
  std::string name;
  std::vector<int> cut;
  std::string line;
  int pieces_drawn;       // 0: nothing unfolds
  std::vector<int> ring;  // the uncut edges shown in the warning colour
};

class LooseCuts : public ::testing::TestWithParam<LooseCase> {};

TEST_P(LooseCuts, SayWhyNothingUnfoldsOrHowManyPiecesLieApart) {
  const LooseCase& c = GetParam();
  std::string cuts(12, '0');
  for (const int n : c.cut) cuts[static_cast<std::size_t>(n - 1)] = '1';
  Explorer e;
  CutAndOk(e.s, cuts, false);
  ASSERT_EQ(e.Run(), Stop::kWaiting);
  EXPECT_EQ(e.s.frame_waits(), 0);  // no fold
  EXPECT_EQ(LineDifferences(e.Screen(), LineAlone(c.line)), 0);
  EXPECT_EQ(GroupsInNetArea(e.Screen()), c.pieces_drawn);
  // The cube with its cuts, its markers and OK, as the puzzle draws them,
  // and over them the edges of a ring in the warning colour, each with the
  // stroke that the puzzle gives it when cut: edge 12 three lines across,
  // every other one five.
  const Surface cube = ExpectedScreen(cuts, [&](Program& p) {
    for (const int n : c.ring) {
      StrokeEdge(p, n, n == 12 ? Stroke::kNarrowHorizontal : Stroke::kThick, kWarning);
    }
  });
  for (int y = 50; y < 245; ++y) {
    for (int x = 0; x < 195; ++x) ASSERT_EQ(e.Screen().At(x, y), cube.At(x, y)) << x << "," << y;
  }
  for (int n = 1; n <= 12; ++n) {
    const Offset a = kCorners[static_cast<std::size_t>(EdgeOf(n).from)];
    const Offset b = kCorners[static_cast<std::size_t>(EdgeOf(n).to)];
    const bool in_ring = std::find(c.ring.begin(), c.ring.end(), n) != c.ring.end();
    EXPECT_EQ(At(e.Screen(), 80, 80, a.dx + (b.dx - a.dx) * 2 / 5, a.dy + (b.dy - a.dy) * 2 / 5) ==
                  kWarning,
              in_ring)
        << "edge " << n;
  }
  int shaded = 0;
  for (int y = 50; y < kSurfaceHeight; ++y) {
    for (int x = 195; x < kSurfaceWidth; ++x) shaded += e.Screen().At(x, y) == kShade;
  }
  EXPECT_EQ(shaded > 0, c.pieces_drawn > 0);
}

const std::string kTooFew = "まだ開けません。切る辺が足りません。";

INSTANTIATE_TEST_SUITE_P(
    All, LooseCuts,
    ::testing::Values(
        LooseCase{"NothingCut", {}, kTooFew, 0, {}},
        LooseCase{"SixEdges", {1, 2, 3, 4, 9, 10}, kTooFew, 0, {}},
        // The bottom apart, and the rest still a ring round the top: six
        // cuts are too few whatever they cut.
        LooseCase{"ApartWithARingLeft", {1, 2, 9, 10, 11, 12}, kTooFew, 0, {}},
        // Seven cuts that leave the four sides as a ring, the bottom hanging
        // from the back, the top apart.
        LooseCase{"SevenAroundARing",
                  {5, 6, 7, 8, 9, 10, 11},
                  "まだ開けません。輪になった面があり，2つに分かれています。",
                  0,
                  {1, 2, 3, 4}},
        // The right, back and bottom round a corner, the front and the left
        // hanging from them, the top apart.
        LooseCase{"SevenRoundACorner",
                  {1, 5, 6, 7, 8, 9, 11},
                  "まだ開けません。輪になった面があり，2つに分かれています。",
                  0,
                  {4, 10, 12}},
        LooseCase{"EightRoundTheSides",
                  {5, 6, 7, 8, 9, 10, 11, 12},
                  "まだ開けません。輪になった面があり，3つに分かれています。",
                  0,
                  {1, 2, 3, 4}},
        // The front, left and top round a corner; the other three alone.
        LooseCase{"NineRoundACorner",
                  {2, 3, 4, 6, 8, 9, 10, 11, 12},
                  "まだ開けません。輪になった面があり，4つに分かれています。",
                  0,
                  {1, 5, 7}},
        LooseCase{"BottomApartFromACross", {1, 2, 3, 4, 9, 10, 11, 12}, "2つに分かれます。", 2, {}},
        LooseCase{"ThreePieces", {1, 2, 3, 4, 5, 7, 9, 10, 11}, "3つに分かれます。", 3, {}},
        LooseCase{
            "AllTwelve", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "6つに分かれます。", 6, {}}),
    testing::NamedBy([](const LooseCase& c) { return c.name; }));

// Over every cut set: a loop is too few cuts below seven, else a ring of
// faces, and then always with the cube come apart besides (five uncut
// edges or fewer cannot hold six faces and a ring); its edges to cut are
// uncut ones.
TEST(Explorer, JudgesEveryLoopAsTooFewCutsOrARingBesidePiecesApart) {
  int rings = 0;
  for (int cuts = 0; cuts < kCutSetCount; ++cuts) {
    const Outcome o = Judge(cuts);
    const bool loop = FindPieces(cuts).AnyLoop();
    const int count = __builtin_popcount(static_cast<unsigned>(cuts));
    ASSERT_EQ(o.kind == Outcome::Kind::kClosed, loop && count < 7) << PatternOf(cuts);
    ASSERT_EQ(o.kind == Outcome::Kind::kRing, loop && count >= 7) << PatternOf(cuts);
    if (o.kind != Outcome::Kind::kRing) continue;
    ++rings;
    ASSERT_GE(o.pieces, 2) << PatternOf(cuts);
    ASSERT_LE(o.pieces, 4) << PatternOf(cuts);
    ASSERT_NE(o.ring, 0) << PatternOf(cuts);
    ASSERT_EQ(o.ring & cuts, 0) << PatternOf(cuts);
  }
  EXPECT_GT(rings, 0);
}

// The fold stepped through frame by frame on the scripted clock.
void RecordFold(Explorer& e, const std::string& pattern, FoldRecord& rec) {
  ClickCuts(e.s, pattern);
  e.s.Then([&rec](ScriptedScreen& s) {
    rec.before = s.surface();
    s.on_frame = [&rec](ScriptedScreen& on) {
      rec.frames.push_back(on.surface());
      rec.times.push_back(on.ClockMilliseconds());
      for (int y = 0; y < kSurfaceHeight; ++y) {
        for (int x = 0; x < kSurfaceWidth; ++x) {
          const bool changed = on.surface().At(x, y) != rec.before.At(x, y);
          rec.top_changes += y < 50 && changed;
          rec.legend_changes += RoundTheLegend(x, y) && changed;
          rec.in_margin += InTheMargin(x, y) && on.surface().At(x, y) != 0;
        }
      }
    };
  });
  Click(e.s, kOkButton);
}

struct FoldCase {
  std::string pattern;
  int turn_frames;  // the closed cube's turn before it opens
  int figure;       // the problem whose accepted answer it is, or 0
};

void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.pattern; }

class FoldFrames : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldFrames, RunFromTheCubeToTheFlatNetInsideTheWorkArea) {
  const FoldCase& c = GetParam();
  const std::string& pattern = c.pattern;
  Explorer e;
  FoldRecord rec;
  RecordFold(e, pattern, rec);
  const std::int64_t start = 0;
  ASSERT_EQ(e.Run(), Stop::kWaiting);
  // The move, the turn, the opening, then the flat net once more while it
  // stands.
  const int opens = kMoveFrames + c.turn_frames;
  ASSERT_EQ(rec.frames.size(), static_cast<std::size_t>(opens + kFoldFrames + 1));
  EXPECT_EQ(rec.top_changes, 0) << "drawn above the work area";
  EXPECT_EQ(rec.legend_changes, 0) << "the legend covered or its margin drawn in";
  EXPECT_EQ(rec.in_margin, 0) << "drawn in the margin of the work area";
  for (std::size_t i = 1; i < rec.times.size(); ++i) {
    EXPECT_LE(rec.times[i] - rec.times[i - 1], 1000 / 30) << "fewer than 30 frames a second";
  }
  EXPECT_NEAR(static_cast<double>(e.s.ClockMilliseconds() - start),
              2000 + c.turn_frames * kFoldFrameMilliseconds, 250);
  // The first frame is the closed cube where the cube figure stands, with
  // its cuts; it moves, closed, to where it opens.
  const auto [X0, Y0] = CubeOrigin(rec.frames.front());
  EXPECT_EQ(X0, 80);
  EXPECT_EQ(Y0, 80);
  ExpectClosedCube(rec.frames.front(), 80, 80, pattern);
  const auto [X, Y] = CubeOrigin(rec.frames[kMoveFrames]);
  ExpectClosedCube(rec.frames[kMoveFrames], X, Y, pattern);
  for (int i = 1; i < kMoveFrames; ++i) {
    const auto [x, y] = CubeOrigin(rec.frames[static_cast<std::size_t>(i)]);
    const auto [px, py] = CubeOrigin(rec.frames[static_cast<std::size_t>(i - 1)]);
    EXPECT_LE(std::abs(x - X), std::abs(px - X)) << "frame " << i;
    EXPECT_LE(std::abs(y - Y), std::abs(py - Y)) << "frame " << i;
    int moved = 0;
    for (int yy = Y0 - 1; yy <= Y0 + 151; ++yy) {
      for (int xx = X0 - 51; xx <= X0 + 101; ++xx) {
        // The legend stands where it is; the cube keeps clear of it.
        if (RoundTheLegend(xx, yy) || RoundTheLegend(xx + x - X0, yy + y - Y0)) continue;
        moved += rec.frames[static_cast<std::size_t>(i)].At(xx + x - X0, yy + y - Y0) !=
                 rec.frames.front().At(xx, yy);
      }
    }
    EXPECT_EQ(moved, 0) << "frame " << i << " is not the same cube";
  }
  if (c.turn_frames > 0) {
    // The cube turns where it stands until it shows the cuts of the answer
    // that unfolds as the figure is drawn: the first of its row in the
    // answer table.
    const std::string first(kAnswerRecords[static_cast<std::size_t>(c.figure - 1)].substr(0, 12));
    const Surface& turned = rec.frames[static_cast<std::size_t>(opens)];
    EXPECT_EQ(CubeOrigin(turned), std::make_pair(X, Y));
    ExpectClosedCube(turned, X, Y, first);
    const Surface& halfway = rec.frames[static_cast<std::size_t>(kMoveFrames + c.turn_frames / 2)];
    EXPECT_NE(Differences(halfway, rec.frames[kMoveFrames]), 0);
    EXPECT_NE(Differences(halfway, turned), 0);
  }
  const std::size_t middle = static_cast<std::size_t>(opens + kFoldFrames / 2);
  EXPECT_NE(Differences(rec.frames[middle], rec.frames[static_cast<std::size_t>(opens)]), 0);
  EXPECT_NE(Differences(rec.frames[middle], rec.frames.back()), 0);
  // The last frame is flat in the cube's projection, the bottom face where
  // it lay when the cube opened: the cells of the figure as the puzzle
  // draws it for an accepted answer, else those rolled out; outline in the
  // cut colour, folds uncut.
  const Surface& last = rec.frames.back();
  CellSet cells;
  if (c.figure != 0) {
    const NetFigure& net = NetOf(c.figure);
    for (const Cell& cell : net.cells) cells.insert({cell.c - net.shaded.c, cell.r - net.shaded.r});
  } else {
    for (const auto& [face, cell] : RollOut(pattern)) cells.insert({cell.c, cell.r});
  }
  const auto corner = [&, X = X, Y = Y](double cc, double r) {
    return std::make_pair(static_cast<int>(X + 100 * cc - 50 * r),
                          static_cast<int>(Y + 100 + 50 * r));
  };
  for (const auto& [cc, r] : cells) {
    const auto [cx, cy] = corner(cc + 0.5, r + 0.5);
    EXPECT_EQ(last.At(cx, cy), cc == 0 && r == 0 ? kShade : 0) << "cell " << cc << "," << r;
    const std::array<std::pair<double, double>, 4> mids = {
        {{cc + 1, r + 0.5}, {cc, r + 0.5}, {cc + 0.5, r + 1}, {cc + 0.5, r}}};
    const std::array<std::pair<int, int>, 4> beyond = {
        {{cc + 1, r}, {cc - 1, r}, {cc, r + 1}, {cc, r - 1}}};
    for (std::size_t k = 0; k < 4; ++k) {
      const auto [mx, my] = corner(mids[k].first, mids[k].second);
      EXPECT_EQ(last.At(mx, my), cells.count(beyond[k]) != 0 ? kUncutColour : kCutColour)
          << "cell " << cc << "," << r << " side " << k;
    }
  }
  // Then the result in place of the fold.
  EXPECT_GT(Differences(e.Screen(), rec.frames.back()), 0);
  EXPECT_EQ(e.p.X, 80);
  EXPECT_EQ(e.p.Y, 80);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, FoldFrames,
    ::testing::Values(FoldCase{"111100111000", 0, 1},    // No.1 as drawn
                      FoldCase{"011100110110", 40, 2},   // No.2 turned twice
                      FoldCase{"011111001001", 0, 0},    // the mirror image of No.2
                      FoldCase{"110110011010", 0, 8},    // No.8
                      FoldCase{"101001110110", 40, 11},  // No.11, five squares wide
                      // No.7 with its long arm to the left, then turned a
                      // quarter turn either way.
                      FoldCase{"101101110100", 40, 7}, FoldCase{"011111100010", 20, 7},
                      FoldCase{"111011010001", 20, 7}),
    testing::NamedBy([](const FoldCase& c) { return "Cuts" + c.pattern; }));

TEST(Explorer, PlacesEveryFoldInsideTheWorkAreaAtTheCubesOwnSizeWhereItFits) {
  int smaller = 0;
  for (int cuts = 0; cuts < kCutSetCount; ++cuts) {
    if (!IsSpanningTree(cuts)) continue;
    const FoldPlan plan = PlanFold(cuts);
    // The closed cube on its way, then the fold.
    for (int frame = 0; frame <= plan.LastFrame(); frame += 1) {
      const FoldPlace at = plan.PlaceOf(frame);
      for (const FaceCorners& f : plan.FacesOf(frame)) {
        for (const Point3& q : f) {
          const ScreenPoint s = Project(q);
          const double x = at.x + at.scale * s.x, y = at.y + at.scale * s.y;
          // A stroke reaches one pixel to each side of its line, whose ends
          // are rounded to whole pixels.
          ASSERT_GE(x - 1, kMargin - 0.5) << PatternOf(cuts);
          ASSERT_LE(x + 1, 639 - kMargin + 0.5) << PatternOf(cuts);
          ASSERT_GE(y - 1, 50 + kMargin - 0.5) << PatternOf(cuts);
          ASSERT_LE(y + 1, 399 - kMargin + 0.5) << PatternOf(cuts);
        }
      }
    }
    if (plan.at.scale < 1) {
      ++smaller;
      EXPECT_GT(plan.at.scale, 0.94) << PatternOf(cuts);
    }
  }
  // The nets five squares deep towards the front, and a few more, need more
  // room than the work area has beside the closed cube and the legend.
  EXPECT_EQ(smaller, 12);
}

// The legend's box that the fold keeps clear of is the one drawn.
TEST(Explorer, KnowsWhereTheCubeFigureDrawsItsLegend) {
  EXPECT_EQ(kLegendBox.x1, kLegend.x1);
  EXPECT_EQ(kLegendBox.y1, kLegend.y1);
  EXPECT_EQ(kLegendBox.x2, kLegend.x2);
  EXPECT_EQ(kLegendBox.y2, kLegend.y2);
  const Surface start = ExpectedScreen("000000000000", nullptr);
  int legend = 0;
  for (int y = 50; y < 110; ++y) {
    for (int x = 0; x < 70; ++x) {
      if (start.At(x, y) != kCutColour) continue;
      ++legend;
      EXPECT_TRUE(x <= kLegend.x2 && y >= kLegend.y1 && y <= kLegend.y2) << x << "," << y;
    }
  }
  EXPECT_GT(legend, 63);  // the bar's 21 x 3 pixels and the label
}

class FoldsOfFigure : public ::testing::TestWithParam<int> {};

// Every frame of every fold, drawn, a figure's folds at a time: the legend
// stands as the cube figure drew it, with four pixels clear round it, and
// nothing is drawn in the four pixels along the work area's edges.
TEST_P(FoldsOfFigure, KeepClearOfTheLegendAndOfTheWorkAreasEdges) {
  const int figure = GetParam();
  const Surface start = ExpectedScreen("000000000000", nullptr);
  ScriptedScreen s;
  Program p(s);
  SetColours(p);
  s.surface() = start;
  int folds = 0;
  for (int cuts = 0; cuts < kCutSetCount; ++cuts) {
    if (!IsSpanningTree(cuts) || FigureOf(cuts).number != figure) continue;
    ++folds;
    const FoldPlan plan = PlanFold(cuts);
    for (int frame = 0; frame <= plan.LastFrame(); ++frame) {
      DrawFoldFrame(p, plan, frame);
      int legend_changed = 0, in_margin = 0;
      for (int y = kLegend.y1 - kMargin; y <= kLegend.y2 + kMargin; ++y) {
        for (int x = 0; x <= kLegend.x2 + kMargin; ++x) {
          legend_changed += s.surface().At(x, y) != start.At(x, y);
        }
      }
      for (int y = 50; y < kSurfaceHeight; ++y) {
        for (int x = 0; x < kSurfaceWidth; ++x) {
          if (x == kMargin && y >= 50 + kMargin && y <= 399 - kMargin) x = 639 - kMargin;
          in_margin += InTheMargin(x, y) && s.surface().At(x, y) != 0;
        }
      }
      ASSERT_EQ(legend_changed, 0) << PatternOf(cuts) << " frame " << frame;
      ASSERT_EQ(in_margin, 0) << PatternOf(cuts) << " frame " << frame;
    }
  }
  EXPECT_GT(folds, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryFigure, FoldsOfFigure, ::testing::Range(1, 12),
                         testing::NamedBy([](int n) { return "No" + std::to_string(n); }));

TEST(Explorer, EndsTheFoldAtOnceOnAClickThatDoesNothingElse) {
  const std::string pattern = "011111001001";
  Explorer whole;
  CutAndOk(whole.s, pattern, false);
  ASSERT_EQ(whole.Run(), Stop::kWaiting);
  Explorer cut;
  ClickCuts(cut.s, pattern);
  Click(cut.s, kOkButton);
  cut.s.AdvanceMilliseconds(700);
  Click(cut.s, MarkerOf(8));  // the press comes 700 ms into the fold
  ASSERT_EQ(cut.Run(), Stop::kWaiting);
  EXPECT_EQ(cut.s.frame_waits(), 700 / kFoldFrameMilliseconds);
  EXPECT_EQ(cut.s.ClockMilliseconds(), 700);
  EXPECT_EQ(cut.p.B(8), 0);
  EXPECT_EQ(Differences(cut.Screen(), whole.Screen()), 0);
  // Afterwards the markers work again.
  Explorer more;
  ClickCuts(more.s, pattern);
  Click(more.s, kOkButton);
  more.s.AdvanceMilliseconds(100);
  Click(more.s, MarkerOf(8));
  Click(more.s, MarkerOf(8));
  ASSERT_EQ(more.Run(), Stop::kWaiting);
  EXPECT_EQ(more.p.B(8), 1);
}

struct EndDuringFold {
  std::string name;
  int after_ms;  // into the fold, when the button goes down
  testing::Point press, release;
  bool ends;
};

void PrintTo(const EndDuringFold& c, std::ostream* os) { *os << c.name; }

class EndDuringTheFold : public ::testing::TestWithParam<EndDuringFold> {};

// End ends the program at any moment, during the fold too; any other click
// only ends the fold. A click counts at its release, as in the click loop.
TEST_P(EndDuringTheFold, EndsTheProgramWhereAnyOtherClickOnlyEndsTheFold) {
  const EndDuringFold& c = GetParam();
  const std::string pattern = "011111001001";
  Explorer e;
  ClickCuts(e.s, pattern);
  Click(e.s, kOkButton);
  e.s.AdvanceMilliseconds(c.after_ms);
  e.s.Press(c.press.x, c.press.y).Release(c.release.x, c.release.y);
  EXPECT_EQ(e.Run(), c.ends ? Stop::kEnded : Stop::kWaiting);
  EXPECT_EQ(e.s.ClockMilliseconds(), c.after_ms);  // nothing waited for the fold's end
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(e.p.B(n), pattern[static_cast<std::size_t>(n - 1)] - '0');
}

INSTANTIATE_TEST_SUITE_P(
    All, EndDuringTheFold,
    ::testing::Values(
        EndDuringFold{"AtOnce", 0, kEndButton, kEndButton, true},
        EndDuringFold{"WhileItOpens", 700, kEndButton, kEndButton, true},
        // The fold's frames take 1.8 s; the flat net stands after them.
        EndDuringFold{"WhileTheNetStandsFlat", 1900, kEndButton, kEndButton, true},
        EndDuringFold{"ReleasedOffEnd", 700, kEndButton, {MarkerOf(5).x, MarkerOf(5).y}, false},
        EndDuringFold{"ReleasedOnEnd", 700, {MarkerOf(5).x, MarkerOf(5).y}, kEndButton, true}),
    testing::NamedBy([](const EndDuringFold& c) { return c.name; }));

TEST(Explorer, EndsWhenTheWindowIsClosedDuringTheFold) {
  // A host ends the program from inside its wait when the window closes.
  Explorer e;
  CutAndOk(e.s, "111100111000", false);
  e.s.on_frame = [](ScriptedScreen& s) {
    if (s.frame_waits() == 10) throw ProgramEnded{};
  };
  EXPECT_EQ(e.Run(), Stop::kEnded);
  EXPECT_EQ(e.s.frame_waits(), 10);
}

TEST(Explorer, ShowsEachNewResultInPlaceOfTheLastAndThenWaitsForTheNextClick) {
  // A net, then a ring, then a split, then a net again: each screen the
  // same as that result alone.
  const std::vector<std::string> results = {"111100111000", "000011111110", "111100001111",
                                            "011111001001"};
  Explorer e;
  std::string now(12, '0');
  for (const std::string& next : results) {
    for (int n = 1; n <= 12; ++n) {
      if (now[static_cast<std::size_t>(n - 1)] != next[static_cast<std::size_t>(n - 1)]) {
        Click(e.s, MarkerOf(n));
      }
    }
    Click(e.s, kOkButton);
    e.s.AdvanceClock(3);  // the fold's time passes
    now = next;
  }
  ASSERT_EQ(e.Run(), Stop::kWaiting);
  Explorer alone;
  CutAndOk(alone.s, results.back(), false);
  ASSERT_EQ(alone.Run(), Stop::kWaiting);
  EXPECT_EQ(Differences(e.Screen(), alone.Screen()), 0);
  // After the fold the program waits for the pointer: a minute and a click
  // on nothing later, no frame has been drawn since.
  Explorer idle;
  CutAndOk(idle.s, results.back(), false);
  int frames_then = -1;
  idle.s.Then([&](ScriptedScreen& s) { frames_then = s.frame_waits(); });
  idle.s.AdvanceClock(60);
  Click(idle.s, {600, 390});
  ASSERT_EQ(idle.Run(), Stop::kWaiting);
  EXPECT_EQ(frames_then, kMoveFrames + kFoldFrames + 1);
  EXPECT_EQ(idle.s.frame_waits(), frames_then);
  EXPECT_EQ(Differences(idle.Screen(), alone.Screen()), 0);
}

class FirstChangeAfterAResult : public ::testing::TestWithParam<std::string> {};

// A result stands until the cuts change: a click on nothing leaves it, the
// first cut or join takes it away, and the cube stands alone with its cuts.
TEST_P(FirstChangeAfterAResult, TakesTheResultAway) {
  const std::string pattern = GetParam();
  Explorer alone;
  CutAndOk(alone.s, pattern, false);
  ASSERT_EQ(alone.Run(), Stop::kWaiting);
  Explorer e;
  CutAndOk(e.s, pattern, false);
  e.s.AdvanceClock(3);
  Click(e.s, {600, 390});
  Surface standing;
  e.s.Then([&standing](ScriptedScreen& s) { standing = s.surface(); });
  Click(e.s, MarkerOf(6));
  ASSERT_EQ(e.Run(), Stop::kWaiting);
  EXPECT_EQ(Differences(standing, alone.Screen()), 0);
  std::string now = pattern;
  now[5] = now[5] == '1' ? '0' : '1';
  EXPECT_EQ(e.p.B(6), now[5] - '0');
  EXPECT_EQ(Differences(e.Screen(), ExpectedScreen(now, nullptr)), 0);
}

INSTANTIATE_TEST_SUITE_P(Results, FirstChangeAfterAResult,
                         ::testing::Values("111100111000",   // an answer of No.1
                                           "011111001001",   // the same shape as No.2
                                           "111111110000",   // two pieces
                                           "000011111110",   // a ring of faces
                                           "000000000000"),  // nothing cut
                         testing::NamedBy([](const std::string& cuts) { return "Cuts" + cuts; }));

TEST(Explorer, TextsHaveGlyphsAndKeepClearOfEnd) {
  for (const std::string_view text :
       {kExploreFirstInstruction, kExploreSecondInstruction, kAnswerOf, kSameShapeAs, kPiecesApart,
        kStillClosed, kRingLeft, kPiecesBeside}) {
    for (std::size_t pos = 0; pos < text.size();) {
      const char32_t code = NextCodePoint(text, pos);
      ASSERT_NE(FindGlyph(code), nullptr) << std::hex << static_cast<unsigned>(code);
    }
  }
  EXPECT_LE(1 + TextColumns(kExploreFirstInstruction), 80);
  // Row 1 and the result line end left of End (x 495).
  EXPECT_LE((1 + TextColumns(kExploreSecondInstruction)) * kColumnWidth, 495);
  EXPECT_LE(kResultX + TextColumns(kStillClosed) * kColumnWidth, 495);
  // A ring leaves at most four pieces: five uncut edges or fewer, three of
  // them round the ring.
  EXPECT_LE(kResultX + TextColumns(std::string(kRingLeft) + "4" + std::string(kPiecesBeside)) *
                           kColumnWidth,
            495);
  EXPECT_LE(kResultX + TextColumns("No.11" + std::string(kSameShapeAs)) * kColumnWidth, 495);
}

}  // namespace
}  // namespace cubenet

namespace cubenet {
namespace {

// OK again with nothing cut or joined since the cube unfolded: the fold is
// watched again, step by step, with the replay's slider (replay.h); the
// frames above the slider are the fold's where it kept above it; 「もどる」
// brings the result back as it stood. Cut and joined again, OK folds anew.
TEST(ExplorerReplay, OkAgainWatchesTheFoldAgainAndBackBringsTheResult) {
  const std::string pattern = "110110011010";  // No.8
  Explorer e;
  std::vector<Surface> fold, replay;
  Surface rest, stepped, back;
  ClickCuts(e.s, pattern);
  e.s.Then([&](ScriptedScreen& s) {
    s.on_frame = [&](ScriptedScreen& on) { fold.push_back(on.surface()); };
  });
  Click(e.s, kOkButton);
  e.s.AdvanceClock(5);
  e.s.Then([&](ScriptedScreen& s) {
    rest = s.surface();
    s.on_frame = [&](ScriptedScreen& on) { replay.push_back(on.surface()); };
  });
  Click(e.s, kOkButton);
  e.s.AdvanceClock(5);
  Click(e.s, {110, 380});  // the step back
  e.s.Then([&](ScriptedScreen& s) {
    stepped = s.surface();
    EXPECT_EQ(s.targets().size(), 5);
  });
  Click(e.s, {44, 380});  // 「もどる」
  e.s.Then([&](ScriptedScreen& s) {
    back = s.surface();
    s.on_frame = nullptr;
  });
  ASSERT_EQ(e.Run(), Stop::kWaiting);
  // The fold's frames, then the flat net standing; the replay waits after
  // each of its steps but the last.
  const int last = kMoveFrames + kFoldFrames;
  ASSERT_EQ(fold.size(), static_cast<std::size_t>(last + 1));
  ASSERT_EQ(replay.size(), static_cast<std::size_t>(last));
  int differ = 0;
  for (int k = 0; k < last; ++k) {
    for (int y = 50; y < 364; ++y) {
      for (int x = 0; x < kSurfaceWidth; ++x) {
        differ += replay[static_cast<std::size_t>(k)].At(x, y) !=
                  fold[static_cast<std::size_t>(k)].At(x, y);
      }
    }
  }
  EXPECT_EQ(differ, 0) << "the replay is not the fold";
  for (int y = 50; y < 364; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      ASSERT_EQ(stepped.At(x, y), fold[static_cast<std::size_t>(last - 1)].At(x, y));
    }
  }
  EXPECT_EQ(Differences(back, rest), 0);
  EXPECT_EQ(e.s.targets().size(), 0);  // the cube's again
  // A cut and the same edge joined again: OK folds anew, no replay.
  Explorer again;
  ClickCuts(again.s, pattern);
  Click(again.s, kOkButton);
  again.s.AdvanceClock(5);
  Click(again.s, MarkerOf(5));
  Click(again.s, MarkerOf(5));
  again.s.Then([](ScriptedScreen& s) { s.on_frame = nullptr; });
  Click(again.s, kOkButton);
  again.s.AdvanceClock(5);
  int replay_targets = 0;
  again.s.Then([&](ScriptedScreen& s) { replay_targets = s.targets().size(); });
  ASSERT_EQ(again.Run(), Stop::kWaiting);
  EXPECT_EQ(replay_targets, 0);
  EXPECT_EQ(again.s.frame_waits(), 2 * (last + 1));
  EXPECT_EQ(Differences(again.Screen(), rest), 0);
}

}  // namespace
}  // namespace cubenet
