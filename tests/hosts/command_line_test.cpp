#include "hosts/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cubenet {
namespace {

using Action = CommandLine::Action;
using Mistake = CommandLine::Mistake;

struct Case {
  std::vector<std::string_view> args;
  Action action;
  Mode mode;
  std::string error;
  Mistake mistake = Mistake::kNone;
  std::string argument = "";
};

TEST(CommandLine, RunOptionsCombineAndHelpAndVersionStandAlone) {
  const Case cases[] = {
      {{}, Action::kRun, Mode::kPuzzle, ""},
      {{"--explore"}, Action::kRun, Mode::kExplorer, ""},
      {{"--explore", "--explore"}, Action::kRun, Mode::kExplorer, ""},
      {{"--fold"}, Action::kRun, Mode::kFolding, ""},
      {{"--fold", "--whole-scale", "--fold"}, Action::kRun, Mode::kFolding, ""},
      {{"--explore", "--fold"},
       Action::kUsageError,
       Mode::kPuzzle,
       "--explore and --fold cannot be given together",
       Mistake::kTwoModes},
      {{"--fold", "--whole-scale", "--explore"},
       Action::kUsageError,
       Mode::kPuzzle,
       "--explore and --fold cannot be given together",
       Mistake::kTwoModes},
      {{"--fold", "--help"},
       Action::kUsageError,
       Mode::kPuzzle,
       "too many arguments",
       Mistake::kTooManyArguments},
      {{"--help"}, Action::kHelp, Mode::kPuzzle, ""},
      {{"--version"}, Action::kVersion, Mode::kPuzzle, ""},
      {{"--help", "--version"},
       Action::kUsageError,
       Mode::kPuzzle,
       "too many arguments",
       Mistake::kTooManyArguments},
      {{"--explore", "--help"},
       Action::kUsageError,
       Mode::kPuzzle,
       "too many arguments",
       Mistake::kTooManyArguments},
      {{"--version", "play"},
       Action::kUsageError,
       Mode::kPuzzle,
       "too many arguments",
       Mistake::kTooManyArguments},
      {{"--explorer"},
       Action::kUsageError,
       Mode::kPuzzle,
       "unrecognized option '--explorer'",
       Mistake::kUnrecognizedOption,
       "--explorer"},
      {{"-e"},
       Action::kUsageError,
       Mode::kPuzzle,
       "unrecognized option '-e'",
       Mistake::kUnrecognizedOption,
       "-e"},
      {{"--explore", "now"},
       Action::kUsageError,
       Mode::kPuzzle,
       "unexpected argument 'now'",
       Mistake::kUnexpectedArgument,
       "now"},
      {{"play", "--bogus"},
       Action::kUsageError,
       Mode::kPuzzle,
       "unexpected argument 'play'",
       Mistake::kUnexpectedArgument,
       "play"},
      {{""},
       Action::kUsageError,
       Mode::kPuzzle,
       "unexpected argument ''",
       Mistake::kUnexpectedArgument,
       ""},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string_view a : c.args) line += " [" + std::string(a) + "]";
    SCOPED_TRACE("cubenet" + line);
    const CommandLine got = ReadCommandLine(c.args);
    EXPECT_EQ(got.action, c.action);
    if (c.action == Action::kRun) {
      EXPECT_EQ(got.mode, c.mode);
    }
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.mistake, c.mistake);
    EXPECT_EQ(got.argument, c.argument);
  }
}

}  // namespace
}  // namespace cubenet
