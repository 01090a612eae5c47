#include "screen/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "screen/palette.h"

namespace cubenet {

namespace {

// Bytes of window pixels sent in one request: enough that a whole present
// takes few requests, little enough to keep no picture-sized buffer.
constexpr int kStripBytes = 128 * 1024;

// Colour channel c (0 to 255) in the bits of a visual's mask.
unsigned long Channel(std::uint8_t c, unsigned long mask) {
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long v = bits >= 8 ? static_cast<unsigned long>(c) << (bits - 8) : c >> (8 - bits);
  return v << shift;
}

// True when every pixel of the surface rectangle r has colour 0.
bool AllBackground(const std::uint8_t* pixels, const PixelRect& r) {
  for (int y = r.y1; y <= r.y2; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * kSurfaceWidth;
    if (std::any_of(row + r.x1, row + r.x2 + 1, [](std::uint8_t v) { return v != 0; })) {
      return false;
    }
  }
  return true;
}

}  // namespace

struct X11Presenter::X {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  GC gc = nullptr;
  PixelLut lut{};
  std::vector<std::uint32_t> strip;
};

X11Presenter::X11Presenter(std::unique_ptr<X> x) : x_(std::move(x)) {}

X11Presenter::~X11Presenter() { XFreeGC(x_->display, x_->gc); }

std::unique_ptr<X11Presenter> X11Presenter::For(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  auto x = std::make_unique<X>();
  x->display = info.info.x11.display;
  x->window = info.info.x11.window;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x->display, x->window, &attributes) == 0) return nullptr;
  x->visual = attributes.visual;
  // SDL takes a direct-colour visual where there is one, with a linear
  // ramp: its pixels are made from the masks just as true colour's are.
  const int visual_class = x->visual->c_class;
  if (attributes.depth != 24 || (visual_class != TrueColor && visual_class != DirectColor)) {
    return nullptr;
  }
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(x->display, &count);
  bool four_bytes = false;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == 24) four_bytes = formats[i].bits_per_pixel == 32;
  }
  if (formats != nullptr) XFree(formats);
  if (!four_bytes) return nullptr;

  for (std::size_t i = 0; i < x->lut.size(); ++i) {
    const Rgb c = i < kPalette.size() ? kPalette[i] : kPalette[0];
    x->lut[i] = static_cast<std::uint32_t>(Channel(c.r, x->visual->red_mask) |
                                           Channel(c.g, x->visual->green_mask) |
                                           Channel(c.b, x->visual->blue_mask));
  }
  x->gc = XCreateGC(x->display, x->window, 0, nullptr);
  XSetForeground(x->display, x->gc, x->lut[0]);
  return std::unique_ptr<X11Presenter>(new X11Presenter(std::move(x)));
}

void X11Presenter::Present(const std::uint8_t* pixels, const PixelRect& r,
                           const ScaledPlacement& at, int window_w, int window_h, bool margins,
                           std::uint32_t* row) {
  X& x = *x_;
  if (window_w <= 0 || window_h <= 0) return;
  if (margins && AllBackground(pixels, r)) {
    // As when the window first shows: one request instead of the picture.
    XFillRectangle(x.display, x.window, x.gc, 0, 0, static_cast<unsigned>(window_w),
                   static_cast<unsigned>(window_h));
    XSync(x.display, False);
    return;
  }
  if (margins) {
    // The window around the surface: above, below, left and right of it.
    const int s = at.scale;
    const int top = std::clamp(at.origin_y, 0, window_h);
    const int bottom = std::clamp(at.origin_y + kSurfaceHeight * s, top, window_h);
    const int left = std::clamp(at.origin_x, 0, window_w);
    const int right = std::clamp(at.origin_x + kSurfaceWidth * s, left, window_w);
    const auto fill = [&](int x1, int y1, int x2, int y2) {  // half-open
      if (x2 > x1 && y2 > y1) {
        XFillRectangle(x.display, x.window, x.gc, x1, y1, static_cast<unsigned>(x2 - x1),
                       static_cast<unsigned>(y2 - y1));
      }
    };
    fill(0, 0, window_w, top);
    fill(0, bottom, window_w, window_h);
    fill(0, top, left, bottom);
    fill(right, top, window_w, bottom);
  }

  const int rows = std::max(1, kStripBytes / (window_w * 4));
  x.strip.resize(static_cast<std::size_t>(window_w) * static_cast<std::size_t>(rows));
  XImage* image =
      XCreateImage(x.display, x.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(x.strip.data()),
                   static_cast<unsigned>(window_w), static_cast<unsigned>(rows), 32, window_w * 4);
  if (image != nullptr) {
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    ScaleInStrips(pixels, r, at, x.lut, window_w, window_h, x.strip.data(), rows, row,
                  [&](const PixelRect& part, int top) {
                    XPutImage(x.display, x.window, x.gc, image, part.x1, part.y1, part.x1,
                              top + part.y1, static_cast<unsigned>(part.Width()),
                              static_cast<unsigned>(part.Height()));
                  });
    image->data = nullptr;  // the strip is not the image's to free
    XDestroyImage(image);
  }
  XSync(x.display, False);
}

}  // namespace cubenet
