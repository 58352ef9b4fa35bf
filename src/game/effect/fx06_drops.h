#pragma once
// The orb drops of the enemy kinds: their rows, the pick words that decide the extra orbs, and
// what the drop spawners share.
#include <cstdint>

#include "game/effect/fx06_world.h"
#include "sdk/vu0_types.h"

namespace fx06 {

// Counts: type-0, type-1 and type-2 bytes (low nibble small, high nibble large), the type-3
// large count in the high nibble of the fourth; the joint the orbs start at.
struct OrbEntry {
  uint8_t t0, t1, t2, t3, joint;
};

struct OrbKindRow {
  uint16_t life;
  uint8_t joint;
  uint8_t bonus;       // 0x10, 0x20, 0x40, 0x80: one more type-0 small, large, type-1 small, large
  uint8_t t0, t1, t2;  // drop counts, low nibble small, high nibble large
  uint8_t chance;      // in 64, of a hit releasing a largest stock orb
  int32_t interval;    // shedding interval, -1 never
  const OrbEntry* entries;
  uint8_t entry_count;
};

inline constexpr uint32_t kOrbKinds = 53, kOrbStockRows = 6, kOrbCounts = 8;
inline constexpr uint32_t kOrbDifficulties = 4, kOrbBands = 4;

// Sixteen 2-bit fields, the zeros first, then the ones, then the twos.
constexpr uint32_t pick_word(uint32_t zeros, uint32_t ones, uint32_t twos) {
  uint32_t w = 0;
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t v = i < zeros ? 0 : i < zeros + ones ? 1 : i < zeros + ones + twos ? 2 : 0;
    w |= v << (2 * i);
  }
  return w;
}

extern const OrbKindRow OrbKindRows[kOrbKinds];
extern const uint8_t OrbPointsChoices[kOrbKinds][8];
extern const uint32_t OrbBonusWords[kOrbKinds][kOrbStockRows];
extern const uint8_t OrbLimits[kOrbCounts];
extern const uint32_t OrbDropPicks[kOrbDifficulties * kOrbBands];
extern const uint32_t OrbGaugePicks[2][kOrbBands];  // normal, play mode
extern const uint32_t OrbSizePicks[3][kOrbBands];   // life, magic, play mode
extern const uint32_t OrbHitTypePicks[2];           // hp below half, at least half
extern const uint32_t OrbHitSizePicks[2];

// Null for a kind past the table: it has no drops.
const OrbKindRow* orb_row(uint8_t kind);
// One field of the word, chosen by a fresh rand_int32.
uint32_t pick(uint32_t word);
// 0-3: below a quarter, below half, below three quarters, at least; by arithmetic shifts.
uint32_t orb_band(int32_t v, int32_t m);
uint32_t health_band(const Fx06Player& p);
uint32_t gauge_band(const Fx06Player& p);
// The game's difficulty, 3 for anything above.
uint32_t orb_difficulty();
// The translation of the row's joint (the position for a joint the model lacks).
Vec4 orb_point(const Fx06Object& o, uint32_t joint);
// min(count, limit) orbs of each type and size at the point; the number made, -1 for none.
int32_t orb_create_counts(const int32_t counts[kOrbCounts], const Vec4& at, uint16_t life);
// The counts of the type index (type x 2 + large).
inline uint32_t slot(uint32_t type, bool large) { return type * 2 + (large ? 1 : 0); }

}  // namespace fx06
