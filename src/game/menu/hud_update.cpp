// The HUD's per-frame update: the targets refreshed by the mode, the shown values stepped, the
// warnings, the mode-1 sounds, the popup and the visibility step.
#include <algorithm>
#include <cstring>

#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/menu/hud.h"
#include "game/menu/hud_internal.h"
#include "game/menu/menu_services.h"
#include "game/sound/sound_services.h"

namespace {
constexpr const char* kModule = "hud";
constexpr int kLineSummaryOutOfRange = 1;

// Raised for conditions that have no stepped value of their own; it is ORed with the step results
// and handed to hud_fade_step in mode 0.
constexpr uint32_t kEvent = 0x80;
constexpr uint32_t kStageBMode = 0x1;    // of state word A
constexpr uint32_t kTimedArea = 0x2000;  // of state word A
constexpr uint32_t kFrozen = 0x2000000;  // of the freeze word: no visibility step
constexpr uint32_t kFillSound = 0x0d00030f, kFillTag = 0x88888888, kTickSound = 0x1200030f;
constexpr int32_t kTickFrames = 40;
constexpr uint32_t kSpecialMode = 0x80, kSpecialColour = 0x8000;

// A private copy, so the caller's buffer need not outlive hud_set_summary; modes 2 and 3 read it
// every frame.
uint8_t g_summary[kHudSummaryBytes];

bool stage_b_mode() { return g_System.state_b & kStageBMode; }

// Copies the bytes out instead of casting the pointer, which keeps the read valid at any
// alignment.
uint32_t rd32(int at) {
  uint32_t v;
  std::memcpy(&v, g_summary + at, 4);
  return v;
}
uint16_t rd16(int at) {
  uint16_t v;
  std::memcpy(&v, g_summary + at, 2);
  return v;
}

void copy_targets(HudRecord& h, const HudPlayerValues& v) {
  h.character = uint8_t(v.character);
  h.weapon_kind = uint8_t(v.weapon_kind);
  h.weapon_level = uint8_t(v.weapon_level);
  h.gauge_kind = uint8_t(v.gauge_kind);
  h.equip_item = uint8_t(v.equip_item);
  h.item_count = uint8_t(v.item_count);
  h.stock = uint8_t(v.stock);
  h.hp_target = v.hp;
  h.hp_max_target = v.hp_max;
  h.gauge_target = v.gauge;
  h.gauge_max_target = v.gauge_max;
  h.special_gauge = v.special;
  h.special_max = v.special_max;
  h.points_target = v.points;
  h.time_target = v.time;
}

// A popup lasts 41 calls: one to arm it, 30 in state 2 and 10 in state 3, after which the value is
// cleared. Each of those calls raises the event, including the last. Setting state 1 again
// restarts the sequence.
void step_popup(HudRecord& h, uint32_t& events) {
  switch (h.popup_state) {
    case 1:
      h.popup_state = 2;
      h.popup_timer = 30;
      break;
    case 2:
      if (h.popup_timer > 0) --h.popup_timer;
      if (h.popup_timer == 0) h.popup_state = 3, h.popup_timer = 10;
      break;
    case 3:
      if (h.popup_timer > 0) --h.popup_timer;
      if (h.popup_timer == 0) h.popup_state = 0, h.popup_value = 0;
      break;
    default:
      return;
  }
  events |= kEvent;
}

uint32_t refresh_player(HudRecord& h) {
  const HudPlayerLink& link = hud_player_link();
  uint32_t events = 0;
  HudPlayerValues v;
  const bool have = link.read && link.read(&v);
  if (link.busy && link.busy()) events |= kEvent;
  // This must come before pay_bonus: a bonus paid in the same frame then replaces the gain in the
  // popup. step_popup follows both, so a new popup is armed at once.
  if (h.gained_flag && h.gained_amount) {
    h.popup_state = 1;
    h.popup_sign = 0;
    h.popup_value = h.gained_amount;
  }
  // While the protection bit is set, the pickup count and the gained amount are kept, so a bonus
  // waits until the bit clears. v is read only after have, since a failed read may leave it unset.
  if (have && (v.protection & 1)) {
    events |= kEvent;
  } else {
    hud::pay_bonus(h);
    h.pickup_count = 0;
    h.gained_amount = 0;
  }
  step_popup(h, events);
  if (!have) return events;
  copy_targets(h, v);
  h.special_hud = (v.state_flags & kSpecialMode) ? 1 : 0;
  if (h.special_hud) events |= kEvent;
  const bool cycle = h.character == 4 && h.gauge_kind == 12;
  // Character 4 gets 0 or 1 from the state flag with gauge kind 12, and 2 with any other kind;
  // other characters get 0.
  h.special_colour = h.character != 4 ? 0 : cycle ? ((v.state_flags & kSpecialColour) ? 1 : 0) : 2;
  const uint8_t* c = hud::kColourCycle[h.frame_counter & 63];
  for (int i = 0; i < 3; ++i) h.colour[i] = cycle ? c[i] : 0;
  return events;
}

void refresh_menu(HudRecord& h) {
  const HudPlayerLink& link = hud_player_link();
  HudPlayerValues v;
  if (link.read && link.read(&v)) {
    // Saved before copy_targets overwrites it. If the kind differs after the menu selection is
    // applied, the shown gauge jumps to the new target instead of counting from the old kind's
    // amount.
    const uint8_t last_kind = h.gauge_kind;
    copy_targets(h, v);
    HudMenuSelection s;
    const bool selected = link.menu_selection && link.menu_selection(&s);
    if (selected) {
      h.weapon_kind = uint8_t(s.weapon_kind);
      h.gauge_target = s.gauge;
      h.gauge_kind = uint8_t(s.gauge_kind);
    }
    if (h.gauge_kind != last_kind) h.gauge_shown = h.gauge_target;
    if (h.character == 0 || h.character == 4) {
      h.equip_item = uint8_t(selected ? s.item : 0);
      h.item_count = uint8_t(selected ? s.item_count : 0);
    } else if (h.character == 2) {
      h.equip_item = 255;
    } else {
      h.equip_item = 0;
      h.item_count = 0;
    }
  }
  // Reaches full alpha from 0 in 32 calls; hud_fade_step runs only in mode 0.
  h.alpha = std::min(1.0f, h.alpha + 1.0f / 32);
}

// The summary's character and gauge kind index the frame lists and the gauge colours: a summary
// out of their range shows no HUD.
void refresh_summary(HudRecord& h) {
  const uint8_t character = g_summary[14], kind = g_summary[32];
  // Checked before any field is copied, so a rejected summary leaves the record's earlier values
  // in place.
  h.summary_bad = character >= hud::kCharacterTypes || kind > 13;
  if (h.summary_bad) {
    DbgReportOnce(kModule, kLineSummaryOutOfRange);
    return;
  }
  h.character = character;
  h.weapon_level = g_summary[15];
  // Target and shown value are set together, so a summary appears at once without counting.
  h.points_target = h.points_shown = int32_t(rd32(16));
  h.hp_max_target = h.hp_max_shown = int32_t(rd32(20));
  h.hp_target = h.hp_shown = int32_t(rd32(24));
  h.gauge_max_target = h.gauge_max_shown = int16_t(rd16(28));
  h.gauge_target = h.gauge_shown = int16_t(rd16(30));
  h.gauge_kind = kind;
  h.item_count = g_summary[33];
  h.equip_item = g_summary[34];
  h.low_hp = h.gauge_short = h.low_time = 0;
  h.special_hud = h.special_colour = 0;
  h.special_gauge = h.special_max = 0;
  h.time_target = h.time_shown = 0;
  h.thousands = uint8_t(std::clamp(h.points_shown / 1000, 0, 99));
}

// The fill sound starts when hp_step becomes 1 and stops on the first call with another result;
// fill_sound_on prevents repeated requests. The stop passes the same tag as the start.
void mode1_sounds(HudRecord& h, uint32_t hp_step, uint32_t points_step) {
  if (hp_step == 1 && !h.fill_sound_on) {
    se_request(kFillSound, int32_t(kFillTag), nullptr, 0, 0, 0, 0);
    h.fill_sound_on = 1;
  } else if (hp_step != 1 && h.fill_sound_on) {
    se_stop(kFillSound, int32_t(kFillTag));
    h.fill_sound_on = 0;
  }
  if (points_step != 1) {
    h.tick_state = 0;
    return;
  }
  // The first points step sounds at once, because tick_state is 0, and later ones every 40 calls.
  // Any other step result resets tick_state, so the next count starts with a sound again.
  if (!h.tick_state || --h.tick_timer <= 0) {
    se_request(kTickSound, 0, nullptr, 0, 0, 0, 0);
    h.tick_state = 1;
    h.tick_timer = kTickFrames;
  }
}
}  // namespace

namespace hud {
void pay_bonus(HudRecord& h) {
  // These are the counts at which the two bonus tables leave zero: entry 10 for stage B and entry
  // 2 otherwise.
  const uint32_t threshold = stage_b_mode() ? 10 : 2;
  if (h.pickup_count < threshold) return;
  const int32_t bonus = hud_bonus(h.pickup_count, stage_b_mode());
  h.popup_state = 1;
  h.popup_sign = 1;
  h.popup_value = uint16_t(bonus);
  if (hud_player_link().add_points) hud_player_link().add_points(bonus);
  // Clearing the count keeps the same pickups from being paid again on the next call.
  h.pickup_count = 0;
  h.gained_amount = 0;
}
}  // namespace hud

void hud_set_summary(const uint8_t* summary) {
  if (summary)
    std::memcpy(g_summary, summary, kHudSummaryBytes);
  else
    std::memset(g_summary, 0, kHudSummaryBytes);
}

// Targets are refreshed first, then the shown values step towards them, so a change starts to show
// in the same frame. Modes 2 and 3 skip the stepping, as the summary sets both.
void hud_update(int32_t mode) {
  HudRecord& h = hud_state();
  const HudPlayerLink& link = hud_player_link();
  h.mode = uint8_t(mode);
  uint32_t events = 0;
  if (mode == 2 || mode == 3) {
    refresh_summary(h);
  } else {
    if (mode == 0)
      events |= refresh_player(h);
    else
      refresh_menu(h);
    events |= hud_step_value(&h.hp_max_shown, h.hp_max_target, 20);
    events |= hud_step_value(&h.gauge_max_shown, h.gauge_max_target, 20);
    const uint32_t hp_step = hud_step_value(&h.hp_shown, h.hp_target, 20);
    events |= hp_step;
    // Low means 30% or less: with a maximum of 1000, from 300 down. The 64-bit products cannot
    // overflow, and using the target makes the warning independent of the counting display.
    h.low_hp = int64_t(h.hp_target) * 10 <= int64_t(h.hp_max_target) * 3;
    if (h.low_hp) events |= kEvent;
    events |= hud_step_value(&h.gauge_shown, h.gauge_target, 20);
    h.gauge_short = 0;
    if (h.gauge_kind != 0) {
      // A callback that is not set counts as usable, so no warning is raised.
      const bool ok =
          mode == 0 ? (!link.weapon_usable || link.weapon_usable(h.gauge_target))
                    : (!link.weapon_level_query || link.weapon_level_query(h.weapon_kind) != 0);
      if (!ok) h.gauge_short = 1, events |= kEvent;
    }
    const uint32_t points_step = hud_step_value(&h.points_shown, h.points_target, 32);
    events |= points_step;
    h.thousands = uint8_t(std::clamp(h.points_shown / 1000, 0, 99));
    if (mode == 1) mode1_sounds(h, hp_step, points_step);
  }
  if ((g_System.state_b & kTimedArea) && link.timed_area && link.timed_area()) {
    events |= hud_step_value(&h.time_shown, h.time_target, 1);
    h.low_time = h.time_target <= 30;
    events |= kEvent;
  }
  if (mode == 0) {
    // Returning here also skips the frame counter, so the colour cycle stands still during the
    // freeze.
    if (g_System.freeze[0] & kFrozen) return;
    hud_fade_step(&h, events);
  }
  ++h.frame_counter;
}
