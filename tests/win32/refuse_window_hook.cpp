// A DLL whose computer-based-training hook refuses the creation of the
// program's window (class "cubenet"), as Windows refuses a window when it
// cannot make one: error_box.cpp sets it on every thread of the desktop, so
// that cubenet.exe meets the failure it reports in its error box.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

extern "C" __attribute__((dllexport)) LRESULT CALLBACK RefuseProgramWindow(int code, WPARAM w,
                                                                           LPARAM l) {
  if (code == HCBT_CREATEWND) {
    const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(l);
    const wchar_t* name = create->lpcs->lpszClass;
    if (!IS_INTRESOURCE(name) && lstrcmpiW(name, L"cubenet") == 0) return 1;
  }
  return CallNextHookEx(nullptr, code, w, l);
}
