#include "hosts/win32/win32_screen.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hosts/win32/command_line_box.h"
#include "screen/icon.h"
#include "screen/palette.h"

#if CUBENET_TIMESTAMPS
#include <cstdio>
#endif

namespace cubenet {

namespace {

constexpr wchar_t kWindowTitle[] = L"立方体の展開図";
constexpr wchar_t kWindowClass[] = L"cubenet";
// 「ウィンドウを開けません。」 ("cannot open the window"), in escapes: Windows
// shows it in its own font, so the program's glyphs need not cover it.
constexpr wchar_t kCannotOpen[] =
    L"\u30a6\u30a3\u30f3\u30c9\u30a6\u3092\u958b\u3051\u307e\u305b\u3093\u3002";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kWindowExStyle = WS_EX_APPWINDOW;

std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

// Tells the user of a failure, in Japanese and then in English (a program
// started from Explorer has no console), with Windows' reason for it in
// Windows' own language; returns the exception that hands it on, in English.
// `english` is a phrase: "cannot open the window".
std::runtime_error Failure(const wchar_t* japanese, const wchar_t* english) {
  const DWORD code = GetLastError();
  std::wstring reason;
  wchar_t* system = nullptr;
  if (code != 0 &&
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&system), 0, nullptr) != 0) {
    reason = system;
    LocalFree(system);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r')) reason.pop_back();
  }
  std::wstring sentence = english;
  if (!sentence.empty())
    sentence[0] = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(sentence[0])));
  std::wstring text = std::wstring(japanese) + L"\n" + sentence + L".";
  std::wstring what = english;
  if (!reason.empty()) {
    text += L"\n\n" + reason;
    what += L": " + reason;
  }
  MessageBoxW(nullptr, text.c_str(), kWindowTitle, MB_OK | MB_ICONERROR);
  return std::runtime_error(Utf8(what.c_str()));
}

std::wstring Utf16(std::string_view text) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

template <typename Function>
Function SystemFunction(const wchar_t* dll, const char* name) {
  const HMODULE module = GetModuleHandleW(dll);
  if (module == nullptr) return nullptr;
  // Through the generic function pointer type, which GCC lets any function
  // pointer pass through.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The window's DPI and the frame around a client area, from Windows 10's
// per-monitor functions where they are, else the system's.
UINT WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get = SystemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (get != nullptr) {
    const UINT dpi = get(window);
    if (dpi != 0) return dpi;
  }
  return USER_DEFAULT_SCREEN_DPI;
}

SIZE FrameSize(HWND window) {
  using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust =
      SystemFunction<AdjustForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT r{0, 0, 0, 0};
  const BOOL ok = adjust != nullptr
                      ? adjust(&r, kWindowStyle, FALSE, kWindowExStyle, WindowDpi(window))
                      : AdjustWindowRectEx(&r, kWindowStyle, FALSE, kWindowExStyle);
  if (ok == 0) return {0, 0};
  return {r.right - r.left, r.bottom - r.top};
}

// Puts the window over the whole of its monitor; true when it has the
// monitor's size already.
bool FitToMonitor(HWND window, UINT flags) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor) == 0) {
    return true;
  }
  const RECT& m = monitor.rcMonitor;
  RECT now{};
  GetWindowRect(window, &now);
  if (EqualRect(&now, &m) != 0 && flags == 0) return true;
  SetWindowPos(window, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
               SWP_NOOWNERZORDER | flags);
  return false;
}

// A window manager may keep a window that has just lost its frame at its old
// size for a moment (wine hands Windows' size to it late): the full-screen
// window asks again this many times when it finds itself smaller.
constexpr int kFullScreenRefits = 3;
constexpr UINT kRefitMessage = WM_APP + 1;

// The focus key of a key press; false for every other key. Keys held with
// Ctrl, Alt or the Windows key belong to the desktop (with Alt they come as
// WM_SYSKEYDOWN, which is left to Windows).
bool FocusKeyOf(unsigned virtual_key, FocusKey& out) {
  const auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  if (held(VK_CONTROL) || held(VK_MENU) || held(VK_LWIN) || held(VK_RWIN)) return false;
  switch (virtual_key) {
    case VK_TAB:
      out = held(VK_SHIFT) ? FocusKey::kPrevious : FocusKey::kNext;
      return true;
    case VK_LEFT:
      out = FocusKey::kLeft;
      return true;
    case VK_RIGHT:
      out = FocusKey::kRight;
      return true;
    case VK_UP:
      out = FocusKey::kUp;
      return true;
    case VK_DOWN:
      out = FocusKey::kDown;
      return true;
    case VK_SPACE:
    case VK_RETURN:  // the keypad's Enter too
      out = FocusKey::kActivate;
      return true;
    default:
      return false;
  }
}

// Touch. Windows 8 and later report a finger as WM_POINTER messages, whose
// kind GetPointerType tells (looked up at run time: Windows 7 has neither);
// a pointer message left to DefWindowProc becomes mouse messages. Windows 7,
// and Windows 8 and later for a finger that no window took as a pointer,
// mark the mouse messages that a finger or a pen makes in their extra
// information: the signature in the high 24 bits, bit 7 set for a finger.
constexpr UINT kPointerUpdate = 0x0245, kPointerDown = 0x0246, kPointerUp = 0x0247;
constexpr UINT kPointerCaptureChanged = 0x024C;
constexpr std::uint32_t kPointerTypeTouch = 2;  // PT_TOUCH
constexpr LPARAM kPenOrTouchMask = static_cast<LPARAM>(0xFFFFFF00u);
constexpr LPARAM kPenOrTouchSignature = static_cast<LPARAM>(0xFF515700u);
constexpr LPARAM kTouchBit = 0x80;
// The finger of the mouse messages that a finger makes.
constexpr std::int64_t kMessagesFinger = -1;

// The pointer of a WM_POINTER message's WPARAM, when it is a finger.
bool IsTouchPointer(WPARAM w) {
  using GetPointerTypeFn = BOOL(WINAPI*)(std::uint32_t, std::uint32_t*);
  static const auto get = SystemFunction<GetPointerTypeFn>(L"user32.dll", "GetPointerType");
  std::uint32_t type = 0;
  return get != nullptr && get(static_cast<std::uint32_t>(w & 0xFFFF), &type) != 0 &&
         type == kPointerTypeTouch;
}

// A mouse message that a finger made (not a pen: a pen keeps the mouse's
// exact hit areas).
bool FromAFinger() {
  const LPARAM extra = GetMessageExtraInfo();
  return (extra & kPenOrTouchMask) == kPenOrTouchSignature && (extra & kTouchBit) != 0;
}

int LowWord(LPARAM v) { return static_cast<short>(static_cast<std::uint16_t>(v & 0xFFFF)); }
int HighWord(LPARAM v) {
  return static_cast<short>(static_cast<std::uint16_t>((v >> 16) & 0xFFFF));
}

// An icon that the program made, destroyed with its owner.
class OwnedIcon {
 public:
  OwnedIcon() = default;
  OwnedIcon(const OwnedIcon&) = delete;
  OwnedIcon& operator=(const OwnedIcon&) = delete;
  ~OwnedIcon() { reset(nullptr); }
  HICON get() const { return icon_; }
  void reset(HICON icon) {
    if (icon_ != nullptr) DestroyIcon(icon_);
    icon_ = icon;
  }

 private:
  HICON icon_ = nullptr;
};

// The icon as Windows draws it in the title bar and the taskbar, drawn by
// DrawIcon at the size asked for; index 0 is transparent.
HICON MakeIcon(Surface& scratch, int size) {
  DrawIcon(scratch, size);
  BITMAPV5HEADER h{};
  h.bV5Size = sizeof h;
  h.bV5Width = size;
  h.bV5Height = -size;
  h.bV5Planes = 1;
  h.bV5BitCount = 32;
  h.bV5Compression = BI_BITFIELDS;
  h.bV5RedMask = 0x00FF0000;
  h.bV5GreenMask = 0x0000FF00;
  h.bV5BlueMask = 0x000000FF;
  h.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) return nullptr;
  // The mask: one bit a pixel, rows of whole 16-bit words, 1 where
  // transparent.
  const int mask_stride = (size + 15) / 16 * 2;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(mask_stride * size), 0);
  auto* pixel = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint32_t argb = IconArgbAt(scratch, x, y);
      *pixel++ = argb;
      if (argb == 0) {
        mask[static_cast<std::size_t>(y * mask_stride + x / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  GdiFlush();
  HBITMAP mono = CreateBitmap(size, size, 1, 1, mask.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mono;
  HICON icon = mono != nullptr ? CreateIconIndirect(&info) : nullptr;
  DeleteObject(colour);
  if (mono != nullptr) DeleteObject(mono);
  return icon;
}

#if CUBENET_TIMESTAMPS
// Moments for the window benchmarks in bench/, on stderr, in nanoseconds of
// the system's time since 1970, which a benchmark on the same machine can
// set beside its own clock (as precise as the system keeps it: to the
// microsecond under wine, to a tick of 1 to 16 ms on Windows 7): the first
// complete frame ("frame"), and after it the start of every present
// ("begin", or "begin-whole" for the whole window) and its end ("present").
void Stamp(const char* what) {
  FILETIME t{};
  GetSystemTimeAsFileTime(&t);
  const unsigned long long ticks =
      (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  const unsigned long long since_1970 = ticks - 116444736000000000ULL;  // 100 ns ticks
  std::fprintf(stderr, "stamp %s %llu\n", what, since_1970 * 100ULL);
  std::fflush(stderr);
}
#endif

}  // namespace

// How the picture is handed to GDI: a 32-bit top-down DIB of window pixels
// (blue, green, red, unused); the window's icons, which its class holds
// until the window is gone; and where the window was before it went full
// screen.
struct Win32WindowParts {
  BITMAPINFOHEADER header{};
  OwnedIcon big_icon, small_icon;
  WINDOWPLACEMENT before_full_screen{};
};

WindowSize ClientSizeOf(std::intptr_t lparam) {
  // Unsigned: a side above 32767 is no negative number.
  const auto bits = static_cast<std::uintptr_t>(lparam);
  return {static_cast<int>(bits & 0xFFFF), static_cast<int>((bits >> 16) & 0xFFFF)};
}

std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) out.push_back(Utf8(argv[i]));
  return out;
}

int AnswerInABox(const CommandLine& command_line, const char* version) {
  if (command_line.action == CommandLine::Action::kRun) return 0;
  const bool wrong = command_line.action == CommandLine::Action::kUsageError;
  MessageBoxW(nullptr, Utf16(CommandLineBoxText(command_line, version)).c_str(), kWindowTitle,
              MB_OK | (wrong ? MB_ICONERROR : MB_ICONINFORMATION));
  return wrong ? 2 : 0;
}

namespace {

// The DIB's pixels: red at bit 16, green at 8, blue at 0.
constexpr PixelFormat kDibPixels{16, 8, 0, 0, 0, 0, 0};

}  // namespace

// Takes the window's messages in; every Windows callback returns to Windows,
// and the end of the program is only flagged here: the host's own loop
// throws it.
struct Win32WindowProcedure {
  static LRESULT CALLBACK Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Screen*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, w, l);
    switch (message) {
      case WM_CLOSE:  // the close button, Alt+F4, the taskbar's menu
        self->OnCloseAsked();
        return 0;
      case WM_ENDSESSION:
        if (w != 0) self->OnCloseAsked();
        return 0;
      case WM_MOUSEMOVE:
        if (FromAFinger()) {
          self->OnTouchMove(kMessagesFinger, LowWord(l), HighWord(l));
        } else {
          self->OnPointerMove(LowWord(l), HighWord(l));
        }
        return 0;
      case WM_LBUTTONDOWN:
        SetCapture(window);
        if (FromAFinger()) {
          self->OnTouchPress(kMessagesFinger, LowWord(l), HighWord(l));
        } else {
          self->OnButton(true, LowWord(l), HighWord(l));
        }
        return 0;
      case WM_LBUTTONUP:
        if (FromAFinger()) {
          self->OnTouchLift(kMessagesFinger, LowWord(l), HighWord(l));
        } else {
          self->OnButton(false, LowWord(l), HighWord(l));
        }
        if (GetCapture() == window) ReleaseCapture();
        return 0;
      case WM_CAPTURECHANGED:
        // The button was let go where this window could not see it (another
        // window took the pointer): a release off the picture, which hits
        // nothing; a finger so taken clicks nothing.
        if (reinterpret_cast<HWND>(l) != window) {
          if (self->ButtonDown() != 0) self->OnButton(false, -1, -1);
          self->OnTouchCancel(kMessagesFinger);
        }
        return 0;
      case kPointerDown:
      case kPointerUpdate:
      case kPointerUp: {
        if (!IsTouchPointer(w)) return DefWindowProcW(window, message, w, l);
        // Taken here, the finger makes no mouse messages. Its place is in
        // screen coordinates.
        POINT at{LowWord(l), HighWord(l)};
        ScreenToClient(window, &at);
        const std::int64_t finger = static_cast<std::int64_t>(w & 0xFFFF);
        if (message == kPointerDown) {
          self->OnTouchPress(finger, at.x, at.y);
        } else if (message == kPointerUpdate) {
          self->OnTouchMove(finger, at.x, at.y);
        } else {
          self->OnTouchLift(finger, at.x, at.y);
        }
        return 0;
      }
      case kPointerCaptureChanged:
        self->OnTouchCancel(static_cast<std::int64_t>(w & 0xFFFF));
        return DefWindowProcW(window, message, w, l);
      case WM_KEYDOWN:
        // Bit 30: the key was down already (auto-repeat).
        self->Key(static_cast<unsigned>(w), (l & (1L << 30)) != 0);
        return 0;
      case WM_SIZE:
        if (w != SIZE_MINIMIZED) {
          const WindowSize size = ClientSizeOf(l);
          self->OnWindowSize(size.width, size.height);
        }
        if (self->full_screen_ && self->full_screen_refits_ > 0) {
          PostMessageW(window, kRefitMessage, 0, 0);
        }
        return 0;
      case kRefitMessage:
        if (self->full_screen_ && self->full_screen_refits_ > 0) {
          --self->full_screen_refits_;
          FitToMonitor(window, 0);
        }
        return 0;
      case WM_GETMINMAXINFO: {
        const SIZE frame = FrameSize(window);
        auto* info = reinterpret_cast<MINMAXINFO*>(l);
        info->ptMinTrackSize.x = kSurfaceWidth + frame.cx;
        info->ptMinTrackSize.y = kSurfaceHeight + frame.cy;
        return 0;
      }
      case WM_DPICHANGED: {
        self->SetTouchReach(TouchReachOf(HIWORD(w)));
        if (self->full_screen_) return 0;  // the monitor's pixels stay the same
        const auto* r = reinterpret_cast<const RECT*>(l);
        SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // the margins are painted with the picture
      case WM_PAINT: {
        // BeginPaint's device context draws only into the part that Windows
        // asks for (one that came back into view, say): what the program
        // drew and has not yet presented stays to be presented elsewhere.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (dc != nullptr) self->Paint(dc);
        EndPaint(window, &ps);
        return 0;
      }
      default:
        return DefWindowProcW(window, message, w, l);
    }
  }
};

Win32Screen::Win32Screen(bool whole_scales, const char* title) {
  SetFormat(kDibPixels);
  if (whole_scales) KeepWholeScales();
  instance_ = GetModuleHandleW(nullptr);
  const auto instance = static_cast<HINSTANCE>(instance_);

  parts_ = std::make_unique<Win32WindowParts>();
  Win32WindowParts& info = *parts_;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biPlanes = 1;
  info.header.biBitCount = 32;
  info.header.biCompression = BI_RGB;

  info.big_icon.reset(MakeIcon(surface(), GetSystemMetrics(SM_CXICON)));
  info.small_icon.reset(MakeIcon(surface(), GetSystemMetrics(SM_CXSMICON)));
  surface().Clear(0);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = Win32WindowProcedure::Handle;
  wc.hInstance = instance;
  wc.hIcon = info.big_icon.get();
  wc.hIconSm = info.small_icon.get();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kWindowClass;
  // Cleared first, so that a failure that Windows gives no reason for is
  // not told with the reason of an earlier one.
  SetLastError(0);
  if (RegisterClassExW(&wc) == 0) throw Failure(kCannotOpen, L"cannot open the window");

  SetLastError(0);
  HWND window = CreateWindowExW(kWindowExStyle, kWindowClass, Utf16(title).c_str(), kWindowStyle,
                                CW_USEDEFAULT, CW_USEDEFAULT, kSurfaceWidth, kSurfaceHeight,
                                nullptr, nullptr, instance, this);
  if (window == nullptr) {
    const std::runtime_error failure = Failure(kCannotOpen, L"cannot open the window");
    UnregisterClassW(kWindowClass, instance);
    throw failure;
  }
  window_ = window;

  // The largest whole scale at which the picture and the window's frame fit
  // the work area (the screen less the taskbar) of the window's monitor,
  // the window centred in it.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  RECT work{0, 0, kSurfaceWidth, kSurfaceHeight};
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor) != 0) {
    work = monitor.rcWork;
  }
  const SIZE frame = FrameSize(window);
  const FirstWindow first = PlaceFirstWindow(work.left, work.top, work.right - work.left,
                                             work.bottom - work.top, frame.cx, frame.cy);
  SetWindowPos(window, nullptr, first.x, first.y, first.inside_w + frame.cx,
               first.inside_h + frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(window, &client);
  OnWindowSize(client.right, client.bottom);
  SetTouchReach(TouchReachOf(WindowDpi(window)));
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  PresentNow();
}

Win32Screen::~Win32Screen() {
  DestroyWindow(static_cast<HWND>(window_));
  UnregisterClassW(kWindowClass, static_cast<HINSTANCE>(instance_));
}

std::int64_t Win32Screen::ClockMilliseconds() {
  // Milliseconds since Windows started: a monotonic clock.
  return static_cast<std::int64_t>(GetTickCount64());
}

bool Win32Screen::TakeOneEvent() {
  MSG msg;
  if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) == 0) return false;
  if (msg.message == WM_QUIT) {
    OnCloseAsked();
  } else {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

void Win32Screen::WaitForEvent(int timeout_ms) {
  const DWORD timeout = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
  // MWMO_INPUTAVAILABLE: wakes for messages already in the queue too, not
  // only for those that arrive after the last look.
  MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void Win32Screen::FirstFrameShown() {
#if CUBENET_TIMESTAMPS
  Stamp("frame");
  frame_stamped_ = true;
#endif
}

PixelTarget Win32Screen::BeginFrame([[maybe_unused]] bool whole) {
#if CUBENET_TIMESTAMPS
  if (frame_stamped_) Stamp(whole ? "begin-whole" : "begin");
#endif
  if (!painting_) frame_dc_ = GetDC(static_cast<HWND>(window_));
  return {};
}

void Win32Screen::PutBlock(const PixelTarget& block, int x, int y) {
  if (frame_dc_ == nullptr) return;
  BITMAPINFOHEADER& header = parts_->header;
  header.biWidth = block.width;
  header.biHeight = -block.height;
  SetDIBitsToDevice(static_cast<HDC>(frame_dc_), x, y, static_cast<DWORD>(block.width),
                    static_cast<DWORD>(block.height), 0, 0, 0, static_cast<UINT>(block.height),
                    block.pixels, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS);
}

bool Win32Screen::ShowFrame(const Frame&) {
  if (frame_dc_ == nullptr) return false;
  if (!painting_) ReleaseDC(static_cast<HWND>(window_), static_cast<HDC>(frame_dc_));
  frame_dc_ = nullptr;
#if CUBENET_TIMESTAMPS
  if (frame_stamped_) {
    GdiFlush();
    Stamp("present");
  }
#endif
  return true;
}

void Win32Screen::Paint(void* dc) {
  painting_ = true;
  frame_dc_ = dc;
  Repaint();
  painting_ = false;
  frame_dc_ = nullptr;
}

void Win32Screen::Key(unsigned virtual_key, bool repeat) {
  if (virtual_key == VK_F11) {
    if (!repeat) ToggleFullScreen();
    return;
  }
  FocusKey k{};
  if (FocusKeyOf(virtual_key, k)) OnKey(k, repeat);
}

void Win32Screen::ToggleFullScreen() {
  // Borderless over the whole of the window's monitor, at the desktop's own
  // resolution; F11 again puts the window back where and as it was.
  const auto window = static_cast<HWND>(window_);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  if (!full_screen_) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    parts_->before_full_screen.length = sizeof(WINDOWPLACEMENT);
    if (GetWindowPlacement(window, &parts_->before_full_screen) == 0 ||
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor) == 0) {
      return;
    }
    full_screen_ = true;
    full_screen_refits_ = kFullScreenRefits;
    SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>((style & ~kWindowStyle) | WS_POPUP));
    FitToMonitor(window, SWP_FRAMECHANGED);
  } else {
    full_screen_ = false;
    SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>((style & ~WS_POPUP) | kWindowStyle));
    SetWindowPlacement(window, &parts_->before_full_screen);
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
  OnExposed();
  InvalidateRect(window, nullptr, FALSE);
}

}  // namespace cubenet
