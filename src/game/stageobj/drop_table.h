#pragma once
// The drop table: 16-byte rows by an actor's drop index.
#include <array>
#include <cstdint>

struct DropRow {
  uint8_t type;  // 0 a plain pickup object, else the treasure pickup
  uint8_t spare;
  int16_t story_flag;
  uint16_t item;
  uint16_t count;
  uint8_t zero[8];
};
static_assert(sizeof(DropRow) == 16);
inline constexpr uint32_t kDropRows = 48;

// Replaces the table (null restores the built-in one).
void drop_table_install(const DropRow* rows, uint32_t count);
// Row `index` of the installed table, or null past its end (nothing reported: the caller decides).
const DropRow* drop_table_row(uint32_t index);
