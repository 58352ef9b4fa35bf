/*
 * Keeps the character and weapon records in console memory and fills them with a new game's values
 * from two constant tables. The lookups and both resets reach the records through pl_record_set,
 * which carves them again once the static region's generation has moved on, so a reference or
 * pointer taken earlier must not be kept across that. Lookups go from a character type or weapon
 * kind to a record and answer null when there is none. The play mode comes through the installed
 * link, so the link has to be in place before pl_records_init for the mode 1 upgrades to apply.
 */
#include "game/player/character_records.h"

#include <cstring>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/player/character_records_detail.h"
#include "game/player/player_flow.h"

namespace {

CharacterRecordSet* g_set = nullptr;
uint32_t g_generation = 0;
CharacterGameLink g_link;

constexpr uint8_t kNoKind = 0xff;  // records 21-23 stand for no weapon kind

struct WeaponRow {
  uint8_t kind;
  uint32_t flags;
  uint8_t level, type, charge_max, owner;
};
// One row per weapon record, in the records' order.
constexpr WeaponRow kWeaponRows[kWeaponRecordCount] = {
    {0, 0x82020, 0, 0, 0, 0},   {13, 0x10122, 2, 1, 0, 0}, {14, 0x10122, 2, 2, 0, 0},
    {15, 0x10122, 2, 3, 0, 0},  {1, 0x2102, 0, 4, 1, 0},   {2, 0x2102, 0, 6, 1, 0},
    {3, 0xe102, 0, 5, 1, 0},    {4, 0xa4022, 0, 10, 3, 0}, {57, 0xa2002, 0, 12, 3, 4},
    {58, 0xa2002, 0, 13, 3, 4}, {23, 0xc0020, 0, 0, 0, 1}, {16, 0x80004, 0, 0, 1, 1},
    {17, 0xe, 0, 7, 1, 1},      {21, 0xe, 0, 8, 1, 1},     {18, 0xc006, 0, 9, 1, 1},
    {27, 0xa4006, 0, 11, 3, 1}, {32, 0x80020, 0, 0, 0, 2}, {38, 0x80020, 0, 0, 0, 2},
    {40, 0x80020, 0, 0, 0, 3},  {35, 0x80020, 0, 0, 0, 2}, {36, 0x80020, 0, 0, 0, 2},
    {kNoKind, 0, 0, 0, 0, 0},   {kNoKind, 0, 0, 0, 0, 0},  {kNoKind, 0, 0, 0, 0, 0},
};

struct CharacterStart {
  uint8_t weapon_kind, weapon_level, charge_rank, equip_slot;
  int32_t hp;
};
// Each start weapon belongs to its own character in kWeaponRows, and the start level equals that
// row's level: character 0 starts with kind 13 at level 2.
constexpr CharacterStart kCharacterStarts[kCharacterRecordCount] = {
    {13, 2, 1, 0, 1280}, {23, 0, 0, 255, 1280}, {38, 0, 0, 16, 1280}, {40, 0, 0, 255, 1600}};
constexpr int16_t kStartGauge = 1280;

// Play mode 1 starts with every weapon of characters 0 and 1 at their best.
constexpr uint8_t kMode1Weapons[2][3] = {{1, 2, 3}, {17, 21, 18}};

// Returns the row number, which is also the index into the weapon records: kind 57 gives 8. Kinds
// from 255 up are refused first, so the filler rows can't match.
int32_t record_index_of_kind(int32_t kind) {
  if (kind < 0 || kind >= kNoKind) return -1;
  for (uint32_t i = 0; i < kWeaponRecordCount; ++i)
    if (kWeaponRows[i].kind == kind) return int32_t(i);
  return -1;
}

}  // namespace

CharacterRecordSet& pl_record_set() {
  // A changed generation means the old pointer leads into a region that has been emptied, so a
  // non-null g_set alone is not enough.
  if (!g_set || g_generation != emu::console_static_generation()) {
    g_set = emu::console_static<CharacterRecordSet>(1);
    g_generation = emu::console_static_generation();
    if (!g_set) {
      // The static region is full: the records live on, out of reach of 32-bit words.
      DbgReportOnce("character_records", __LINE__);
      static CharacterRecordSet fallback;
      fallback = CharacterRecordSet{};
      g_set = &fallback;
    }
  }
  return *g_set;
}

void pl_records_link_install(const CharacterGameLink& link) { g_link = link; }
uint32_t pl_link_play_mode() { return g_link.play_mode ? g_link.play_mode() : 0; }
uint32_t pl_link_play_time() { return g_link.play_time ? g_link.play_time() : 0; }
int32_t pl_link_load_item_file(int32_t item) {
  return g_link.load_item_file ? g_link.load_item_file(item) : 0;
}

// Type 4 comes back as record 0, so writing through either type changes both.
CharacterRecord* pl_char_record(int32_t type) {
  if (type < 0 || type > 4) return nullptr;
  return &pl_record_set().characters[pl_record_type(type)];
}

// The owner is compared with the unmapped type: kind 57 is found for type 4 but not for type 0,
// although both play on character record 0.
WeaponInfo* pl_weapon_info(int32_t type, int32_t weapon_kind) {
  const int32_t i = record_index_of_kind(weapon_kind);
  if (i < 0) return nullptr;
  WeaponInfo* w = &pl_record_set().weapons[i];
  return w->owner == type ? w : nullptr;
}

void pl_records_init(GameObject* player) {
  CharacterRecordSet& set = pl_record_set();
  for (uint32_t i = 0; i < kCharacterRecordCount; ++i) {
    CharacterRecord& r = set.characters[i];
    std::memset(&r, 0, sizeof r);
    const CharacterStart& s = kCharacterStarts[i];
    r.hp_max = s.hp;
    r.hp = s.hp;
    r.gauge_max = kStartGauge;
    r.weapon_kind = s.weapon_kind;
    r.weapon_level = s.weapon_level;
    r.charge_rank = s.charge_rank;
    r.equip_slot = s.equip_slot;
  }
  for (uint32_t i = 0; i < kWeaponRecordCount; ++i) {
    WeaponInfo& w = set.weapons[i];
    std::memset(&w, 0, sizeof w);
    const WeaponRow& row = kWeaponRows[i];
    w.flags = row.flags | kWeaponFresh;
    w.level = row.level;
    w.type = row.type;
    w.charge_max = row.charge_max;
    w.owner = row.owner;
    // Row 0's flags 0x82020 contain 0x80000, so its gauge starts at 0; row 1's 0x10122 do not, so
    // it starts at 1280.
    w.gauge = (row.flags & kWeaponNoGauge) ? 0 : kStartGauge;
  }
  std::memset(set.shared, 0, sizeof set.shared);
  if (player) std::memcpy(pl_block_of(player)->shared, set.shared, sizeof set.shared);

  // Runs after the tables are copied, since it overrides them: kind 1 goes from level 0 and charge
  // limit 1 to 2 and 3.
  if (pl_link_play_mode() == 1) {
    set.characters[0].variant = 2;
    set.characters[0].charge_rank = 3;
    set.characters[1].variant = 2;
    for (int32_t type = 0; type < 2; ++type) {
      for (uint8_t kind : kMode1Weapons[type]) {
        // Not checked for null, so a kind added to kMode1Weapons must have a row owned by that
        // same type.
        WeaponInfo* w = pl_weapon_info(type, kind);
        w->level = 2;
        w->charge_max = 3;
      }
    }
  }
}

// Changes the record only; a player already loaded from it keeps its block's values.
void pl_globals_reset() {
  CharacterRecord& r = pl_record_set().characters[1];
  r.weapon_kind = 16;
  r.weapon_level = 0;
  r.charge_rank = 1;
}
