#pragma once
// The save file "SAVE" (134704 bytes, little-endian): a 592-byte profile header, ten 13360-byte
// game slots and a 512-byte slot directory, each part ending with a byte sum and a word XOR of
// the bytes before them.
#include <cstddef>
#include <cstdint>

#include "game/menu/menu_services.h"

inline constexpr uint32_t kSaveSlots = 10;
inline constexpr uint32_t kRankEntries = 5;
inline constexpr uint32_t kEverSetWords = 128;  // 4096 flags, laid out as the game flags

// The unlock word and the ranking table as one 11-word record (44 bytes): the save_rank_merge
// operand, and the game settings' results words read the same way.
struct RankRecord {
  uint32_t word;
  int32_t scores[kRankEntries];  // best first
  int32_t values[kRankEntries];  // the value paired with each score
};
static_assert(sizeof(RankRecord) == 44);

// Profile bytes at 0x240.
inline constexpr uint32_t kProfileBonus0 = 0, kProfileOwnDirectory = 1, kProfileTitleA = 2,
                          kProfileTitleB = 3;

// 592 bytes.
struct SaveHeader {
  uint32_t ever_set[kEverSetWords];  // every game flag ever set
  OptionSettings options;
  RankRecord rank;  // unlock word 0 and the ranking table
  uint32_t unlock1;
  uint8_t unlock[4];   // bonus byte 0, own-directory flag, the two other titles' bonus bits
  uint8_t saved_game;  // nonzero once any slot has been used
  uint8_t unused;
  uint16_t unlock2_low;
  uint32_t byte_sum;
  uint32_t word_xor;
};
static_assert(sizeof(SaveHeader) == 592);
static_assert(offsetof(SaveHeader, options) == 0x200);
static_assert(offsetof(SaveHeader, rank) == 0x210);
static_assert(offsetof(SaveHeader, rank) + offsetof(RankRecord, values) == 0x228);
static_assert(offsetof(SaveHeader, unlock1) == 0x23C);
static_assert(offsetof(SaveHeader, unlock) == 0x240);
static_assert(offsetof(SaveHeader, saved_game) == 0x244);
static_assert(offsetof(SaveHeader, unlock2_low) == 0x246);
static_assert(offsetof(SaveHeader, byte_sum) == 0x248);

inline constexpr uint32_t kSaveRecordBytes = 4 * 936;
inline constexpr uint32_t kSaveWeaponBytes = 24 * 80;
inline constexpr uint32_t kSaveAreaMaskWords = 640;
inline constexpr uint32_t kSaveItemBytes = 4096;
inline constexpr uint32_t kSaveMusicBytes = 288;
inline constexpr uint32_t kSaveSharedBytes = 112;
inline constexpr uint32_t kSaveVisitedWords = 9;

// 13360 bytes: one game.
struct SaveBlock {
  uint8_t records[kSaveRecordBytes];  // the four character records
  uint8_t weapons[kSaveWeaponBytes];  // the 24 weapon records
  uint32_t game_flags[kEverSetWords];
  uint32_t area_masks[kSaveAreaMaskWords];
  uint8_t items[kSaveItemBytes];
  uint8_t music[kSaveMusicBytes];  // the per-area music flags
  uint16_t area;
  uint8_t door;
  uint8_t enemy_set;
  uint8_t event;
  uint8_t unused0[7];
  uint32_t stock;
  float position[3];
  uint16_t angle;
  uint8_t character;  // 0-3
  uint8_t unused1;
  uint32_t room_mask;
  uint8_t unused2[12];
  uint32_t play_time;
  uint32_t counter;
  uint8_t difficulty;  // 0-3
  uint8_t hp_band;
  uint16_t save_count;
  int32_t challenge;
  uint8_t costumes[3];
  uint8_t unused3;
  uint32_t special_start;
  uint32_t visited[kSaveVisitedWords];
  uint8_t start_request;
  uint8_t unused4;
  uint16_t countdown;  // its low 16 bits only
  uint8_t shared[kSaveSharedBytes];
  uint8_t unused5[8];
  uint32_t byte_sum;
  uint32_t word_xor;
};
static_assert(sizeof(SaveBlock) == 13360);
static_assert(offsetof(SaveBlock, weapons) == 3744);
static_assert(offsetof(SaveBlock, game_flags) == 5664);
static_assert(offsetof(SaveBlock, area_masks) == 6176);
static_assert(offsetof(SaveBlock, items) == 8736);
static_assert(offsetof(SaveBlock, music) == 12832);
static_assert(offsetof(SaveBlock, area) == 13120);
static_assert(offsetof(SaveBlock, stock) == 13132);
static_assert(offsetof(SaveBlock, position) == 13136);
static_assert(offsetof(SaveBlock, angle) == 13148);
static_assert(offsetof(SaveBlock, room_mask) == 13152);
static_assert(offsetof(SaveBlock, play_time) == 13168);
static_assert(offsetof(SaveBlock, difficulty) == 13176);
static_assert(offsetof(SaveBlock, save_count) == 13178);
static_assert(offsetof(SaveBlock, challenge) == 13180);
static_assert(offsetof(SaveBlock, costumes) == 13184);
static_assert(offsetof(SaveBlock, special_start) == 13188);
static_assert(offsetof(SaveBlock, visited) == 13192);
static_assert(offsetof(SaveBlock, start_request) == 13228);
static_assert(offsetof(SaveBlock, countdown) == 13230);
static_assert(offsetof(SaveBlock, shared) == 13232);
static_assert(offsetof(SaveBlock, byte_sum) == 13352);

// 48 bytes: what the slot list shows of one slot.
struct SlotSummary {
  uint8_t in_use;
  uint8_t difficulty;
  uint16_t area;
  uint32_t play_time;
  uint32_t zero;
  uint16_t save_count;
  uint8_t character;
  uint8_t record_byte26;
  uint32_t record_words[3];  // bytes 12, 16 and 20 of the character's record
  uint16_t record_half24;
  uint16_t weapon_half4;  // of the current weapon's record
  uint8_t weapon_byte7;
  uint8_t equip_count;
  uint8_t equip_item;  // low byte of the equipped item's id
  uint8_t special_start;
  uint8_t unused[12];
};
static_assert(sizeof(SlotSummary) == 48);
static_assert(offsetof(SlotSummary, save_count) == 12);
static_assert(offsetof(SlotSummary, record_words) == 16);
static_assert(offsetof(SlotSummary, weapon_half4) == 30);
static_assert(offsetof(SlotSummary, special_start) == 35);

// 512 bytes.
struct SaveDirectory {
  SlotSummary slots[kSaveSlots];
  uint8_t unused[24];
  uint32_t byte_sum;
  uint32_t word_xor;
};
static_assert(sizeof(SaveDirectory) == 512);
static_assert(offsetof(SaveDirectory, byte_sum) == 504);

inline constexpr uint32_t kSaveHeaderAt = 0;
inline constexpr uint32_t kSaveBlockAt = sizeof(SaveHeader);
inline constexpr uint32_t kSaveDirectoryAt = kSaveBlockAt + kSaveSlots * sizeof(SaveBlock);
inline constexpr uint32_t kSaveFileBytes = kSaveDirectoryAt + sizeof(SaveDirectory);
static_assert(kSaveDirectoryAt == 134192 && kSaveFileBytes == 134704);

inline constexpr uint32_t save_block_at(uint32_t slot) {
  return kSaveBlockAt + slot * uint32_t(sizeof(SaveBlock));
}

// Over the part's size less its 8 checksum bytes.
uint32_t save_byte_sum(const void* part, uint32_t size);
uint32_t save_word_xor(const void* part, uint32_t size);
// Stores both checksums in the part's last 8 bytes.
void save_seal(void* part, uint32_t size);
// Both stored checksums match the bytes.
bool save_sealed(const void* part, uint32_t size);

// Merges b's ranking into a's (a's word is kept): the five best of both, equal entries once.
void save_rank_merge(RankRecord* a, const RankRecord* b);

// The ranges a restored value must keep; a header's option bytes out of range take defaults.
inline constexpr uint8_t kSaveResolutionDefault = 2, kSaveLightModeDefault = 1,
                         kSaveOutputModeDefault = 0;
// Out-of-range option bytes take their defaults; true when one did.
bool save_header_options_fix(SaveHeader* header);
// True when every value of the block lies in its range.
bool save_block_in_range(const SaveBlock& block);
