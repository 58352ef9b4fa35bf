#pragma once
// The HUD's single record, and the routines that fade it and dim its colour.
#include <cstdint>

// Every value the HUD shows has a target (what the player has now) and a shown value that steps
// toward it, so that changes are animated.
struct HudRecord {
  uint32_t texture = 0;  // console address of the main sheet's TextureRecord
  int16_t origin_x = 0, origin_y = 0;
  uint16_t frame_counter = 0;
  uint16_t hold_timer = 0;  // frames the HUD stays fully visible after a change
  float alpha = 0.0f;       // 1.0 visible to 0.0 invisible
  uint8_t thousands = 0;
  uint8_t gained_flag = 0;
  uint8_t pickup_count = 0;
  uint8_t popup_state = 0;  // 0 none, 1 start, 2 hold, 3 rise and fade
  uint8_t popup_sign = 0;   // 1 a bonus ("+%d"), 0 a plain gain
  uint8_t draw_alpha = 0;   // 127 x alpha
  uint16_t gained_amount = 0;
  uint16_t popup_value = 0;
  uint16_t popup_timer = 0;
  uint8_t character = 0;
  uint8_t gauge_kind = 0;
  uint8_t item_count = 0;  // 255 shows "xm"
  uint8_t stock = 0;
  int32_t hp_target = 0, hp_shown = 0;
  int32_t hp_max_target = 0, hp_max_shown = 0;
  int32_t gauge_target = 0, gauge_shown = 0;
  int32_t gauge_max_target = 0, gauge_max_shown = 0;
  int32_t special_gauge = 0, special_max = 0;
  int32_t points_target = 0, points_shown = 0;
  uint8_t low_hp = 0;
  uint8_t gauge_short = 0;
  uint8_t equip_item = 0;
  uint8_t weapon_kind = 0;
  uint8_t special_hud = 0;
  uint8_t special_colour = 0;  // 0 off, 1 colour cycle, 2 fixed colour
  uint8_t mode = 0;
  uint32_t texture2 = 0;   // console address of the glow sheet's TextureRecord
  uint8_t colour[3] = {};  // red, green, blue: the colour cycle's current entry
  int32_t time_target = 0, time_shown = 0;
  uint8_t low_time = 0;
  uint8_t preview_flags = 0;  // 1 weapon preview on, 2 the previewed weapon cannot charge
  uint8_t preview_kind = 0, preview_width = 0;
  int32_t puzzle_gauge = 0;  // 0-200
  uint8_t fill_sound_on = 0, tick_state = 0;
  int32_t tick_timer = 0;
  uint8_t weapon_level = 0;
  uint8_t summary_bad = 0;  // the card summary's character or gauge kind is out of range
};

// Once a frame: `changed` is non-zero when anything on the HUD changed.
void hud_fade_step(HudRecord* hud, uint32_t changed);
// The colour with each channel shifted right by `shift` (low 5 bits); alpha byte 0.
uint32_t hud_dim_colour(const HudRecord* hud, uint32_t shift);
void hud_game_init(HudRecord* hud);
