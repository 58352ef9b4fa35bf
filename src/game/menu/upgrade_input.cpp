// The upgrade screen's choosing state: the layout follows the kinds, confirm pours stock into
// the selected kind, up and down move among the held kinds, and the window says what to do.
#include <cstring>

#include "class/c_pad.h"
#include "game/menu/text_system.h"
#include "game/menu/upgrade_layout.h"
#include "game/menu/upgrade_screen.h"

namespace {

constexpr uint32_t kConfirm = 0x1, kCancel = 0x2, kUp = 0x4, kDown = 0x8;
constexpr uint32_t kSoundCursor = 0x30f, kSoundChoose = 0x200030f, kSoundRefused = 0x300030f;
constexpr uint32_t kWindowFlags = 0x84000000;
constexpr int32_t kPour = 10, kStockNeeded = 10;
constexpr int32_t kMessageChoose = 58, kMessageNoStock = 59, kMessageAllFull = 60,
                  kMessageFull = 61, kMessagePoured = 62;
constexpr uint32_t kWeaponLevelByte = 6, kAbility3LevelByte = 27, kAbility4LevelByte = 30;

const UpgradeLink& link() { return upgrade_link(); }
int32_t stock() { return link().stock ? link().stock() : 0; }
int32_t difficulty() { return link().difficulty ? link().difficulty() : 0; }
void sound(uint32_t id) {
  if (link().sound) link().sound(id);
}
bool held(const UpgradeScreen* s, int32_t kind) { return upgrade_level(s->character, kind) >= 0; }

// Copies the bytes because the pointer is an offset into a byte record and need not be aligned for
// a 32-bit read.
int32_t read32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void write32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

void open(UpgradeScreen* s, int32_t message, bool item_name) {
  const int32_t item = item_name ? upgrade_item_kind(s->character, s->selected) : 0;
  if (link().message_open) link().message_open(message, kWindowFlags, item);
  s->shown_message = uint8_t(message);
}

void follow_selection(UpgradeScreen* s) {
  // selected indexes the tables unchecked, so it must already hold the new kind, 0 to 4, when this
  // is called.
  upgrade_layout().cursor[0].y = kUpgradeCursorY[s->selected];
  s->wanted_picture = upgrade_picture(s->character, s->selected, s->levels[s->selected]);
  s->blink = 0;
}

// Writes the new level where the screen read it.
void store_level(const UpgradeScreen* s, int32_t kind, int32_t level) {
  // Kinds 0 to 2 keep their level in a weapon record, kinds 3 and 4 in the character record. Kind
  // 4 is stored one higher, level 1 as 2, because upgrade_level takes the one off again.
  const UpgradeLink& l = link();
  if (kind < 3) {
    const int32_t id = l.equip_id ? l.equip_id(upgrade_item_kind(s->character, kind)) : 0;
    if (uint8_t* w = l.weapon_info ? l.weapon_info(s->character, id) : nullptr)
      w[kWeaponLevelByte] = uint8_t(level);
  } else if (uint8_t* c = l.character_record ? l.character_record(s->character) : nullptr) {
    if (kind == 3)
      c[kAbility3LevelByte] = uint8_t(level);
    else
      c[kAbility4LevelByte] = uint8_t(level + 1);
  }
}

void pour(UpgradeScreen* s) {
  const int32_t kind = s->selected;
  uint8_t* experience = upgrade_experience(s->character, kind);
  // Null means the kind is not held or has no usable record. Returning here leaves the stock
  // unspent.
  if (experience == nullptr) return;
  s->frame_flags |= kUpgradePoured;
  s->blink = 0;
  const int32_t level = s->levels[kind];
  const int32_t gained = read32(experience) + kPour;
  write32(experience, gained);
  // Cannot go below zero, because upgrade_input calls pour only with at least 10 in stock.
  if (link().stock_set) link().stock_set(stock() - kPour);
  // Saved experience need not be a multiple of the pour: reaching the threshold is enough.
  if (gained < upgrade_threshold(s->character, difficulty(), kind, level)) return;
  // What goes over the threshold is dropped: 5995 + 10 = 6005 against 6000 gains the level and
  // starts again from 0.
  write32(experience, 0);
  s->levels[kind] = uint8_t(level + 1);
  store_level(s, kind, level + 1);
  if (kind < 3) {
    const UpgradeLink& l = link();
    const int32_t id = l.equip_id ? l.equip_id(upgrade_item_kind(s->character, kind)) : 0;
    // Marked only when the weapon that gained the level is the current one.
    if (l.current_weapon && l.current_weapon() == id) s->weapon_changed = 1;
  } else if (kind == 3) {
    s->ability3_changed = 1;
  } else {
    s->ability4_changed = 1;
  }
  // Starts the sequence in upgrade_level_up_step. While the step is not 0, upgrade_layout_update
  // leaves the flash row set below active.
  s->level_up_step = 1;
  upgrade_layout().flashes[s->character & 1][kind].active = 1;
}

void move(UpgradeScreen* s, int32_t by) {
  // Steps over kinds that are not held: with 1 and 3 held, down from 1 lands on 3. There is no
  // wrap at the ends, and without a further held kind nothing changes or sounds. by must not be 0,
  // or an unheld selection would loop forever.
  for (int32_t k = s->selected + by; k >= 0 && k < kUpgradeKinds; k += by) {
    if (!held(s, k)) continue;
    s->selected = int8_t(k);
    sound(kSoundCursor);
    follow_selection(s);
    return;
  }
}

}  // namespace

void upgrade_layout_update(UpgradeScreen* s) {
  UpgradeLayout& l = upgrade_layout();
  const int32_t c = s->character & 1;
  l.cursor[0].y = kUpgradeCursorY[s->selected];
  const int32_t kept = stock() % 1000;
  l.gauges[c][kUpgradeStockGauge].active = 1;
  // Scales 0 to 999 onto 0 to 255: 999 * 0.256 is 255.744, cut to 255.
  l.gauges[c][kUpgradeStockGauge].width = int16_t(kept > 0 ? kept * 0.256 : 0);
  for (int32_t k = 0; k < kUpgradeKinds; ++k) {
    // All three pips are cleared first, so only the current level's is lit, and none for a kind
    // that is not held.
    for (int32_t v = 0; v < kUpgradeLevels; ++v) l.pips[3 * k + v].active = 0;
    LayoutRowColouredScaled& gauge = l.gauges[c][k];
    const uint8_t* experience = upgrade_experience(s->character, k);
    if (experience == nullptr) {
      l.unheld[k].active = 1;
      gauge.active = 0;
      continue;
    }
    const int32_t level = s->levels[k];
    l.pips[3 * k + level].active = 1;
    l.unheld[k].active = 0;
    gauge.active = 1;
    const int32_t threshold = upgrade_threshold(s->character, difficulty(), k, level);
    int32_t width = kUpgradeGaugeFull;  // level 2 has nothing left to fill
    // Also keeps the remainder below from dividing by zero.
    if (threshold > 0) {
      const int32_t into = read32(experience) % threshold;
      // Multiplies before dividing, since into / threshold alone would be 0 in whole numbers. 3000
      // of 6000 gives half the full width.
      width = into > 0 ? kUpgradeGaugeFull * into / threshold : 0;
    }
    gauge.width = int16_t(width);
    if (s->level_up_step == 0) l.flashes[c][k].active = 0;
  }
}

void upgrade_input(UpgradeScreen* s) {
  // Cleared before any early return, so that the message and the pulse see only what this call
  // did.
  s->frame_flags = 0;
  if (s->input_delay > 0) {
    --s->input_delay;
    return;
  }
  // Waits for the message to end, then returns to choosing with the pad ignored for 15 calls, so a
  // confirm still held does not pour at once.
  if (s->menu_state == 2) {
    if (link().message_active && link().message_active()) return;
    sound(kSoundChoose);
    if (link().message_close) link().message_close();
    s->input_delay = 15;
    s->menu_state = 0;
    return;
  }
  if (s->menu_state != 0) return;
  const PadInput& pad = g_Pad.views[0];
  if (pad.game_pressed & kCancel) {
    upgrade_close(s);
    return;
  }
  // Tests held, not pressed, so keeping confirm down pours 10 on each call. The refusal sounds
  // only on a fresh press, or it would repeat every call.
  if (pad.game_held & kConfirm) {
    if (stock() < kStockNeeded) {
      if (pad.game_pressed & kConfirm) sound(kSoundRefused);
    } else if (s->levels[s->selected] >= 2) {
      open(s, kMessageFull, true);
      sound(kSoundChoose);
      s->frame_flags |= kUpgradeMaxMessage;
      s->menu_state = 2;
    } else {
      pour(s);
    }
    // Returning here keeps the selection fixed and the blink still while confirm is down.
    return;
  }
  s->blink = uint8_t((s->blink + 1) & 63);
  if (pad.game_repeat & kUp)
    move(s, -1);
  else if (pad.game_repeat & kDown)
    move(s, 1);
}

void upgrade_message(UpgradeScreen* s) {
  const int32_t kind = s->selected;
  const int32_t description = upgrade_description(s->character, kind, s->levels[kind]);
  if (const uint8_t* text = moji_get_message(1, uint32_t(description)))
    moji_print(g_TextSystem, 328, 238, 0, 0x80, 18, 20, "%s", text);
  if (s->menu_state != 0) return;
  int32_t levels = 0;
  for (uint8_t v : s->levels) levels += v;
  int32_t wanted = kMessageChoose;
  bool item_name = false;
  // The order sets the priority: too little stock hides the other messages, even when all kinds
  // are full. Each kind ends at level 2, so five full kinds add up to 10.
  if (stock() < kStockNeeded) {
    wanted = kMessageNoStock;
  } else if (levels == 2 * kUpgradeKinds) {
    wanted = kMessageAllFull;
  } else if (s->frame_flags & kUpgradeMaxMessage) {
    wanted = s->shown_message;
  } else if (s->frame_flags & kUpgradePoured) {
    wanted = kMessagePoured;
    item_name = true;
  }
  // Opened only when the message changes, so the window is not started again on every frame.
  if (wanted != s->shown_message) open(s, wanted, item_name);
}
