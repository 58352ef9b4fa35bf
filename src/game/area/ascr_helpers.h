#pragma once
// Small helpers of the area scripts that effect families, enemies, stage objects and parts share:
// the texture rectangles of the scroll layers, colour cycles and a turn about the vertical axis.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/effect/color_cycle.h"
#include "game/menu/scroll_layer_rect.h"
#include "sdk/vu0_types.h"

struct TextureRecord;

// color_cycle_step under the scripts' name.
uint32_t ascr_color_cycle_step(ColorCycle* cycle);

// out = in turned about Y by a 12-bit angle: x' = z sin + x cos, z' = z cos - x sin.
void ascr_vec_rot_y(Vec4& out, const Vec4& in, int16_t angle);

// A scroll rect over entry 0 of the texture set: rectangle (u, v, w, h), speed (du, dv); no copy
// target, accumulators, link and index bytes cleared; the target position is left as it was.
void ascr_uv_rect_init(UvRect* rect, TextureRecord* texture, int32_t u, int32_t v, int32_t w,
                       int32_t h, int32_t du, int32_t dv);
// Appends the rect at the list's tail; its link becomes null.
void ascr_uv_rect_link(UvRectList* list, UvRect* rect);
