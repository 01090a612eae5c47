#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/command_line.h"
#include "hosts/run.h"
#include "hosts/sdl/sdl_screen.h"

namespace {

// A closed terminal (SIGHUP) ends the program as SIGTERM and SIGINT do: the
// signal goes on as SIGTERM, which SDL turns into a close of the window
// while it is open (and whose default, before then, ends the program as
// SIGHUP's would). A SIGHUP ignored from the start (nohup) stays ignored.
void HangUpAsTerminate(int) { std::raise(SIGTERM); }

void EndAtHangUpAsAtTerminate() {
  struct sigaction now {};
  if (sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return;
  struct sigaction hang_up {};
  hang_up.sa_handler = HangUpAsTerminate;
  sigemptyset(&hang_up.sa_mask);
  sigaction(SIGHUP, &hang_up, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const cubenet::CommandLine c = cubenet::ReadCommandLine(args);
  switch (c.action) {
    case cubenet::CommandLine::Action::kHelp:
      return cubenet::PutAnswer(cubenet::kUsage, stdout, stderr);
    case cubenet::CommandLine::Action::kVersion:
      return cubenet::PutAnswer(std::string("cubenet ") + CUBENET_VERSION + "\n", stdout, stderr);
    case cubenet::CommandLine::Action::kUsageError:
      std::fprintf(stderr, "cubenet: %s\n%s\n", c.error.c_str(), cubenet::kTryHelp);
      return 2;
    case cubenet::CommandLine::Action::kRun:
      break;
  }
  EndAtHangUpAsAtTerminate();
  return cubenet::RunProgram(
      [&c] {
        return std::make_unique<cubenet::SdlScreen>(c.whole_scales, cubenet::WindowTitleOf(c.mode));
      },
      c.mode);
}
