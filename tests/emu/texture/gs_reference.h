#pragma once
// An independent GS memory swizzle for tests, written from the layout tables (block tables,
// column word and byte tables) rather than from the bit rules the program uses.
#include <cstdint>

namespace test {

// PSMCT32 and PSMT8 share the block arrangement: 4 rows of 8 blocks.
inline constexpr uint32_t kBlocks32[4][8] = {{0, 1, 4, 5, 16, 17, 20, 21},
                                             {2, 3, 6, 7, 18, 19, 22, 23},
                                             {8, 9, 12, 13, 24, 25, 28, 29},
                                             {10, 11, 14, 15, 26, 27, 30, 31}};
// Words of a PSMCT32 column: row 0 and row 1 of the 8 x 2 pixels.
inline constexpr uint32_t kColumnWords32[2][8] = {{0, 1, 4, 5, 8, 9, 12, 13},
                                                  {2, 3, 6, 7, 10, 11, 14, 15}};
// Bytes of an even PSMT8 column, rows 0 and 2; rows 1 and 3 are 8 further on, odd columns
// swap the halves of bit 5.
inline constexpr uint32_t kColumnBytes8[2][16] = {
    {0, 4, 16, 20, 32, 36, 48, 52, 2, 6, 18, 22, 34, 38, 50, 54},
    {33, 37, 49, 53, 1, 5, 17, 21, 35, 39, 51, 55, 3, 7, 19, 23}};

inline uint32_t ref_word32(uint32_t bw, uint32_t x, uint32_t y) {
  const uint32_t page = (y / 32) * bw + x / 64;
  const uint32_t block = kBlocks32[(y / 8) % 4][(x / 8) % 8];
  const uint32_t column = (y % 8) / 2;
  return ((page * 32 + block) * 4 + column) * 16 + kColumnWords32[y % 2][x % 8];
}

inline uint32_t ref_byte8(uint32_t bw, uint32_t x, uint32_t y) {
  const uint32_t pages_per_row = bw / 2;
  const uint32_t page = (y / 64) * pages_per_row + x / 128;
  const uint32_t block = kBlocks32[(y / 16) % 4][(x / 16) % 8];
  const uint32_t column = (y % 16) / 4;
  const uint32_t row = y % 4;
  uint32_t pos = kColumnBytes8[row / 2][x % 16] + (row % 2) * 8;
  if (column % 2) pos ^= 32;
  return ((page * 32 + block) * 4 + column) * 64 + pos;
}

// Where CSM1 puts entry n of a 256-colour CLUT: rows of 8, with entries 8-15 and 16-23
// trading places in each group of 32.
inline void ref_clut_pixel(uint32_t n, uint32_t* x, uint32_t* y) {
  const uint32_t group = n / 32, in_group = n % 32;
  // The 8-entry runs of a group in a plain 16-wide row order would sit at run 0, 1, 2, 3;
  // CSM1 puts entries 8-15 and 16-23 the other way round.
  static constexpr uint32_t kPlainRun[4] = {0, 2, 1, 3};
  const uint32_t run = kPlainRun[in_group / 8];
  *x = (run % 2) * 8 + in_group % 8;
  *y = group * 2 + run / 2;
}

}  // namespace test
