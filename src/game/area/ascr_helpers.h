#pragma once
// Small helpers of the area scripts that effect families, enemies, stage objects and parts share:
// the texture rectangles of the scroll layers, colour cycles, packed random ranges and a turn
// about the vertical axis.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/effect/color_cycle.h"
#include "game/menu/scroll_layer_rect.h"
#include "sdk/vu0_types.h"

struct TextureRecord;

// Packed random ranges: (packed AND 0xfff) + (bits AND (2^n - 1)) with n = packed >> 12, the
// base alone when n is 0 or above 12; the signed form takes bits 0-10 as the magnitude and bit 11
// as the sign.
int32_t ascr_rand_field(uint16_t packed, uint32_t bits);
int32_t ascr_rand_field_signed(uint16_t packed, uint32_t bits);

// out = in turned about Y by a 12-bit angle: x' = z sin + x cos, z' = z cos - x sin.
void ascr_vec_rot_y(Vec4& out, const Vec4& in, int16_t angle);

// A scroll rect over entry 0 of the texture set: rectangle (u, v, w, h), speed (du, dv); no copy
// target, accumulators, link and index bytes cleared; the target position is left as it was.
void ascr_uv_rect_init(UvRect* rect, TextureRecord* texture, int32_t u, int32_t v, int32_t w,
                       int32_t h, int32_t du, int32_t dv);
// Appends the rect at the list's tail; its link becomes null.
void ascr_uv_rect_link(UvRectList* list, UvRect* rect);
