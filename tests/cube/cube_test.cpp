/*
 * Checks the cube figure pixel by pixel and the click loop that cuts its edges, using a scripted
 * screen instead of a real one. The fixtures build on each other: one draws the bare cube, the
 * next adds the markers and the OK button, and the last plays queued clicks through HandleClicks.
 * Expected pixels come from drawing the same lines, circles or text on a separate Surface, so the
 * tests share the drawing primitives but not the order of strokes. That order matters throughout,
 * because where strokes cross, the one drawn last shows. Cut states live in the program's B and
 * carry over from one run of the click loop to the next within a test.
 */
#include "cube/cube.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "screen/scripted_screen.h"
#include "support/names.h"
#include "support/play.h"

namespace cubenet {
namespace {

using testing::Click;
using testing::kEndButton;
using testing::kOkButton;
using testing::MarkerOf;

using Pixels = std::set<std::pair<int, int>>;

// A program with the cube drawn at the cube origin.
struct CubeFixture : ::testing::Test {
  // Declared before p, because members are constructed in this order and p is built from s.
  ScriptedScreen s;
  Program p{s};
  void SetUp() override {
    SetColours(p);
    p.X = 80;
    p.Y = 80;
    DrawCube(p);
  }
  int At(int x, int y) const { return s.surface().At(x, y); }
};

// The same with the markers and the OK button, as the learner sees it.
struct MarkedCubeFixture : CubeFixture {
  // The base SetUp has to run first: it sets the colours and the origin, and the markers must be
  // drawn over the strokes.
  void SetUp() override {
    CubeFixture::SetUp();
    DrawEdgeMarkers(p);
  }
};

// The pixels of the segment between two points, moved by each shift.
Pixels Segments(int x1, int y1, int x2, int y2, std::vector<std::pair<int, int>> shifts) {
  // A set, because the shifted copies overlap and each pixel should count once. Every copy is
  // drawn on a fresh Surface, so nothing already on the screen can slip in.
  Pixels out;
  for (const auto& [dx, dy] : shifts) {
    Surface line;
    line.DrawLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy, 1);
    for (int y = 0; y < kSurfaceHeight; ++y) {
      for (int x = 0; x < kSurfaceWidth; ++x) {
        if (line.At(x, y) == 1) out.insert({x, y});
      }
    }
  }
  return out;
}

// The line and its four neighbours, a stroke three pixels wide that also reaches one pixel past
// the ends of a horizontal or vertical line.
const std::vector<std::pair<int, int>> kThick = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// Without the sideways shifts the stroke stops exactly at its end points: for edge 12 it covers x
// = 80 to 180, where kThick would cover 79 to 181.
const std::vector<std::pair<int, int>> kNarrowHorizontal = {{0, 0}, {0, 1}, {0, -1}};

// End points of each edge on the screen at the origin (80, 80).
struct ScreenEdge {
  int n, x1, y1, x2, y2;
};
// Row n - 1 must hold edge n, since the tests index by edge number less one.
const std::vector<ScreenEdge> kScreenEdges = {
    {1, 30, 130, 30, 230},    {2, 130, 130, 130, 230}, {3, 80, 80, 80, 180},
    {4, 180, 80, 180, 180},   {5, 80, 80, 30, 130},    {6, 180, 80, 130, 130},
    {7, 30, 130, 130, 130},   {8, 80, 80, 180, 80},    {9, 80, 180, 30, 230},
    {10, 180, 180, 130, 230}, {11, 30, 230, 130, 230}, {12, 80, 180, 180, 180},
};

TEST_F(CubeFixture, ClearsTheHiddenBottomEdgesThroughTheShadedFace) {
  // Edge 12 runs as a three-pixel band of background colour between the
  // shaded face below it and the back face above.
  for (int x = 84; x <= 176; ++x) {
    if (x >= 127 && x <= 133) continue;  // edge 2 crosses here
    for (int y = 179; y <= 181; ++y) EXPECT_EQ(At(x, y), 0) << x << "," << y;
    EXPECT_EQ(At(x, 182), 3) << x;
  }
  // Edge 9, thick, in background colour, with the face right of it.
  for (const auto& [x, y] : Segments(80, 180, 30, 230, kThick)) EXPECT_EQ(At(x, y), 0);
  // Three pixels right of the centre line clears the stroke, which reaches only one pixel to that
  // side. For k = 5 the stroke's centre is (75, 185) and the pixel read is (78, 185).
  for (int k = 5; k <= 45; ++k) EXPECT_EQ(At(80 - k + 3, 180 + k), 3) << k;
  // Both parts of the bottom face are shaded, on either side of edge 2.
  EXPECT_EQ(At(160, 190), 3);
  EXPECT_EQ(At(60, 220), 3);
  EXPECT_EQ(At(110, 200), 3);
}

TEST_F(CubeFixture, DrawsEdgeThreeDimmerAndEdgeEightWhole) {
  for (int y = 90; y <= 170; ++y) {
    if (y >= 135 && y <= 145) continue;  // its marker
    if (y >= 129 && y <= 131) continue;  // edge 7 crosses
    for (int x = 79; x <= 81; ++x) EXPECT_EQ(At(x, y), 6) << x << "," << y;
  }
  for (int x = 80; x <= 180; ++x) EXPECT_EQ(At(x, 80), 7) << x;
  EXPECT_EQ(At(79, 80), 6);  // the left end of edge 8's stroke stays under edge 3
}

TEST_F(CubeFixture, EdgeTwelveClearsAPatchOfEdgeTwoUntilEdgeTwoIsRedrawn) {
  for (int x = 129; x <= 131; ++x) {
    for (int y = 179; y <= 181; ++y) EXPECT_EQ(At(x, y), 0) << x << "," << y;
    EXPECT_EQ(At(x, 178), 7);
    EXPECT_EQ(At(x, 182), 7);
  }
  p.B(12) = 1;
  // B(12) is now 1, so the stroke takes the colour of a cut hidden edge, 10, instead of the
  // background it was first drawn in.
  RedrawEdge(p, 12);  // a hidden edge covers the patch in its own colour
  for (int x = 129; x <= 131; ++x) EXPECT_EQ(At(x, 180), 10);
  RedrawEdge(p, 2);  // and edge 2 takes it back
  for (int x = 129; x <= 131; ++x) {
    for (int y = 179; y <= 181; ++y) EXPECT_EQ(At(x, y), 7);
  }
}

TEST_F(MarkedCubeFixture, DrawsTheLegendMarkersAndOkButton) {
  for (int x = 0; x <= 20; ++x) {
    for (int y = 79; y <= 81; ++y) EXPECT_EQ(At(x, y), 11);
  }
  EXPECT_EQ(At(21, 80), 0);
  Surface legend;
  legend.DrawText(25, 73, kCutLegend, 1, 1, 11);
  for (int y = 73; y < 89; ++y) {
    for (int x = 25; x < 57; ++x) EXPECT_EQ(At(x, y), legend.At(x, y)) << x << "," << y;
  }
  Surface ok;
  ok.FillBox(160, 210, 190, 230, 13);
  ok.DrawText(160, 213, kOkLabel, 2, 1, 0);
  for (int y = 210; y <= 230; ++y) {
    for (int x = 160; x <= 190; ++x) EXPECT_EQ(At(x, y), ok.At(x, y)) << x << "," << y;
  }
  // A marker off every stroke keeps its whole circle.
  Surface marker;
  // The circle of edge 3: its midpoint is (80, 130) and the marker sits 10 below. Only pixels on
  // the outline are compared, as the inside shows whatever lies beneath.
  marker.DrawCircle(80, 140, 5, 13);
  for (int y = 134; y <= 146; ++y) {
    for (int x = 74; x <= 86; ++x) {
      if (marker.At(x, y) == 13) {
        EXPECT_EQ(At(x, y), 13) << x << "," << y;
      }
    }
  }
}

TEST_F(MarkedCubeFixture, IgnoresTheCutStates) {
  // A copy, so that the drawing below does not change it. No difference means that neither drawing
  // function looks at B.
  const Surface uncut = s.surface();
  for (int n = 1; n <= 12; ++n) p.B(n) = 1;
  DrawCube(p);
  DrawEdgeMarkers(p);
  EXPECT_EQ(testing::Differences(uncut, s.surface()), 0);
}

// The value stored in B for the edge, and the colour its stroke must then have.
struct RedrawCase {
  int edge;
  int state;
  int colour;
};

// GoogleTest finds this overload by its name and prints the case with it when a test fails.
void PrintTo(const RedrawCase& c, std::ostream* os) {
  *os << "edge " << c.edge << ", B = " << c.state << ", colour " << c.colour;
}

// Test names may not hold a minus sign, so states other than 0 and 1, such as -1, are spelled by
// NameOf.
std::string RedrawName(const RedrawCase& c) {
  const std::string state = c.state == 1   ? "Cut"
                            : c.state == 0 ? "Uncut"
                                           : "State" + testing::NameOf(c.state);
  return "Edge" + std::to_string(c.edge) + state + "InColour" + std::to_string(c.colour);
}

class RedrawEdgeTest : public MarkedCubeFixture,
                       public ::testing::WithParamInterface<RedrawCase> {};

TEST_P(RedrawEdgeTest, DrawsOnlyItsStrokeInTheColourOfItsState) {
  const RedrawCase c = GetParam();
  const ScreenEdge& e = kScreenEdges[static_cast<std::size_t>(c.edge - 1)];
  const Pixels stroke = Segments(e.x1, e.y1, e.x2, e.y2, c.edge == 12 ? kNarrowHorizontal : kThick);
  // Taken before the redraw, so that comparing the whole surface also catches pixels changed
  // outside the stroke.
  const Surface before = s.surface();
  p.B(c.edge) = c.state;
  RedrawEdge(p, c.edge);
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const int expected = stroke.count({x, y}) ? c.colour : before.At(x, y);
      ASSERT_EQ(At(x, y), expected) << "edge " << c.edge << " at " << x << "," << y;
    }
  }
}

std::vector<RedrawCase> RedrawCases() {
  std::vector<RedrawCase> out;
  for (int n = 1; n <= 12; ++n) {
    // These three edges meet at (80, 180), the corner behind the cube's front, and use 10 and 6
    // where the other edges use 11 and 7.
    const bool hidden = n == 3 || n == 9 || n == 12;
    out.push_back({n, 1, hidden ? 10 : 11});
    out.push_back({n, 0, hidden ? 6 : 7});
  }
  out.push_back({4, 2, 7});  // anything but 1 draws as uncut
  out.push_back({9, -1, 6});
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryEdgeCutAndUncut, RedrawEdgeTest, ::testing::ValuesIn(RedrawCases()),
                         testing::NamedBy(RedrawName));

TEST_F(MarkedCubeFixture, AStrokeOverItsMarkerRecoloursTheCrossedCirclePixels) {
  p.B(8) = 1;
  RedrawEdge(p, 8);
  Surface circle;
  circle.DrawCircle(140, 80, 5, 13);
  // Counted so that the test cannot pass without any circle pixel lying on the stroke, which
  // covers y = 79 to 81.
  int crossed = 0;
  for (int y = 74; y <= 86; ++y) {
    for (int x = 134; x <= 146; ++x) {
      if (circle.At(x, y) != 13) continue;
      if (y >= 79 && y <= 81) {
        EXPECT_EQ(At(x, y), 11) << x << "," << y;
        ++crossed;
      } else {
        EXPECT_EQ(At(x, y), 13) << x << "," << y;
      }
    }
  }
  EXPECT_GT(crossed, 0);
}

// Clicks played through HandleClicks until it returns on OK.
struct ClickFixture : MarkedCubeFixture {
  // False means that the script ran out while the loop was still waiting, so no click hit OK.
  // ProgramEnded is not caught and passes on to the caller.
  bool Returned() {
    try {
      RunAtOnce(HandleClicks(p));
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  // Gives a readable digit only while each state is 0 or 1.
  std::string Cuts() const {
    std::string out;
    for (int n = 1; n <= 12; ++n) out += static_cast<char>('0' + p.B(n));
    return out;
  }
};

TEST_F(ClickFixture, EachMarkerCentreTogglesItsEdgeAndRedrawsIt) {
  for (int n = 1; n <= 12; ++n) {
    Click(s, MarkerOf(n));
    Click(s, kOkButton);
    ASSERT_TRUE(Returned());
    EXPECT_EQ(Cuts(), testing::Pattern({n})) << "edge " << n;
    const ScreenEdge& e = kScreenEdges[static_cast<std::size_t>(n - 1)];
    const int mid_x = (e.x1 + e.x2) / 2, mid_y = (e.y1 + e.y2) / 2;
    // Straight edges have their marker 10 pixels from the midpoint, and on slanted ones the
    // midpoint is the circle's empty centre, so this pixel shows the stroke. Where edges 2 and 12
    // share the midpoint (130, 180), the edge just toggled was drawn last.
    EXPECT_EQ(At(mid_x, mid_y), (n == 3 || n == 9 || n == 12) ? 10 : 11) << n;
    // A second toggle clears the edge again, so the next round's pattern holds one edge only.
    Click(s, MarkerOf(n));
    Click(s, kOkButton);
    ASSERT_TRUE(Returned());
  }
  EXPECT_EQ(Cuts(), "000000000000");
}

// DrawCube leaves these edges in background colour, but RedrawEdge draws an uncut one in 6. Two
// toggles therefore restore the state and not the picture.
TEST_F(ClickFixture, TheHiddenBottomEdgesComeBackDimmerAfterTwoToggles) {
  for (const int n : {9, 12}) {
    Click(s, MarkerOf(n));
    Click(s, MarkerOf(n));
  }
  Click(s, kOkButton);
  ASSERT_TRUE(Returned());
  for (int x = 84; x <= 126; ++x) EXPECT_EQ(At(x, 180), 6) << x;
  EXPECT_EQ(At(55, 205), 6);
  EXPECT_EQ(At(70, 190), 6);
}

TEST_F(ClickFixture, ClicksOnTheBoundsOfAnAreaHitNothing) {
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{25, 190},
                                                             {35, 190},
                                                             {30, 185},
                                                             {30, 195},  // edge 1
                                                             {495, 37},
                                                             {550, 37},
                                                             {520, 27},
                                                             {520, 47},  // End
                                                             {160, 210},
                                                             {160, 220},
                                                             {190, 220},
                                                             {175, 230},  // OK, and edge 10
                                                             {-1, -1},
                                                             {100000, 190},
                                                             {30, -100000},
                                                             {0, 0}}) {
    s.Click(x, y);
  }
  // No click reached OK, so the script runs out; a hit on End would have thrown instead.
  EXPECT_FALSE(Returned());
  EXPECT_EQ(Cuts(), "000000000000");
  // One pixel inside the bounds hits.
  s.Click(26, 186).Click(34, 194).Click(161, 211);
  // The first two clicks are opposite inner corners of edge 1's area, which spans 25 to 35 by 185
  // to 195 with its bounds excluded. The third lies just inside OK.
  EXPECT_TRUE(Returned());
  EXPECT_EQ(Cuts(), "000000000000");  // toggled twice
}

TEST_F(ClickFixture, AClickCountsAtTheReleaseWhereThePointerIsThen) {
  s.Press(30, 190).Release(300, 300);                  // pressed on edge 1, released elsewhere
  s.Press(300, 300).Move(200, 100).Release(130, 190);  // released on edge 2
  Click(s, kOkButton);
  ASSERT_TRUE(Returned());
  EXPECT_EQ(Cuts(), testing::Pattern({2}));
}

TEST_F(ClickFixture, AButtonHeldOnEntryCountsAtItsRelease) {
  s.Press(0, 0);
  RunAtOnce(s.ServiceEventsWhileWaiting());  // held before the click loop starts
  // Makes sure that the press is already used up, leaving only the release for the click loop;
  // otherwise this would test an ordinary click.
  ASSERT_EQ(s.ButtonDown(), 1);
  s.Release(55, 105);
  Click(s, kOkButton);
  ASSERT_TRUE(Returned());
  EXPECT_EQ(Cuts(), testing::Pattern({5}));
}

TEST_F(ClickFixture, OkWithNoCutReturnsAtOnceWithTwelveZeros) {
  Click(s, kOkButton);
  ASSERT_TRUE(Returned());
  EXPECT_EQ(s.StepsLeft(), 0u);
  p.MNDAI(1) = 1;
  p.II = 1;
  CheckAnswer(p);
  EXPECT_EQ(p.AN, "000000000000");
  EXPECT_EQ(p.RW, 0);
}

TEST_F(ClickFixture, EndEndsTheProgramFromInsideTheLoop) {
  Click(s, MarkerOf(3));
  Click(s, kEndButton);
  Click(s, MarkerOf(4));
  EXPECT_THROW(RunAtOnce(HandleClicks(p)), ProgramEnded);
  EXPECT_EQ(Cuts(), testing::Pattern({3}));
  // The press and release of the click on edge 4, still unplayed because the loop ended at the End
  // button.
  EXPECT_EQ(s.StepsLeft(), 2u);
}

TEST(ToggleEdge, FlipsBetweenZeroAndOne) {
  ScriptedScreen s;
  Program p(s);
  ToggleEdge(p, 7);
  EXPECT_EQ(p.B(7), 1);
  ToggleEdge(p, 7);
  EXPECT_EQ(p.B(7), 0);
}

TEST(EdgeTable, FacesAreBoundedByTheirEdgesAndMarkersSitOnTheirEdges) {
  for (const Face& f : kFaces) {
    for (const int n : f.edges) {
      const Edge& e = EdgeOf(n);
      // Counts the edge's ends among the face's corners; 2 means that both lie on the face.
      int ends_on_face = 0;
      for (const Corner c : f.corners) ends_on_face += (c == e.from) + (c == e.to);
      EXPECT_EQ(ends_on_face, 2) << f.name << " edge " << n;
    }
  }
  for (const ScreenEdge& e : kScreenEdges) {
    const Edge& edge = EdgeOf(e.n);
    const int mx = (e.x1 + e.x2) / 2, my = (e.y1 + e.y2) / 2;
    const bool vertical = e.x1 == e.x2, horizontal = e.y1 == e.y2;
    // Horizontal edges have their marker 10 to the right of the midpoint, vertical ones 10 below,
    // slanted ones on it. Edges 2 and 12 share the midpoint (130, 180), yet their markers lie
    // apart at (130, 190) and (140, 180).
    EXPECT_EQ(edge.marker_x, mx + (horizontal ? 10 : 0)) << e.n;
    EXPECT_EQ(edge.marker_y, my + (vertical ? 10 : 0)) << e.n;
  }
}

}  // namespace
}  // namespace cubenet
