/*
 * Checks ReadCommandLine and PutAnswer from the outside. A table of argument lists goes through
 * the first, and each result is compared field by field with its row. The second gets real C
 * streams: temporary files, whose text is read back through Contents, then streams that refuse
 * every byte, where the status and the line on the error stream must tell of the failure.
 */
#include "hosts/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace cubenet {
namespace {

using Action = CommandLine::Action;
using Mistake = CommandLine::Mistake;

// The last two members have defaults, so a row for an accepted command line can stop at its empty
// error text.
struct Case {
  std::vector<std::string_view> args;
  Action action;
  Mode mode;
  std::string error;
  Mistake mistake = Mistake::kNone;
  // Stays empty when the mistake concerns no single argument, as with two modes. The row for an
  // empty argument expects "" here too, so there only the mistake and the error text tell the two
  // apart.
  std::string argument = "";
};

// The rows also fix which complaint wins: "play --bogus" is reported for 'play', the earlier of
// its two faults, while repeating the same mode option is no mistake.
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
    // The brackets make an empty argument visible in a failure: {""} is traced as "cubenet []", no
    // arguments as "cubenet".
    for (const std::string_view a : c.args) line += " [" + std::string(a) + "]";
    SCOPED_TRACE("cubenet" + line);
    const CommandLine got = ReadCommandLine(c.args);
    EXPECT_EQ(got.action, c.action);
    // In the rows for other actions kPuzzle only fills the place; the mode is not compared there.
    if (c.action == Action::kRun) {
      EXPECT_EQ(got.mode, c.mode);
    }
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.mistake, c.mistake);
    EXPECT_EQ(got.argument, c.argument);
  }
}

// What a stream holds, from its start.
std::string Contents(std::FILE* f) {
  // The stream stands at its end after writing, and C requires repositioning before an update
  // stream is read.
  std::rewind(f);
  std::string out;
  // An int keeps EOF distinct from a byte of 255.
  for (int c; (c = std::fgetc(f)) != EOF;) out += static_cast<char>(c);
  return out;
}

TEST(CommandLine, AnAnswerPutOutWholeGivesStatusZeroAndSaysNothingElse) {
  std::FILE* out = std::tmpfile();
  std::FILE* errors = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(errors, nullptr);
  // PutAnswer must leave both streams open, since they are read and closed below.
  EXPECT_EQ(PutAnswer(kUsage, out, errors), 0);
  EXPECT_EQ(Contents(out), kUsage);
  EXPECT_EQ(Contents(errors), "");
  std::fclose(out);
  std::fclose(errors);
}

// A stream that takes no byte: a full device where the system has one
// (/dev/full: no space left), and everywhere a file opened only for reading
// (whose reason each C library words its own way).
TEST(CommandLine, AnAnswerThatCannotBeWrittenIsSaidAndGivesStatusOne) {
  const std::filesystem::path read_only =
      std::filesystem::temp_directory_path() / "cubenet-command-line-test-answer";
  // Mode "r" does not create a file, so an empty one is made first.
  std::FILE* made = std::fopen(read_only.string().c_str(), "w");
  ASSERT_NE(made, nullptr);
  std::fclose(made);
  struct Stream {
    std::string path;
    const char* mode;
    std::string said;  // the whole line, or where empty any line of a write error
  };
  const Stream streams[] = {
      {"/dev/full", "w", "cubenet: write error: " + std::string(std::strerror(ENOSPC)) + "\n"},
      {read_only.string(), "r", ""}};
  for (const Stream& s : streams) {
    SCOPED_TRACE(s.path);
    std::FILE* out = std::fopen(s.path.c_str(), s.mode);
    if (out == nullptr && s.path == "/dev/full") continue;  // no such device here
    ASSERT_NE(out, nullptr);
    // Both answers go to the same stream, so the second call meets one that has already failed.
    // The 14 bytes of the short answer would normally fit in the stdio buffer, so a full device
    // shows its error only if PutAnswer flushes before it returns.
    for (const char* answer : {kUsage, "cubenet 1.0.0\n"}) {
      std::FILE* errors = std::tmpfile();
      ASSERT_NE(errors, nullptr);
      EXPECT_EQ(PutAnswer(answer, out, errors), 1) << answer;
      const std::string said = Contents(errors);
      if (s.said.empty()) {
        // The first newline must be the last character, which means exactly one line: "cubenet:
        // write error: x\n" has 24 characters and its newline at index 23.
        EXPECT_TRUE(said.starts_with("cubenet: write error") && said.ends_with("\n") &&
                    said.find('\n') == said.size() - 1)
            << said;
      } else {
        EXPECT_EQ(said, s.said);
      }
      std::fclose(errors);
    }
    std::fclose(out);
  }
  std::filesystem::remove(read_only);
}

}  // namespace
}  // namespace cubenet
