#pragma once
// The save and load screens' layout rows: the frame (headlines, tiles, frame elements), the
// cursor around the selected tile and the slot pictures' captions.
#include <array>
#include <cstdint>

// 22 bytes; x and y in the 512 x 448 layout.
struct SaveScreenRow {
  uint16_t page;
  uint8_t kind;  // 8: a sprite; rows of other kinds are not drawn
  uint8_t blend;
  uint16_t x, y;
  uint16_t depth;
  uint16_t u, v;
  uint16_t width, height;
  uint8_t colour[4];  // r, g, b, a
};
static_assert(sizeof(SaveScreenRow) == 22);

inline constexpr uint32_t kSaveScreenRowCount = 41;
inline constexpr uint32_t kSaveCaptionRows = 32;
extern const std::array<SaveScreenRow, kSaveScreenRowCount> kSaveScreenRows;
extern const std::array<SaveScreenRow, 3> kSaveCursorRows;
extern const std::array<SaveScreenRow, kSaveCaptionRows> kSaveCaptionTable;
