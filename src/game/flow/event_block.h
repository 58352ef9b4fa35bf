#pragma once
// The event data block (resource chunk types 28 and 37): a header of offsets relative to the
// block's start, then the actor set-up list, the scripts and the tables they name. Nothing in the
// data gives a table's length, so every read goes through the block's span.
#include <cstdint>

// Header, 44 bytes, little-endian.
struct EventBlockHeader {
  uint32_t actor_list;
  uint32_t script;
  uint16_t frame_count;
  uint16_t spare;
  uint32_t skip_script;
  uint32_t cut_table;  // 0 none
  uint32_t motion_table;
  uint32_t sequence_table;
  uint32_t unused;
  uint32_t light_list;  // 0 none; the list starts 4 bytes after the offset
  uint32_t filter_list;
  uint32_t focus_keys;  // 4-byte head, then 96-byte records numbered from 1
};
static_assert(sizeof(EventBlockHeader) == 44);

inline constexpr uint32_t kEventActorRecordBytes = 6;
inline constexpr uint8_t kEventListEnd = 0xff;
inline constexpr uint16_t kEventFilterListEnd = 0xffff;
inline constexpr uint32_t kEventLightListHead = 4;
inline constexpr uint32_t kEventLightListEntries = 32;
inline constexpr uint32_t kEventFocusHead = 4;
inline constexpr uint32_t kEventFocusRecordBytes = 96;

// The bytes [base, base + size) of one block in console memory.
struct EventBlockSpan {
  uint32_t base = 0;
  uint32_t size = 0;
  // Whether n bytes at the console address lie inside the block.
  bool holds(uint32_t addr, uint32_t n) const {
    return base != 0 && addr >= base && addr - base <= size && n <= size - (addr - base);
  }
  uint8_t u8(uint32_t addr) const;
  uint16_t u16(uint32_t addr) const;
  uint32_t u32(uint32_t addr) const;
  float f32(uint32_t addr) const;
};

// True when the block of size bytes at data has its header, and the actor list, the two scripts'
// starts, the filter-frame list with its end mark, the focus head and the light list lie inside
// it (tables without a count are checked where they are used). Otherwise one report.
bool event_block_check(uint32_t data, uint32_t size);
