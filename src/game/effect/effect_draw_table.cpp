// The draw kinds in kind order.
#include "game/effect/effect_draw.h"

// Maps a draw kind to its routine by position, so an entry moved or inserted shifts every kind
// after it. Some trail entries share one body that reads the instance's draw_kind again to lay out
// the image, so the index used must match that field.
EffectRoutine const EffectDrawTable[kEffectDrawKinds] = {
    effect_draw_sprite,          // 0
    effect_draw_sprite_b,        // 1
    effect_draw_quad,            // 2
    effect_draw_trail,           // 3
    effect_draw_ribbon,          // 4
    effect_draw_trail_spline,    // 5
    effect_draw_quad_split,      // 6
    effect_draw_quad_split_b,    // 7
    effect_draw_lines,           // 8
    effect_draw_strips3,         // 9
    effect_draw_strips5,         // 10
    effect_draw_pool_sprites,    // 11
    effect_draw_k12,             // 12
    effect_draw_k13,             // 13
    effect_draw_none,            // 14
    effect_draw_k15,             // 15
    effect_draw_trail16,         // 16
    effect_draw_strips9,         // 17
    effect_draw_trail18,         // 18
    effect_draw_trail19,         // 19
    effect_draw_trail_spline20,  // 20
    effect_draw_k21,             // 21
};
