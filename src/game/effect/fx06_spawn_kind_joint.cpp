/*
 * Drops a fixed set of orbs from one entry of the enemy kind's row, at that entry's own joint.
 */
#include "game/effect/effect_services.h"
#include "game/effect/fx06_drops.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_spawn.h"

int32_t fx06_spawn_kind_joint(GameObject* enemy, uint8_t entry) {
  using namespace fx06;
  if (frame_bits() & kBlockAll) return 0;
  Fx06Object o;
  if (!fx06_object(enemy, &o)) return 0;
  const OrbKindRow* row = orb_row(o.kind);
  if (!row || entry >= row->entry_count) return 0;
  const OrbEntry& e = row->entries[entry];
  const uint8_t bytes[3] = {e.t0, e.t1, e.t2};
  int32_t counts[kOrbCounts] = {};
  for (uint32_t t = 0; t < 3; ++t) {
    // The low four bits count small orbs and the high four large ones: 0x21 is one small and two
    // large.
    counts[slot(t, false)] = bytes[t] & 15;
    counts[slot(t, true)] = bytes[t] >> 4;
  }
  counts[slot(3, true)] = (frame_bits() & kNoLargestStock) ? 0 : e.t3 >> 4;
  return orb_create_counts(counts, orb_point(o, e.joint), row->life);
}
