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
//   press:X,Y  release:X,Y  click:X,Y  clock:SECONDS  show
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

#include <algorithm>
#include <cstdio>
#include <numeric>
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
  std::fprintf(stderr,
               "usage: cubenet_e2e_render palette|layout|answers|play ORDER STEP...|explore "
               "STEP...\n");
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
