/*
 * Works out an enemy's whole drop as a table of counts and makes it at the kind's joint. The
 * counts start from the enemy's own store, gain a rolled extra orb, and then pass through the hit
 * bonus, the player's kind, the mode and the no-bonus hit. The order matters, as later steps move,
 * scale or clear what earlier ones added.
 */
#include "game/effect/effect_services.h"
#include "game/effect/fx06_drops.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_spawn.h"

namespace {

constexpr uint32_t kBonusHit = 0x1000002, kNoBonus = 0x800000;
constexpr uint8_t kBonusBits[4] = {0x10, 0x20, 0x40, 0x80};
constexpr uint8_t kLifeKindA = 2, kLifeKindB = 3;

// The one extra orb of a death: life or magic by the dice of the difficulty and the bands.
void extra_orb(int32_t* counts, const Fx06Player& p) {
  using namespace fx06;
  const uint32_t hb = health_band(p), gb = gauge_band(p);
  if (frame_bits() & kPlayMode) {
    if (pick(OrbGaugePicks[1][gb]) == 1) ++counts[slot(1, pick(OrbSizePicks[2][gb]) != 0)];
    return;
  }
  // A pick other than 0 or 1 rolls once more on the gauge table, and may add nothing.
  switch (pick(OrbDropPicks[orb_difficulty() * kOrbBands + hb])) {
    case 0:
      ++counts[slot(0, pick(OrbSizePicks[0][hb]) != 0)];
      break;
    case 1:
      ++counts[slot(1, pick(OrbSizePicks[1][hb]) != 0)];
      break;
    default:
      if (pick(OrbGaugePicks[0][gb]) == 1) ++counts[slot(1, pick(OrbSizePicks[1][gb]) != 0)];
      break;
  }
}

}  // namespace

int32_t fx06_spawn_feet(GameObject* enemy) {
  using namespace fx06;
  if (frame_bits() & kBlockAll) return 0;
  Fx06Object o;
  // An object that can't be read answers -1; a blocked drop or a kind without a row answers 0.
  if (!fx06_object(enemy, &o)) return -1;
  const OrbKindRow* row = orb_row(o.kind);
  if (!row) return 0;
  Fx06Player p;
  const bool has_player = fx06_player(&p);
  int32_t counts[kOrbCounts] = {};
  if (o.orbs)
    for (uint32_t i = 0; i < kOrbCounts; ++i) counts[i] = o.orbs[i];
  if (has_player) extra_orb(counts, p);
  if ((o.hit_flags & kBonusHit) && !(o.hit_flags & kNoBonus)) {
    for (uint32_t i = 0; i < 4; ++i)
      if (row->bonus & kBonusBits[i]) {
        // The first matching bit wins: a bonus of 0x30 adds to counts[0] alone.
        ++counts[i];
        break;
      }
    counts[slot(2, false)] *= 2;
    counts[slot(2, true)] *= 2;
  }
  if (has_player && (p.kind == kLifeKindA || p.kind == kLifeKindB)) {
    // These two kinds get their type 1 orbs as type 0, and the else below means they never roll
    // for the largest orb.
    counts[slot(0, false)] += counts[slot(1, false)];
    counts[slot(0, true)] += counts[slot(1, true)];
    counts[slot(1, false)] = counts[slot(1, true)] = 0;
  } else if (!(frame_bits() & kNoLargestStock)) {
    const uint32_t stock = has_player ? std::min<uint32_t>(p.stock, kOrbStockRows - 1) : 0;
    if (pick(OrbBonusWords[o.kind][stock]) == 1) ++counts[slot(3, true)];
  }
  if (frame_bits() & kMode3) {
    // Multiplied before the division, which rounds down: 1 stays 1, 3 becomes 4.
    counts[slot(2, false)] = counts[slot(2, false)] * 3 / 2;
    counts[slot(2, true)] = counts[slot(2, true)] * 3 / 2;
    for (uint32_t i = 0; i < 4; ++i) counts[i] = 0;
  }
  // Comes last so that it also clears large orbs added by the rolls and the bonus; large type 2
  // orbs stay.
  if (o.hit_flags & kNoBonus)
    counts[slot(0, true)] = counts[slot(1, true)] = counts[slot(3, true)] = 0;
  return orb_create_counts(counts, orb_point(o, row->joint), row->life);
}
