// Taps the screen as a touch screen's driver does where Windows has no
// pointer messages for it (Windows 7): mouse input through SendInput whose
// extra information carries the pen-or-touch signature, finger or pen by
// bit 7. Presses at the first point, moves through the others, waits
// HOLD_MS there and lets go. Points in screen pixels.
//   send_touch.exe EXTRA HOLD_MS X Y [X Y]...
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

// The absolute coordinate (0 to 65535 across the primary screen) whose
// pixel is `pixel`: the middle of its span.
LONG Absolute(long pixel, int screen) {
  return static_cast<LONG>(((2 * static_cast<long long>(pixel) + 1) * 65536) / (2LL * screen));
}

bool Send(DWORD flags, long x, long y, ULONG_PTR extra) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = Absolute(x, GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = Absolute(y, GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  input.mi.dwExtraInfo = extra;
  return SendInput(1, &input, sizeof input) == 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5 || (argc - 3) % 2 != 0) {
    std::fprintf(stderr, "usage: send_touch EXTRA HOLD_MS X Y [X Y]...\n");
    return 2;
  }
  const auto extra = static_cast<ULONG_PTR>(std::wcstoul(argv[1], nullptr, 0));
  const auto hold = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 0));
  std::vector<long> points;
  for (int i = 3; i < argc; ++i) points.push_back(std::wcstol(argv[i], nullptr, 10));
  bool ok = Send(0, points[0], points[1], extra);
  Sleep(50);
  ok = ok && Send(MOUSEEVENTF_LEFTDOWN, points[0], points[1], extra);
  for (std::size_t i = 2; ok && i < points.size(); i += 2) {
    Sleep(50);
    ok = Send(0, points[i], points[i + 1], extra);
  }
  Sleep(50 + hold);
  const std::size_t last = points.size() - 2;
  ok = ok && Send(MOUSEEVENTF_LEFTUP, points[last], points[last + 1], extra);
  Sleep(50);
  return ok ? 0 : 1;
}
