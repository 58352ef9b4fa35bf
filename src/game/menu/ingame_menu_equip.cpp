// The in-game menu's equipment page: the weapons and equipment lists, the equip question and
// the refusal wait. A choice is only noted here; the player gets it when the menu closes.
#include "class/c_pad.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/menu_services.h"

namespace {

constexpr uint32_t kSoundDecide = 0x200030f, kSoundRefused = 0x300030f, kSoundPage = 0x1600030f;
constexpr int32_t kMsgEquipQuestion = 11, kMsgAlreadyChosen = 38, kMsgEquipped = 39,
                  kMsgNotForType4 = 56;
constexpr int32_t kType4 = 4;
constexpr int32_t kType4Weapons[2] = {248, 249};

bool always_chosen(int32_t kind) { return kind >= 304 && kind <= 351; }

void decide_on(IngameMenu& m, int32_t entry) {
  if (entry == 0) {
    ingame_sound(kSoundRefused);
    return;
  }
  ingame_sound(kSoundDecide);
  m.sub_step = 0;
  m.page_blink = 0;
  m.page = kPageEquipAsk;
}

void refuse_for_type4(IngameMenu& m) {
  ingame_sound(kSoundRefused);
  ingame_message(kMsgNotForType4, 0);
  m.sub_step = 0;
  m.page = kPageRefusalWait;
}

void back_to_top(IngameMenu& m) {
  m.right_list = 0;
  ingame_menu_to_top(m);
}

void show_left(IngameMenu& m) {
  m.shown_item = int16_t(ingame_weapon_shown(m, ingame_entry(m, kListWeapons)));
}

void left_list(IngameMenu& m, uint32_t pressed, uint32_t repeat) {
  if (pressed & kGameConfirm) {
    decide_on(m, ingame_entry(m, kListWeapons));
  } else if (pressed & (kGameCancel | kGameLeft)) {
    back_to_top(m);
  } else if ((repeat & kGameRight) && !(m.flags & kMenuNoSecondEquipment)) {
    ingame_sound(kSoundPage);
    m.cursors[kListWeapons][1] = m.cursors[kListWeapons][0];
    m.right_list = 1;
    m.shown_item = int16_t(ingame_entry(m, kListEquipment));
    list_scroll_to(&ingame_cursor(m, kListEquipment), ingame_list_rows(kListEquipment));
  } else {
    ingame_list_move(m, kListWeapons);
  }
}

void right_list(IngameMenu& m, uint32_t pressed, uint32_t repeat) {
  if (pressed & kGameConfirm) {
    if (ingame_menu_world().player_type() == kType4)
      refuse_for_type4(m);
    else
      decide_on(m, ingame_entry(m, kListEquipment));
  } else if (pressed & kGameCancel) {
    back_to_top(m);
  } else if (repeat & kGameLeft) {
    ingame_sound(kSoundPage);
    m.right_list = 0;
    show_left(m);
  } else {
    ingame_list_move(m, kListEquipment);
  }
}

// Message 38, then back to the page once its window has gone.
void already_chosen(IngameMenu& m) {
  if (m.sub_step == 0) {
    ingame_message(kMsgAlreadyChosen, 0);
    m.sub_step = 1;
  } else if (!moji_msg_active()) {
    moji_msg_close(0);
    m.page = kPageEquipment;
  }
}

// The question; true with the window closed when line 1 was chosen.
bool confirmed(IngameMenu& m, int32_t entry) {
  const int32_t answer = ingame_ask(kMsgEquipQuestion, entry);
  if (answer == kChoiceNone) return false;
  moji_msg_close(0);
  if (answer != 1) {
    m.page = kPageEquipment;
    return false;
  }
  return true;
}

}  // namespace

void ingame_page_equipment(IngameMenu& m) {
  m.page_blink = uint8_t((m.page_blink + 1) & 63);
  const PadInput& pad = g_Pad.views[0];
  if (m.right_list)
    right_list(m, pad.game_pressed, pad.game_repeat);
  else
    left_list(m, pad.game_pressed, pad.game_repeat);
}

void ingame_page_equip_ask(IngameMenu& m) {
  const IngameMenuWorld& w = ingame_menu_world();
  if (!m.right_list) {
    const int32_t e = ingame_entry(m, kListWeapons);
    if (always_chosen(e) || e == 276 || w.item_equip_id(e) == m.weapon) return already_chosen(m);
    if (w.player_type() == kType4 && e != kType4Weapons[0] && e != kType4Weapons[1])
      return refuse_for_type4(m);
    if (!confirmed(m, e)) return;
    m.weapon = uint8_t(w.item_equip_id(e));
    ingame_message(kMsgEquipped, e);
    m.sub_step = 1;
    return;
  }
  const int32_t e = ingame_entry(m, kListEquipment);
  if (always_chosen(e) || w.item_equip_id(e) == m.equipment) return already_chosen(m);
  if (!confirmed(m, e)) return;
  m.equipment = uint16_t(w.item_equip_id(e));
  ingame_message(kMsgEquipped, e);
  m.sub_step = 1;
}

void ingame_page_refusal_wait(IngameMenu& m) {
  if (!moji_msg_active()) m.page = kPageEquipment;
}
