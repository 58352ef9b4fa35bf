#pragma once
// Small helpers of the area scripts that effect families, enemies, stage objects and parts share:
// colour cycles, packed random ranges and the event-actor search; the pure ones that the effect
// families call too (the scroll-layer rects, the turn about the vertical axis, frame sequences)
// live with the effect layer.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/effect/ascr_shared.h"
#include "game/effect/color_cycle.h"
#include "sdk/vu0_types.h"

struct TextureRecord;
struct GameObject;
struct ProgressRecord;
struct StageModel;
struct EffectInstance;

// Packed random ranges: (packed AND 0xfff) + (bits AND (2^n - 1)) with n = packed >> 12, the
// base alone when n is 0 or above 12; the signed form takes bits 0-10 as the magnitude and bit 11
// as the sign.
int32_t ascr_rand_field(uint16_t packed, uint32_t bits);
int32_t ascr_rand_field_signed(uint16_t packed, uint32_t bits);

// The first of the event's 32 actor slots, in slot order, holding an object of that class and
// kind; null when none does.
GameObject* ascr_event_actor_find(ProgressRecord* event, uint8_t cls, uint8_t kind);

// The colour-correction fade's level word.
void ascr_color_correction_level_set(float level);
float ascr_color_correction_level();
// The first WATER screen-effect module: on while a is non-zero, a and b the top bytes of its
// second and first colour words. Nothing when the list holds none (none is made).
void ascr_water_screfc_set(uint8_t a, uint8_t b);

// The model's vertex colour set blended by t into both of its colour buffers.
void ascr_stage_colour_blend_both(StageModel* model, int32_t set, float t);

// The set-up of the effect that area 0x203's event effect controller makes.
inline constexpr uint32_t kE203cEffectId = 0x191f0230;
void ascr_e203c_effect_setup(EffectInstance* effect);

// The costume of `kind` loaded (waiting on the loader), then, while character 0 plays its first
// variant, character 0's player file for the texture of VRAM area `area`: the texture need not
// be there (the upload then changes nothing), so the look-up goes as it is.
void ascr_costume_player_file(int32_t kind, uint32_t area, uint32_t texture);
