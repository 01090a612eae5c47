#include "hosts/out_of_memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace cubenet {

namespace {

[[noreturn]] void OutOfMemory() {
  // Standard error is unbuffered: the line goes out without an allocation.
  static constexpr char kLine[] = "cubenet: out of memory\n";
  std::fwrite(kLine, 1, sizeof kLine - 1, stderr);
  std::_Exit(1);
}

}  // namespace

void EndWhenOutOfMemory() { std::set_new_handler(OutOfMemory); }

}  // namespace cubenet
