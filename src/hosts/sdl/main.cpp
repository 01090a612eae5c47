#include <cstdio>
#include <cstring>
#include <memory>

#include "hosts/run.h"
#include "hosts/sdl/sdl_screen.h"

namespace {

constexpr char kUsage[] =
    "Usage: cubenet [--help | --version]\n"
    "A puzzle on the nets of a cube, for learners of solid geometry: cut the\n"
    "cube's edges so that it unfolds into the net shown. Without an option it\n"
    "opens its window and the puzzle starts.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const char* arg = argv[1];
    if (argc == 2 && std::strcmp(arg, "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(arg, "--version") == 0) {
      std::printf("cubenet %s\n", CUBENET_VERSION);
      return 0;
    }
    if (argc > 2) {
      std::fputs("cubenet: too many arguments\n", stderr);
    } else {
      std::fprintf(stderr, "cubenet: %s '%s'\n",
                   arg[0] == '-' ? "unrecognized option" : "unexpected argument", arg);
    }
    std::fputs("Try 'cubenet --help' for more information.\n", stderr);
    return 2;
  }
  return cubenet::RunProgram([] { return std::make_unique<cubenet::SdlScreen>(); });
}
