#include "screen/screen.h"

#include <chrono>

namespace cubenet {

std::int64_t Screen::ClockMilliseconds() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

bool Screen::WaitForInput(int milliseconds) {
  const int button = ButtonDown();
  const std::int64_t end = ClockMilliseconds() + milliseconds;
  do {
    ServiceEvents();
    if (ButtonDown() != button) return true;
  } while (ClockMilliseconds() < end);
  return false;
}

}  // namespace cubenet
