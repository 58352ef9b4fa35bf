/*
 * Loads an enemy's orb stock, shedding timer and absorb point from its kind. Nothing is written
 * unless fx06_object accepts the enemy and its kind has a row.
 */
#include "base/rand.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx06_drops.h"
#include "game/effect/fx06_fields.h"

namespace {
constexpr uint8_t kHighAbsorbKind = 14, kScoreEmptyKind = 17, kHeadAbsorbKind = 27;
}

void fx06_feet_setup(GameObject* enemy) {
  using namespace fx06;
  Fx06Object o;
  if (!fx06_object(enemy, &o)) return;
  const OrbKindRow* row = orb_row(o.kind);
  if (!row) return;
  if (o.orbs) {
    // The row check above has already bounded the kind, which the choices table relies on.
    const uint8_t points =
        (frame_bits() & kPlayMode) ? row->t2 : OrbPointsChoices[o.kind][rand_int32() & 7];
    const uint8_t bytes[3] = {row->t0, row->t1, points};
    for (uint32_t t = 0; t < 3; ++t) {
      // A byte of 0x31 gives one small and three large.
      o.orbs[slot(t, false)] = bytes[t] & 15;
      o.orbs[slot(t, true)] = bytes[t] >> 4;
    }
    o.orbs[slot(3, false)] = o.orbs[slot(3, true)] = 0;
    // Clears types 0 and 1 only, after the loop has filled them; type 2 stays.
    if (o.kind == kScoreEmptyKind && (frame_bits() & kScoreMode))
      for (uint32_t i = 0; i < 4; ++i) o.orbs[i] = 0;
  }
  if (o.orb_timer) *o.orb_timer = row->interval;
  Vec4 offset{0, 0, 0, 1};
  uint8_t joint = 0;
  if (o.kind == kHighAbsorbKind) {
    offset = Vec4{0, 10, 0, 1};
    joint = 17;
  } else if (o.kind == kHeadAbsorbKind) {
    offset = Vec4{7, -2, 0, 1};
    joint = 22;
  }
  if (o.absorb_offset) *o.absorb_offset = offset;
  if (o.absorb_joint) *o.absorb_joint = joint;
}
