// Drawing a whole problem on the surface, and turning the surface into
// window pixels at whole-number scales and at any size, without a window.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "flow/puzzle.h"
#include "hosts/host_screen.h"
#include "problems/nets.h"
#include "program/program.h"
#include "screen/palette.h"
#include "screen/scaling.h"
#include "screen/scripted_screen.h"

namespace cubenet {
namespace {

// What the puzzle draws for one problem: the net, the cube, the markers.
void DrawProblem(Program& p, int problem) {
  p.X = 200;
  p.Y = 50;
  DrawNet(p, problem);
  p.X = 80;
  p.Y = 80;
  DrawCube(p);
  DrawEdgeMarkers(p);
}

void BM_DrawProblem(benchmark::State& state) {
  ScriptedScreen screen;
  Program p(screen);
  SetColours(p);
  const int problem = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    screen.FillBox(0, 50, 639, 399, 0);  // the work area, cleared between problems
    state.ResumeTiming();
    DrawProblem(p, problem);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawProblem)->DenseRange(1, kProblemCount)->ArgName("problem");

// Problem 1 in the puzzle's colours.
void DrawFirstProblem(Program& p) {
  SetColours(p);
  DrawProblem(p, 1);
}

// Problem 1 with edge 7 cut: the rectangle that the click changed.
PixelRect DrawCut(ScriptedScreen& screen) {
  Program p(screen);
  DrawFirstProblem(p);
  screen.surface().TakeDirty();
  p.X = 80;
  p.Y = 80;
  ToggleEdge(p, 7);
  RedrawEdge(p, 7);
  return screen.surface().TakeDirty();
}

// Windows at whole scales 1, 2 and 3, and between them: a 4K screen in full
// screen (the picture 5.4 times the surface), a 1366 x 768 laptop's full
// screen and an upright phone in device pixels.
constexpr int kWindows[][2] = {{640, 400},   {1280, 800}, {1920, 1200},
                               {3840, 2160}, {1366, 768}, {1170, 2532}};

struct Window {
  explicit Window(int size)
      : width(kWindows[static_cast<std::size_t>(size)][0]),
        height(kWindows[static_cast<std::size_t>(size)][1]),
        pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
        target{reinterpret_cast<std::uint8_t*>(pixels.data()), width, height, width * 4, 4},
        at(FitInWindow(width, height)),
        scaler(kPalette, {16, 8, 0, 0, 0, 0, 0xFF000000u}) {}
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
  int width, height;
  std::vector<std::uint32_t> pixels;
  PixelTarget target;
  ScaledPlacement at;
  PictureScaler scaler;
};

void Windows(benchmark::internal::Benchmark* b) {
  b->ArgName("window");
  for (std::size_t i = 0; i < std::size(kWindows); ++i) b->Arg(static_cast<int>(i));
}

// The whole surface, as after the window was exposed or resized, or when a
// new problem is drawn.
void BM_PresentWhole(benchmark::State& state) {
  ScriptedScreen screen;
  Program p(screen);
  DrawFirstProblem(p);
  Window w(static_cast<int>(state.range(0)));
  const PixelRect whole{0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        w.scaler.ScaleToWindow(screen.surface().Pixels(), whole, w.at, w.target));
    benchmark::ClobberMemory();
  }
  state.SetLabel(w.Name());
}
BENCHMARK(BM_PresentWhole)->Apply(Windows)->Unit(benchmark::kMillisecond);

// The rectangle that one click changes: an edge redrawn in the cut colour.
void BM_PresentEdge(benchmark::State& state) {
  ScriptedScreen screen;
  const PixelRect edge = DrawCut(screen);
  Window w(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        w.scaler.ScaleToWindow(screen.surface().Pixels(), edge, w.at, w.target));
    benchmark::ClobberMemory();
  }
  state.SetLabel(w.Name());
}
BENCHMARK(BM_PresentEdge)->Apply(Windows)->Unit(benchmark::kMicrosecond);

// A host that holds its window's pixels in memory, as SDL's framebuffer
// does: the composer makes the frame in them, band by band.
class MemoryWindow final : public HostScreen {
 public:
  MemoryWindow(int width, int height)
      : pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
        width_(width),
        height_(height) {
    OnWindowSize(width, height);
  }
  void WaitForEvent(int) override {}
  // The whole window made again, as after an exposure or a new problem.
  void Compose() { Repaint(); }

 private:
  bool TakeOneEvent() override { return false; }
  std::int64_t ClockMilliseconds() override { return 0; }
  PixelTarget BeginFrame(bool) override {
    return {reinterpret_cast<std::uint8_t*>(pixels_.data()), width_, height_, width_ * 4, 4};
  }
  void PutBlock(const PixelTarget&, int, int) override {}
  bool ShowFrame(const Frame&) override { return true; }
  std::vector<std::uint32_t> pixels_;
  int width_, height_;
};

// The whole window as the hosts make it: the picture in bands, the black
// margins round it.
void BM_ComposeWhole(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  MemoryWindow window(kWindows[size][0], kWindows[size][1]);
  Program p(window);
  DrawFirstProblem(p);
  for (auto _ : state) {
    window.Compose();
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(kWindows[size][0]) + "x" + std::to_string(kWindows[size][1]));
}
BENCHMARK(BM_ComposeWhole)->Apply(Windows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cubenet

BENCHMARK_MAIN();
