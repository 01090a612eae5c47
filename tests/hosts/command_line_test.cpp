/*
 * Feeds ReadCommandLine a table of argument lists and compares the action, mode and error text it
 * returns. The rows pin down that --explore may be repeated, that --help and --version must stand
 * alone, and that of two bad arguments the first is the one named.
 */
#include "hosts/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cubenet {
namespace {

using Action = CommandLine::Action;

struct Case {
  std::vector<std::string_view> args;
  Action action;
  Mode mode;
  std::string error;
};

TEST(CommandLine, RunOptionsCombineAndHelpAndVersionStandAlone) {
  const Case cases[] = {
      {{}, Action::kRun, Mode::kPuzzle, ""},
      {{"--explore"}, Action::kRun, Mode::kExplorer, ""},
      {{"--explore", "--explore"}, Action::kRun, Mode::kExplorer, ""},
      {{"--help"}, Action::kHelp, Mode::kPuzzle, ""},
      {{"--version"}, Action::kVersion, Mode::kPuzzle, ""},
      {{"--help", "--version"}, Action::kUsageError, Mode::kPuzzle, "too many arguments"},
      {{"--explore", "--help"}, Action::kUsageError, Mode::kPuzzle, "too many arguments"},
      {{"--version", "play"}, Action::kUsageError, Mode::kPuzzle, "too many arguments"},
      {{"--explorer"}, Action::kUsageError, Mode::kPuzzle, "unrecognized option '--explorer'"},
      {{"-e"}, Action::kUsageError, Mode::kPuzzle, "unrecognized option '-e'"},
      {{"--explore", "now"}, Action::kUsageError, Mode::kPuzzle, "unexpected argument 'now'"},
      {{"play", "--bogus"}, Action::kUsageError, Mode::kPuzzle, "unexpected argument 'play'"},
      {{""}, Action::kUsageError, Mode::kPuzzle, "unexpected argument ''"},
  };
  for (const Case& c : cases) {
    std::string line;
    // Brackets keep an empty argument visible in a failure trace: the last row reads "cubenet []".
    for (const std::string_view a : c.args) line += " [" + std::string(a) + "]";
    SCOPED_TRACE("cubenet" + line);
    const CommandLine got = ReadCommandLine(c.args);
    EXPECT_EQ(got.action, c.action);
    // Mode is compared for kRun rows alone, so the kPuzzle in the help, version and error rows is
    // mere filler.
    if (c.action == Action::kRun) {
      EXPECT_EQ(got.mode, c.mode);
    }
    EXPECT_EQ(got.error, c.error);
  }
}

}  // namespace
}  // namespace cubenet
