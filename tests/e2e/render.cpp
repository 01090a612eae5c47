// Reference renderer for the end-to-end tests: plays the puzzle on the
// scripted screen and writes the surfaces that the real window must show.
//
//   cubenet_e2e_render palette       the sixteen colours, "r g b" per line
//   cubenet_e2e_render layout        marker centres, OK and End click points
//   cubenet_e2e_render answers       per problem number its four cut patterns
//   cubenet_e2e_render play ORDER STEP...
//
// ORDER is the problem order as far as the test has seen it, e.g. "4,11,2";
// the positions not given are filled so that the shuffle can reach the
// order. Steps, taken in turn at the waits of the click loop:
//   press:X,Y  release:X,Y  click:X,Y  move:X,Y  clock:SECONDS  show
// "show" writes the surface as it stands when the program next waits for
// the pointer; every pause writes the surface as it stands during it. Each
// surface goes to standard output as a line "wait" or "pause" followed by
// 640 x 400 palette indices, row by row. A last line tells how the run
// stopped: "waiting" (the script ran out) or "ended".
//
//   cubenet_e2e_render explore STEP...
//
// plays the explorer instead, with the same steps and two more:
//   ms:MILLISECONDS  the clock moves on, within a fold too
//   frames           from here on, every wait of a fold writes the surface
//                    as it stands, as "frame": its frames one by one, then
//                    the flat net once more while it stands
// The clock moves only by the steps and by the fold's own waits: a step
// after OK comes during the fold (a press there ends it) unless a clock
// step lets the fold's time pass first.
//
//   cubenet_e2e_render fold STEP...
//
// plays the fold mode, with the explorer's steps; its pause (the rings of
// the eleventh net) is written as "pause".
//
//   cubenet_e2e_render compare window=WxH bpl=N rgb=R,G,B picture=X,Y,W,H
//                              [bytes=N] [region=X1,Y1,X2,Y2]
//                              [skip=X1,Y1,X2,Y2 ...] [overlay=R,G,B/R,G,B...]
//                              [image=FILE]
//
// checks a window's dump against what it must show with the surface's
// picture W x H window pixels large at window pixel (X, Y): on standard
// input the surface (640 x 400 palette indices), then the overlay over it
// (640 x 400 bytes: 0 for none, 16 + k for colour k of `overlay`), then
// the dump (H rows of `bpl` bytes, 4 bytes a pixel or `bytes`, red, green
// and blue at bytes R, G and B of each). A window pixel whose centre lies on an
// overlaid surface pixel is the overlay's colour; one that covers surface
// pixels of one index is that index's colour; any other is within 1, in
// each channel, of the average in light of what it covers
// (support/fine_grid.h); the margins are black. With `region`, only the
// window pixels that cover nothing but that surface rectangle are checked;
// the window pixels of each `skip` (a rectangle of the window, corners included)
// are not.
// Prints "match", or "differ COUNT X Y R G B R G B" (the first window pixel
// that differs, as shown and as it must be); `image` also writes the window
// as it must be to FILE, a binary PPM.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cube/cube.h"
#include "flow/explore.h"
#include "flow/puzzle.h"
#include "problems/answers.h"
#include "problems/nets.h"
#include "screen/palette.h"
#include "screen/scripted_screen.h"
#include "support/fine_grid.h"
#include "support/play.h"

namespace cubenet {
namespace {

std::vector<int> Numbers(std::string_view text) {
  std::vector<int> out;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    out.push_back(std::stoi(std::string(text.substr(0, comma))));
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  return out;
}

// Even permutations only: the shuffle makes exactly 100 exchanges of two
// different positions.
bool IsEven(const std::vector<int>& order) {
  int exchanges = 0;
  std::vector<int> a(order);
  for (std::size_t i = 0; i < a.size(); ++i) {
    while (a[i] != static_cast<int>(i) + 1) {
      std::swap(a[i], a[static_cast<std::size_t>(a[i] - 1)]);
      ++exchanges;
    }
  }
  return exchanges % 2 == 0;
}

// The given problems first, the rest in ascending order, the last two of
// those exchanged when that is needed for an order the shuffle can give.
std::vector<int> CompleteOrder(const std::vector<int>& given) {
  std::vector<int> order;
  for (const int n : given) {
    if (n < 1 || n > kProblemCount || std::count(order.begin(), order.end(), n) != 0) {
      throw std::invalid_argument("not a problem order");
    }
    order.push_back(n);
  }
  const std::size_t fixed = order.size();
  for (int n = 1; n <= kProblemCount; ++n) {
    if (std::count(order.begin(), order.end(), n) == 0) order.push_back(n);
  }
  if (!IsEven(order)) {
    if (kProblemCount - fixed < 2) throw std::invalid_argument("no shuffle gives this order");
    std::swap(order[kProblemCount - 2], order[kProblemCount - 1]);
  }
  return order;
}

// Random numbers that make the shuffle's 100 exchanges give `order`: the
// exchanges that sort it into place, then pairs that cancel out.
std::vector<float> ShuffleNumbers(const std::vector<int>& order) {
  const auto position = [](int k) { return (static_cast<float>(k) - 0.5f) / kProblemCount; };
  std::vector<int> a(kProblemCount);
  std::iota(a.begin(), a.end(), 1);
  std::vector<float> r;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == order[i]) continue;
    const auto j = static_cast<std::size_t>(std::find(a.begin(), a.end(), order[i]) - a.begin());
    std::swap(a[i], a[j]);
    r.insert(r.end(), {position(static_cast<int>(i) + 1), position(static_cast<int>(j) + 1)});
  }
  while (r.size() < 200) r.insert(r.end(), {position(1), position(2)});
  return r;
}

void WriteSurface(const char* kind, const Surface& s) {
  std::printf("%s\n", kind);
  std::fwrite(s.Pixels(), 1, static_cast<std::size_t>(kSurfaceWidth) * kSurfaceHeight, stdout);
}

std::pair<int, int> ParsePoint(std::string_view text) {
  const std::vector<int> xy = Numbers(text);
  if (xy.size() != 2) throw std::invalid_argument("not a point: " + std::string(text));
  return {xy[0], xy[1]};
}

// Puts the steps into the screen's script; the explorer's own steps only
// when `explore`.
void Script(ScriptedScreen& s, const std::vector<std::string_view>& steps, bool explore) {
  for (const std::string_view step : steps) {
    const std::size_t colon = step.find(':');
    const std::string_view verb = step.substr(0, colon);
    const std::string_view arg =
        colon == std::string_view::npos ? std::string_view{} : step.substr(colon + 1);
    if (verb == "press") {
      s.Press(ParsePoint(arg).first, ParsePoint(arg).second);
    } else if (verb == "release") {
      s.Release(ParsePoint(arg).first, ParsePoint(arg).second);
    } else if (verb == "click") {
      s.Click(ParsePoint(arg).first, ParsePoint(arg).second);
    } else if (verb == "move") {
      s.Move(ParsePoint(arg).first, ParsePoint(arg).second);
    } else if (verb == "clock") {
      s.AdvanceClock(std::stoi(std::string(arg)));
    } else if (verb == "show") {
      s.Then([](ScriptedScreen& screen) { WriteSurface("wait", screen.surface()); });
    } else if (explore && verb == "ms") {
      s.AdvanceMilliseconds(std::stoi(std::string(arg)));
    } else if (explore && verb == "frames") {
      s.Then([](ScriptedScreen& screen) {
        screen.on_frame = [](ScriptedScreen& on) { WriteSurface("frame", on.surface()); };
      });
    } else {
      throw std::invalid_argument("unknown step: " + std::string(step));
    }
  }
}

void WriteStop(testing::Stop stop) {
  std::printf("%s\n", stop == testing::Stop::kEnded ? "ended" : "waiting");
}

int Play(const std::vector<int>& given, const std::vector<std::string_view>& steps) {
  ScriptedScreen s;
  s.QueueRandom(ShuffleNumbers(CompleteOrder(given)));
  Script(s, steps, false);
  s.on_pause = [](ScriptedScreen& screen) { WriteSurface("pause", screen.surface()); };
  Program p(s);
  WriteStop(testing::Play(p));
  return 0;
}

int Explore(const std::vector<std::string_view>& steps) {
  ScriptedScreen s;
  Script(s, steps, true);
  Program p(s);
  WriteStop(testing::Explore(p));
  return 0;
}

int Fold(const std::vector<std::string_view>& steps) {
  ScriptedScreen s;
  Script(s, steps, true);
  s.on_pause = [](ScriptedScreen& screen) { WriteSurface("pause", screen.surface()); };
  Program p(s);
  WriteStop(testing::LayAndFold(p));
  return 0;
}

// The key=value arguments of `compare`.
struct CompareArgs {
  int window_w = 0, window_h = 0, bpl = 0, bytes = 4;
  std::array<int, 3> rgb{};
  int x = 0, y = 0, w = 0, h = 0;
  std::optional<PixelRect> region;
  std::vector<PixelRect> skip;
  std::vector<Rgb> overlay;
  std::string image;
};

CompareArgs ParseCompare(const std::vector<std::string_view>& args) {
  CompareArgs c;
  for (const std::string_view a : args) {
    const std::size_t eq = a.find('=');
    const std::string_view key = a.substr(0, eq == std::string_view::npos ? 0 : eq);
    const std::string value(eq == std::string_view::npos ? "" : a.substr(eq + 1));
    std::string numbers = value;
    std::replace(numbers.begin(), numbers.end(), 'x', ',');
    std::replace(numbers.begin(), numbers.end(), '/', ',');
    const std::vector<int> v = key == "image" ? std::vector<int>{} : Numbers(numbers);
    const auto need = [&](std::size_t n) {
      if (v.size() != n) throw std::invalid_argument("bad argument: " + std::string(a));
    };
    if (key == "window") {
      need(2);
      c.window_w = v[0];
      c.window_h = v[1];
    } else if (key == "bpl") {
      need(1);
      c.bpl = v[0];
    } else if (key == "rgb") {
      need(3);
      c.rgb = {v[0], v[1], v[2]};
    } else if (key == "picture") {
      need(4);
      c.x = v[0];
      c.y = v[1];
      c.w = v[2];
      c.h = v[3];
    } else if (key == "bytes") {
      need(1);
      c.bytes = v[0];
    } else if (key == "region") {
      need(4);
      c.region = PixelRect{v[0], v[1], v[2], v[3]};
    } else if (key == "skip") {
      need(4);
      c.skip.push_back(PixelRect{v[0], v[1], v[2], v[3]});
    } else if (key == "overlay") {
      if (v.empty() || v.size() % 3 != 0) need(3);
      for (std::size_t i = 0; i < v.size(); i += 3) {
        c.overlay.push_back({static_cast<std::uint8_t>(v[i]), static_cast<std::uint8_t>(v[i + 1]),
                             static_cast<std::uint8_t>(v[i + 2])});
      }
    } else if (key == "image") {
      c.image = value;
    } else {
      throw std::invalid_argument("bad argument: " + std::string(a));
    }
  }
  if (c.window_w < 1 || c.window_h < 1 || c.w < 1 || c.h < 1 || c.bytes < 3 ||
      c.bpl < c.bytes * c.window_w) {
    throw std::invalid_argument("compare needs window=, bpl=, rgb= and picture=");
  }
  return c;
}

int Compare(const std::vector<std::string_view>& args) {
  const CompareArgs c = ParseCompare(args);
  const std::size_t frame = static_cast<std::size_t>(kSurfaceWidth) * kSurfaceHeight;
  std::vector<std::uint8_t> surface(frame), overlay(frame),
      dump(static_cast<std::size_t>(c.bpl) * static_cast<std::size_t>(c.window_h));
  if (std::fread(surface.data(), 1, frame, stdin) != frame ||
      std::fread(overlay.data(), 1, frame, stdin) != frame ||
      std::fread(dump.data(), 1, dump.size(), stdin) != dump.size()) {
    throw std::invalid_argument("short input");
  }
  const testing::FineGridPicture picture(c.w, c.h, kPalette);
  std::vector<std::uint8_t> image;
  if (!c.image.empty()) image.assign(static_cast<std::size_t>(c.window_w) * c.window_h * 3, 0);
  long long differ = 0;
  int first_x = -1, first_y = -1;
  Rgb first_got{}, first_want{};
  for (int wy = 0; wy < c.window_h; ++wy) {
    for (int wx = 0; wx < c.window_w; ++wx) {
      const int i = wx - c.x, j = wy - c.y;
      const bool on = i >= 0 && i < c.w && j >= 0 && j < c.h;
      if (c.region && (!on || !picture.Within(i, j, *c.region))) continue;
      if (std::any_of(c.skip.begin(), c.skip.end(), [&](const PixelRect& r) {
            return wx >= r.x1 && wx <= r.x2 && wy >= r.y1 && wy <= r.y2;
          })) {
        continue;
      }
      Rgb want{0, 0, 0};
      bool exact = true;
      if (on) {
        const int sx = testing::UnderCentre(i, c.w, kSurfaceWidth);
        const int sy = testing::UnderCentre(j, c.h, kSurfaceHeight);
        const int over = overlay[static_cast<std::size_t>(sy) * kSurfaceWidth + sx];
        if (over >= 16 && static_cast<std::size_t>(over - 16) < c.overlay.size()) {
          want = c.overlay[static_cast<std::size_t>(over - 16)];
        } else {
          const testing::FineGridPicture::Pixel p = picture.At(surface.data(), i, j);
          want = p.colour;
          exact = p.one_index;
          if (exact) want = kPalette.at(static_cast<std::size_t>(p.index & 15));
        }
      }
      if (!image.empty()) {
        std::uint8_t* px = &image[(static_cast<std::size_t>(wy) * c.window_w + wx) * 3];
        px[0] = want.r;
        px[1] = want.g;
        px[2] = want.b;
      }
      const std::uint8_t* d =
          &dump[static_cast<std::size_t>(wy) * c.bpl + static_cast<std::size_t>(wx * c.bytes)];
      const Rgb got{d[c.rgb[0]], d[c.rgb[1]], d[c.rgb[2]]};
      const int tolerance = exact ? 0 : 1;
      if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
          std::abs(got.b - want.b) > tolerance) {
        if (differ++ == 0) {
          first_x = wx;
          first_y = wy;
          first_got = got;
          first_want = want;
        }
      }
    }
  }
  if (!image.empty()) {
    FILE* f = std::fopen(c.image.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + c.image);
    std::fprintf(f, "P6\n%d %d\n255\n", c.window_w, c.window_h);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
  }
  if (differ == 0) {
    std::printf("match\n");
  } else {
    std::printf("differ %lld %d %d %d %d %d %d %d %d\n", differ, first_x, first_y, first_got.r,
                first_got.g, first_got.b, first_want.r, first_want.g, first_want.b);
  }
  return 0;
}

int Main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "palette") {
    for (const Rgb& c : kPalette) std::printf("%d %d %d\n", c.r, c.g, c.b);
    return 0;
  }
  if (args.size() == 1 && args[0] == "layout") {
    for (int n = 1; n <= 12; ++n) {
      const testing::Point m = testing::MarkerOf(n);
      std::printf("edge %d %d %d\n", n, m.x, m.y);
    }
    std::printf("ok %d %d\nend %d %d\n", testing::kOkButton.x, testing::kOkButton.y,
                testing::kEndButton.x, testing::kEndButton.y);
    return 0;
  }
  if (args.size() == 1 && args[0] == "answers") {
    ScriptedScreen s;
    Program p(s);
    LoadAnswerTable(p);
    for (int n = 1; n <= kProblemCount; ++n) {
      std::printf("%d", n);
      for (int j = 1; j <= 4; ++j) std::printf(" %s", p.RI(n, j).c_str());
      std::printf("\n");
    }
    return 0;
  }
  if (args.size() >= 2 && args[0] == "play") {
    return Play(Numbers(args[1]), {args.begin() + 2, args.end()});
  }
  if (!args.empty() && args[0] == "explore") return Explore({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "fold") return Fold({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "compare") return Compare({args.begin() + 1, args.end()});
  std::fprintf(stderr,
               "usage: cubenet_e2e_render palette|layout|answers|play ORDER STEP...|explore "
               "STEP...|fold STEP...|compare KEY=VALUE...\n");
  return 2;
}

}  // namespace
}  // namespace cubenet

int main(int argc, char** argv) {
  try {
    return cubenet::Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cubenet_e2e_render: %s\n", e.what());
    return 2;
  }
}
