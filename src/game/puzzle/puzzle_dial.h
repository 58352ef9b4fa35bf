#pragma once
// Type 1: three dials on stage-object props; the lock opens on 3-1-4.
#include <cstdint>

#include "game/puzzle/puzzle_record.h"

inline constexpr uint32_t kDialSolvedFlag = 1281;
inline constexpr uint8_t kDialCount = 3;
inline constexpr uint8_t kDialCoverOpen = 112;

// The lock's own fields; the dial objects read them and clear `turning` when a turn is shown.
struct DialLockRecord {
  uint8_t dial;                // the current dial, 0-2
  uint8_t values[kDialCount];  // 1-6
  uint8_t turning;             // 1 + the dial being turned, 0 when idle
  int8_t direction;            // -1 up, +1 down
  uint16_t timer;
  uint8_t cover;  // the sliding cover's offset, 0-112
};
DialLockRecord& dial_lock_record();

// 1 when the dials read a, b and c in dial order.
int32_t puzzle_dial_check(uint8_t a, uint8_t b, uint8_t c);
// 0 while running; 1 when it ends, solved or cancelled (only flag 1281 tells them apart).
int32_t puzzle_dial_lock(PuzzleRecord* record);
