/*
 * Waits by polling the host's button, events and clock in turn.
 */
#include "screen/screen.h"

namespace cubenet {

bool Screen::WaitForInput(int milliseconds) {
  const int button = ButtonDown();
  const std::int64_t end = ClockMilliseconds() + milliseconds;
  // The body runs once even when milliseconds is 0 or less.
  do {
    ServiceEvents();
    if (ButtonDown() != button) return true;
  } while (ClockMilliseconds() < end);
  return false;
}

}  // namespace cubenet
