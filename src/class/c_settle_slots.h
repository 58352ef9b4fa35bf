#pragma once
// The store's slot numbering and record reads, shared by the store and its chunk check.
#include <cstdint>
#include <cstring>

#include "class/c_settle.h"
#include "emu/memory/console_memory.h"

namespace settle {

inline constexpr uint32_t kDefaultListOffset = 16;
inline constexpr int kObjectGroups = 4;
inline constexpr uint8_t kListSelectors = 2;
inline constexpr uint8_t kListNumbers = 8;

// Where a chunk's record list starts: 16 bytes in for the default group.
inline uint32_t list_offset(uint8_t b1) { return b1 == 0 ? kDefaultListOffset : 0; }

// The slot of a chunk's id bytes, or -1 when they name none.
inline int slot_of(uint8_t b1, uint8_t b2, uint8_t b3) {
  const uint8_t list = b2 >> 4, number = b2 & 15;
  if (list >= kListSelectors || number >= kListNumbers) return -1;
  const int key = kListNumbers * list + number;
  if (b1 == 0) return kSettleDefault * kSettleSlotsPerGroup + key;
  const int group = b3 >> 4;
  if (group >= kObjectGroups) return -1;
  return (kSettleGroupA + group) * kSettleSlotsPerGroup + key;
}

inline SettleRecord read_record(uint32_t at) {
  SettleRecord r;
  std::memcpy(&r, emu::to_ptr<uint8_t>(at), sizeof r);
  return r;
}

}  // namespace settle
