// The in-game menu's page logic: START closing, the page dispatch, the top page and the list
// cursors the pages share.
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/ingame_menu_draw.h"
#include "game/menu/menu_services.h"

namespace {

constexpr uint32_t kSoundCursor = 0x30f, kSoundBack = 0x100030f, kSoundClose = 0x500030f,
                   kSoundPage = 0x1600030f;
constexpr uint32_t kClosingFreeze = 0xff00000;
constexpr int32_t kTopEntries = 6, kTopExit = 5, kTopModeItems = 2;
constexpr uint8_t kPreviewOnExitGoingUp = 0, kPreviewOnExitGoingDown = 4;

// The next top-page entry in a direction; the mode items are skipped without the companion.
uint8_t top_step(int32_t cursor, int32_t direction) {
  const bool companion = ingame_menu_world().sb06_present();
  do {
    cursor = (cursor + direction + kTopEntries) % kTopEntries;
  } while (cursor == kTopModeItems && !companion);
  return uint8_t(cursor);
}

// The highlight bar belongs to the top page or to the lists, never to both: entering a page
// takes it off the top entry, coming back puts it there again.
void highlight_on_lists(bool lists) {
  IngameMenuLayout& t = g_IngameMenuLayout;
  for (LayoutRow& r : t.top_cursor) r.active = !lists;
  for (LayoutRow& r : t.list_cursor) r.active = lists;
}

void reset_cursor(IngameMenu& m, int32_t list) {
  ListCursor& c = ingame_cursor(m, list);
  c.index = c.row = c.first = 0;
}

// Places the weapons and equipment cursors on the chosen ones again.
void place_equipment_cursors(IngameMenu& m) {
  ingame_place_on_equip_id(m, kListEquipment, m.equipment);
  ingame_place_on_equip_id(m, kListWeapons, m.weapon);
  list_scroll_to(&ingame_cursor(m, kListWeapons), ingame_list_rows(kListWeapons));
}

void enter_page(IngameMenu& m, int32_t entry) {
  ingame_sound(kSoundPage);
  highlight_on_lists(true);
  m.page_blink = 0;
  m.page = uint8_t(kPageEquipment + entry);
  switch (m.page) {
    case kPageEquipment:
      m.right_list = 0;
      place_equipment_cursors(m);
      m.shown_item = int16_t(ingame_weapon_shown(m, ingame_entry(m, kListWeapons)));
      m.shown_item_last = -1;
      break;
    case kPageItems:
      reset_cursor(m, kListUseItems);
      m.shown_item = int16_t(m.use_items[0]);
      break;
    case kPageModeItems:
      reset_cursor(m, kListModeItems);
      m.shown_item = int16_t(m.mode_items[0]);
      break;
    case kPageDocuments:
      m.document_side = 0;
      reset_cursor(m, kListDocuments);
      reset_cursor(m, kListNotes);
      m.shown_item = int16_t(m.documents[0]);
      break;
    default:
      reset_cursor(m, kListMaps);
      m.shown_item = int16_t(m.maps[0]);
      break;
  }
}

void leave_by_exit(IngameMenu& m) {
  ingame_sound(kSoundBack);
  ingame_menu_close(m);
}

void page_top(IngameMenu& m) {
  const PadInput& pad = g_Pad.views[0];
  m.top_blink = uint8_t((m.top_blink + 1) & 63);
  m.shown_item = 0;
  if (pad.game_pressed & (kGameConfirm | kGameRight)) {
    m.top_blink = 0;
    if (m.top_cursor < kTopExit)
      enter_page(m, m.top_cursor);
    else if (pad.game_pressed & kGameConfirm)
      leave_by_exit(m);
  } else if (pad.game_pressed & kGameCancel) {
    leave_by_exit(m);
  } else if (pad.game_repeat & (kGameUp | kGameDown)) {
    const bool up = pad.game_repeat & kGameUp;
    ingame_sound(kSoundCursor);
    m.top_previous = m.top_cursor;
    m.top_cursor = top_step(m.top_cursor, up ? -1 : 1);
    m.top_blink = 0;
    const uint8_t on_exit = up ? kPreviewOnExitGoingUp : kPreviewOnExitGoingDown;
    m.preview = m.top_cursor == kTopExit ? on_exit : m.top_cursor;
  } else {
    g_ModeItemBlinkColour = kModeBlinkReset;
  }
}

}  // namespace

void ingame_menu_close_quiet(IngameMenu& m) {
  moji_msg_close(0);
  m.page |= kPageNoStart;
  m.view = 3;
  pause_source_set(kPauseM, kClosingFreeze);
  m.step = 6;
}

void ingame_menu_close(IngameMenu& m) {
  ingame_sound(kSoundClose);
  ingame_menu_close_quiet(m);
}

void ingame_menu_to_top(IngameMenu& m) {
  ingame_sound(kSoundPage);
  highlight_on_lists(false);
  m.top_blink = m.page_blink = 0;
  m.page = kPageTop;
}

bool ingame_list_move(IngameMenu& m, int32_t list) {
  const uint32_t repeat = g_Pad.views[0].game_repeat;
  if (!(repeat & (kGameUp | kGameDown))) return false;
  ListCursor* pair = m.cursors[list];
  ListCursor& c = pair[0];
  const int32_t rows = ingame_list_rows(list);
  ingame_sound(kSoundCursor);
  pair[1] = c;
  if (repeat & kGameUp) {
    if (--c.index < 0) {
      c.index = int8_t(c.count - 1);
      list_scroll_to(&c, rows);
    } else if (--c.row < 0) {
      --c.first;
      c.row = 0;
    }
  } else {
    if (++c.index >= c.count) {
      c.index = c.row = c.first = 0;
    } else if (++c.row > rows - 1) {
      ++c.first;
      c.row = int8_t(rows - 1);
    }
  }
  m.page_blink = 0;
  const int32_t entry = ingame_entry(m, list);
  m.shown_item = int16_t(list == kListWeapons ? ingame_weapon_shown(m, entry) : entry);
  return true;
}

void ingame_menu_input() {
  IngameMenu& m = g_IngameMenu;
  if (!(m.page & kPageNoStart) && (g_Pad.views[0].game_pressed & kGameStart)) {
    ingame_menu_close(m);
    return;
  }
  switch (m.page & ~kPageNoStart) {
    case kPageTop:
      return page_top(m);
    case kPageEquipment:
      return ingame_page_equipment(m);
    case kPageItems:
      return ingame_page_items(m);
    case kPageModeItems:
      return ingame_page_mode_items(m);
    case kPageDocuments:
      return ingame_page_documents(m);
    case kPageMaps:
      return ingame_page_maps(m);
    case kPageEquipAsk:
      return ingame_page_equip_ask(m);
    case kPageUseAsk:
      return ingame_page_use_ask(m);
    case kPageModeActive:
      return ingame_page_mode_active(m);
    case kPageDocViewer:
      return ingame_page_doc_viewer(m);
    case kPageMapView:
      return ingame_page_map_view(m);
    case kPagePowerUp:
      return ingame_page_power_up(m);
    case kPageRefusalWait:
      return ingame_page_refusal_wait(m);
    default:
      return;
  }
}
