#pragma once
// The table of event names with their seen flags and prefetch holds.
#include <cstdint>

inline constexpr uint32_t kEventNameRows = 222;

// 12 bytes: the name NUL-padded, the seen flag number (0 ends a lookup) and the prefetch hold.
struct EventNameRow {
  char name[8];
  uint16_t seen_flag;
  uint16_t prefetch_hold;
};
static_assert(sizeof(EventNameRow) == 12);

extern const EventNameRow EventNameTable[kEventNameRows];

// The first row of that name; null when the table has none.
const EventNameRow* event_name_find(const char* name);
// Non-zero when the running event's seen flag is in the ever-set copy; 0 for a name not in the
// table. A prefetch-hold row also raises state word 0 bit 0x400 while the prefetch is busy.
int32_t event_seen();
