#pragma once
// The HUD: hit points, weapon gauge, stock orbs, points with their popup and the equipped item,
// kept as targets and shown values in one HudRecord and drawn as 2D sprite packets into bucket 5
// of the 2D list. The player's values come through HudPlayerLink, which the game layer installs.
#include <cstdint>

#include "class/c_hud.h"

// What the HUD reads of the player: the values it shows and the state it reacts to.
struct HudPlayerValues {
  int32_t character = 0;  // type 0-4
  int32_t weapon_kind = 0, weapon_level = 0;
  int32_t gauge_kind = 0;  // the current weapon's gauge type
  int32_t equip_item = 0;  // low byte of the equipped item's id
  int32_t item_count = 0;
  int32_t stock = 0;
  int32_t hp = 0, hp_max = 0;
  int32_t gauge = 0, gauge_max = 0;
  int32_t special = 0, special_max = 0;
  int32_t points = 0;
  int32_t time = 0;
  uint32_t state_flags = 0;  // 0x80 special mode, 0x8000 special colour
  uint32_t protection = 0;   // bit 0: pick-ups keep collecting
};

// The in-game menu's selection as the HUD shows it in mode 1.
struct HudMenuSelection {
  int32_t weapon_kind = 0;
  int32_t gauge = 0, gauge_kind = 0;  // the selected weapon's gauge and its gauge type
  int32_t item = 0, item_count = 0;   // the selected item
};

// A null entry reads as no player (values unchanged), not guarding, a usable weapon, no menu
// selection (the player's own values), no timed area, and does nothing.
struct HudPlayerLink {
  bool (*read)(HudPlayerValues* out) = nullptr;
  bool (*busy)() = nullptr;  // guarding, or the game flow's busy word
  bool (*weapon_usable)(int32_t gauge) = nullptr;
  int32_t (*weapon_level_query)(int32_t weapon_kind) = nullptr;
  bool (*menu_selection)(HudMenuSelection* out) = nullptr;
  bool (*timed_area)() = nullptr;  // the game record's flag word marks a timed area
  void (*add_hp)(int32_t amount) = nullptr;
  void (*add_weapon_gauge)(int32_t amount) = nullptr;
  void (*add_points)(int32_t amount) = nullptr;
  void (*add_stock)(int32_t amount) = nullptr;
  void (*t4_pickup_charge)() = nullptr;
  void (*t4_pickup_count)() = nullptr;
  // The weapon record of a weapon kind: whether it has one, its gauge type and its gauge.
  bool (*weapon_gauge)(int32_t weapon_kind, int32_t* gauge_type, int32_t* gauge,
                       int32_t* gauge_max) = nullptr;
};
void hud_player_link_install(const HudPlayerLink& link);
const HudPlayerLink& hud_player_link();

// The one record.
HudRecord& hud_state();

// The HUD flag word; bit 0: the HUD is drawn (set from the start: nothing hides it yet).
inline constexpr uint32_t kHudDrawn = 0x1;
extern uint32_t g_HudFlags;

inline constexpr uint32_t kHudSummaryBytes = 48;
// The slot summary that the save and load screens show (modes 2 and 3); a copy is kept.
void hud_set_summary(const uint8_t* summary);

void hud_bind_textures();
void hud_init_summary();
void hud_update(int32_t mode);
void hud_draw(int32_t mode);
void pickup_apply(int32_t type, int32_t large);
// Shows the gauge a weapon kind would have, scaled to 150, under the in-game menu.
void hud_weapon_preview(int32_t weapon_kind);
void hud_weapon_preview_off();

// An ASCII string of digits, "+", "-", "m", "x", spaces and "i" in the HUD's digit font at
// (x, y); colour carries the alpha in its top byte. The wide form draws the glyphs 20 high.
void hud_draw_string(const char* text, int32_t x, int32_t y, int32_t advance, uint32_t colour);
void hud_draw_string_wide(const char* text, int32_t x, int32_t y, uint32_t colour);

// Steps shown toward target by step: 1 rising, 3 reached from below, 4 falling, 12 reached
// from above, 0 when equal.
uint32_t hud_step_value(int32_t* shown, int32_t target, int32_t step);
// The points bonus for n points pick-ups in one frame (normal or with bit 0 of state word A).
int32_t hud_bonus(uint32_t n, bool stage_b_mode);
