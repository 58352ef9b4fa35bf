#include "game/menu/save_screen_rows.h"

namespace {

constexpr uint16_t kFrameDepth = 0xFFF2, kCursorDepth = 0xFFF4, kCaptionDepth = 0xFFF1;

constexpr SaveScreenRow sprite(uint16_t x, uint16_t y, uint16_t u, uint16_t v, uint16_t w,
                               uint16_t h, uint16_t depth = kFrameDepth, uint16_t page = 0) {
  return {page, 8, 1, x, y, depth, u, v, w, h, {0x80, 0x80, 0x80, 0x80}};
}

// Rows 11-20 used tiles at the cursor, 21-30 used tiles, 31-40 empty tiles (the first of which
// are also the frame elements that slide in).
constexpr std::array<SaveScreenRow, kSaveScreenRowCount> make_rows() {
  std::array<SaveScreenRow, kSaveScreenRowCount> rows{};
  rows[0] = sprite(221, 14, 40, 103, 67, 21);  // save headline
  rows[1] = sprite(221, 14, 40, 124, 67, 21);  // load headline
  for (uint16_t k = 0; k < 10; ++k) {
    const uint16_t x = uint16_t(55 + 41 * k);
    rows[11 + k] = sprite(x, 99, 0, 0, 33, 27);
    rows[21 + k] = sprite(x, 99, 33, 0, 33, 27);
    rows[31 + k] = sprite(x, 99, 66, 0, 33, 27);
  }
  return rows;
}

constexpr std::array<SaveScreenRow, kSaveCaptionRows> make_captions() {
  std::array<SaveScreenRow, kSaveCaptionRows> rows{};
  for (uint16_t n = 0; n < kSaveCaptionRows; ++n)
    rows[n] =
        sprite(272, 201, 0, uint16_t(20 * (n % 12)), 208, 20, kCaptionDepth, uint16_t(n / 12));
  return rows;
}

}  // namespace

extern const std::array<SaveScreenRow, kSaveScreenRowCount> kSaveScreenRows = make_rows();
extern const std::array<SaveScreenRow, kSaveCaptionRows> kSaveCaptionTable = make_captions();

// Above the tile, below it and its right edge; the first slot's place.
extern const std::array<SaveScreenRow, 3> kSaveCursorRows = {
    sprite(51, 93, 100, 0, 41, 6, kCursorDepth),
    sprite(51, 126, 100, 6, 41, 6, kCursorDepth),
    sprite(88, 99, 100, 12, 6, 27, kCursorDepth),
};
