#pragma once
// The HUD's single record, and the routines that fade it and dim its colour.
#include <cstdint>

struct HudRecord {
  uint16_t hold_timer = 0;  // frames the HUD stays fully visible after a change
  float alpha = 0.0f;       // 1.0 visible to 0.0 invisible
  uint8_t colour[3] = {};   // red, green, blue
};

// Once a frame: `changed` is non-zero when anything on the HUD changed.
void hud_fade_step(HudRecord* hud, uint32_t changed);
// The colour with each channel shifted right by `shift` (low 5 bits); alpha byte 0.
uint32_t hud_dim_colour(const HudRecord* hud, uint32_t shift);
void hud_game_init(HudRecord* hud);
