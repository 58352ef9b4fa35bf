#pragma once
// The screen overlay animation: six emitters circling a point in the lower right of the screen,
// each leaving a drifting, shrinking particle behind on every step, drawn as additive 2D
// sprites from a pool of 256 with active and free lists. Pictures come from persistent effect
// data (banks 1, 2 and 3, entry 0), which the start-up lets this module look up.
#include <array>
#include <cstdint>

#include "emu/memory/console_memory.h"

inline constexpr int32_t kOverlaySprites = 256;
inline constexpr int16_t kOverlayNone = -1;

struct OverlaySprite {
  int16_t prev, next;
  int16_t index;
  uint8_t started;
  uint8_t colour_phase;
  emu::cptr<uint8_t> data;   // the effect-data blob
  emu::cptr<uint8_t> frame;  // its current 4-byte frame record
  // Cleared when the sprite is made, from here on.
  uint32_t texture;  // console address of the texture records
  uint8_t update_kind;
  uint8_t draw_kind;
  uint8_t palette;
  uint8_t frames_left;
  uint32_t colour;  // RGBA, alpha in the top byte
  float scale;
  uint8_t emitter_index;
  uint8_t variant;
  uint8_t flip;  // bit 0 mirrors left-right, bit 1 top-bottom
  uint8_t drift_x_index, drift_y_index;
  float x, y;  // pixels, half lines
};

struct OverlayPool {
  OverlaySprite sprites[kOverlaySprites];
  int16_t active_head, active_tail, free_head, free_tail;
  uint16_t step_angle;
  uint32_t random;
  float centre_x, centre_y, radius;
  uint16_t spare[2];
};

extern OverlayPool g_OverlayPool;

inline constexpr uint8_t kOverlayEmitter = 0, kOverlayParticle = 1;

// What the pool reads of a registered effect-data blob.
struct OverlayData {
  uint32_t blob = 0;     // console address
  uint32_t size = 0;     // bytes
  uint32_t texture = 0;  // console address of its texture records
};
// The effect data of (bank, entry); false when none is registered.
using OverlayDataLookup = bool (*)(uint8_t bank, uint8_t entry, OverlayData* out);
void overlay_set_data_lookup(OverlayDataLookup lookup);

// Empties the pool, makes the six emitters and runs 170 steps without drawing.
void overlay_reset();
void overlay_frame();
// Null when the free list is empty or no data is registered for (bank, entry).
OverlaySprite* overlay_create(uint8_t bank, uint8_t entry);
// Back to the free list's tail; returns the index that was next on the active list.
int16_t overlay_free(OverlaySprite* sprite);
void overlay_step_all();
void overlay_draw_all();
// One frame of the sprite's frame list; 0 at its end.
int32_t overlay_anim_step(OverlaySprite* sprite);
int32_t overlay_emitter_update(OverlaySprite* sprite);
int32_t overlay_particle_update(OverlaySprite* sprite);
void overlay_draw_sprite(OverlaySprite* sprite);

// The emitters' colour cycles: 64 colours (low 24 bits) per emitter index.
extern const std::array<std::array<uint32_t, 64>, 3> OverlayColourCycles;
