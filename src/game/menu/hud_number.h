#pragma once
// Numbers drawn with the big 24 x 32 digit sprites of the challenge displays, the ranking
// screen and the number popups.
#include <cstdint>

// The digit texture: VRAM area 1, digit d at (24 d, 0), 24 x 32 texels each.
inline constexpr uint32_t kDigitTextureArea = 1;
inline constexpr uint32_t kDigitTextureId = 0x100111;
inline constexpr int32_t kDigitTexelWidth = 24;
inline constexpr int32_t kDigitTexelHeight = 32;

// Draws value right-aligned in a field of places w apart ending at x (x < 0: the field centred
// on the screen); the field has max(digits, number of digits of value) places, without leading
// zeros. A negative value, or a missing digit texture, draws nothing. colour is RGBA, alpha in the
// top byte (0x80 opaque). Returns 1.
int32_t hud_draw_number(int32_t x, int32_t y, int32_t digits, int32_t value, int32_t depth,
                        int32_t w, int32_t h, uint32_t colour);
