#pragma once
// How the GS keeps pixels in its local memory: pages, blocks and columns per storage mode, the
// CLUT entry order and the console colour word. Pure computation, no state.
#include <cstdint>

#include "emu/gs/pixel_format.h"

namespace gs {

// GS local memory: 4 MB in 256-byte blocks, 32 blocks to an 8 KB page.
inline constexpr uint32_t kBlockBytes = 256;
inline constexpr uint32_t kBlockCount = 16384;
inline constexpr uint32_t kPageBytes = 8192;

// Buffer widths (DBW, SBW, TBW) count units of 64 pixels.
inline constexpr uint32_t kBufferWidthUnit = 64;

// The width in pixels an IMAGE transfer's buffer size is computed with when DBW x 64 is
// smaller; 0 for modes without one.
uint32_t GsMinUploadWidth(uint32_t psm);

// The per-mode address rules of GsPixelAddress, for the conversions' inner loops.
inline uint32_t bit_of(uint32_t v, uint32_t i) { return (v >> i) & 1; }
// Block number from block column bx and row by: PSMCT32 and PSMT8 take bits bx0 by0 bx1 by1
// bx2, PSMT4 takes by0 bx0 by1 bx1 by2.
inline uint32_t block_32(uint32_t bx, uint32_t by) {
  return (bx & 1) | (by & 1) << 1 | (bx & 2) << 1 | (by & 2) << 2 | (bx & 4) << 2;
}
inline uint32_t block_4(uint32_t bx, uint32_t by) {
  return (by & 1) | (bx & 1) << 1 | (by & 2) << 1 | (bx & 2) << 2 | (by & 4) << 2;
}
inline uint32_t address32(uint32_t bw, uint32_t x, uint32_t y) {
  const uint32_t page = (y >> 5) * bw + (x >> 6);
  const uint32_t block = block_32((x >> 3) & 7, (y >> 3) & 3);
  const uint32_t column = (y & 7) >> 1;
  const uint32_t pos = bit_of(x, 0) | bit_of(y, 0) << 1 | bit_of(x, 1) << 2 | bit_of(x, 2) << 3;
  return ((page * 32 + block) * 4 + column) * 16 + pos;
}
inline uint32_t address8(uint32_t bw, uint32_t x, uint32_t y) {
  // A buffer width of 1 gives no pages per row: only x selects the page.
  const uint32_t ppr = (bw * 64) / 128;
  const uint32_t page = (y >> 6) * ppr + (x >> 7);
  const uint32_t block = block_32((x >> 4) & 7, (y >> 4) & 3);
  const uint32_t column = (y & 15) >> 2;
  const uint32_t pos = bit_of(y, 1) | bit_of(x, 3) << 1 | bit_of(x, 0) << 2 | bit_of(y, 0) << 3 |
                       bit_of(x, 1) << 4 | (bit_of(x, 2) ^ bit_of(y, 1) ^ (column & 1)) << 5;
  return ((page * 32 + block) * 4 + column) * 64 + pos;
}
inline uint32_t address4(uint32_t bw, uint32_t x, uint32_t y) {
  uint32_t ppr = (bw * 64) / 128;
  if (ppr < 1) ppr = 1;
  const uint32_t page = (y >> 7) * ppr + (x >> 7);
  const uint32_t block = block_4((x >> 5) & 3, (y >> 4) & 7);
  const uint32_t column = (y & 15) >> 2;
  const uint32_t pos = bit_of(y, 1) | bit_of(x, 3) << 1 | bit_of(x, 4) << 2 | bit_of(x, 0) << 3 |
                       bit_of(y, 0) << 4 | bit_of(x, 1) << 5 |
                       (bit_of(x, 2) ^ bit_of(y, 1) ^ (column & 1)) << 6;
  return ((page * 32 + block) * 4 + column) * 128 + pos;
}

}  // namespace gs

// Address of pixel (x, y) of a buffer bw x 64 pixels wide in storage mode psm, from the buffer's
// base block, in the mode's unit (PSMCT32 words, PSMT8 bytes, PSMT4 nibbles). Another mode
// reports once and gives 0.
uint32_t GsPixelAddress(uint32_t bw, uint32_t psm, uint32_t x, uint32_t y);

// Console colour word (R 0-7, G 8-15, B 16-23, A 24-31, 0x80 opaque) to an A8R8G8B8 texel.
// Alpha keeps the console's scale and is capped at 0x80.
inline uint32_t GsColorToArgb(uint32_t w) {
  uint32_t alpha = w >> 24;
  if (alpha > 0x80) alpha = 0x80;
  return alpha << 24 | (w & 0xff) << 16 | (w & 0xff00) | ((w >> 16) & 0xff);
}

// Where CSM1 puts entry n of a 256-colour CLUT (a 16x16 PSMCT32 image): entries 8-15 and
// 16-23 trade places against plain row order.
inline uint32_t GsClutX(uint32_t n) { return (n & 7) | ((n & 16) >> 1); }
inline uint32_t GsClutY(uint32_t n) { return ((n >> 3) & 1) | ((n >> 5) << 1); }
