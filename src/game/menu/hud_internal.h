#pragma once
// The HUD's tables and the drawing helpers its files share.
#include <cstdint>

#include "class/c_hud.h"

namespace hud {

// A sprite layout record: colour, position from the HUD origin, size, the texture rectangle in
// sixteenths of a texel, the palette (-1: the list's) and the flags (bits 0-4 the element kind,
// bits 13-15 the group).
struct Sprite {
  uint8_t red, green, blue;
  int16_t x, y;
  uint16_t width, height;
  uint16_t left, top, right, bottom;
  int16_t palette;
  uint16_t flags;
};

inline constexpr uint16_t kKindMask = 0x1f;
inline constexpr uint16_t kGroupSpecial = 0x2000, kGroupNormal = 0x4000, kGroupAll = 0x8000;
inline constexpr uint32_t kSelectSpecial = 0xa000, kSelectNormal = 0xc000;

extern const Sprite kBarRows[16];
extern const Sprite kIconRows[13];
extern const uint32_t kGaugeColours[14];
extern const uint8_t kColourCycle[64][3];
extern const uint16_t kBonusNormal[41];
extern const uint16_t kBonusStageB[41];
inline constexpr uint32_t kCharacterTypes = 5;
// Null-ended (a row of flags 0 ends the list), one per character type.
extern const Sprite* const kFrameLists[kCharacterTypes];
extern const int16_t kFramePalettes[kCharacterTypes];
extern const Sprite kTimeFrame, kPuzzleFrame, kPreviewFrame;

inline uint32_t rgb(const Sprite& s) {
  return uint32_t(s.red) | uint32_t(s.green) << 8 | uint32_t(s.blue) << 16;
}
// The colour listed for a gauge kind, counted from the table's second entry (kinds out of range
// take the first).
uint32_t gauge_colour(uint32_t kind);

// Packets go into bucket 5 of the 2D list (the puzzle gauge's into bucket 3); each is taken from
// the frame arena and left out when it does not fit.
inline constexpr uint32_t kBucket = 5, kPuzzleBucket = 3;
inline constexpr uint32_t kDepth = 0xfffa, kPuzzleDepth = 0xfffc;
inline constexpr uint32_t kTest1 = 0x47, kTex1 = 0x14;
void put_register(uint32_t bucket, uint32_t reg, uint64_t value);

struct Draw {
  uint32_t texture;  // console address of the sheet's TextureRecord
  int32_t x, y;      // screen position
  int32_t width, height;
  uint32_t colour;  // red, green, blue
  uint8_t alpha;
  int32_t palette;
  bool glow;
  uint32_t depth = kDepth;
  uint32_t bucket = kBucket;
};
// A textured sprite of the row's texture rectangle.
void put_sprite(const Sprite& row, const Draw& d);
// An untextured sprite.
void put_pulse(const Draw& d);

// A pending points bonus paid out: the popup shows it and the player gets it.
void pay_bonus(HudRecord& h);

// The HUD digit font: an ASCII string from (x, y), glyphs `height` units high; the wide form
// raises each glyph by a quarter of its height and advances by five quarters of its width.
// colour carries the alpha in its top byte.
void draw_glyphs(const char* text, int32_t x, int32_t y, int32_t advance, int32_t height, bool wide,
                 uint32_t colour);

}  // namespace hud
