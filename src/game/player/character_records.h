#pragma once
// The characters' progress for the whole game: four character records (record 0 serves character
// types 0 and 4), 24 weapon records and the shared block behind them. They lie in console memory
// as one block, in the order the save block copies them byte for byte, so their layouts are
// fixed. While a character is played its values live in the player's character block; the
// operations here move them between the two and keep the block's counters within their caps.
#include <cstddef>
#include <cstdint>

#include "game/object/game_object.h"
#include "game/player/character_block.h"

inline constexpr uint32_t kCharacterRecordCount = 4;
inline constexpr uint32_t kWeaponRecordCount = 24;

// 936 bytes.
struct CharacterRecord {
  uint32_t reserved_word;  // copied with the record
  uint32_t defeated;       // at most 999999
  uint32_t points_earned;  // at most 9999999
  uint32_t point_balance;  // 0-99999
  int32_t hp_max;
  int32_t hp;
  int16_t gauge_max;
  uint8_t stock;  // 0-5
  uint8_t variant;
  uint8_t weapon_kind;
  uint8_t weapon_level;
  uint8_t charge_rank;  // 0-3
  uint8_t equip_slot;   // 255 = none
  uint32_t cleared[2];
  float position[3];
  int16_t yaw;    // 12-bit angle
  uint16_t area;  // AreaCode of the area where the state was saved
  uint32_t frames_played;
  uint32_t special_defeats;  // at most 999999
  uint32_t pickup_tally;     // at most 999999
  uint32_t damage_taken;     // at most 999999999
  uint8_t unused[864];
};
static_assert(sizeof(CharacterRecord) == 936);
static_assert(offsetof(CharacterRecord, gauge_max) == 24);
static_assert(offsetof(CharacterRecord, cleared) == 32);
static_assert(offsetof(CharacterRecord, yaw) == 52);
static_assert(offsetof(CharacterRecord, frames_played) == 56);
static_assert(offsetof(CharacterRecord, unused) == 72);

// Weapon flags.
inline constexpr uint32_t kWeaponFresh = 0x1;  // selecting fills the current gauge
inline constexpr uint32_t kWeaponUsesGauge = 0x2;
inline constexpr uint32_t kWeaponChain = 0x4;
inline constexpr uint32_t kWeaponChainMode = 0x8;
inline constexpr uint32_t kWeaponFlatCost = 0x20;  // costs ignore the charge level
inline constexpr uint32_t kWeaponPutAway = 0x1000;
inline constexpr uint32_t kWeaponFixedNeed = 0x10000;  // need 640; selection keeps the gauge
inline constexpr uint32_t kWeaponFree = 0x20000;
inline constexpr uint32_t kWeaponNoGauge = 0x80000;

// 80 bytes.
struct WeaponInfo {
  uint32_t flags;
  int16_t gauge;
  uint8_t level;       // 0-2
  uint8_t type;        // weapon type
  uint8_t charge_max;  // highest charge level, 0-3
  uint8_t owner;       // owning character type
  uint8_t cleared[2];
  uint32_t cleared_word;
  uint8_t unused[64];
};
static_assert(sizeof(WeaponInfo) == 80);

// The block the save copies whole: 3744 + 1920 + 112 bytes.
struct CharacterRecordSet {
  CharacterRecord characters[kCharacterRecordCount];
  WeaponInfo weapons[kWeaponRecordCount];
  uint8_t shared[kCharacterSharedBlockBytes];
};
static_assert(sizeof(CharacterRecordSet) == 3744 + 1920 + 112);

// The records, carved in console memory on first use and again after the static region was
// emptied (all zero until pl_records_init).
CharacterRecordSet& pl_record_set();

// The game record's values the records read. The game layer above installs them; a null entry
// reads as play mode 0, play time 0 and no file load.
struct CharacterGameLink {
  uint32_t (*play_mode)() = nullptr;
  uint32_t (*play_time)() = nullptr;
  int32_t (*load_item_file)(int32_t item) = nullptr;  // res_load_sync_index
};
void pl_records_link_install(const CharacterGameLink& link);

// The player's character block behind its actor layout (the player and companions only).
inline CharacterBlock* pl_block_of(GameObject* character) {
  return reinterpret_cast<CharacterBlock*>(static_cast<CharacterObject*>(character)->character);
}
static_assert(sizeof(CharacterBlock) <= kCharacterBlockBytes);

// Records. pl_records_init, pl_globals_reset and pl_state_save are in player_flow.h.
CharacterRecord* pl_char_record(int32_t type);                  // null for types above 4
WeaponInfo* pl_weapon_info(int32_t type, int32_t weapon_kind);  // null unless owned by type
// Loads character type t into the player; 0 for a type without record.
int32_t pl_record_of_type(GameObject* player, int32_t type);

// Weapons.
int32_t pl_weapon_select(GameObject* player, int32_t weapon_kind);
int32_t pl_weapon_store(GameObject* player, int32_t weapon_kind);
// Level 16 takes the level of the character's record for the weapon.
bool pl_weapon_set_pending(GameObject* player, int32_t type, int32_t weapon_kind, int32_t level);
bool pl_weapon_set_pending_level(GameObject* player, int32_t type, int32_t charge_rank);
bool pl_pending_weapon_commit(GameObject* player);

// Hit points and caps.
int32_t pl_add_hp(GameObject* player, int32_t amount, bool guarded);
int32_t pl_take_damage(GameObject* player, int32_t amount, uint32_t flags, int32_t extra);
void pl_refill(GameObject* player);
void pl_max_hp_add(GameObject* player, int32_t amount);
bool pl_max_hp_full(GameObject* player);
void pl_gauge_max_add(GameObject* player, int32_t amount);
bool pl_gauge_max_full(GameObject* player);

// The weapon gauge.
int32_t pl_add_weapon_gauge(GameObject* player, int32_t amount);
void pl_gauge_drain(GameObject* player);
int32_t pl_weapon_gauge_need(GameObject* player);
int32_t pl_cost_scale(GameObject* player, int32_t amount);
int32_t pl_gauge_need_of(GameObject* player, uint32_t weapon_flags, int32_t level, int32_t charge);
int32_t pl_gauge_threshold(GameObject* player, int32_t level, int32_t charge);
int32_t pl_gauge_cost(int32_t level, int32_t charge);
int32_t pl_gauge_threshold_raw(int32_t level, int32_t charge);
bool pl_weapon_usable(GameObject* player, int32_t amount);
// Whether the weapon's gauge covers its need; the HUD asks it of the game's player record.
int32_t pl_weapon_level_query(GameObject* player, int32_t weapon_kind);

// Points, tallies and stock (pl_add_stock is in player_flow.h).
int32_t pl_add_points(GameObject* player, int32_t amount);
void pl_count_kill(GameObject* player, bool special);
void pl_tally_add(GameObject* player, int32_t amount);

// The charge timer.
void pl_charge_reset(GameObject* player);
int32_t pl_charge_add(GameObject* player, int32_t amount);
int32_t pl_charge_level(GameObject* player);

// The equipment slot (pl_equip_refresh and pl_equip_select are in player_flow.h).
uint16_t pl_equip_item_id(GameObject* player);  // 0xffff without item
uint8_t pl_equip_slot_of_item(int32_t item);    // 255 for items of no slot
void pl_equip_add(GameObject* player, int32_t delta);
