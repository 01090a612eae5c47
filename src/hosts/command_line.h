#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "hosts/run.h"

namespace cubenet {

// The command line of the desktop programs (cubenet, cubenet.exe), read the
// same way by both: the options that choose how the program runs combine
// in any order; --help and --version stand alone.
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  // For kUsageError, which mistake: --help or --version beside another
  // argument, an option that is none of the program's, an argument that is
  // no option, or the options of two modes (--explore and --fold).
  enum class Mistake {
    kNone,
    kTooManyArguments,
    kUnrecognizedOption,
    kUnexpectedArgument,
    kTwoModes
  };
  Action action = Action::kRun;
  Mode mode = Mode::kPuzzle;
  // --whole-scale: the picture at whole multiples of its size only.
  bool whole_scales = false;
  // For kUsageError, what was wrong: "unrecognized option '--x'", as
  // Describe(mistake, argument) says it; the argument is the one it is
  // about (empty for too many arguments).
  std::string error;
  Mistake mistake = Mistake::kNone;
  std::string argument;
};

// `args` without the program's name.
CommandLine ReadCommandLine(std::span<const std::string_view> args);

// A usage error in English, as a phrase: "unrecognized option '--x'".
std::string Describe(CommandLine::Mistake mistake, std::string_view argument);

// Puts out the answer to --help or --version (`text`) on `out` and flushes
// it. A write that fails (a full disk, a pipe closed early) is said on
// `errors` ("cubenet: write error: No space left on device") and gives
// status 1; an answer put out whole gives 0.
int PutAnswer(std::string_view text, std::FILE* out, std::FILE* errors);

// What --help prints on a terminal, and the line after a usage error there
// (cubenet.exe answers in a box instead: win32/command_line_box.h).
extern const char kUsage[];
extern const char kTryHelp[];

}  // namespace cubenet
