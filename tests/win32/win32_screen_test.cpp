// The Windows host's window under wine, where what the test looks at cannot
// be seen from outside the process.
#include "hosts/win32/win32_screen.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Puts `with` in place of a function that this program imports from `dll`
// by `name`, in its import table, and returns what was there (nullptr when
// the program does not import it).
void* ReplaceImport(const char* dll, const char* name, void* with) {
  auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       d->Name != 0; ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) != 0) continue;
      DWORD protection = 0;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      void* was = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(with);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      return was;
    }
  }
  return nullptr;
}

// Windows' functions through generic pointers, as GCC lets a function
// pointer pass.
template <typename Function>
void* AsPointer(Function* f) {
  return reinterpret_cast<void*>(reinterpret_cast<void (*)()>(f));
}
template <typename Function>
Function* AsFunction(void* p) {
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(p));
}

// The icons that the host makes and destroys, counted; and its message box
// of failure, answered at once.
int icons_made = 0;
int icons_destroyed = 0;
void* create_icon = nullptr;
void* destroy_icon = nullptr;

HICON WINAPI CountedCreateIconIndirect(PICONINFO info) {
  HICON icon = AsFunction<HICON WINAPI(PICONINFO)>(create_icon)(info);
  if (icon != nullptr) ++icons_made;
  return icon;
}

BOOL WINAPI CountedDestroyIcon(HICON icon) {
  ++icons_destroyed;
  return AsFunction<BOOL WINAPI(HICON)>(destroy_icon)(icon);
}

int WINAPI AnsweredMessageBoxW(HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }

TEST(Win32Screen, DestroysItsIconsWhenTheWindowCannotOpen) {
  // A window class of the host's name, registered already, makes the
  // host's registration fail after it has made its icons.
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"cubenet";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  create_icon =
      ReplaceImport("user32.dll", "CreateIconIndirect", AsPointer(&CountedCreateIconIndirect));
  destroy_icon = ReplaceImport("user32.dll", "DestroyIcon", AsPointer(&CountedDestroyIcon));
  void* message_box = ReplaceImport("user32.dll", "MessageBoxW", AsPointer(&AnsweredMessageBoxW));
  ASSERT_NE(create_icon, nullptr);
  ASSERT_NE(destroy_icon, nullptr);
  ASSERT_NE(message_box, nullptr);

  EXPECT_THROW(cubenet::Win32Screen screen, std::runtime_error);

  ReplaceImport("user32.dll", "CreateIconIndirect", create_icon);
  ReplaceImport("user32.dll", "DestroyIcon", destroy_icon);
  ReplaceImport("user32.dll", "MessageBoxW", message_box);
  UnregisterClassW(L"cubenet", instance);
  EXPECT_EQ(icons_made, 2);
  EXPECT_EQ(icons_destroyed, icons_made);
}

// The client area's size comes in WM_SIZE's two unsigned words: a window
// wider than 32767 pixels is no window of a negative width.
TEST(Win32Screen, TakesSidesAbove32767AsTheyAre) {
  for (const auto& [w, h] : {std::pair{640, 400}, std::pair{40000, 25000}, std::pair{65535, 1}}) {
    const cubenet::WindowSize got = cubenet::ClientSizeOf(
        static_cast<std::intptr_t>(MAKELPARAM(static_cast<WORD>(w), static_cast<WORD>(h))));
    EXPECT_EQ(got.width, w);
    EXPECT_EQ(got.height, h);
  }
}

// What the last box said.
std::wstring box_text;
UINT box_flags = 0;
int WINAPI RecordedMessageBoxW(HWND, LPCWSTR text, LPCWSTR, UINT flags) {
  box_text = text;
  box_flags = flags;
  return IDOK;
}

TEST(Win32CommandLine, ArgumentsComeInUtf8AndAUsageErrorIsToldInABox) {
  // 展開, as Windows hands it over in UTF-16.
  const wchar_t* const argv[] = {L"cubenet.exe", L"--explore", L"\u5c55\u958b"};
  const std::vector<std::string> args = cubenet::Utf8Arguments(3, argv);
  ASSERT_EQ(args, (std::vector<std::string>{"--explore", "\xe5\xb1\x95\xe9\x96\x8b"}));
  const std::vector<std::string_view> views(args.begin(), args.end());
  void* message_box = ReplaceImport("user32.dll", "MessageBoxW", AsPointer(&RecordedMessageBoxW));
  ASSERT_NE(message_box, nullptr);
  const int error_status = cubenet::AnswerInABox(cubenet::ReadCommandLine(views), "1.2.3");
  const std::wstring error_text = box_text;
  const UINT error_flags = box_flags;
  const std::string_view help[] = {"--help"};
  const int help_status = cubenet::AnswerInABox(cubenet::ReadCommandLine(help), "1.2.3");
  ReplaceImport("user32.dll", "MessageBoxW", message_box);

  EXPECT_EQ(error_status, 2);
  EXPECT_NE(error_flags & MB_ICONERROR, 0u);
  EXPECT_NE(error_text.find(L"The command line is wrong: unexpected argument '\u5c55\u958b'.\n"),
            std::wstring::npos);
  EXPECT_NE(error_text.find(L"\ncubenet.exe [--explore | --fold] [--whole-scale]\n"),
            std::wstring::npos);
  EXPECT_EQ(help_status, 0);
  EXPECT_NE(box_flags & MB_ICONINFORMATION, 0u);
  EXPECT_EQ(box_text.rfind(L"cubenet.exe [--explore | --fold] [--whole-scale]\n", 0), 0u);
}

}  // namespace
