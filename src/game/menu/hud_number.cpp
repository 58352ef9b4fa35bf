/*
 * Draws a whole number as a row of scaled digit sprites, peeling digits off the low end and moving
 * left, so no digit buffer is needed.
 */
#include "game/menu/hud_number.h"

#include "class/c_draw2d.h"
#include "class/c_vram.h"

namespace {
constexpr int32_t kScreenWidth = 512;

int32_t decimal_digits(int32_t value) {
  int32_t n = 1;
  for (; value > 9; value /= 10) ++n;
  return n;
}
}  // namespace

int32_t hud_draw_number(int32_t x, int32_t y, int32_t digits, int32_t value, int32_t depth,
                        int32_t w, int32_t h, uint32_t colour) {
  const TextureRecord* digit_texture = vram_find_texture(kDigitTextureArea, kDigitTextureId);
  if (!digit_texture) return 1;
  if (digits <= 0) digits = decimal_digits(value);
  // x becomes the right edge of the centred field: 3 places 24 wide give 72 + 220 = 292.
  if (x < 0) x = digits * w + (kScreenWidth - digits * w) / 2;
  if (value == 0) digits = 1;

  int32_t rest = value, places = digits;
  bool first = true;
  do {
    x -= w;
    // Once rest reaches 0, the remaining places only move x and stay blank; a value of 0 draws its
    // single digit through first.
    if (rest > 0 || (value == 0 && first)) {
      draw2d_sprite_scaled_alpha_test(x, y, uint32_t(depth), w, h, colour, digit_texture, 0, 0,
                                      kDigitTexelWidth * (rest % 10), 0, kDigitTexelWidth,
                                      kDigitTexelHeight, 0);
    }
    first = false;
    rest /= 10;
    --places;
  } while (rest > 0 || places > 0);
  return 1;
}
