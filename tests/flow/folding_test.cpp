#include "flow/folding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cube/cube.h"
#include "flow/puzzle.h"
#include "hosts/focus.h"
#include "hosts/touch.h"
#include "problems/answers.h"
#include "screen/font.h"
#include "screen/scripted_screen.h"
#include "screen/utf8.h"
#include "support/fold_area.h"
#include "support/play.h"

namespace cubenet {
namespace {

using testing::Click;
using testing::CubeOrigin;
using testing::Differences;
using testing::ExpectClosedCube;
using testing::FoldRecord;
using testing::InTheMargin;
using testing::kEndButton;
using testing::kMargin;
using testing::kOkButton;
using testing::MarkerOf;
using testing::Point;
using testing::RoundTheLegend;
using testing::Stop;

constexpr int kCutColour = 11, kUncutColour = 7, kShade = 3, kWarning = 5;
constexpr int kLine = 9, kFold = 8;

// The grid as the learner sees it: 50-pixel cells from (220, 60).
Point CellPoint(Cell c) { return {245 + 50 * c.c, 85 + 50 * c.r}; }

struct Folder {
  ScriptedScreen s;
  Program p{s};
  Stop Run() { return testing::LayAndFold(p); }
  const Surface& Screen() const { return s.surface(); }
  void Lay(const std::vector<Cell>& cells) {
    for (const Cell& c : cells) Click(s, CellPoint(c));
  }
  // OK, and the fold's time passes.
  void Ok() {
    Click(s, kOkButton);
    s.AdvanceClock(5);
  }
};

// The cells of figure No.n moved `dc` columns right and `dr` rows down,
// its shaded square first.
std::vector<Cell> FigureCells(int n, int dc, int dr) {
  const NetFigure& f = NetOf(n);
  std::vector<Cell> out = {{f.shaded.c + dc, f.shaded.r + dr}};
  for (const Cell& c : f.cells) {
    if (!(c == f.shaded)) out.push_back({c.c + dc, c.r + dr});
  }
  return out;
}

// What the screen at rest must show, outside the grid: drawn by the
// puzzle's routines and from this table of places.
struct Rest {
  std::string cuts = "000000000000";
  std::string line;
  std::set<int> found;
  bool again = false;  // 「もう一度見る」, after a fold
};

Surface RestOutsideTheGrid(const Rest& rest) {
  ScriptedScreen s;
  Program p(s);
  testing::DrawStartScreen(p, kFoldingFirstInstruction, kFoldingSecondInstruction, 0);
  for (int n = 1; n <= 12; ++n) {
    p.B(n) = rest.cuts[static_cast<std::size_t>(n - 1)] == '1';
    if (p.B(n) == 1) RedrawEdge(p, n);
  }
  s.DrawText(8, 32, rest.line, 1, 1, 11);
  // The found row: the numbers from x 222, 36 apart, at y 361, in grey
  // until found; below each found one its figure in 7-pixel squares, from
  // y 377; left of them the heading and the count.
  for (int n = 1; n <= 11; ++n) {
    const int x = 222 + 36 * (n - 1);
    const bool found = rest.found.count(n) != 0;
    s.DrawText(x, 361, std::to_string(n), 1, 1, found ? 11 : 6);
    if (!found) continue;
    const NetFigure& f = NetOf(n);
    p.X = x + (n == 11 ? 7 : 0);  // No.11 reaches a column further left
    p.Y = 377;
    DrawNetSquares(p, {f.cells, &f.shaded, f.finish, 7, 7 * f.shaded.c + 2, 7 * f.shaded.r + 2});
  }
  s.DrawText(8, 361, "見つけた展開図", 1, 1, 11);
  // 「もう一度見る」 below the cube: a white box from (8, 244) to (112, 266),
  // its label in black from (12, 247).
  if (rest.again) {
    s.FillBox(8, 244, 112, 266, 13);
    s.DrawText(12, 247, "もう一度見る", 1, 1, 0);
  }
  s.DrawText(8, 377, "あと" + std::to_string(11 - static_cast<int>(rest.found.size())) + "こ", 1, 1,
             11);
  return s.surface();
}

bool InGridBox(int x, int y) { return x >= 220 && x <= 620 && y >= 60 && y <= 360; }

// Checks the grid's pixels by its rules: the lines dotted in the net's fold
// colour, every other pixel from the grid's top left corner; the squares in the net figures' style,
// the outline in the net's line colour, the sides that two squares share in the fold colour, but
// the shaded square's in the background colour, which it is filled with
// the shaded colour inside; the squares in `warned` filled with the
// warning colour. The crossings of lines, where the drawing order decides,
// are left out.
void ExpectGrid(const Surface& s, const std::vector<Cell>& laid, const std::set<int>& warned = {}) {
  const auto index = [&](int c, int r) {
    for (std::size_t i = 0; i < laid.size(); ++i) {
      if (laid[i] == Cell{c, r}) return static_cast<int>(i);
    }
    return -1;
  };
  const auto side = [&](int a, int b, bool dot) {
    if (a >= 0 && b >= 0) return a == 0 || b == 0 ? 0 : kFold;
    if (a >= 0 || b >= 0) return kLine;
    return dot ? kFold : 0;
  };
  int wrong = 0;
  for (int y = 60; y <= 360; ++y) {
    for (int x = 220; x <= 620; ++x) {
      const bool on_v = (x - 220) % 50 == 0, on_h = (y - 60) % 50 == 0;
      if (on_v && on_h) continue;
      const int c = (x - 220) / 50, r = (y - 60) / 50;
      int want;
      if (on_v) {
        want = side(index(c - 1, r), index(c, r), (y - 60) % 2 == 0);
      } else if (on_h) {
        want = side(index(c, r - 1), index(c, r), (x - 220) % 2 == 0);
      } else {
        const int i = index(c, r);
        want = warned.count(i) != 0 ? kWarning : i == 0 ? kShade : 0;
      }
      if (s.At(x, y) != want && wrong++ < 5) {
        ADD_FAILURE() << "grid pixel " << x << "," << y << " is " << s.At(x, y) << ", not " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

void ExpectRest(const Surface& s, const std::vector<Cell>& laid, const Rest& rest,
                const std::set<int>& warned = {}) {
  const Surface want = RestOutsideTheGrid(rest);
  int wrong = 0;
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      if (InGridBox(x, y) || s.At(x, y) == want.At(x, y)) continue;
      if (wrong++ < 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << s.At(x, y) << ", not "
                      << want.At(x, y);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  ExpectGrid(s, laid, warned);
}

std::string SameShapeLine(int n) { return "No." + std::to_string(n) + " と同じ形です。"; }

TEST(Folding, StartsWithTheCubeAnEmptyGridAndNothingFound) {
  Folder f;
  f.s.surface().FillBox(0, 0, 639, 399, 4);
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  ExpectRest(f.Screen(), {}, {});
}

TEST(Folding, LaysSquaresTakesThemAwayAndShadesTheEarliestLaid) {
  Folder f;
  // Laid, then the first taken away: the next laid is shaded.
  f.Lay({{2, 2}, {3, 2}, {3, 3}, {2, 2}});
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  ExpectRest(f.Screen(), {{3, 2}, {3, 3}}, {});
  // Six at most: a seventh click on an empty cell does nothing, a click on
  // a square still takes it away; on a line, on a marker or off the grid,
  // nothing.
  Folder g;
  g.Lay({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 5}});
  Click(g.s, {270, 85});  // the line between (0, 0) and (1, 0)
  Click(g.s, MarkerOf(7));
  Click(g.s, {630, 200});
  ASSERT_EQ(g.Run(), Stop::kWaiting);
  ExpectRest(g.Screen(), {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, {});
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(g.p.B(n), 0);
  Folder h;
  h.Lay({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {3, 0}, {3, 5}});
  ASSERT_EQ(h.Run(), Stop::kWaiting);
  ExpectRest(h.Screen(), {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}, {3, 5}}, {});
}

TEST(Folding, EndsByEnd) {
  Folder f;
  f.Lay({{2, 2}});
  Click(f.s, kEndButton);
  EXPECT_EQ(f.Run(), Stop::kEnded);
}

// Every figure laid as drawn, its shaded square first: the cube figure
// then shows the cuts that the answer table gives for it as drawn, and
// the line names it; one after the other they are all found, the last
// with the rings.
TEST(Folding, FindsAllElevenInOneRunWithTheCutsOfTheAnswerTable) {
  ScriptedScreen table_screen;
  Program table(table_screen);
  LoadAnswerTable(table);
  Folder f;
  std::vector<Cell> laid;
  std::set<int> found;
  Surface before_rings;
  f.s.on_pause = [&](ScriptedScreen& s) {
    ASSERT_EQ(found.size(), 11u);
    before_rings = s.surface();
  };
  for (int n = 1; n <= 11; ++n) {
    f.Lay(laid);  // the last figure taken away
    laid = FigureCells(n, 2, 1);
    f.Lay(laid);
    f.Ok();
    found.insert(n);
    const std::vector<Cell> now = laid;
    const Rest rest{table.RI(n, 1),
                    SameShapeLine(n) + (n == 11 ? "11この展開図をぜんぶ見つけました。" : ""), found,
                    true};
    f.s.Then([now, rest](ScriptedScreen& s) { ExpectRest(s.surface(), now, rest); });
  }
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  EXPECT_EQ(f.s.pauses(), 1);
  // The rings of the puzzle over the screen at rest, once.
  ScriptedScreen ring_screen;
  Program ringed(ring_screen);
  ring_screen.surface().CopyIn({0, 0, 639, 399}, f.Screen().Pixels());
  ringed.STIM = ring_screen.ClockSeconds();
  ShowSpeedRings(ringed);
  EXPECT_EQ(Differences(before_rings, ring_screen.surface()), 0);
}

// A figure turned a quarter turn anticlockwise: the cuts of column 2 of its
// row; and one turned over: the mirror image's cuts.
TEST(Folding, ShowsTheCutsOfAFigureTurnedAndNamesTheShapeTurnedOver) {
  ScriptedScreen table_screen;
  Program table(table_screen);
  LoadAnswerTable(table);
  // No.8 (oo.. / .#oo / ...o) turned anticlockwise: column c, row r goes to
  // column r, row 3 - c.
  std::vector<Cell> turned;
  for (const Cell& c : FigureCells(8, 0, 0)) turned.push_back({c.r + 2, 3 - c.c + 1});
  Folder f;
  f.Lay(turned);
  f.Ok();
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  ExpectRest(f.Screen(), turned, {table.RI(8, 2), SameShapeLine(8), {8}, true});
  // No.2 turned over about its diagonal: the same shape, its line, its number.
  std::vector<Cell> mirrored;
  for (const Cell& c : FigureCells(2, 0, 0)) mirrored.push_back({c.r + 2, c.c + 1});
  Folder g;
  g.Lay(mirrored);
  g.Ok();
  ASSERT_EQ(g.Run(), Stop::kWaiting);
  // Cutting edges 2, 3, 4, 5, 6, 9 and 12 unfolds the cube into this mirror
  // image of No.2, with the bottom face on the shaded square.
  ExpectRest(g.Screen(), mirrored, {"011111001001", SameShapeLine(2), {2}, true});
}

TEST(Folding, SaysWhenAShapeWasFoundAlready) {
  Folder f;
  const std::vector<Cell> first = FigureCells(5, 0, 0);
  f.Lay(first);
  f.Ok();
  f.Lay(first);
  // The same shape elsewhere, turned: found already.
  std::vector<Cell> again;
  for (const Cell& c : FigureCells(5, 0, 0)) again.push_back({c.r + 4, c.c + 1});
  f.Lay(again);
  f.Ok();
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  const Surface& s = f.Screen();
  Surface line;
  line.DrawText(8, 32, "No.5 はもう見つけました。", 1, 1, 11);
  for (int y = 32; y < 48; ++y) {
    for (int x = 0; x < 495; ++x) ASSERT_EQ(s.At(x, y), line.At(x, y)) << x << "," << y;
  }
  // The row as after the first: No.5 found, ten to go.
  const Surface row = RestOutsideTheGrid({"000000000000", "", {5}});
  for (int y = 361; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) ASSERT_EQ(s.At(x, y), row.At(x, y)) << x << "," << y;
  }
}

TEST(Folding, ShowsTheTwoSquaresThatMeetAndSaysTheFacesOverlap) {
  // A row of six from the left: the fifth comes down on the shaded one.
  Folder f;
  const std::vector<Cell> row = {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}};
  f.Lay(row);
  f.Ok();
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  ExpectRest(f.Screen(), row, {"000000000000", "面が重なります。立方体になりません。", {}, true},
             {0, 4});
  // Round a corner of the grid's squares: the one below the shaded square
  // and the one below its right neighbour meet on the front face. The marks
  // go with the first change.
  Folder g;
  const std::vector<Cell> block = {{3, 1}, {4, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 2}};
  g.Lay(block);
  g.Ok();
  g.s.Then([&block](ScriptedScreen& s) {
    ExpectRest(s.surface(), block,
               {"000000000000", "面が重なります。立方体になりません。", {}, true}, {2, 3});
  });
  g.Lay({{6, 2}});
  ASSERT_EQ(g.Run(), Stop::kWaiting);
  ExpectGrid(g.Screen(), {{3, 1}, {4, 1}, {3, 2}, {4, 2}, {5, 2}});
}

TEST(Folding, FoldsNothingUnlessSixSquaresAreJoinedBySides) {
  for (const std::vector<Cell>& laid : std::vector<std::vector<Cell>>{
           {},
           {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {3, 1}},  // five
           {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {3, 1}, {7, 5}},
           {{7, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}},  // the ends of two rows
           {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}}) {
    Folder f;
    f.Lay(laid);
    f.Ok();
    ASSERT_EQ(f.Run(), Stop::kWaiting);
    EXPECT_EQ(f.s.frame_waits(), 0);
    ExpectRest(f.Screen(), laid, {"000000000000", "正方形を6つ，辺でつないでならべましょう。", {}});
  }
}

TEST(Folding, ShowsEachNewResultInPlaceOfTheLast) {
  // Two squares that meet, then too few, then a net.
  Folder f;
  f.Lay({{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}});
  f.Ok();
  f.Lay({{5, 4}, {6, 4}});
  f.Ok();
  f.Lay({{2, 3}, {2, 5}});
  f.Ok();  // No.5's shape: .o.. / #ooo / .o..
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  Folder alone;
  alone.Lay({{1, 4}, {2, 4}, {3, 4}, {4, 4}, {2, 3}, {2, 5}});
  alone.Ok();
  ASSERT_EQ(alone.Run(), Stop::kWaiting);
  EXPECT_EQ(Differences(f.Screen(), alone.Screen()), 0);
}

TEST(Folding, TheFirstChangeAfterAResultTakesItAwayButNotTheFoundRow) {
  Folder f;
  const std::vector<Cell> net = FigureCells(10, 1, 0);
  f.Lay(net);
  f.Ok();
  Click(f.s, {600, 390});  // a click on nothing leaves it standing
  f.s.Then([&net](ScriptedScreen& s) {
    ScriptedScreen table_screen;
    Program table(table_screen);
    LoadAnswerTable(table);
    ExpectRest(s.surface(), net, {table.RI(10, 1), SameShapeLine(10), {10}, true});
  });
  f.Lay({net.back()});
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  ExpectRest(f.Screen(), {net.begin(), net.end() - 1}, {"000000000000", "", {10}});
  // And after the squares met (one taken away), or too few were laid (one
  // more laid).
  for (const std::vector<Cell>& laid : std::vector<std::vector<Cell>>{
           {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}, {{1, 4}, {2, 4}}}) {
    Folder g;
    g.Lay(laid);
    g.Ok();
    std::vector<Cell> now = laid;
    if (now.size() == 6) {
      g.Lay({now.back()});
      now.pop_back();
    } else {
      g.Lay({{7, 0}});
      now.push_back({7, 0});
    }
    ASSERT_EQ(g.Run(), Stop::kWaiting);
    ExpectRest(g.Screen(), now, {});
  }
}

// The fold stepped through on the scripted clock.
void RecordFold(Folder& f, const std::vector<Cell>& laid, FoldRecord& rec) {
  f.Lay(laid);
  f.s.Then([&rec](ScriptedScreen& s) {
    rec.before = s.surface();
    s.on_frame = [&rec](ScriptedScreen& on) {
      rec.frames.push_back(on.surface());
      rec.times.push_back(on.ClockMilliseconds());
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < kSurfaceWidth; ++x) {
          rec.top_changes += on.surface().At(x, y) != rec.before.At(x, y);
        }
      }
      for (int y = 32; y < 48; ++y) {  // the result line's row is cleared
        for (int x = 0; x < kSurfaceWidth; ++x) {
          rec.top_changes += on.surface().At(x, y) != (x < 495 ? 0 : rec.before.At(x, y));
        }
      }
      for (int y = 50; y < kSurfaceHeight; ++y) {
        for (int x = 0; x < kSurfaceWidth; ++x) {
          rec.legend_changes +=
              RoundTheLegend(x, y) && on.surface().At(x, y) != rec.before.At(x, y);
          rec.in_margin += InTheMargin(x, y) && on.surface().At(x, y) != 0;
        }
      }
    };
  });
  f.Ok();
}

// The first frame lies flat: each square where the cube's projection puts
// its cell, the shaded square shaded, the sides shared with a square in the
// uncut colour, the others in the cut colour; nothing else drawn.
void ExpectFlat(const Surface& s, int X, int Y, double scale, const std::vector<Cell>& laid) {
  const Cell o = laid[0];
  // A point (x, y) of the ground in the cube's projection; the shaded
  // square lies from (0, 0) to (1, 1), and the grid's rows run towards -y.
  const auto at = [&](double x, double y) {
    return std::make_pair(static_cast<int>(std::lround(X + scale * (100 * x + 50 * y - 50))),
                          static_cast<int>(std::lround(Y + scale * (150 - 50 * y))));
  };
  const auto laid_at = [&](int c, int r) {
    return std::find(laid.begin(), laid.end(), Cell{c + o.c, r + o.r}) != laid.end();
  };
  for (const Cell& cell : laid) {
    const int c = cell.c - o.c, r = cell.r - o.r;
    const auto [cx, cy] = at(c + 0.5, 0.5 - r);
    EXPECT_EQ(s.At(cx, cy), c == 0 && r == 0 ? kShade : 0) << "cell " << c << "," << r;
    // The middles of its top, right, bottom and left sides.
    const std::array<std::pair<double, double>, 4> mids = {
        {{c + 0.5, 1 - r}, {c + 1, 0.5 - r}, {c + 0.5, -r}, {c, 0.5 - r}}};
    const std::array<std::pair<int, int>, 4> beyond = {
        {{c, r - 1}, {c + 1, r}, {c, r + 1}, {c - 1, r}}};
    for (std::size_t k = 0; k < 4; ++k) {
      const auto [mx, my] = at(mids[k].first, mids[k].second);
      EXPECT_EQ(s.At(mx, my),
                laid_at(beyond[k].first, beyond[k].second) ? kUncutColour : kCutColour)
          << "cell " << c << "," << r << " side " << k;
    }
  }
}

class SquaresFoldFrames : public ::testing::TestWithParam<int> {};

TEST_P(SquaresFoldFrames, RunFromTheFlatSquaresToTheCubeAtTheCubeFiguresPlace) {
  const int n = GetParam();
  ScriptedScreen table_screen;
  Program table(table_screen);
  LoadAnswerTable(table);
  const std::string pattern = table.RI(n, 1);
  Folder f;
  FoldRecord rec;
  const std::vector<Cell> laid = FigureCells(n, 2, 1);
  RecordFold(f, laid, rec);
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  // The fold, then the move to the cube figure's place, where the cube stands.
  ASSERT_EQ(rec.frames.size(), static_cast<std::size_t>(kFoldFrames + kMoveFrames + 1));
  EXPECT_EQ(rec.top_changes, 0) << "drawn above the work area";
  EXPECT_EQ(rec.legend_changes, 0) << "the legend covered or its margin drawn in";
  EXPECT_EQ(rec.in_margin, 0) << "drawn in the margin of the work area";
  for (std::size_t i = 1; i < rec.times.size(); ++i) {
    EXPECT_LE(rec.times[i] - rec.times[i - 1], 1000 / 30) << "fewer than 30 frames a second";
  }
  EXPECT_NEAR(static_cast<double>(rec.times.back() + 200), 2000, 250);
  // The last frames: the closed cube with its cuts where the fold closed
  // it, then where the cube figure stands.
  const Surface& closed = rec.frames[kFoldFrames];
  const auto [X, Y] = CubeOrigin(closed);
  if (n >= 7) {  // the nets that fold at the cube's own size
    ExpectClosedCube(closed, X, Y, pattern);
    ExpectFlat(rec.frames.front(), X, Y, 1.0, laid);
    // Every frame inside the work area: the squares' corners where the
    // strokes round them stay on the surface.
    const LaidSquares squares = [&] {
      LaidSquares l;
      for (const Cell& c : laid) l.Toggle(c);
      return l;
    }();
    const Hanging h = HangSquares(squares);
    for (int frame = 0; frame <= kFoldFrames; ++frame) {
      for (const FaceCorners& q : FoldSquares(squares, h, frame)) {
        for (const Point3& p : q) {
          const ScreenPoint sp = Project(p);
          EXPECT_GE(X + sp.x, 1 + kMargin);
          EXPECT_LE(X + sp.x, 638 - kMargin);
          EXPECT_GE(Y + sp.y, 51 + kMargin);
          EXPECT_LE(Y + sp.y, 398 - kMargin);
        }
      }
    }
  }
  ExpectClosedCube(rec.frames.back(), 80, 80, pattern);
  const std::size_t middle = kFoldFrames / 2;
  EXPECT_NE(Differences(rec.frames[middle], rec.frames.front()), 0);
  EXPECT_NE(Differences(rec.frames[middle], closed), 0);
  // Then the screen at rest: the cube figure as the puzzle draws that cut set.
  ExpectRest(f.Screen(), laid, {pattern, SameShapeLine(n), {n}, true});
  EXPECT_EQ(f.p.X, 80);
  EXPECT_EQ(f.p.Y, 80);
}

INSTANTIATE_TEST_SUITE_P(EveryFigure, SquaresFoldFrames, ::testing::Range(1, 12));

TEST(Folding, StopsTheFoldWhereTwoSquaresMeetAndDrawsThemInTheWarningColour) {
  Folder f;
  FoldRecord rec;
  RecordFold(f, {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}, rec);
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  // Five levels of 15 frames: the fifth square lands with the fourth
  // level, at frame 60, which then stands.
  ASSERT_EQ(rec.frames.size(), 61u);
  EXPECT_EQ(rec.top_changes, 0);
  EXPECT_EQ(rec.legend_changes, 0);
  EXPECT_EQ(rec.in_margin, 0);
  EXPECT_EQ(rec.times[60], 60 * kFoldFrameMilliseconds);
  int warned_before = 0, warned = 0, shaded = 0;
  for (int i = 0; i < 60; ++i) {
    for (int y = 50; y < kSurfaceHeight; ++y) {
      for (int x = 0; x < kSurfaceWidth; ++x) {
        warned_before += rec.frames[static_cast<std::size_t>(i)].At(x, y) == kWarning;
      }
    }
  }
  for (int y = 50; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      warned += rec.frames[60].At(x, y) == kWarning;
      shaded += rec.frames[60].At(x, y) == kShade;
    }
  }
  EXPECT_EQ(warned_before, 0);
  EXPECT_GT(warned, 0);
  EXPECT_EQ(shaded, 0);  // the shaded square is one of the two
}

TEST(Folding, EndsTheFoldAtOnceOnAClickThatDoesNothingElse) {
  const std::vector<Cell> laid = FigureCells(9, 1, 1);
  Folder whole;
  whole.Lay(laid);
  whole.Ok();
  ASSERT_EQ(whole.Run(), Stop::kWaiting);
  Folder cut;
  cut.Lay(laid);
  Click(cut.s, kOkButton);
  cut.s.AdvanceMilliseconds(700);
  Click(cut.s, CellPoint({7, 5}));  // the press comes 700 ms into the fold
  ASSERT_EQ(cut.Run(), Stop::kWaiting);
  EXPECT_EQ(cut.s.frame_waits(), 700 / kFoldFrameMilliseconds);
  EXPECT_EQ(cut.s.ClockMilliseconds(), 700);
  EXPECT_EQ(Differences(cut.Screen(), whole.Screen()), 0);
  // Afterwards the cells work again: the click on a square during the fold
  // leaves it, the next takes it away.
  Folder more;
  more.Lay(laid);
  Click(more.s, kOkButton);
  more.s.AdvanceMilliseconds(100);
  Click(more.s, CellPoint(laid.back()));
  Click(more.s, CellPoint(laid.back()));
  ASSERT_EQ(more.Run(), Stop::kWaiting);
  ExpectGrid(more.Screen(), {laid.begin(), laid.end() - 1});
}

TEST(Folding, EndAtAnyMomentOfTheFoldEndsTheProgram) {
  for (const int ms : {0, 300, 1400, 1700, 1950}) {
    Folder f;
    f.Lay(FigureCells(3, 0, 2));
    Click(f.s, kOkButton);
    f.s.AdvanceMilliseconds(ms);
    Click(f.s, kEndButton);
    EXPECT_EQ(f.Run(), Stop::kEnded) << ms;
  }
  // And while two squares that met stand.
  Folder g;
  g.Lay({{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}});
  Click(g.s, kOkButton);
  g.s.AdvanceMilliseconds(1900);
  Click(g.s, kEndButton);
  EXPECT_EQ(g.Run(), Stop::kEnded);
  EXPECT_EQ(g.s.ClockMilliseconds(), 1900);
}

TEST(Folding, EndsWhenTheWindowIsClosedDuringTheFold) {
  Folder f;
  f.Lay(FigureCells(1, 0, 0));
  f.Ok();
  f.s.on_frame = [](ScriptedScreen& s) {
    if (s.frame_waits() == 10) throw ProgramEnded{};
  };
  EXPECT_EQ(f.Run(), Stop::kEnded);
  EXPECT_EQ(f.s.frame_waits(), 10);
}

// The fold again, from 「もう一度見る」: played once more step by step, the
// same frames above the slider where the fold kept above it, stepped back
// and on, and 「もどる」 back to the result as it stood.
TEST(Folding, WatchesTheFoldAgainAtTheLearnersPaceAndGoesBack) {
  const std::vector<Cell> laid = FigureCells(9, 1, 1);
  Folder f;
  std::vector<Surface> fold, replay;
  Surface rest, stepped, back;
  f.Lay(laid);
  f.s.Then([&](ScriptedScreen& s) {
    s.on_frame = [&](ScriptedScreen& on) { fold.push_back(on.surface()); };
  });
  f.Ok();
  f.s.Then([&](ScriptedScreen& s) {
    rest = s.surface();
    s.on_frame = [&](ScriptedScreen& on) { replay.push_back(on.surface()); };
  });
  Click(f.s, {60, 255});  // 「もう一度見る」
  f.s.AdvanceClock(5);
  Click(f.s, {110, 380});  // a step back, twice
  Click(f.s, {110, 380});
  f.s.Then([&](ScriptedScreen& s) { stepped = s.surface(); });
  Click(f.s, {44, 380});  // 「もどる」
  f.s.Then([&](ScriptedScreen& s) { back = s.surface(); });
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  // The fold's 76 frames, and its glide; the replay's 75 waits after its
  // steps but the last.
  ASSERT_EQ(fold.size(), static_cast<std::size_t>(kFoldFrames + kMoveFrames + 1));
  ASSERT_EQ(replay.size(), static_cast<std::size_t>(kFoldFrames));
  int differ = 0;
  for (int k = 0; k < kFoldFrames; ++k) {
    for (int y = 0; y < 364; ++y) {
      for (int x = 0; x < kSurfaceWidth; ++x) {
        differ += replay[static_cast<std::size_t>(k)].At(x, y) !=
                  (y < 48 && x < 495 ? rest.At(x, y) : fold[static_cast<std::size_t>(k)].At(x, y));
      }
    }
  }
  EXPECT_EQ(differ, 0) << "the replay is not the fold";
  // The knob stood at the last step, then two steps back.
  const auto knob = [](const Surface& s) {
    for (int x = 136; x <= 588; ++x) {
      if (s.At(x, 372) == 13) return x + 4;
    }
    return -1;
  };
  EXPECT_EQ(knob(replay.back()), 144 + (74 * 436 + 37) / 75);
  EXPECT_EQ(knob(stepped), 144 + (73 * 436 + 37) / 75);
  // Step 73 above the slider, as the fold drew its frame 73.
  for (int y = 50; y < 364; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      ASSERT_EQ(stepped.At(x, y), fold[73].At(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(Differences(back, rest), 0);
  // And after two squares met, the fold to where they met.
  Folder g;
  std::vector<Surface> again;
  g.Lay({{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}});
  g.Ok();
  g.s.Then([&](ScriptedScreen& s) {
    s.on_frame = [&](ScriptedScreen& on) { again.push_back(on.surface()); };
  });
  Click(g.s, {60, 255});
  g.s.AdvanceClock(5);
  g.s.Then([&](ScriptedScreen& s) { again.push_back(s.surface()); });
  ASSERT_EQ(g.Run(), Stop::kWaiting);
  ASSERT_EQ(again.size(), 61u);
  int warned = 0;
  for (int y = 50; y < 364; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) warned += again.back().At(x, y) == kWarning;
  }
  EXPECT_GT(warned, 0);
}

TEST(FoldingTargets, TakeInTheButtonAfterAFoldAndTheSliderInTheReplay) {
  Folder f;
  f.Lay(FigureCells(9, 1, 1));
  f.Ok();
  std::vector<int> sizes;
  const auto size = [&](ScriptedScreen& s) { sizes.push_back(s.targets().size()); };
  f.s.Then(size);
  Click(f.s, {60, 255});
  f.s.AdvanceClock(5);
  f.s.Then(size);
  Click(f.s, {44, 380});
  f.s.Then(size);
  Click(f.s, CellPoint({7, 5}));  // no change: six lie already
  f.s.Then(size);
  Click(f.s, CellPoint(FigureCells(9, 1, 1).back()));
  f.s.Then(size);
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  EXPECT_EQ(sizes, (std::vector<int>{51, 5, 51, 51, 50}));
  const Targets& t = f.s.targets();
  EXPECT_EQ(t.size(), 50);
  // With the button: the cells, OK, the button, End; and back from the
  // replay the focus goes to the button.
  Folder g;
  g.Lay(FigureCells(9, 1, 1));
  g.Ok();
  ASSERT_EQ(g.Run(), Stop::kWaiting);
  const Targets& with = g.s.targets();
  ASSERT_EQ(with.size(), 51);
  EXPECT_EQ(ActivationPoint(with, 48).x, kOkButton.x);
  EXPECT_EQ(ActivationPoint(with, 49).x, 60);
  EXPECT_EQ(ActivationPoint(with, 49).y, 255);
  EXPECT_EQ(ActivationPoint(with, 50).x, kEndButton.x);
  EXPECT_EQ(with.first, 49);
}

TEST(Folding, OkAgainWithNothingChangedWatchesTheFoldAgain) {
  Folder f;
  f.Lay(FigureCells(4, 1, 1));
  f.Ok();
  Surface rest;
  f.s.Then([&](ScriptedScreen& s) { rest = s.surface(); });
  Click(f.s, kOkButton);
  f.s.AdvanceClock(5);
  int replay_targets = 0;
  f.s.Then([&](ScriptedScreen& s) { replay_targets = s.targets().size(); });
  Click(f.s, {44, 380});  // 「もどる」
  ASSERT_EQ(f.Run(), Stop::kWaiting);
  EXPECT_EQ(replay_targets, 5);
  EXPECT_EQ(Differences(f.Screen(), rest), 0);
  // Too few squares: nothing to watch, OK again says the same.
  Folder g;
  g.Lay({{1, 1}, {2, 1}});
  g.Ok();
  Click(g.s, kOkButton);
  g.s.Then([&](ScriptedScreen& s) { replay_targets = s.targets().size(); });
  ASSERT_EQ(g.Run(), Stop::kWaiting);
  EXPECT_EQ(replay_targets, 50);
  EXPECT_EQ(g.s.frame_waits(), 0);
}

TEST(FoldingTargets, AreTheCellsRowByRowThenOkThenEnd) {
  const Targets& t = FoldingTargets();
  ASSERT_EQ(t.size(), 50);
  for (int i = 0; i < 48; ++i) {
    const Point p = CellPoint({i % 8, i / 8});
    EXPECT_EQ(ActivationPoint(t, i).x, p.x);
    EXPECT_EQ(ActivationPoint(t, i).y, p.y);
    EXPECT_FALSE(t.At(i).inside_only);
  }
  EXPECT_EQ(ActivationPoint(t, 48).x, kOkButton.x);
  EXPECT_EQ(ActivationPoint(t, 48).y, kOkButton.y);
  EXPECT_EQ(ActivationPoint(t, 49).x, kEndButton.x);
  EXPECT_EQ(ActivationPoint(t, 49).y, kEndButton.y);
  EXPECT_TRUE(t.At(49).inside_only);
  // The arrows move between neighbouring cells.
  for (int i = 0; i < 48; ++i) {
    const int c = i % 8, r = i / 8;
    EXPECT_EQ(ArrowMove(t, i, FocusKey::kRight), c < 7 ? i + 1 : i) << i;
    EXPECT_EQ(ArrowMove(t, i, FocusKey::kDown), r < 5 ? i + 8 : i) << i;
    if (c > 0) {
      EXPECT_EQ(ArrowMove(t, i, FocusKey::kLeft), i - 1) << i;
    }
    if (r > 0) {
      EXPECT_EQ(ArrowMove(t, i, FocusKey::kUp), i - 8) << i;
    }
  }
  // A click at every target's activation point does what the target does.
  for (int i = 0; i < 48; ++i) {
    Folder f;
    const FocusPoint a = ActivationPoint(t, i);
    f.s.Click(a.x, a.y);
    ASSERT_EQ(f.Run(), Stop::kWaiting);
    ExpectGrid(f.Screen(), {{i % 8, i / 8}});
  }
  Folder f;
  EXPECT_EQ(f.Run(), Stop::kWaiting);
  EXPECT_EQ(f.s.targets().size(), 50);
  EXPECT_EQ(f.s.targets().At(0).x_lo, 220);
}

TEST(FoldingTargets, AFingerChoosesTheNearestCellAndEndOnlyFromInside) {
  const Targets& t = FoldingTargets();
  const TouchView view{{1, 0, 0, 640, 400}, 640, 400, 26};
  // On a line between two cells: the earlier of them; just off the grid:
  // the cell beside it.
  EXPECT_EQ(AimAt(t, view, 270, 85), 0);
  EXPECT_EQ(AimAt(t, view, 245, 110), 0);
  EXPECT_EQ(AimAt(t, view, 630, 85), 7);
  EXPECT_EQ(AimAt(t, view, 400, 370), 40 + 3);
  EXPECT_EQ(AimAt(t, view, 175, 236), 48);        // below OK
  EXPECT_EQ(AimAt(t, view, 530, 50), 6);          // below End: the cell under it
  EXPECT_EQ(AimAt(t, view, 520, 37), 49);         // inside End
  EXPECT_EQ(AimAt(t, view, 30, 190), kNoTarget);  // a marker is no target here
}

TEST(Folding, TextsHaveGlyphsAndKeepClearOfEnd) {
  for (const std::string_view text :
       {kFoldingFirstInstruction, kFoldingSecondInstruction, kSameShape, kFoundAlready, kFoundEvery,
        kFacesMeet, kLaySix, kStillToFindBefore, kStillToFindAfter, kFoundHeading}) {
    for (std::size_t pos = 0; pos < text.size();) {
      const char32_t code = NextCodePoint(text, pos);
      ASSERT_NE(FindGlyph(code), nullptr) << std::hex << static_cast<unsigned>(code);
    }
  }
  EXPECT_LE(1 + TextColumns(kFoldingFirstInstruction), 80);
  // Row 1 and the result lines end left of End (x 495).
  EXPECT_LE((1 + TextColumns(kFoldingSecondInstruction)) * kColumnWidth, 495);
  for (const std::string& line :
       {std::string(kFacesMeet), std::string(kLaySix), "No.11" + std::string(kFoundAlready),
        "No.11" + std::string(kSameShape) + std::string(kFoundEvery)}) {
    EXPECT_LE(kResultX + TextColumns(line) * kColumnWidth, 495) << line;
  }
  // The heading and the count keep left of the grid.
  EXPECT_LE(8 + TextColumns(kFoundHeading) * kColumnWidth, 220);
}

}  // namespace
}  // namespace cubenet
