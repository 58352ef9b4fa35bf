// The in-game menu's items page: consumables and key items, the use question, each kind's
// effect and the list's rebuild after one was used.
#include "class/c_pad.h"
#include "class/c_system.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/menu_services.h"

namespace {

constexpr uint32_t kSoundDecide = 0x200030f, kSoundRefused = 0x300030f, kSoundKeyItem = 0x106080f;
constexpr uint32_t kWindowFlags = 0x8000000;
constexpr int32_t kMsgUseQuestion = 12, kMsgUsed = 14, kMsgNothingHappens = 30, kMsgNoEffect = 40,
                  kMsgKeyItemDone = 52, kMsgNeedEight = 55, kMsgNotForType2 = 57,
                  kMsgNotForType4 = 62, kMsgAtMaximum = 63, kMsgCannotUseHere = 64,
                  kMsgCannotUseHereMain = 186;
constexpr int32_t kKeyFirst = 384, kKeyEnd = 512;
constexpr uint32_t kKeyFlagSound = 0x100, kKeyFlagKeepPaused = 0x400;
constexpr int32_t kRows = 9;

enum SubStep : uint8_t {
  kAsk,
  kRebuild,
  kCloseAfterMessage,
  kBackAfterMessage,
  kCloseMenu,
  kNoEffect,
  kKeySound
};

bool latin_help(uint8_t language) { return language >= 2 && language <= 7; }

// A message of this page's table: sub-step 3 then waits for it.
void tell(IngameMenu& m, int32_t n, int32_t kind) {
  ingame_message(n, kind);
  m.sub_step = kBackAfterMessage;
}

// As a key item: the first map trigger that takes it, or message 30.
void as_key_item(IngameMenu& m, int32_t kind) {
  m.use_trigger = ingame_menu_world().trigger_for_item(kind);
  if (m.use_trigger)
    m.sub_step = kAsk;
  else
    tell(m, kMsgNothingHappens, kind);
}

// What deciding on a kind leads to; false when it is refused.
bool decide(IngameMenu& m, int32_t e) {
  const IngameMenuWorld& w = ingame_menu_world();
  const int32_t type = w.player_type();
  if (e == 361 || e == 362 || e == 375) {
    if (latin_help(g_System.language_code))
      ingame_message(kMsgCannotUseHere, e);
    else
      moji_msg_open(kMsgCannotUseHereMain, kWindowFlags, 0, 0);
    m.sub_step = kBackAfterMessage;
  } else if (e == 363) {
    if (type == 2)
      tell(m, kMsgNotForType2, e);
    else if (w.max_hp_full())
      tell(m, kMsgAtMaximum, e);
    else
      m.sub_step = kAsk;
  } else if (e == 364) {
    if (type == 4)
      tell(m, kMsgNotForType4, e);
    else if (type == 2)
      tell(m, kMsgNotForType2, e);
    else if (w.gauge_max_full())
      tell(m, kMsgAtMaximum, e);
    else
      m.sub_step = kAsk;
  } else if (e == 368 || e == 369) {
    if (w.item_get(e, m.character) != 8)
      tell(m, kMsgNeedEight, e);
    else
      as_key_item(m, e);
  } else if (e == 370 || e == 371) {
    as_key_item(m, e);
  } else if (e >= 378 && e <= 382) {
    tell(m, kMsgNothingHappens, e);
  } else if (e >= 352 && e <= 382) {
    m.sub_step = kAsk;
  } else if (e >= kKeyFirst && e < kKeyEnd) {
    as_key_item(m, e);
  } else {
    return false;
  }
  return true;
}

void mark_used(IngameMenu& m, int32_t e) {
  const IngameMenuWorld& w = ingame_menu_world();
  ingame_message(kMsgUsed, e);
  w.item_mark_used(m.character, e);
  w.trigger_record_flag(m.use_trigger, 1);
}

// The consumable's effect; false for the kinds used like key items (nothing is taken).
bool consume(IngameMenu& m, int32_t e) {
  const IngameMenuWorld& w = ingame_menu_world();
  switch (e) {
    case 352:
    case 353:
      w.add_hp(480);
      break;
    case 354:
    case 355:
      w.add_hp(1000);
      break;
    case 356:
      w.add_hp(w.hp_max());
      break;
    case 357:
      w.add_weapon_gauge(480);
      break;
    case 358:
      w.add_weapon_gauge(1000);
      break;
    case 359:
      w.add_weapon_gauge(w.gauge_max());
      break;
    case 360:
      w.refill();
      break;
    case 363:
      w.max_hp_add(160);
      break;
    case 364:
      w.gauge_max_add(160);
      break;
    // The points items keep their amount in place of the counts of kinds 372 and 373.
    case 365:
      w.add_points(int32_t(w.entry_count_word(372)));
      break;
    case 366:
      w.add_points(int32_t(w.entry_count_word(373)));
      break;
    case 368:
    case 369:
    case 370:
    case 371:
      mark_used(m, e);
      m.sub_step = kCloseAfterMessage;
      return false;
    default:
      break;
  }
  return true;
}

void use(IngameMenu& m, int32_t e) {
  const IngameMenuWorld& w = ingame_menu_world();
  if (e >= kKeyFirst && e < kKeyEnd) {
    const uint32_t flags = uint32_t(w.item_flags(e));
    m.sub_step = (flags & kKeyFlagSound) ? kKeySound : kCloseAfterMessage;
    if (flags & kKeyFlagKeepPaused) m.flags |= kMenuEffectsStayPaused;
    mark_used(m, e);
    return;
  }
  if (!consume(m, e)) return;
  ingame_message(kMsgUsed, e);
  w.item_count_add(e, m.character, -1);
  m.sub_step = kRebuild;
}

// After a use the list is built again; when the list was scrolled to its end and got shorter,
// it scrolls up one so that the cursor keeps its row.
void rebuild(IngameMenu& m) {
  ListCursor& c = ingame_cursor(m, kListUseItems);
  const int32_t old_count = c.count;
  ingame_menu_build_list(m, kListUseItems);
  if (old_count > kRows && old_count != c.count && c.first + kRows == old_count) {
    --c.first;
    --c.index;
  }
  if (c.index < 0) c.index = c.row = c.first = 0;
  if (c.first < 0) c.first = 0;
  if (c.index >= c.count) {
    c.index = int8_t(c.count - 1);
    list_scroll_to(&c, kRows);
  } else if (c.row > kRows - 1) {
    c.row = kRows - 1;
  }
  m.shown_item = int16_t(ingame_menu_world().item_name_text_id(ingame_entry(m, kListUseItems)));
  m.page = kPageItems;
}

}  // namespace

void ingame_page_items(IngameMenu& m) {
  m.page_blink = uint8_t((m.page_blink + 1) & 63);
  const uint32_t pressed = g_Pad.views[0].game_pressed;
  if (pressed & kGameConfirm) {
    const int32_t e = ingame_entry(m, kListUseItems);
    m.item = uint16_t(e);
    if (ingame_menu_world().item_get(e, m.character) == 0 || !decide(m, e)) {
      ingame_sound(kSoundRefused);
      return;
    }
    ingame_sound(kSoundDecide);
    m.page_blink = 0;
    m.page = kPageUseAsk;
  } else if (pressed & (kGameCancel | kGameLeft)) {
    ingame_menu_to_top(m);
  } else {
    ingame_list_move(m, kListUseItems);
  }
}

void ingame_page_use_ask(IngameMenu& m) {
  const int32_t e = m.item;
  switch (m.sub_step) {
    case kAsk: {
      if (item_no_effect(e)) {
        m.sub_step = kNoEffect;
        return;
      }
      const int32_t answer = ingame_ask(kMsgUseQuestion, e);
      if (answer == kChoiceNone) return;
      moji_msg_close(0);
      if (answer == 1)
        use(m, e);
      else
        m.page = kPageItems;
      return;
    }
    case kRebuild:
      if (!moji_msg_active()) rebuild(m);
      return;
    case kCloseAfterMessage:
      if (!moji_msg_active()) m.sub_step = kCloseMenu;
      return;
    case kBackAfterMessage:
      if (moji_msg_active()) return;
      moji_msg_close(0);
      m.page = kPageItems;
      return;
    case kCloseMenu:
      if (!moji_msg_active()) {
        ingame_menu_close(m);
      } else {
        ingame_message(kMsgNoEffect, e);
        m.sub_step = kBackAfterMessage;
      }
      return;
    case kNoEffect:
      ingame_message(kMsgNoEffect, e);
      m.sub_step = kBackAfterMessage;
      return;
    case kKeySound:
      if (moji_msg_active()) return;
      moji_msg_close(0);
      ingame_sound(kSoundKeyItem);
      ingame_message(kMsgKeyItemDone, e);
      m.sub_step = kCloseAfterMessage;
      return;
    default:
      return;
  }
}
