#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "hosts/command_line.h"
#include "hosts/run.h"
#include "hosts/sdl/sdl_screen.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const cubenet::CommandLine c = cubenet::ReadCommandLine(args);
  switch (c.action) {
    case cubenet::CommandLine::Action::kHelp:
      std::fputs(cubenet::kUsage, stdout);
      return 0;
    case cubenet::CommandLine::Action::kVersion:
      std::printf("cubenet %s\n", CUBENET_VERSION);
      return 0;
    case cubenet::CommandLine::Action::kUsageError:
      std::fprintf(stderr, "cubenet: %s\n%s\n", c.error.c_str(), cubenet::kTryHelp);
      return 2;
    case cubenet::CommandLine::Action::kRun:
      break;
  }
  return cubenet::RunProgram(
      [&c] {
        return std::make_unique<cubenet::SdlScreen>(c.whole_scales, cubenet::WindowTitleOf(c.mode));
      },
      c.mode);
}
