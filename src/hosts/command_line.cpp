/*
 * Turns the arguments into a CommandLine that says what to do, and puts out the answer to --help
 * or --version. ReadCommandLine goes over the arguments twice, first for the two options that
 * stand alone, then for those in kRunOptions, each of which changes the result through its own
 * function. The first mistake met ends the reading, and UsageError puts its kind, argument and
 * wording together.
 */
#include "hosts/command_line.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace cubenet {

const char kUsage[] =
    "Usage: cubenet [--explore | --fold] [--whole-scale]\n"
    "       cubenet --help | --version\n"
    "A puzzle on the nets of a cube, for learners of solid geometry: cut the\n"
    "cube's edges so that it unfolds into the net shown. Without an option it\n"
    "opens its window and the puzzle starts.\n"
    "\n"
    "  --explore      the explorer instead: cut any edges, click OK and watch\n"
    "                 the cube unfold into what those cuts make\n"
    "  --fold         the fold mode instead: lay six squares on a grid, click\n"
    "                 OK and watch them fold into a cube, or see where two of\n"
    "                 them meet; eleven nets to find\n"
    "  --whole-scale  draw the picture at whole multiples of its size only,\n"
    "                 each of its pixels a square block, with a wider black\n"
    "                 margin where the window is not a whole multiple of\n"
    "                 640 x 400\n"
    "  --help         print this help and exit\n"
    "  --version      print the version and exit\n";

const char kTryHelp[] = "Try 'cubenet --help' for more information.";

namespace {

// The options that choose how the program runs, each with what it sets.
struct RunOption {
  std::string_view name;
  void (*set)(CommandLine&);
};

// An entry here is all that the reading needs to know an option; kUsage is separate text and has
// to be kept in step by hand.
constexpr RunOption kRunOptions[] = {
    {"--explore", [](CommandLine& c) { c.mode = Mode::kExplorer; }},
    {"--fold", [](CommandLine& c) { c.mode = Mode::kFolding; }},
    {"--whole-scale", [](CommandLine& c) { c.whole_scales = true; }},
};

// Starts from a fresh CommandLine, so nothing that earlier options set reaches the caller beside
// an error.
CommandLine UsageError(CommandLine::Mistake mistake, std::string_view argument = {}) {
  CommandLine c;
  c.action = CommandLine::Action::kUsageError;
  c.mistake = mistake;
  c.argument = std::string(argument);
  c.error = Describe(mistake, argument);
  return c;
}

}  // namespace

std::string Describe(CommandLine::Mistake mistake, std::string_view argument) {
  switch (mistake) {
    case CommandLine::Mistake::kTooManyArguments:
      return "too many arguments";
    case CommandLine::Mistake::kUnrecognizedOption:
      return "unrecognized option '" + std::string(argument) + "'";
    case CommandLine::Mistake::kUnexpectedArgument:
      return "unexpected argument '" + std::string(argument) + "'";
    case CommandLine::Mistake::kTwoModes:
      return "--explore and --fold cannot be given together";
    case CommandLine::Mistake::kNone:
      break;
  }
  return {};
}

int PutAnswer(std::string_view text, std::FILE* out, std::FILE* errors) {
  // Cleared first, or a failure that sets no errno would be reported with the reason of some older
  // one.
  errno = 0;
  const bool whole = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Output may still sit in the stream's buffer, so a full disk may show only at the flush.
  const bool flushed = std::fflush(out) == 0;
  if (whole && flushed && std::ferror(out) == 0) return 0;
  // Kept now, as the writes to `errors` may change errno.
  const int reason = errno;
  std::fputs("cubenet: write error", errors);
  if (reason != 0) {
    std::fputs(": ", errors);
    std::fputs(std::strerror(reason), errors);
  }
  std::fputc('\n', errors);
  return 1;
}

CommandLine ReadCommandLine(std::span<const std::string_view> args) {
  CommandLine c;
  for (const std::string_view arg : args) {
    // Looked for before any other argument is judged: `--bogus --help` gives too many arguments,
    // not an unrecognized option.
    if (arg == "--help" || arg == "--version") {
      if (args.size() > 1) return UsageError(CommandLine::Mistake::kTooManyArguments);
      c.action = arg == "--help" ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
      return c;
    }
  }
  for (const std::string_view arg : args) {
    const RunOption* known = nullptr;
    for (const RunOption& o : kRunOptions) {
      if (o.name == arg) known = &o;
    }
    if (known == nullptr) {
      return UsageError(arg.starts_with('-') ? CommandLine::Mistake::kUnrecognizedOption
                                             : CommandLine::Mistake::kUnexpectedArgument,
                        arg);
    }
    const Mode before = c.mode;
    known->set(c);
    // With `--explore --fold`, `before` is kExplorer and c.mode becomes kFolding, which is an
    // error. The same mode given twice, or --whole-scale after a mode, leaves c.mode as it was and
    // passes.
    if (before != Mode::kPuzzle && c.mode != before) {
      return UsageError(CommandLine::Mistake::kTwoModes);
    }
  }
  return c;
}

}  // namespace cubenet
