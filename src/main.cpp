/*
 * Runs the puzzle on an SDL screen; ProgramEnded is a normal end with status 0, a std::exception
 * gives 1.
 */
#include <cstdio>
#include <exception>

#include "flow/puzzle.h"
#include "screen/sdl_screen.h"

int main() {
  try {
    cubenet::SdlScreen screen;
    cubenet::Program program(screen);
    try {
      cubenet::RunPuzzle(program);
    } catch (const cubenet::ProgramEnded&) {
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cubenet: %s\n", e.what());
    return 1;
  }
  return 0;
}
