#include "hosts/win32/command_line_box.h"

#include <string>
#include <string_view>

namespace cubenet {

namespace {

// The help, as the box shows it: the two forms of the command line, then
// each language's paragraphs, one a line. Windows draws these texts in its
// own font (the program's glyphs need not cover them).
constexpr std::string_view kBoxHelp =
    "cubenet.exe [--explore | --fold] [--whole-scale]\n"
    "cubenet.exe --help | --version\n"
    "\n"
    "立体図形を学ぶためのパズルです。立方体の辺を切って、出ている展開図になるように"
    "開きます。オプションをつけずに始めると、ウィンドウが開いてパズルが始まります。"
    "オプションは、ショートカットの「リンク先」やコマンド プロンプトで cubenet.exe の"
    "あとに書きます。\n"
    "--explore: パズルのかわりに「自由に切って開く」で始めます。好きな辺を切って OK を"
    "クリックすると、立方体がどう開くかが見られます。\n"
    "--fold: パズルのかわりに「組み立てて調べる」で始めます。マスに正方形を6つならべて OK を"
    "クリックすると、立方体に組み立てられるか、どこで面が重なるかが見られます。11この展開図を"
    "ぜんぶ見つけましょう。\n"
    "--whole-scale: 絵を整数倍の大きさだけで出します。絵の点はいつも正方形のままで、"
    "ウィンドウが 640 x 400 の整数倍でないときは、まわりの黒いふちが広くなります。\n"
    "--help: この説明を出します。\n"
    "--version: バージョンを出します。\n"
    "\n"
    "A puzzle on the nets of a cube, for learners of solid geometry: cut the cube's edges so "
    "that it unfolds into the net shown. Without an option it opens its window and the puzzle "
    "starts. Options go after cubenet.exe in a shortcut's Target or in a command prompt.\n"
    "--explore: starts the explorer instead, in which you cut any edges, click OK and watch "
    "the cube unfold into what those cuts make.\n"
    "--fold: starts the fold mode instead, in which you lay six squares on a grid, click OK "
    "and watch them fold into a cube, or see where two of them meet; there are eleven nets to "
    "find.\n"
    "--whole-scale: draws the picture at whole multiples of its size only, each of its pixels "
    "a square block, with a wider black margin where the window is not a whole multiple of "
    "640 x 400.\n"
    "--help: shows this help.\n"
    "--version: shows the version.";

// `argument` as the box repeats it: at most kBoxArgumentCharacters
// characters (code points of its UTF-8), then "…" where it was cut.
std::string Shortened(std::string_view argument) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    // A character begins at every byte but a continuation byte (10xxxxxx).
    if ((static_cast<unsigned char>(argument[i]) & 0xC0) == 0x80) continue;
    if (characters == kBoxArgumentCharacters) return std::string(argument.substr(0, i)) + "…";
    ++characters;
  }
  return std::string(argument);
}

// What was wrong, in Japanese.
std::string InJapanese(CommandLine::Mistake mistake, std::string_view argument) {
  switch (mistake) {
    case CommandLine::Mistake::kTooManyArguments:
      return "--help と --version は、ほかの指定といっしょには使えません。";
    case CommandLine::Mistake::kUnrecognizedOption:
      return "「" + std::string(argument) + "」というオプションはありません。";
    case CommandLine::Mistake::kUnexpectedArgument:
      return "「" + std::string(argument) + "」という指定は使えません。";
    case CommandLine::Mistake::kTwoModes:
      return "--explore と --fold は、いっしょには使えません。";
    case CommandLine::Mistake::kNone:
      break;
  }
  return {};
}

}  // namespace

std::string CommandLineBoxText(const CommandLine& command_line, std::string_view version) {
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      return std::string(kBoxHelp);
    case CommandLine::Action::kVersion:
      return "cubenet.exe " + std::string(version);
    case CommandLine::Action::kUsageError: {
      const std::string argument = Shortened(command_line.argument);
      return "コマンドラインの指定が正しくありません。" +
             InJapanese(command_line.mistake, argument) +
             "\nThe command line is wrong: " + Describe(command_line.mistake, argument) + ".\n\n" +
             std::string(kBoxHelp);
    }
    case CommandLine::Action::kRun:
      break;
  }
  return {};
}

}  // namespace cubenet
