#pragma once
// The file-id tables of the requests: ids of the file-name table, 0 ("Etc\rslt_jn1.ldt") for
// entries without a file.
#include <cstdint>

inline constexpr int kSbKinds = 9;
inline constexpr int kEnemyKinds = 53;
inline constexpr int kNpcKinds = 38;
inline constexpr int kCostumeRows = 6;
inline constexpr int kWeaponKinds = 70;
inline constexpr int kPlayerFirstSection = 60;   // character x 12 + status x 3 + variant
inline constexpr int kPlayerSecondSection = 32;  // status x 4 + character x 16 + variant
inline constexpr int kIndexedAreas = 28;

struct ResFileTables {
  uint16_t sb[kSbKinds];
  uint16_t enemy[kEnemyKinds];
  uint16_t npc[kNpcKinds];
  uint16_t costume[kCostumeRows][3];
  uint16_t weapon[kWeaponKinds * 3];
  uint16_t player[kPlayerFirstSection];
  uint16_t player_object[kPlayerSecondSection];
  uint16_t indexed_area[kIndexedAreas];
  uint16_t stage_area[12][256];
};

// Built once from the file-name table.
const ResFileTables& res_file_tables();
// The writable entry of an area in the area file table (the area file hooks overwrite it);
// null for a stage without a row.
uint16_t* res_area_file_entry(uint16_t area_code);
