// Drawing a whole problem on the surface, and turning the surface into
// window pixels at whole-number scales and at any size, without a window.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "flow/puzzle.h"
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

struct Window {
  explicit Window(int scale)
      : pixels(static_cast<std::size_t>(kSurfaceWidth) * scale * kSurfaceHeight * scale),
        row(static_cast<std::size_t>(kSurfaceWidth) * scale),
        target{reinterpret_cast<std::uint8_t*>(pixels.data()), kSurfaceWidth * scale,
               kSurfaceHeight * scale, kSurfaceWidth * scale * 4, 4},
        at{scale, 0, 0} {
    for (std::size_t i = 0; i < lut.size(); ++i)
      lut[i] = 0xFF000000u | (0x10305u * static_cast<std::uint32_t>(i));
  }
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint32_t> row;
  PixelTarget target;
  ScaledPlacement at;
  PixelLut lut{};
};

// The whole surface, as after the window was exposed or resized.
void BM_PresentWhole(benchmark::State& state) {
  ScriptedScreen screen;
  Program p(screen);
  SetColours(p);
  DrawProblem(p, 1);
  Window w(static_cast<int>(state.range(0)));
  const PixelRect whole{0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ScaleToWindow(screen.surface().Pixels(), whole, w.at, w.lut, w.target, w.row.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(w.pixels.size() * 4));
}
BENCHMARK(BM_PresentWhole)->DenseRange(1, 3)->ArgName("scale");

// The rectangle that one click changes: an edge redrawn in the cut colour.
void BM_PresentEdge(benchmark::State& state) {
  ScriptedScreen screen;
  Program p(screen);
  SetColours(p);
  DrawProblem(p, 1);
  screen.surface().TakeDirty();
  p.X = 80;
  p.Y = 80;
  ToggleEdge(p, 7);
  RedrawEdge(p, 7);
  const PixelRect edge = screen.surface().TakeDirty();
  Window w(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ScaleToWindow(screen.surface().Pixels(), edge, w.at, w.lut, w.target, w.row.data()));
    benchmark::ClobberMemory();
  }
  state.counters["window_pixels"] =
      static_cast<double>(edge.Width() * edge.Height() * state.range(0) * state.range(0));
}
BENCHMARK(BM_PresentEdge)->DenseRange(1, 3)->ArgName("scale");

// Windows between whole scales: a 4K screen in full screen (the picture 5.4
// times the surface), a 1366 x 768 laptop's full screen and an upright
// phone in device pixels.
struct AnySizeWindow {
  explicit AnySizeWindow(int size)
      : window_w(kSizes[static_cast<std::size_t>(size)][0]),
        window_h(kSizes[static_cast<std::size_t>(size)][1]),
        pixels(static_cast<std::size_t>(window_w) * static_cast<std::size_t>(window_h)),
        target{reinterpret_cast<std::uint8_t*>(pixels.data()), window_w, window_h, window_w * 4, 4},
        at(FitInWindow(window_w, window_h)),
        scaler(kPalette, {16, 8, 0, 0, 0, 0, 0xFF000000u}) {}
  static constexpr int kSizes[][2] = {{3840, 2160}, {1366, 768}, {1170, 2532}};
  int window_w, window_h;
  std::vector<std::uint32_t> pixels;
  PixelTarget target;
  ScaledPlacement at;
  PictureScaler scaler;
};

void AnySizeArgs(benchmark::internal::Benchmark* b) {
  b->ArgName("window");
  for (int i = 0; i < 3; ++i) b->Arg(i);
}

// A new problem drawn whole.
void BM_PresentAnySizeWhole(benchmark::State& state) {
  ScriptedScreen screen;
  Program p(screen);
  SetColours(p);
  DrawProblem(p, 1);
  AnySizeWindow w(static_cast<int>(state.range(0)));
  const PixelRect whole{0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        w.scaler.ScaleToWindow(screen.surface().Pixels(), whole, w.at, w.target));
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(w.window_w) + "x" + std::to_string(w.window_h));
}
BENCHMARK(BM_PresentAnySizeWhole)->Apply(AnySizeArgs)->Unit(benchmark::kMillisecond);

// The rectangle that one cut changes.
void BM_PresentAnySizeEdge(benchmark::State& state) {
  ScriptedScreen screen;
  Program p(screen);
  SetColours(p);
  DrawProblem(p, 1);
  screen.surface().TakeDirty();
  p.X = 80;
  p.Y = 80;
  ToggleEdge(p, 7);
  RedrawEdge(p, 7);
  const PixelRect edge = screen.surface().TakeDirty();
  AnySizeWindow w(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        w.scaler.ScaleToWindow(screen.surface().Pixels(), edge, w.at, w.target));
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(w.window_w) + "x" + std::to_string(w.window_h));
}
BENCHMARK(BM_PresentAnySizeEdge)->Apply(AnySizeArgs)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cubenet

BENCHMARK_MAIN();
