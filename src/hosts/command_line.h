#pragma once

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
  Action action = Action::kRun;
  Mode mode = Mode::kPuzzle;
  // --whole-scale: the picture at whole multiples of its size only.
  bool whole_scales = false;
  // For kUsageError, what was wrong: "unrecognized option '--x'".
  std::string error;
};

// `args` without the program's name.
CommandLine ReadCommandLine(std::span<const std::string_view> args);

// What --help prints, and the line after a usage error.
extern const char kUsage[];
extern const char kTryHelp[];

}  // namespace cubenet
