// The in-game menu's seven item lists, the upgrade substitution and the small queries the pages
// ask of the inventory and the player.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/menu/ingame_menu.h"
#include "game/sound/sound_manager.h"

namespace {

// Turns the inventory into the fixed-capacity arrays of item kinds that the menu pages browse,
// each paired with a cursor. Every inventory question goes through the callbacks in g_world, so
// ingame_menu_world_install has to run before the rest. A list number picks the array, the shape
// and the kind ranges together; holds filters each kind and the append step stores the survivors.
// The upgrade levels are read into the menu record separately and later decide which substitute
// kind stands in for an upgradeable entry. The unread marks live outside the menu, in the sound
// manager's flag block.
constexpr uint32_t kHolderBits = 0x000f;
constexpr uint32_t kShared = 0x2000;
constexpr uint32_t kEquipment = 0x1000;
// Kind 383 lies inside the first use-items range (352-383), so it needs its own exclusion. It is
// the item the power-up page spends.
constexpr int32_t kNeverListed = 383;

struct ListShape {
  int32_t capacity;
  int32_t rows;
};
constexpr ListShape kShapes[kIngameListCount] = {
    {kWeaponsCapacity, 8},   {kEquipmentCapacity, 8}, {kUseItemsCapacity, 9},
    {kModeItemsCapacity, 8}, {kDocumentsCapacity, 8}, {kNotesCapacity, 8},
    {kMapsCapacity, 9},
};

// A list's kind ranges (end exclusive; a second range of 0 is none) and whether it is shared.
struct ListRanges {
  int32_t first, end, second_first, second_end;
  bool shared;
  bool equipment;
};
// Weapons and equipment both scan 240-303; the equipment flag alone decides which of the two lists
// a kind in that range lands in.
constexpr ListRanges kRanges[kIngameListCount] = {
    {240, 304, 304, 352, false, false},  // weapons
    {240, 304, 0, 0, false, true},       // equipment
    {352, 384, 384, 512, false, false},  // use items
    {1, 48, 0, 0, true, false},          // mode items
    {112, 176, 0, 0, true, false},       // documents
    {48, 112, 0, 0, false, false},       // notes
    {176, 240, 0, 0, false, false},      // maps
};

// Doubles as a filter: a collected mode item that is not named here is dropped from the finished
// list.
constexpr uint8_t kModeOrder[kModeItemKinds] = {2, 3, 5, 4, 6, 1, 7, 8};

// Per character 0-1, per upgradeable kind, the kinds shown for levels 0-2.
struct UpgradeRow {
  uint16_t kind;
  uint16_t shown[3];
};
// Row order matters, because ingame_menu_upgrade_levels picks the source of a level by index: rows
// 0-2 use a weapon record, row 3 one byte of the character record and row 4 another.
constexpr UpgradeRow kUpgrades[2][kUpgradeSlots] = {
    {{241, {448, 449, 450}},
     {242, {451, 452, 453}},
     {243, {454, 455, 456}},
     {308, {460, 461, 462}},
     {304, {457, 458, 459}}},
    {{258, {464, 465, 466}},
     {259, {467, 468, 469}},
     {260, {470, 471, 472}},
     {316, {476, 477, 478}},
     {312, {473, 474, 475}}},
};
constexpr int32_t kUpgradeWeapons = 3;  // the first three are weapons with a weapon record
constexpr uint32_t kWeaponLevelByte = 6;
constexpr uint32_t kRecordAbility4Byte = 30, kRecordAbility3Byte = 27;
// Lies above the highest real level, 2, so ingame_weapon_shown falls back to the plain entry.
constexpr uint8_t kNotHeld = 255;

IngameMenuWorld g_world;

// The equipment bit must agree in both directions, so a mask without it rejects equipment kinds. A
// shared mask then reads the count from slot 0; otherwise the lowest holder bit chooses the slot,
// for example 0x4 reads character 2. A mask with neither holder nor shared bit matches nothing.
bool holds(uint32_t mask, int32_t kind) {
  const IngameMenuWorld& w = g_world;
  const uint32_t flags = uint32_t(w.item_flags(kind));
  if ((flags & kEquipment) != (mask & kEquipment)) return false;
  if (mask & kShared) return (flags & kShared) && w.item_get(kind, 0) != 0;
  const uint32_t holder = mask & kHolderBits;
  if (!(flags & holder)) return false;
  int32_t character = 0;
  while (character < 3 && !(holder & (1u << character))) ++character;
  return w.item_get(kind, character) != 0;
}

// Character 2 gives 0x0004 for a personal list and 0x1004 for its equipment list; a shared list
// ignores the character.
uint32_t holder_mask(const IngameMenu& m, const ListRanges& r) {
  const uint32_t base = r.shared ? kShared : (1u << m.character);
  return base | (r.equipment ? kEquipment : 0);
}

// The unread marks: three words behind the music flag block's per-area bytes and its unused
// word. Word 1 holds kinds 48-79, word 2 kinds 80-111 and 112-143, word 3 kinds 144-175.
constexpr uint32_t kUnreadWords = kBgmAreaRows + 4;
// The word index written here counts from 0: kind 150 gives word 2, bit 6. On false both outputs
// are left unset, so callers must test the result before using them.
bool unread_bit(int32_t kind, uint32_t* word, uint32_t* bit) {
  if (kind >= 48 && kind < 80) {
    *word = 0, *bit = uint32_t(kind - 48);
  } else if (kind >= 80 && kind < 112) {
    *word = 1, *bit = uint32_t(kind - 80);
  } else if (kind >= 112 && kind < 144) {
    *word = 1, *bit = uint32_t(kind - 112);
  } else if (kind >= 144 && kind < 176) {
    *word = 2, *bit = uint32_t(kind - 144);
  } else {
    return false;
  }
  return true;
}
uint8_t* unread_word(uint32_t word) {
  static_assert(kUnreadWords + 12 <= kBgmFlagBlockBytes);
  return sound_manager().flag_block + kUnreadWords + 4 * word;
}

}  // namespace

void ingame_menu_world_install(const IngameMenuWorld& world) { g_world = world; }
const IngameMenuWorld& ingame_menu_world() { return g_world; }

// Maps the append step's -1 to 0, so the result can be used directly as a count.
int32_t item_list_collect(uint32_t mask, int32_t capacity, int32_t first, int32_t end,
                          uint16_t* out) {
  const int32_t n = item_list_append(mask, capacity, first, end, out, 0);
  return n < 0 ? 0 : n;
}

// Returns the new total, not the number added: starting at 3 and finding two kinds gives 5. When
// nothing was added, through no match or a full list, the result is -1 and the caller must keep
// its old count.
int32_t item_list_append(uint32_t mask, int32_t capacity, int32_t first, int32_t end, uint16_t* out,
                         int32_t count) {
  const int32_t start = count;
  // Kinds are scanned upwards and the scan stops at capacity, so the highest kinds are the ones
  // left out. The test uses the raw kind, while the stored value is what entry_kind returns for
  // it.
  for (int32_t kind = first; kind < end && count < capacity; ++kind)
    if (kind != kNeverListed && holds(mask, kind)) out[count++] = g_world.entry_kind(kind);
  return count == start ? -1 : count;
}

// Puts the selection on the bottom row once it lies past the first screen: index 10 with 8 rows
// gives first 3 and row 7.
void list_scroll_to(ListCursor* cursor, int32_t rows) {
  if (cursor->index < rows) {
    cursor->first = 0;
    cursor->row = cursor->index;
  } else {
    cursor->first = int8_t(cursor->index + 1 - rows);
    cursor->row = int8_t(cursor->index - cursor->first);
  }
}

// The order here must match kShapes and kRanges, which are indexed by the same list number.
uint16_t* ingame_list(IngameMenu& m, int32_t list) {
  uint16_t* const lists[kIngameListCount] = {
      m.weapons, m.equipment_list, m.use_items, m.mode_items, m.documents, m.notes, m.maps};
  return lists[list];
}
int32_t ingame_list_rows(int32_t list) { return kShapes[list].rows; }
ListCursor& ingame_cursor(IngameMenu& m, int32_t list) { return m.cursors[list][0]; }

// Gives 0 for no entry. An empty list that was built has count 1 and a zeroed first slot, so it
// also yields 0 and callers need a single test.
int32_t ingame_entry(IngameMenu& m, int32_t list) {
  const ListCursor& c = ingame_cursor(m, list);
  if (c.index < 0 || c.index >= c.count || c.index >= kShapes[list].capacity) return 0;
  return ingame_list(m, list)[c.index];
}

void ingame_menu_build_list(IngameMenu& m, int32_t list) {
  const ListRanges& r = kRanges[list];
  uint16_t* out = ingame_list(m, list);
  const int32_t capacity = kShapes[list].capacity;
  // Clears the whole array, because the slot counted for an empty list must read 0 and a shorter
  // rebuild must not leave old entries behind.
  std::fill(out, out + capacity, uint16_t(0));
  const uint32_t mask = holder_mask(m, r);
  int32_t n = item_list_collect(mask, capacity, r.first, r.end, out);
  if (r.second_end != 0) {
    const int32_t more = item_list_append(mask, capacity, r.second_first, r.second_end, out, n);
    if (more >= 0) n = more;
  }
  // Reorders the ascending scan by kModeOrder through a copy: held kinds 1, 2, 5 become 2, 5, 1.
  if (list == kListModeItems) {
    uint16_t held[kModeItemsCapacity];
    std::copy(out, out + capacity, held);
    std::fill(out, out + capacity, uint16_t(0));
    int32_t packed = 0;
    for (uint8_t kind : kModeOrder)
      if (std::find(held, held + n, kind) != held + n) out[packed++] = kind;
    n = packed;
  }
  // At least 1, so the cursor still has a row to stand on when nothing is held.
  ingame_cursor(m, list).count = int8_t(std::max(n, 1));
}

// Depends on m.character being set. Characters above 1 have no upgrade rows and keep every slot at
// kNotHeld.
void ingame_menu_upgrade_levels(IngameMenu& m) {
  std::fill(std::begin(m.upgrade_levels), std::end(m.upgrade_levels), kNotHeld);
  if (m.character > 1) return;
  const uint32_t mask = 1u << m.character;
  const uint8_t* record = g_world.character_record(m.character);
  for (int32_t i = 0; i < kUpgradeSlots; ++i) {
    const int32_t kind = kUpgrades[m.character][i].kind;
    // holds wants an exact match on the equipment bit, so both forms are tried and a kind is found
    // whichever way it is flagged.
    if (!holds(mask, kind) && !holds(mask | kEquipment, kind)) continue;
    if (i < kUpgradeWeapons) {
      const uint8_t* w = g_world.weapon_info(m.character, g_world.item_equip_id(kind));
      m.upgrade_levels[i] = w ? w[kWeaponLevelByte] : kNotHeld;
    } else if (record) {
      // The row 3 byte counts from 1, so 1 becomes level 0; a byte of 0 wraps to 255 and reads as
      // not held.
      m.upgrade_levels[i] = i == kUpgradeWeapons ? uint8_t(record[kRecordAbility4Byte] - 1)
                                                 : record[kRecordAbility3Byte];
    }
  }
}

// Takes the character from the global record, not from an argument, so the slot is meaningful for
// g_IngameMenu's character.
int32_t upgrade_slot_of_kind(int32_t kind) {
  const uint8_t character = g_IngameMenu.character;
  if (character > 1) return -1;
  for (int32_t i = 0; i < kUpgradeSlots; ++i)
    if (kUpgrades[character][i].kind == kind) return i;
  return -1;
}

// For character 0, entry 242 at level 1 shows kind 452. Kinds without an upgrade row come back
// unchanged.
int32_t ingame_weapon_shown(const IngameMenu& m, int32_t entry) {
  const int32_t slot = upgrade_slot_of_kind(entry);
  if (slot < 0) return entry;
  // The level comes from saved records: a damaged or unset one shows the entry itself.
  const uint8_t level = m.upgrade_levels[slot];
  if (level > 2) return entry;
  return kUpgrades[m.character][slot].shown[level];
}

// Moves the index to the first entry with this equip id and leaves it alone when there is none.
// The scroll position is not touched, and zero entries are skipped before the lookup.
bool ingame_place_on_equip_id(IngameMenu& m, int32_t list, int32_t id) {
  ListCursor& c = ingame_cursor(m, list);
  const uint16_t* entries = ingame_list(m, list);
  for (int32_t i = 0; i < c.count; ++i) {
    if (entries[i] != 0 && g_world.item_equip_id(entries[i]) == id) {
      c.index = int8_t(i);
      return true;
    }
  }
  return false;
}

// Needs the character, weapon and equipment already in the record, as ingame_menu_reset arranges.
void ingame_menu_build_lists() {
  IngameMenu& m = g_IngameMenu;
  std::memset(m.cursors, 0, sizeof m.cursors);
  // A list the player type does not have stays empty (count 0).
  for (int32_t list = 0; list < kIngameListCount; ++list) {
    uint16_t* out = ingame_list(m, list);
    std::fill(out, out + kShapes[list].capacity, uint16_t(0));
  }
  const int32_t type = g_world.player_type();
  for (int32_t list = 0; list < kIngameListCount; ++list) {
    if (list == kListEquipment && type >= 1 && type <= 3) continue;
    if (list == kListNotes && (type == 2 || type == 3)) continue;
    ingame_menu_build_list(m, list);
  }
  // Copied before the placing below, so the second cursor of each pair starts at the top while the
  // first moves to what is in use.
  for (auto& pair : m.cursors) pair[1] = pair[0];
  ingame_place_on_equip_id(m, kListWeapons, m.weapon);
  ingame_place_on_equip_id(m, kListEquipment, m.equipment);
  list_scroll_to(&ingame_cursor(m, kListWeapons), ingame_list_rows(kListWeapons));
}

// Kind 360 counts as useless only when both health and gauges are full; kinds outside 352-360
// report 0.
int32_t item_no_effect(int32_t kind) {
  const IngameMenuWorld& w = g_world;
  const bool hp_full = w.hp() == w.hp_max();
  const bool gauges_full = w.weapon_gauge_need() == 0;
  if (kind >= 352 && kind <= 356) return hp_full;
  if (kind >= 357 && kind <= 359) return gauges_full;
  if (kind == 360) return hp_full && gauges_full;
  return 0;
}

void pl_mode_byte_set(uint8_t value) { g_world.mode_byte_set(value); }

// Bits run from the top of the word: kind 48 tests 0x80000000 and kind 50 tests 0x20000000.
int32_t doc_unread_test(int32_t kind) {
  uint32_t word, bit;
  if (!unread_bit(kind, &word, &bit)) return 0;
  uint32_t v;
  std::memcpy(&v, unread_word(word), 4);
  return (v & (0x80000000u >> bit)) != 0;
}

// The result is 0 whether or not a mark was cleared, so it carries no information.
int32_t doc_unread_clear(int32_t kind) {
  uint32_t word, bit;
  if (!unread_bit(kind, &word, &bit)) return 0;
  uint32_t v;
  std::memcpy(&v, unread_word(word), 4);
  v &= ~(0x80000000u >> bit);
  std::memcpy(unread_word(word), &v, 4);
  return 0;
}
