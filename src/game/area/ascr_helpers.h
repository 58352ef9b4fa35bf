#pragma once
// Small helpers of the area scripts that effect families, enemies, stage objects and parts share:
// the texture rectangles of the scroll layers, colour cycles, packed random ranges, a turn about
// the vertical axis, frame sequences and the event-actor search.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/effect/color_cycle.h"
#include "game/menu/scroll_layer_rect.h"
#include "sdk/vu0_types.h"

struct TextureRecord;
struct GameObject;
struct ProgressRecord;
struct StageModel;
struct EffectInstance;

// x when x >= 0, else -0.0 - x: unlike std::fabs, -0.0 stays -0.0.
float ascr_fabs(float x);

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

// A frame sequence: 4-byte entries {a, b, frames, flags} in the owner's data; frames 0 ends it,
// flag 0x10 jumps back `frames` entries. The cursor keeps the sequence's first entry so that a
// jump can never leave it.
struct FrameSeqEntry {
  uint8_t a, b;
  uint8_t frames;
  uint8_t flags;
};
inline constexpr uint8_t kFrameSeqJump = 0x10;
struct FrameSeq {
  const FrameSeqEntry* first;
  const FrameSeqEntry* current;
  uint8_t frames_left;
};
// One frame: 1 while the sequence runs, 0 once it reached its end entry (the cursor stays on
// it) or a jump that would land before the first entry (the cursor stays on the jump).
int32_t ascr_frame_seq_step(FrameSeq* seq);

// The first of the event's 32 actor slots, in slot order, holding an object of that class and
// kind; null when none does.
GameObject* ascr_event_actor_find(ProgressRecord* event, uint8_t cls, uint8_t kind);

// The colour-correction fade's level word.
void ascr_color_correction_level_set(float level);
float ascr_color_correction_level();

// The model's vertex colour set blended by t into both of its colour buffers.
void ascr_stage_colour_blend_both(StageModel* model, int32_t set, float t);

// The set-up of the effect that area 0x203's event effect controller makes.
inline constexpr uint32_t kE203cEffectId = 0x191f0230;
void ascr_e203c_effect_setup(EffectInstance* effect);
