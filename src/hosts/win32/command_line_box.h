#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hosts/command_line.h"

namespace cubenet {

// How many characters of an argument the box repeats at most; a longer one
// is cut there, with "…" after it, so that no argument can make the box
// wider than the screen.
constexpr std::size_t kBoxArgumentCharacters = 32;

// What cubenet.exe shows in a box for a command line that runs nothing (a
// program started from Explorer or a shortcut has no console): for --help,
// the help in Japanese and then in English; for --version, the version; for
// a usage error, what was wrong in Japanese and then in English, and the
// help below it. In UTF-8, each paragraph on one line, for the box to wrap
// at its own width.
std::string CommandLineBoxText(const CommandLine& command_line, std::string_view version);

}  // namespace cubenet
