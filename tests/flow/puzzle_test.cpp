#include "flow/puzzle.h"

#include <gtest/gtest.h>

#include "screen/scripted_screen.h"

namespace cubenet {
namespace {

TEST(Puzzle, Placeholder) {}

}  // namespace
}  // namespace cubenet
