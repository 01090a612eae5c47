// Preloaded into the program by the end-to-end tests (LD_PRELOAD): moves
// CLOCK_MONOTONIC, the clock behind std::chrono::steady_clock, on by the
// whole seconds written in the file named by CUBENET_FAKE_CLOCK. The test
// replaces that file (atomically, by a rename) to let time pass at once;
// every reading opens it afresh. Other clocks are left alone, so the pauses
// (SDL's ticks) keep their real length.

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);

long long OffsetSeconds() {
  const char* path = std::getenv("CUBENET_FAKE_CLOCK");
  if (path == nullptr) return 0;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[32] = {};
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  return n > 0 ? std::strtoll(text, nullptr, 10) : 0;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* ts) noexcept {
  static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
  const int result = real(clock, ts);
  if (result == 0 && clock == CLOCK_MONOTONIC) ts->tv_sec += OffsetSeconds();
  return result;
}
