#include <memory>

#include "hosts/run.h"
#include "hosts/win32/win32_screen.h"

// A Windows program (no console): the C runtime of mingw-w64 starts it at
// main as at WinMain.
int main() {
  return cubenet::RunProgram([] { return std::make_unique<cubenet::Win32Screen>(); });
}
