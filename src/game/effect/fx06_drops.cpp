/*
 * Turns a value and its maximum into a band, draws weighted random answers from packed words, and
 * makes a set of orbs at one point. The band functions give 0 to 3, matching the four columns of
 * the pick tables, and pick then takes one answer from the chosen word. orb_create_counts is the
 * last step: it reads eight counts in slot order, holds each to its limit and makes the orbs.
 */
#include "game/effect/fx06_drops.h"

#include <algorithm>

#include "base/rand.h"
#include "game/effect/fx06_spawn.h"
#include "game/flow/progress.h"

namespace fx06 {

const uint8_t OrbLimits[kOrbCounts] = {8, 4, 8, 4, 20, 10, 0, 2};

// The three numbers of each word add up to 16, so they read as chances in sixteen: pick_word(8, 3,
// 5) gives 0 eight times, 1 three times and 2 five times.
const uint32_t OrbDropPicks[kOrbDifficulties * kOrbBands] = {
    pick_word(13, 3, 0), pick_word(8, 3, 5),  pick_word(6, 2, 8),  pick_word(4, 0, 12),
    pick_word(8, 2, 6),  pick_word(6, 2, 8),  pick_word(2, 1, 13), pick_word(0, 0, 16),
    pick_word(7, 2, 7),  pick_word(4, 1, 11), pick_word(1, 1, 14), pick_word(0, 0, 16),
    pick_word(6, 1, 9),  pick_word(4, 1, 11), pick_word(0, 0, 16), pick_word(0, 0, 16),
};
const uint32_t OrbGaugePicks[2][kOrbBands] = {
    {pick_word(0, 6, 10), pick_word(0, 4, 12), pick_word(0, 1, 15), pick_word(0, 0, 16)},
    {pick_word(0, 4, 12), pick_word(0, 3, 13), pick_word(0, 0, 16), pick_word(0, 0, 16)},
};
const uint32_t OrbSizePicks[3][kOrbBands] = {
    {pick_word(9, 7, 0), pick_word(11, 5, 0), pick_word(15, 1, 0), pick_word(16, 0, 0)},
    {pick_word(10, 6, 0), pick_word(12, 4, 0), pick_word(15, 1, 0), pick_word(16, 0, 0)},
    {pick_word(12, 4, 0), pick_word(14, 2, 0), pick_word(16, 0, 0), pick_word(16, 0, 0)},
};
const uint32_t OrbHitTypePicks[2] = {pick_word(4, 3, 9), pick_word(1, 3, 12)};
const uint32_t OrbHitSizePicks[2] = {pick_word(14, 2, 0), pick_word(12, 4, 0)};

const OrbKindRow* orb_row(uint8_t kind) { return kind < kOrbKinds ? &OrbKindRows[kind] : nullptr; }

uint32_t pick(uint32_t word) { return (word >> (2 * (rand_int32() & 15))) & 3; }

// The quarter is rounded down before it is tripled, so with m = 10 the top band starts at 6. With
// m = 0 and v = 0 the result is 3.
uint32_t orb_band(int32_t v, int32_t m) {
  const int32_t half = m >> 1, quarter = m >> 2;
  if (v < half) return v >= quarter ? 1 : 0;
  return v >= quarter * 3 ? 3 : 2;
}

uint32_t health_band(const Fx06Player& p) { return orb_band(p.hp, p.hp_max); }
uint32_t gauge_band(const Fx06Player& p) {
  return orb_band(p.gauge_max - p.gauge_need, p.gauge_max);
}

uint32_t orb_difficulty() { return std::min<uint32_t>(game_difficulty, kOrbDifficulties - 1); }

Vec4 orb_point(const Fx06Object& o, uint32_t joint) {
  return fx06_joint_point(o.model, joint, Vec4{0, 0, 0, 1}, o.position);
}

int32_t orb_create_counts(const int32_t counts[kOrbCounts], const Vec4& at, uint16_t life) {
  int32_t made = 0;
  for (uint32_t i = 0; i < kOrbCounts; ++i) {
    const int32_t n = std::clamp<int32_t>(counts[i], 0, OrbLimits[i]);
    // The low bits carry the type and the top bit the size, so slot 5 becomes 0x82, a large type
    // 2.
    const uint8_t code = uint8_t((i >> 1) | ((i & 1) ? 0x80 : 0));
    for (int32_t k = 0; k < n; ++k)
      if (orb_make(at, code, life) == 1) ++made;
  }
  return made ? made : -1;
}

}  // namespace fx06
