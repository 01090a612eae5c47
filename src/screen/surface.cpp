#include "screen/surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "screen/font.h"
#include "screen/utf8.h"

namespace cubenet {

namespace {

constexpr int kW = kSurfaceWidth;
constexpr int kH = kSurfaceHeight;

__extension__ typedef __int128 Wide;

bool Inside(long long x, long long y) { return x >= 0 && x < kW && y >= 0 && y < kH; }

// The range [lo, hi] of steps i >= 0, i <= last, for which start + dir * i
// lies in [0, size - 1]. Empty when lo > hi.
void StepRange(long long start, int dir, long long last, int size, long long& lo, long long& hi) {
  lo = 0;
  hi = last;
  if (dir > 0) {
    lo = std::max(lo, -start);
    hi = std::min(hi, size - 1 - start);
  } else if (dir < 0) {
    lo = std::max(lo, start - (size - 1));
    hi = std::min(hi, start);
  } else if (start < 0 || start >= size) {
    lo = 1;
    hi = 0;
  }
}

// Largest y >= 0 with y * (y - 1) < d, for d > 0.
long long CircleY(Wide d) {
  long long y = static_cast<long long>((1.0 + std::sqrt(1.0 + 4.0 * static_cast<double>(d))) / 2.0);
  while (y > 0 && static_cast<Wide>(y) * (y - 1) >= d) --y;
  while (static_cast<Wide>(y + 1) * y < d) ++y;
  return y;
}

}  // namespace

int TextColumns(std::string_view text) {
  int columns = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    columns += ColumnsOf(NextCodePoint(text, pos));
  }
  return columns;
}

Surface::Surface()
    : pixels_(static_cast<std::size_t>(kW) * kH, 0),
      seen_(static_cast<std::size_t>(kW) * kH / 64, 0) {
  fill_stack_.reserve(1 << 16);
}

int Surface::At(int x, int y) const {
  if (!Inside(x, y)) return -1;
  return pixels_[static_cast<std::size_t>(y) * kW + x];
}

void Surface::MarkDirty(int x1, int y1, int x2, int y2) {
  if (dirty_.Empty()) {
    dirty_ = {x1, y1, x2, y2};
    return;
  }
  dirty_.x1 = std::min(dirty_.x1, x1);
  dirty_.y1 = std::min(dirty_.y1, y1);
  dirty_.x2 = std::max(dirty_.x2, x2);
  dirty_.y2 = std::max(dirty_.y2, y2);
}

PixelRect Surface::TakeDirty() {
  PixelRect r = dirty_;
  dirty_ = PixelRect{};
  return r;
}

void Surface::Put(long long x, long long y, int colour) {
  if (!Inside(x, y)) return;
  const int ix = static_cast<int>(x);
  const int iy = static_cast<int>(y);
  pixels_[static_cast<std::size_t>(iy) * kW + ix] = static_cast<std::uint8_t>(colour);
  MarkDirty(ix, iy, ix, iy);
}

void Surface::FillClipped(long long x1, long long y1, long long x2, long long y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 < 0 || y2 < 0 || x1 >= kW || y1 >= kH) return;
  const int cx1 = static_cast<int>(std::max(x1, 0LL));
  const int cy1 = static_cast<int>(std::max(y1, 0LL));
  const int cx2 = static_cast<int>(std::min(x2, static_cast<long long>(kW - 1)));
  const int cy2 = static_cast<int>(std::min(y2, static_cast<long long>(kH - 1)));
  for (int y = cy1; y <= cy2; ++y) {
    std::memset(&pixels_[static_cast<std::size_t>(y) * kW + cx1], static_cast<std::uint8_t>(colour),
                static_cast<std::size_t>(cx2 - cx1 + 1));
  }
  MarkDirty(cx1, cy1, cx2, cy2);
}

void Surface::Clear(int colour) { FillClipped(0, 0, kW - 1, kH - 1, colour); }

void Surface::FillBox(int x1, int y1, int x2, int y2, int colour) {
  FillClipped(x1, y1, x2, y2, colour);
}

void Surface::DrawLine(int x1, int y1, int x2, int y2, int colour) {
  // Pixel i of the major axis is at minor offset floor((2 i dm + dM) / 2 dM),
  // where dM and dm are the major and minor extents: the classic Bresenham
  // rounding, ties away from the start. Only the steps whose major
  // coordinate lies on the surface are walked, so the loop is at most 640
  // passes whatever the end points are.
  if (std::max(x1, x2) < 0 || std::max(y1, y2) < 0 || std::min(x1, x2) >= kW ||
      std::min(y1, y2) >= kH) {
    return;
  }
  const long long dx = static_cast<long long>(x2) - x1;
  const long long dy = static_cast<long long>(y2) - y1;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long major_len = x_major ? std::llabs(dx) : std::llabs(dy);
  const long long minor_len = x_major ? std::llabs(dy) : std::llabs(dx);
  const int major_dir = static_cast<int>(x_major ? (dx > 0) - (dx < 0) : (dy > 0) - (dy < 0));
  const int minor_dir = static_cast<int>(x_major ? (dy > 0) - (dy < 0) : (dx > 0) - (dx < 0));
  const long long major0 = x_major ? x1 : y1;
  const long long minor0 = x_major ? y1 : x1;

  long long lo = 0;
  long long hi = 0;
  StepRange(major0, major_dir, major_len, x_major ? kW : kH, lo, hi);
  if (lo > hi) return;
  if (major_len == 0) {
    Put(x1, y1, colour);
    return;
  }
  const long long denom = 2 * major_len;
  const Wide num0 = static_cast<Wide>(2) * lo * minor_len + major_len;
  long long q = static_cast<long long>(num0 / denom);
  long long rem = static_cast<long long>(num0 % denom);
  for (long long i = lo; i <= hi; ++i) {
    const long long major = major0 + major_dir * i;
    const long long minor = minor0 + minor_dir * q;
    if (x_major) {
      Put(major, minor, colour);
    } else {
      Put(minor, major, colour);
    }
    rem += 2 * minor_len;
    if (rem >= denom) {
      rem -= denom;
      ++q;
    }
  }
}

void Surface::DrawCircle(int x, int y, int radius, int colour) {
  if (radius < 0) return;
  const long long cx = x;
  const long long cy = y;
  const long long r = radius;
  if (cx + r < 0 || cx - r >= kW || cy + r < 0 || cy - r >= kH) return;
  if (r == 0) {
    Put(cx, cy, colour);
    return;
  }
  // The first octant holds (i, y(i)) for 0 <= i <= y(i), with y(i) the
  // largest y where i^2 + y (y - 1) < r^2: exactly the pixels of the
  // midpoint algorithm started at (0, r) with decision 1 - r. The other
  // seven octants are its mirror images.
  const Wide r2 = static_cast<Wide>(r) * r;
  const auto y_of = [&](long long i) { return CircleY(r2 - static_cast<Wide>(i) * i); };
  long long last = static_cast<long long>(static_cast<double>(r) / std::sqrt(2.0));
  while (last + 1 <= y_of(last + 1)) ++last;
  while (last > y_of(last)) --last;

  // Walk each mirror image only over the steps where the coordinate that
  // moves with i lies on the surface, keeping y(i) by its monotone descent.
  const auto walk = [&](long long centre, int dir, int size, bool i_is_x) {
    long long lo = 0;
    long long hi = 0;
    StepRange(centre, dir, last, size, lo, hi);
    if (lo > hi) return;
    long long yi = y_of(lo);
    for (long long i = lo; i <= hi; ++i) {
      while (static_cast<Wide>(i) * i + static_cast<Wide>(yi) * (yi - 1) >= r2) {
        --yi;
      }
      const long long along = centre + dir * i;
      if (i_is_x) {
        Put(along, cy + yi, colour);
        Put(along, cy - yi, colour);
      } else {
        Put(cx + yi, along, colour);
        Put(cx - yi, along, colour);
      }
    }
  };
  walk(cx, +1, kW, true);
  walk(cx, -1, kW, true);
  walk(cy, +1, kH, false);
  walk(cy, -1, kH, false);
}

void Surface::MarkSeen(std::size_t first, std::size_t last) {
  std::size_t word = first / 64;
  const std::size_t last_word = last / 64;
  const std::uint64_t head = ~0ULL << (first % 64);
  const std::uint64_t tail = ~0ULL >> (63 - last % 64);
  if (word == last_word) {
    seen_[word] |= head & tail;
    return;
  }
  seen_[word] |= head;
  while (++word < last_word) seen_[word] = ~0ULL;
  seen_[last_word] |= tail;
}

void Surface::Paint(int x, int y, int paint_colour, int border_colour) {
  if (!Inside(x, y)) return;
  const auto border = static_cast<std::uint8_t>(border_colour);
  const auto paint = static_cast<std::uint8_t>(paint_colour);
  const auto open = [&](int px, int py) {
    const std::size_t k = static_cast<std::size_t>(py) * kW + px;
    return ((seen_[k / 64] >> (k % 64)) & 1) == 0 && pixels_[k] != border;
  };
  // The marks of the previous fill are cleared before anything is tested:
  // a seed that lay in that fill's region is as open as any other.
  if (pixels_[static_cast<std::size_t>(y) * kW + x] == border) return;
  std::fill(seen_.begin(), seen_.end(), 0);
  fill_stack_.clear();
  fill_stack_.push_back(y * kW + x);
  while (!fill_stack_.empty()) {
    const int k = fill_stack_.back();
    fill_stack_.pop_back();
    const int py = k / kW;
    const int px = k % kW;
    if (!open(px, py)) continue;
    int left = px;
    int right = px;
    while (left > 0 && open(left - 1, py)) --left;
    while (right < kW - 1 && open(right + 1, py)) ++right;
    std::uint8_t* row = &pixels_[static_cast<std::size_t>(py) * kW];
    std::memset(row + left, paint, static_cast<std::size_t>(right - left + 1));
    MarkSeen(static_cast<std::size_t>(py) * kW + left, static_cast<std::size_t>(py) * kW + right);
    MarkDirty(left, py, right, py);
    for (const int ny : {py - 1, py + 1}) {
      if (ny < 0 || ny >= kH) continue;
      bool in_run = false;
      for (int i = left; i <= right; ++i) {
        const bool o = open(i, ny);
        if (o && !in_run) fill_stack_.push_back(ny * kW + i);
        in_run = o;
      }
    }
  }
}

void Surface::DrawText(int x, int y, std::string_view text, int x_mag, int y_mag, int colour) {
  if (x_mag <= 0 || y_mag <= 0) return;
  const long long mx = x_mag;
  const long long my = y_mag;
  long long left = x;
  for (std::size_t pos = 0; pos < text.size() && left < kW;) {
    const char32_t code = NextCodePoint(text, pos);
    const Glyph* glyph = FindGlyph(code);
    const long long advance = ColumnsOf(code) * kColumnWidth * mx;
    if (glyph != nullptr && left + advance > 0) {
      for (int row = 0; row < kGlyphHeight; ++row) {
        const long long top = y + row * my;
        for (int col = 0; col < glyph->width; ++col) {
          if ((glyph->rows[row] << col) & 0x8000) {
            const long long gx = left + col * mx;
            FillClipped(gx, top, gx + mx - 1, top + my - 1, colour);
          }
        }
      }
    }
    left += advance;
  }
}

void Surface::CopyOut(const PixelRect& r, std::uint8_t* dst) const {
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) {
      const int v = At(x, y);
      *dst++ = static_cast<std::uint8_t>(v < 0 ? 0 : v);
    }
  }
}

void Surface::CopyIn(const PixelRect& r, const std::uint8_t* src) {
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) Put(x, y, *src++);
  }
}

}  // namespace cubenet
