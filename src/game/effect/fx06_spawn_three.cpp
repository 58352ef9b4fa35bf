/*
 * Makes up to three orbs at one joint, each under its own condition: a points hit, the kind's
 * chance of the largest orb, and companion mode 6. The answer counts the orbs really made, so a
 * failed creation lowers it without stopping the later ones.
 */
#include "base/rand.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx06_drops.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_spawn.h"

namespace {

constexpr uint32_t kPointsHit = 0x800;
constexpr uint16_t kPointsLife = 600, kModeLife = 180;

// Companion mode 6's extra orb by two dice: type by b, large by a.
uint8_t mode6_code(bool below_half) {
  // b runs 1-128 and a 1-32. Type 0 takes b up to 8 below half health, 8 in 128, but only b up to
  // 2 otherwise, 2 in 128.
  const uint32_t b = (rand_int32() & 127) + 1, a = (rand_int32() & 31) + 1;
  uint8_t type;
  bool large;
  if (below_half) {
    if (b > 12)
      type = 2, large = a == 1;
    else if (b > 8)
      type = 1, large = a <= 2;
    else
      type = 0, large = a <= 4;
  } else {
    if (b > 6)
      type = 2, large = a == 1;
    else if (b > 2)
      type = 1, large = a <= 2;
    else
      type = 0, large = a == 1;
  }
  return uint8_t(type | (large ? 0x80 : 0));
}

}  // namespace

int32_t fx06_spawn_three(GameObject* enemy) {
  using namespace fx06;
  if (frame_bits() & kBlockAll) return 0;
  Fx06Object o;
  if (!fx06_object(enemy, &o)) return 0;
  const OrbKindRow* row = orb_row(o.kind);
  if (!row) return 0;
  const Vec4 at = orb_point(o, row->joint);
  int32_t made = 0;
  if ((o.hit_flags & kPointsHit) && orb_make(at, 2, kPointsLife) == 1) ++made;
  if (!(frame_bits() & kNoLargestStock)) {
    // The roll runs 1-64, so a chance of 16 is one in four, 0 never succeeds and 64 always does.
    const uint32_t roll = (rand_int32() & 63) + 1;
    if (row->chance >= roll && orb_make(at, kLargest, row->life) == 1) ++made;
  }
  if (frame_bits() & kMode6) {
    Fx06Player p;
    const bool below = fx06_player(&p) && p.hp < (p.hp_max >> 1);
    if (orb_make(at, mode6_code(below), kModeLife) == 1) ++made;
  }
  return made;
}
