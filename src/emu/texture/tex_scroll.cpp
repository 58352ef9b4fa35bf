/*
 * Rotates a clipped rectangle of bytes or 32-bit texels in place. Both entry points reduce their
 * buffer to a row length and a row count, then one template copies the region out, shifts it and
 * writes it back.
 */
#include "emu/texture/tex_scroll.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

template <typename T>
bool scroll(uint8_t* base, int64_t pitch, uint32_t row_len, uint32_t rows, TexScrollRegion r,
            uint32_t mode, uint32_t n) {
  if (mode > 3) return false;
  const uint32_t w = r.x < row_len ? std::min(r.w, row_len - r.x) : 0;
  const uint32_t h = r.y < rows ? std::min(r.h, rows - r.y) : 0;
  // An empty region counts as done; leaving here also keeps n % w and n % h from dividing by zero.
  if (w == 0 || h == 0) return true;
  // Elements go through a copy: texture rows need not be aligned for T.
  std::vector<T> region(size_t(w) * h);
  auto row_at = [&](uint32_t y) {
    return base + (int64_t(r.y) + y) * pitch + int64_t(r.x) * sizeof(T);
  };
  for (uint32_t y = 0; y < h; ++y) std::memcpy(&region[size_t(y) * w], row_at(y), w * sizeof(T));
  if (mode <= 1) {
    const uint32_t k = n % w;
    for (uint32_t y = 0; y < h; ++y) {
      auto first = region.begin() + ptrdiff_t(y) * w, last = first + w;
      // With w = 8 and k = 3, mode 0 brings element 5 to the front, so element 0 lands at x = 3;
      // mode 1 brings element 3 to the front.
      std::rotate(first, mode == 0 ? last - k : first + k, last);
    }
    for (uint32_t y = 0; y < h; ++y) std::memcpy(row_at(y), &region[size_t(y) * w], w * sizeof(T));
  } else {
    const uint32_t k = n % h;
    // Mode 2: row y receives row y - k; mode 3: row y + k.
    for (uint32_t y = 0; y < h; ++y) {
      // Adding h first keeps the unsigned difference from wrapping: with h = 4 and k = 1, row 0
      // receives row 3.
      const uint32_t from = mode == 2 ? (y + h - k) % h : (y + k) % h;
      std::memcpy(row_at(y), &region[size_t(from) * w], w * sizeof(T));
    }
  }
  return true;
}

}  // namespace

bool TexScrollBytes(uint8_t* data, size_t size, uint32_t stride, TexScrollRegion region,
                    uint32_t mode, uint32_t n) {
  const uint32_t rows = stride ? uint32_t(std::min<size_t>(size / stride, UINT32_MAX)) : 0;
  return scroll<uint8_t>(data, stride, stride, rows, region, mode, n);
}

bool TexScrollTexels(uint8_t* bits, int32_t pitch, uint32_t width, uint32_t height,
                     TexScrollRegion region, uint32_t mode, uint32_t n) {
  if (pitch < int64_t(width) * 4) width = pitch > 0 ? uint32_t(pitch / 4) : 0;
  return scroll<uint32_t>(bits, pitch, width, height, region, mode, n);
}
