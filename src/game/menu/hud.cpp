// The HUD's record: its set-ups, the player link, and the stepping of shown values.
#include "game/menu/hud.h"

#include <algorithm>
#include <cstring>

#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "game/menu/hud_internal.h"
#include "game/menu/menu_services.h"

namespace {
HudRecord g_hud;
HudPlayerLink g_link;

constexpr uint16_t kHoldFrames = 600;
constexpr uint32_t kMainSheet = 14, kGlowSheet = 523;

uint32_t sheet(uint32_t id) { return emu::to_addr(vram_find_texture(0, id)); }

void bind(HudRecord& h, int16_t x, int16_t y) {
  h.texture = sheet(kMainSheet);
  h.texture2 = sheet(kGlowSheet);
  h.origin_x = x;
  h.origin_y = y;
}
}  // namespace

void hud_player_link_install(const HudPlayerLink& link) { g_link = link; }
const HudPlayerLink& hud_player_link() { return g_link; }
HudRecord& hud_state() { return g_hud; }

uint32_t g_HudFlags = kHudDrawn;

// The result is a set of bits: 1 rising, 4 falling, with 2 or 8 added on arrival. From 95 toward
// 100 by 10 the value overshoots to 105, is set to 100 and returns 3. step has to be positive, or
// shown does not approach the target.
uint32_t hud_step_value(int32_t* shown, int32_t target, int32_t step) {
  if (*shown < target) {
    *shown += step;
    if (*shown < target) return 1;
    *shown = target;
    return 3;
  }
  if (*shown > target) {
    *shown -= step;
    if (*shown > target) return 4;
    *shown = target;
    return 12;
  }
  return 0;
}

// The cap of 40 is the last index used in the bonus tables and matches the limit of pickup_count
// in pickup_apply.
int32_t hud_bonus(uint32_t n, bool stage_b_mode) {
  n = std::min<uint32_t>(n, 40);
  return stage_b_mode ? hud::kBonusStageB[n] : hud::kBonusNormal[n];
}

// Sets shown and target values alike, so nothing counts up after a set-up. Without a player the
// old values stay, but the warnings, popup and counters are still reset. A null record means the
// HUD's own.
void hud_init_from_player(HudRecord* record) {
  HudRecord& h = record ? *record : g_hud;
  HudPlayerValues v;
  if (g_link.read && g_link.read(&v)) {
    h.character = uint8_t(v.character);
    h.weapon_kind = uint8_t(v.weapon_kind);
    h.weapon_level = uint8_t(v.weapon_level);
    h.gauge_kind = uint8_t(v.gauge_kind);
    h.equip_item = uint8_t(v.equip_item);
    h.item_count = uint8_t(v.item_count);
    h.stock = uint8_t(v.stock);
    h.hp_target = h.hp_shown = v.hp;
    h.hp_max_target = h.hp_max_shown = v.hp_max;
    h.gauge_target = h.gauge_shown = v.gauge;
    h.gauge_max_target = h.gauge_max_shown = v.gauge_max;
    h.special_gauge = v.special;
    h.special_max = v.special_max;
    h.points_target = h.points_shown = v.points;
    h.time_target = h.time_shown = v.time;
  }
  h.low_hp = h.gauge_short = h.low_time = 0;
  h.gained_amount = 0;
  h.pickup_count = 0;
  h.popup_state = h.popup_sign = 0;
  h.popup_value = h.popup_timer = 0;
  h.frame_counter = 0;
  // Derived from the points just stored and held to two digits: 123456 points give 99.
  h.thousands = uint8_t(std::clamp(h.points_shown / 1000, 0, 99));
  h.hold_timer = kHoldFrames;
  h.alpha = 1.0f;
}

void hud_init() {
  bind(g_hud, 16, 16);
  hud_init_from_player(&g_hud);
  g_hud.preview_flags = 0;
}

void hud_bind_textures() {
  bind(g_hud, 16, 8);
  // Paid before the reset below, which zeroes gained_amount and pickup_count.
  hud::pay_bonus(g_hud);
  hud_init_from_player(&g_hud);
  // Has to follow hud_init_from_player, which sets alpha to 1.
  g_hud.alpha = 0.0f;
  g_hud.fill_sound_on = g_hud.tick_state = 0;
  g_hud.preview_flags = 0;
}

void hud_init_summary() {
  bind(g_hud, 24, 132);
  hud_init_from_player(&g_hud);
  g_hud.alpha = 1.0f;
  g_hud.fill_sound_on = g_hud.tick_state = 0;
  g_hud.preview_flags = 0;
}

void hud_frame_reset() { g_hud.gained_flag = 0; }

// Passes a pick-up on to the player link; a missing link entry skips its effect. Only points also
// leave a trace in the record.
void pickup_apply(int32_t type, int32_t large) {
  HudRecord& h = g_hud;
  switch (type) {
    case 0:
      if (g_link.add_hp) g_link.add_hp(large ? 360 : 180);
      break;
    case 1:
      if (g_link.add_weapon_gauge) g_link.add_weapon_gauge(large ? 280 : 140);
      break;
    case 2: {
      const int32_t amount = large ? 50 : 5;
      if (g_link.add_points) g_link.add_points(amount);
      h.gained_flag = 1;
      // The caps keep both sums inside their narrow fields: 9980 + 50 is stored as 9999.
      h.gained_amount = uint16_t(std::min(h.gained_amount + amount, 9999));
      h.pickup_count = uint8_t(std::min(h.pickup_count + 1, 40));
      break;
    }
    case 3:
      if (g_link.add_stock) g_link.add_stock(1);
      break;
    case 4:
    case 5: {
      HudPlayerValues v;
      // The live player decides, and the record's character serves only when the link gives none.
      const int32_t character = g_link.read && g_link.read(&v) ? v.character : h.character;
      if (character != 4) break;
      const auto pickup = type == 4 ? g_link.t4_pickup_charge : g_link.t4_pickup_count;
      if (pickup) pickup();
      break;
    }
    default:
      break;
  }
}

void hud_weapon_preview(int32_t weapon_kind) {
  HudRecord& h = g_hud;
  HudPlayerValues v;
  const int32_t character = g_link.read && g_link.read(&v) ? v.character : h.character;
  int32_t type = 0, gauge = 0, gauge_max = 0;
  if (character == 2 || character == 3 || !g_link.weapon_gauge ||
      !g_link.weapon_gauge(weapon_kind, &type, &gauge, &gauge_max) || type < 1 || type > 9)
    return;
  h.preview_flags = 1;
  h.preview_kind = uint8_t(type);
  // A gauge of 300 out of 1200 gives 300 * 150 / 1200 = 37. A maximum of zero or less counts as
  // full, which also avoids dividing by zero.
  h.preview_width = uint8_t(gauge >= gauge_max || gauge_max <= 0 ? 150 : gauge * 150 / gauge_max);
  // Bit 1 makes draw_bars lay a pulsing bar over the preview.
  if (g_link.weapon_level_query && !g_link.weapon_level_query(weapon_kind)) h.preview_flags |= 2;
}

void hud_weapon_preview_off() { g_hud.preview_flags = 0; }

void puzzle_gauge_clear() { g_hud.puzzle_gauge = 0; }
// The range 0-200 is what puzzle_gauge_draw needs: its unsigned colour sums would wrap outside it.
void puzzle_gauge_set(int32_t value) { g_hud.puzzle_gauge = std::clamp(value, 0, 200); }
