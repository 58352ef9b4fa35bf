#pragma once
// The draw kinds: each routine of EffectDrawTable projects one instance's points with the frame's
// camera and writes primitive records straight at the frame arena's cursor, each inserted into
// the main primitive list by its depth. The family routines below draw a sprite or a quad with
// four caller words appended; the draw buffer is the small record rings and domes read.
#include <cstdint>

#include "game/effect/effect_core.h"

struct ParticleEntry;

// Kinds 12, 13 and 14 (16 bytes) and kind 15 (32 bytes); from the game heap, zeroed.
struct RingBuffer {
  uint8_t segment_exponent;  // 2^value segments
  uint8_t pad1;
  uint8_t inner_bottom;  // non-zero: the inner edge takes the image's bottom row
  uint8_t pad3;
  uint32_t pad4;
  float inner_radius;
  float width;  // outer radius - inner radius; the outer radius itself with kEffectDrawOption
};
static_assert(sizeof(RingBuffer) == 16);

struct DomeBuffer {
  uint8_t ring_exponent;     // 2^value rings
  uint8_t segment_exponent;  // 2^value points a ring
  uint8_t start_latitude;    // (value & 7) x 128
  uint8_t colour_ramp;       // 0: the rings fade in alpha, else in colour
  uint16_t start_longitude;
  uint16_t pad6;
  float height;  // along the axis
  float base_radius;
  Vec4 axis;
};
static_assert(sizeof(DomeBuffer) == 32);

// 1 with a zeroed buffer in the instance and its draw kind set, for kinds 12-15; 0 for another
// kind (the instance untouched) or when the game heap has no room (the buffer is then null).
int32_t effect_draw_buffer_create(EffectInstance* effect, uint8_t kind);

// Draw kinds 0, 1 and 2 with four words after the record: corner offsets of an upright or a
// turned sprite (each a signed x in the low and y in the high half), or the quad's own words.
void effect_draw_extra_a(EffectInstance* effect, uint32_t w0, uint32_t w1, uint32_t w2,
                         uint32_t w3);
void effect_draw_extra_b(EffectInstance* effect, uint32_t w0, uint32_t w1, uint32_t w2,
                         uint32_t w3);
void effect_draw_extra_c(EffectInstance* effect, uint32_t w0, uint32_t w1, uint32_t w2,
                         uint32_t w3);
// Draw kind 11 with each sprite's four vertices pushed by one offset pair of the particle's
// (signed x in the low and y in the high half): the sprites bend the picture behind them.
using ParticleOffsetPair = uint32_t (*)(const ParticleEntry* particle);
void effect_draw_pool_sprites_offset(EffectInstance* effect, ParticleOffsetPair offset);

// Kind 0's sprite written with the given depth into the given bucket of the main list, in place
// of its own depth and bucket.
void effect_draw_sprite_fixed(EffectInstance* effect, uint32_t depth, uint32_t bucket);
// Kind 1's turned sprite at its own depth, inserted into the given bucket of the main list.
void effect_draw_sprite_b_into(EffectInstance* effect, uint32_t bucket);

// The table's routines.
void effect_draw_sprite(EffectInstance* effect);
void effect_draw_sprite_b(EffectInstance* effect);
void effect_draw_quad(EffectInstance* effect);
void effect_draw_quad_split(EffectInstance* effect);
void effect_draw_quad_split_b(EffectInstance* effect);
void effect_draw_lines(EffectInstance* effect);
void effect_draw_strips3(EffectInstance* effect);
void effect_draw_strips5(EffectInstance* effect);
void effect_draw_strips9(EffectInstance* effect);
void effect_draw_pool_sprites(EffectInstance* effect);
void effect_draw_k12(EffectInstance* effect);
void effect_draw_k13(EffectInstance* effect);
void effect_draw_none(EffectInstance* effect);
void effect_draw_k15(EffectInstance* effect);
void effect_draw_k21(EffectInstance* effect);
void effect_draw_trail(EffectInstance* effect);
void effect_draw_ribbon(EffectInstance* effect);
void effect_draw_trail_spline(EffectInstance* effect);
void effect_draw_trail16(EffectInstance* effect);
void effect_draw_trail18(EffectInstance* effect);
void effect_draw_trail19(EffectInstance* effect);
void effect_draw_trail_spline20(EffectInstance* effect);
