#pragma once
// Services of the post-effect layer: loaded chunks (console addresses), the module list, the screen
// filter's passes and the screen shakes.
#include <cstddef>
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

void screfc_load_set(uint32_t data);

// Resets the screen-filter overlay state and stops all shakes.
void screfc_filter_reset();
// Before the tasks: the current shake offsets into display offset C.
void screfc_shake_apply();
// Only when the frame is drawn: the enabled overlay passes, linked into the ordering table.
void screfc_filter_frame();

struct Camera;

// A full-screen post-effect module of the module list (console memory). The head is common;
// each kind uses the fields its comment names.
struct PostEffectModule {
  emu::cptr<PostEffectModule> next;
  uint8_t kind;
  uint8_t enable;  // also kind 10's
  uint16_t priority;
  uint32_t param;      // kind 1
  uint8_t param_byte;  // kinds 7, 8 and 9
  uint8_t fade[2];     // kind 16: set by the game over and the item-get screen
  uint8_t spare;
  uint8_t block[80];  // kind 4: its parameter block, bytes 16-95
  uint16_t size[2];   // kind 4
  uint32_t rebuild;   // kind 4
};
static_assert(offsetof(PostEffectModule, block) == 16);
static_assert(sizeof(PostEffectModule) == 104);

// The LIGHT GLARE module (kind 13) as its owner fills it, at the record's own byte positions:
// the enable byte, the glow's centre, its two colour words (alpha in the top byte), its size,
// ray and fade bytes, and its blend values. The slot it lives in must hold all 124 bytes.
struct LightGlareModule {
  uint8_t head[3];
  uint8_t enable;
  uint8_t spare0[12];
  Vec4 position;
  uint32_t colour;
  uint32_t colour2;
  float size;
  uint8_t spare1[8];
  uint8_t ray_a, ray_b;
  uint8_t spare2[14];
  uint8_t fade_a, fade_b;
  uint8_t spare3[14];
  uint32_t word54;
  uint32_t spare4;
  uint32_t rays;
  uint32_t word60;
  float blend[4];
  uint32_t spare5;
  uint32_t mode;
};
static_assert(offsetof(LightGlareModule, enable) == 0x03 &&
              offsetof(LightGlareModule, position) == 0x10 &&
              offsetof(LightGlareModule, colour) == 0x20 &&
              offsetof(LightGlareModule, colour2) == 0x24 &&
              offsetof(LightGlareModule, size) == 0x28 &&
              offsetof(LightGlareModule, ray_a) == 0x34 &&
              offsetof(LightGlareModule, fade_a) == 0x44 &&
              offsetof(LightGlareModule, word54) == 0x54 &&
              offsetof(LightGlareModule, rays) == 0x5c &&
              offsetof(LightGlareModule, word60) == 0x60 &&
              offsetof(LightGlareModule, blend) == 0x64 &&
              offsetof(LightGlareModule, mode) == 0x78);
inline LightGlareModule* light_glare_of(PostEffectModule* m) {
  return reinterpret_cast<LightGlareModule*>(m);
}

// The module list: reset at area load, area exit and game end; drawn once per in-area frame.
void screfc_reset();
void screfc_draw();
// The first module of the kind after the given one (null: from the start), or null.
PostEffectModule* screfc_find_module(int32_t kind, PostEffectModule* after);
// Null when no slot is free.
PostEffectModule* screfc_add_module(int32_t kind, int32_t priority);
void screfc_remove_module(PostEffectModule* module);
// Writes the used modules in priority order into out (room for 16); their count.
int32_t screfc_list_sorted(PostEffectModule** out);

// The screen filter's passes: colour fill (flag 2), third overlay pass (flag 0x20), image pass
// (flag 8) with the camera it follows, two float ranges and three words.
void screfc_colour_fill_set(int32_t zero, uint8_t r, uint8_t g, uint8_t b, int32_t p);
void screfc_colour_fill_off();
void screfc_pass3_set(uint8_t value);
void screfc_pass3_off();
void screfc_image_pass_set(Camera* camera, float f1, float f2, float f3, float f4, uint32_t w1,
                           uint32_t w2, uint32_t w3);
void screfc_image_pass_off();
// Clears all 16 shake slots and resets the display offset.
void screfc_shake_stop();
