// The texts of the in-game menu's pages: the visible rows' item names with their colours, the
// upgrade levels, counts and points amounts at the rows' right, the mode items and the power
// item, the documents with their unread marks, the document's title and the description of the
// item under the cursor.
#include <cstdio>

#include "class/c_system.h"
#include "game/menu/hud.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/ingame_menu_draw.h"
#include "game/menu/text_system.h"

namespace {

// The marks are format text of the printer, as the counts' multiplication sign is.
constexpr const char* kFullLevel = "\xfa\x63\xe8\x95";
constexpr const char* kLevelPrefix = "\xe3\xa3%d";
constexpr const char* kUnlimited = "\x81\x7e\xe4\xdb\x92\x95";
constexpr const char* kTimes = "\x81\x7e%d";
constexpr int32_t kPowerItem = 383, kPointsA = 365, kPointsB = 366;
constexpr int32_t kPowerX = 136, kPowerY = 358;  // below the mode-items list

bool european(uint8_t language) { return language >= 2 && language <= 7; }
int32_t name_width() { return european(g_System.language_code) ? 16 : 20; }

const char* text(const uint8_t* message) {
  return message ? reinterpret_cast<const char*>(message) : "";
}
const char* item_name(int32_t kind) {
  return text(moji_get_message_bank2(0, uint32_t(ingame_menu_world().item_name_text_id(kind))));
}

struct Row {
  int32_t x, y;
};
Row row_of(int32_t list, int32_t i) {
  const IngameMenuLayout& t = g_IngameMenuLayout;
  const LayoutRow& f = ingame_list_rows(list) == 9 ? t.frames9[i] : t.frames8[i];
  return Row{f.x + 8, f.y + 4};
}

void name(const Row& r, int32_t colour, int32_t kind, uint8_t alpha) {
  moji_print(g_TextSystem, r.x, r.y, colour, alpha, name_width(), 20, "%s", item_name(kind));
}

void count(const Row& r, int32_t n, uint8_t alpha) {
  if (n == 255)
    moji_print(g_TextSystem, r.x + 140 - 8, r.y, 0, alpha, 16, 20, kUnlimited);
  else if (n >= 2 && n <= 99)
    moji_print(g_TextSystem, r.x + 140 - 8, r.y, 0, alpha, 16, 20, kTimes, n);
}

void level(const Row& r, int32_t level_byte, int32_t full, uint8_t alpha) {
  if (level_byte == 255) return;
  if (level_byte == full)
    moji_print(g_TextSystem, r.x + 148 - 8, r.y, 0, alpha, 20, 20, kFullLevel);
  else
    moji_print(g_TextSystem, r.x + 150 - 8, r.y, 0, alpha, 20, 20, kLevelPrefix, level_byte + 1);
}

bool upgradeable_weapon(int32_t kind) {
  return (kind >= 241 && kind <= 246) || (kind >= 258 && kind <= 260) ||
         upgrade_slot_of_kind(kind) >= 0;
}

void weapon_columns(IngameMenu& m, const Row& r, int32_t kind, uint8_t alpha) {
  const IngameMenuWorld& w = ingame_menu_world();
  if (kind >= 244 && kind <= 246) return level(r, 2, 2, alpha);
  if (kind == 248 || kind == 249) {
    const uint8_t* info = w.weapon_info(m.character, w.item_equip_id(kind));
    if (info) level(r, info[6], 7, alpha);
    return;
  }
  const int32_t slot = upgrade_slot_of_kind(kind);
  if (slot >= 0) level(r, m.upgrade_levels[slot], 2, alpha);
  if (kind == 276) count(r, w.item_get(kind, m.character), alpha);
}

int32_t weapon_colour(const IngameMenu& m, int32_t kind) {
  const IngameMenuWorld& w = ingame_menu_world();
  if (w.item_equip_id(kind) == m.weapon || kind == 276 || (kind >= 304 && kind <= 351)) return 3;
  return w.player_type() == 4 ? 1 : 0;
}
int32_t equipment_colour(const IngameMenu& m, int32_t kind) {
  const IngameMenuWorld& w = ingame_menu_world();
  if (w.player_type() == 4) return 1;
  return w.item_equip_id(kind) == m.equipment ? 3 : 0;
}

// The visible rows of a list: names, then what the list shows at the right.
template <typename Each>
void visible(IngameMenu& m, int32_t list, Each each) {
  const ListCursor& c = m.cursors[list][0];
  const uint16_t* entries = ingame_list(m, list);
  const int32_t rows = ingame_list_rows(list);
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t at = c.first + i;
    if (at < 0 || at >= c.count) break;
    if (entries[at] != 0) each(row_of(list, i), int32_t(entries[at]));
  }
}

void description(IngameMenu& m, int32_t list) {
  const int32_t e = ingame_entry(m, list);
  if (e == 0 || !(m.page & 0x60)) return;
  const int32_t n = menu_draw_world().item_info_word(e);
  const uint8_t lang = g_System.language_code;
  if (european(lang))
    moji_print(g_TextSystem, 331, 253, 0, 128, 18, 20, "%s",
               text(moji_get_message_bank2(3, uint32_t(n))));
  else
    moji_print(g_TextSystem, 331, 253, 0, 128, lang == 9 || lang == 10 ? 15 : 18, 20, "%s",
               text(moji_get_message(0, uint32_t(n))));
}

void equipment_texts(IngameMenu& m, uint8_t alpha) {
  const IngameMenuWorld& w = ingame_menu_world();
  if (m.right_list) {
    visible(m, kListEquipment,
            [&](Row r, int32_t k) { name(r, equipment_colour(m, k), k, alpha); });
    return description(m, kListEquipment);
  }
  visible(m, kListWeapons, [&](Row r, int32_t k) {
    name(r, weapon_colour(m, k), ingame_weapon_shown(m, k), alpha);
    weapon_columns(m, r, k, alpha);
  });
  const int32_t e = ingame_entry(m, kListWeapons);
  if (upgradeable_weapon(e) && (m.page & 0x60)) hud_weapon_preview(w.item_equip_id(e));
  description(m, kListWeapons);
}

void use_item_texts(IngameMenu& m, uint8_t alpha) {
  const IngameMenuWorld& w = ingame_menu_world();
  visible(m, kListUseItems, [&](Row r, int32_t k) {
    name(r, 0, k, alpha);
    count(r, w.item_get(k, m.character), alpha);
  });
  const int32_t e = ingame_entry(m, kListUseItems);
  if (e == kPointsA || e == kPointsB) {
    // The amount lives in the inventory in place of the counts of kinds 372 and 373.
    const uint32_t amount = w.entry_count_word(e == kPointsA ? 372 : 373);
    moji_print(g_TextSystem, 340, 223, 0, alpha, 16, 20, "%8d%s", int32_t(amount), "");
  }
  description(m, kListUseItems);
}

void mode_item_texts(IngameMenu& m, uint8_t alpha) {
  const IngameMenuWorld& w = ingame_menu_world();
  const int32_t shift = european(g_System.language_code) ? 8 : 0;
  visible(m, kListModeItems, [&](Row r, int32_t k) {
    moji_print(g_TextSystem, r.x, r.y, k == m.mode_item ? 3 : 0, alpha, name_width(), 20, "%s",
               text(moji_get_message_bank2(0, uint32_t(w.item_name_text_id(k) + shift))));
    count(r, w.item_get(k, 0), alpha);
  });
  menu_mode_gauges_set();
  const Row power{kPowerX, kPowerY};
  name(power, 0, kPowerItem, alpha);
  count(power, w.item_get(kPowerItem, m.character), alpha);
  description(m, kListModeItems);
}

void document_texts(IngameMenu& m, uint8_t alpha) {
  const int32_t list = m.document_side ? kListNotes : kListDocuments;
  visible(m, list, [&](Row r, int32_t k) { name(r, doc_unread_test(k) ? 7 : 0, k, alpha); });
  description(m, list);
}

}  // namespace

void menu_list_texts() {
  IngameMenu& m = g_IngameMenu;
  const uint8_t alpha = menu_opening_alpha(m.counter);
  switch (m.preview) {
    case 0:
      return equipment_texts(m, alpha);
    case 1:
      return use_item_texts(m, alpha);
    case 2:
      return mode_item_texts(m, alpha);
    case 3:
      return document_texts(m, alpha);
    case 4:
      visible(m, kListMaps, [&](Row r, int32_t k) { name(r, 0, k, alpha); });
      return description(m, kListMaps);
    case 5:
      if (m.sub_step >= 2)
        moji_print_centred(g_TextSystem, 255, g_IngameMenuLayout.doc_frame[0].y + 4, 0, 128,
                           name_width(), 20, "%s", item_name(m.item));
      return;
    default:
      return;
  }
}
