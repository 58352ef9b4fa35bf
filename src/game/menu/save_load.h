#pragma once
// The save/load layer's record: its image of the save file's profile header, the save counter,
// the loaded save block and the blocks copied whole into and out of the save file. It is stored
// as it lies, so its layout is fixed.
#include <cstdint>

inline constexpr uint32_t kEverSetWords = 128;  // 4096 flags, laid out as the game flags
inline constexpr uint32_t kUnlockBytes = 4;
inline constexpr uint32_t kCharacterRecordBytes = 936;
inline constexpr uint32_t kCharacterRecords = 4;
inline constexpr uint32_t kWeaponInfoBytes = 80;
inline constexpr uint32_t kWeaponInfoRecords = 24;
inline constexpr uint32_t kSharedBlockBytes = 112;
inline constexpr uint32_t kItemEntryBytes = 8;
inline constexpr uint32_t kItemEntries = 512;
inline constexpr uint32_t kPlayerSettingsBytes = 112;

// Where a loaded game goes on and with what.
struct SaveBlock {
  uint16_t area = 0;  // AreaCode
  uint8_t door = 0;
  uint8_t enemy_set = 0;
  uint8_t character = 0;
  uint8_t difficulty = 0;
  uint16_t spare = 0;
  uint32_t options = 0;
  uint32_t play_time = 0;
  uint8_t player_settings[kPlayerSettingsBytes] = {};
};
static_assert(sizeof(SaveBlock) == 128);

struct SaveLoadRecord {
  // The profile header's image.
  uint32_t ever_set[kEverSetWords] = {};  // every game flag ever set in any game
  uint8_t unlock[kUnlockBytes] = {};
  uint32_t save_counter = 0;
  SaveBlock loaded;
  // Copied verbatim from and to the character records, the weapon records and their shared
  // block, and the inventory's item entries.
  uint8_t character_records[kCharacterRecords * kCharacterRecordBytes] = {};
  uint8_t weapon_records[kWeaponInfoRecords * kWeaponInfoBytes] = {};
  uint8_t shared_block[kSharedBlockBytes] = {};
  uint8_t items[kItemEntries * kItemEntryBytes] = {};
};
static_assert(sizeof(SaveLoadRecord::ever_set) == 512);
static_assert(sizeof(SaveLoadRecord::items) == 4096);
static_assert(sizeof(SaveLoadRecord) == 512 + 4 + 4 + 128 + 3744 + 1920 + 112 + 4096);
extern SaveLoadRecord g_SaveLoad;
