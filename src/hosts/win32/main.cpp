#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/command_line.h"
#include "hosts/run.h"
#include "hosts/win32/win32_screen.h"

// A Windows program (no console): the C runtime of mingw-w64 starts it at
// wmain (-municode) as at wWinMain, with its arguments in UTF-16.
int wmain(int argc, wchar_t** argv) {
  const std::vector<std::string> args = cubenet::Utf8Arguments(argc, argv);
  const std::vector<std::string_view> views(args.begin(), args.end());
  const cubenet::CommandLine c = cubenet::ReadCommandLine(views);
  if (c.action != cubenet::CommandLine::Action::kRun) {
    return cubenet::AnswerInABox(c, CUBENET_VERSION);
  }
  return cubenet::RunProgram(
      [&c] {
        return std::make_unique<cubenet::Win32Screen>(c.whole_scales,
                                                      cubenet::WindowTitleOf(c.mode));
      },
      c.mode);
}
