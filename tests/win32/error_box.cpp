// Starts cubenet.exe with its window refused (refuse_window_hook.cpp, a
// hook on every thread of the desktop), finds the error box it then shows,
// and writes what the box holds to a file, one "key=value" line each, in
// UTF-8: its title, its size and the screen's, its texts, its buttons, and
// the Common Controls that the program has loaded for them (version 6, from
// the side-by-side store, when its manifest asks for it). Then waits for the
// program to end, the box closed by whoever looks at it, and writes its
// exit status. Arguments after OUT.TXT go to the program.
//   error_box.exe CUBENET.EXE OUT.TXT [ARGUMENT...]
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring Text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// One "key=value" line; line ends in the value are written as "\n".
void Line(FILE* out, const char* key, const std::wstring& value) {
  std::string v = Utf8(value);
  std::string escaped;
  for (char c : v) {
    if (c == '\r') continue;
    if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  std::fprintf(out, "%s=%s\n", key, escaped.c_str());
  std::fflush(out);
}

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindBox(HWND window, LPARAM l) {
  auto* search = reinterpret_cast<Search*>(l);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->process && IsWindowVisible(window) && ClassOf(window) == L"#32770") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK Children(HWND window, LPARAM l) {
  reinterpret_cast<std::vector<HWND>*>(l)->push_back(window);
  return TRUE;
}

int Fail(const char* what) {
  std::fprintf(stderr, "error_box: %s (error %lu)\n", what, GetLastError());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return Fail("usage: error_box.exe CUBENET.EXE OUT.TXT [ARGUMENT...]");
  wchar_t here[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, here, MAX_PATH);
  std::wstring dll(here, n);
  dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"refuse_window_hook.dll";
  const HMODULE module = LoadLibraryW(dll.c_str());
  if (module == nullptr) return Fail("cannot load refuse_window_hook.dll");
  const auto hook = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "RefuseProgramWindow")));
  if (hook == nullptr || SetWindowsHookExW(WH_CBT, hook, module, 0) == nullptr) {
    return Fail("cannot set the hook");
  }

  FILE* out = _wfopen(argv[2], L"wb");
  if (out == nullptr) return Fail("cannot write the output file");
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
  for (int i = 3; i < argc; ++i) command += L" \"" + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION program{};
  if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &program)) {
    return Fail("cannot start the program");
  }

  Search search{program.dwProcessId, nullptr};
  for (int tries = 0; tries < 600 && search.found == nullptr; ++tries) {
    if (WaitForSingleObject(program.hProcess, 0) == WAIT_OBJECT_0) break;
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Sleep(100);
  }
  if (search.found != nullptr) {
    // The box is filled in once it shows.
    Sleep(300);
    Line(out, "title", Text(search.found));
    // Its size on the screen, and the screen's.
    RECT r{};
    GetWindowRect(search.found, &r);
    Line(out, "size", std::to_wstring(r.right - r.left) + L"x" + std::to_wstring(r.bottom - r.top));
    Line(out, "screen", std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L"x" +
                            std::to_wstring(GetSystemMetrics(SM_CYSCREEN)));
    std::vector<HWND> children;
    EnumChildWindows(search.found, Children, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
      const std::wstring kind = ClassOf(child);
      const std::wstring text = Text(child);
      if (kind == L"Static" && !text.empty()) Line(out, "text", text);
      if (kind == L"Button") Line(out, "button", text);
    }
    // Common Controls, loaded for the box's controls: which one.
    std::vector<HMODULE> modules(1024);
    DWORD bytes = 0;
    if (EnumProcessModules(program.hProcess, modules.data(),
                           static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &bytes)) {
      modules.resize(bytes / sizeof(HMODULE));
      for (HMODULE m : modules) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameExW(program.hProcess, m, path, MAX_PATH);
        std::wstring name = path;
        name = name.substr(name.find_last_of(L"\\/") + 1);
        if (lstrcmpiW(name.c_str(), L"comctl32.dll") == 0) Line(out, "comctl32", path);
      }
    }
    Line(out, "shown", L"yes");
  }
  WaitForSingleObject(program.hProcess, 60000);
  DWORD status = 0;
  GetExitCodeProcess(program.hProcess, &status);
  Line(out, "exit", std::to_wstring(status));
  std::fclose(out);
  return 0;
}
