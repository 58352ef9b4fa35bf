// The draw kinds in kind order, and the trail kinds' least bodies until they are built.
#include "game/effect/effect_draw.h"

namespace {
void trail_kind_pending(EffectInstance*) {}
}  // namespace

EffectRoutine const EffectDrawTable[kEffectDrawKinds] = {
    effect_draw_sprite,       // 0
    effect_draw_sprite_b,     // 1
    effect_draw_quad,         // 2
    trail_kind_pending,       // 3
    trail_kind_pending,       // 4
    trail_kind_pending,       // 5
    effect_draw_quad_split,   // 6
    effect_draw_quad_split_b, // 7
    effect_draw_lines,        // 8
    effect_draw_strips3,      // 9
    effect_draw_strips5,      // 10
    effect_draw_pool_sprites, // 11
    effect_draw_k12,          // 12
    effect_draw_k13,          // 13
    effect_draw_none,         // 14
    effect_draw_k15,          // 15
    trail_kind_pending,       // 16
    effect_draw_strips9,      // 17
    trail_kind_pending,       // 18
    trail_kind_pending,       // 19
    trail_kind_pending,       // 20
    effect_draw_k21,          // 21
};
