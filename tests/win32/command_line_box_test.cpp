// The texts of cubenet.exe's box for a command line that runs nothing.
#include "hosts/win32/command_line_box.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/command_line.h"

namespace cubenet {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end - from));
    if (end == std::string::npos) return lines;
    from = end + 1;
  }
}

bool Japanese(const std::string& line) {
  // Hiragana, katakana and the common kanji all begin with these lead
  // bytes in UTF-8 (U+3000 to U+9FFF).
  for (const char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xE3 && b <= 0xE9) return true;
  }
  return false;
}

CommandLine Read(std::vector<std::string_view> args) { return ReadCommandLine(args); }

TEST(CommandLineBox, HelpIsWrittenForABoxInJapaneseThenEnglishNamingTheExe) {
  const std::string text = CommandLineBoxText(Read({"--help"}), "1.2.3");
  const std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "cubenet.exe [--explore | --fold] [--whole-scale]");
  EXPECT_EQ(lines[1], "cubenet.exe --help | --version");
  // Each line is one whole paragraph, for the box to wrap: none carries on
  // the line before it (as a terminal's wrapped text does, indented or
  // going on in lower case), and each ends a sentence, but the forms of the
  // command line.
  std::size_t first_japanese = lines.size(), first_english = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + line);
    if (line.empty() || line.starts_with("cubenet.exe ")) continue;
    EXPECT_NE(line.front(), ' ');
    EXPECT_FALSE(line.front() >= 'a' && line.front() <= 'z');
    EXPECT_TRUE(line.ends_with("。") || line.ends_with(".")) << "a paragraph ends its sentence";
    if (Japanese(line) && first_japanese == lines.size()) first_japanese = i;
    if (!Japanese(line) && line.find(' ') != std::string::npos && i > 1 &&
        first_english == lines.size()) {
      first_english = i;
    }
  }
  EXPECT_LT(first_japanese, first_english);
  EXPECT_LT(first_english, lines.size());
  // Every option is told in both languages, at the start of its line.
  for (const std::string_view option :
       {"--explore:", "--fold:", "--whole-scale:", "--help:", "--version:"}) {
    int japanese = 0, english = 0;
    for (const std::string& line : lines) {
      if (!line.starts_with(option)) continue;
      ++(Japanese(line) ? japanese : english);
    }
    EXPECT_EQ(japanese, 1) << option;
    EXPECT_EQ(english, 1) << option;
  }
  // The program is named as the user starts it: cubenet.exe.
  for (std::size_t at = text.find("cubenet"); at != std::string::npos;
       at = text.find("cubenet", at + 1)) {
    EXPECT_EQ(text.compare(at, 11, "cubenet.exe"), 0) << text.substr(at, 20);
  }
}

TEST(CommandLineBox, AUsageErrorSaysWhatWasWrongInBothLanguagesAboveTheHelp) {
  const std::string help = CommandLineBoxText(Read({"--help"}), "1.2.3");
  struct Case {
    std::vector<std::string_view> args;
    std::string japanese, english;
  };
  const Case cases[] = {
      {{"--explorer"},
       "コマンドラインの指定が正しくありません。「--explorer」というオプションはありません。",
       "The command line is wrong: unrecognized option '--explorer'."},
      {{"--explore", "now"},
       "コマンドラインの指定が正しくありません。「now」という指定は使えません。",
       "The command line is wrong: unexpected argument 'now'."},
      {{"--help", "--explore"},
       "コマンドラインの指定が正しくありません。--help と --version "
       "は、ほかの指定といっしょには使えません。",
       "The command line is wrong: too many arguments."},
      {{"--fold", "--explore"},
       "コマンドラインの指定が正しくありません。--explore と --fold "
       "は、いっしょには使えません。",
       "The command line is wrong: --explore and --fold cannot be given together."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(CommandLineBoxText(Read(c.args), "1.2.3"),
              c.japanese + "\n" + c.english + "\n\n" + help);
  }
}

TEST(CommandLineBox, AnArgumentIsRepeatedAtMost32CharactersLong) {
  struct Case {
    std::string argument, shown;
  };
  const std::string x32(32, 'x');
  std::string wide32, wide33;
  for (int i = 0; i < 32; ++i) wide32 += "展";
  wide33 = wide32 + "開";
  const Case cases[] = {
      {"--" + std::string(30, 'x'), "--" + std::string(30, 'x')},
      {"--" + x32, "--" + std::string(30, 'x') + "…"},
      {"--" + std::string(30000, 'x'), "--" + std::string(30, 'x') + "…"},
      // Cut between characters, never inside one.
      {wide32, wide32},
      {wide33, wide32 + "…"},
      {"x" + wide33, "x" + wide32.substr(0, 31 * 3) + "…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument.substr(0, 40));
    const std::string text = CommandLineBoxText(Read({c.argument}), "1.2.3");
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("「" + c.shown + "」"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("'" + c.shown + "'."), std::string::npos) << lines[1];
  }
}

TEST(CommandLineBox, VersionNamesTheExe) {
  EXPECT_EQ(CommandLineBoxText(Read({"--version"}), "1.2.3"), "cubenet.exe 1.2.3");
}

}  // namespace
}  // namespace cubenet
