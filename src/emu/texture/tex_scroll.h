#pragma once
// Wrap-around scrolls of a rectangle of a 2D buffer: mode 0 moves the content n elements right,
// 1 left, 2 n rows down, 3 up; what leaves one edge comes in at the other. The amount is taken
// modulo the region's width (modes 0, 1) or height (2, 3). The region is clipped to the buffer.
// Both return false, changing nothing, for another mode.
#include <cstddef>
#include <cstdint>

struct TexScrollRegion {
  uint32_t x, y, w, h;
};

// One byte an element; rows of stride bytes in size bytes.
bool TexScrollBytes(uint8_t* data, size_t size, uint32_t stride, TexScrollRegion region,
                    uint32_t mode, uint32_t n);
// One 32-bit texel an element; height rows of width texels, pitch bytes apart.
bool TexScrollTexels(uint8_t* bits, int32_t pitch, uint32_t width, uint32_t height,
                     TexScrollRegion region, uint32_t mode, uint32_t n);
