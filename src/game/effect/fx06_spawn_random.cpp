/*
 * Drops one orb at the enemy's joint, its type and size rolled from tables chosen by the player's
 * health.
 */
#include "game/effect/effect_services.h"
#include "game/effect/fx06_drops.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_spawn.h"

int32_t fx06_spawn_random(GameObject* enemy) {
  using namespace fx06;
  if (frame_bits() & kBlockAll) return 0;
  Fx06Object o;
  if (!fx06_object(enemy, &o)) return 0;
  const OrbKindRow* row = orb_row(o.kind);
  if (!row) return 0;
  Fx06Player p;
  // Row 0 needs hp strictly below the halved maximum: with hp_max 101, 49 qualifies and 50
  // doesn't. Without a player row 1 is used.
  const uint32_t half = (fx06_player(&p) && p.hp < (p.hp_max >> 1)) ? 0 : 1;
  const uint32_t type = pick(OrbHitTypePicks[half]);
  const bool large = pick(OrbHitSizePicks[half]) != 0;
  const uint8_t code = uint8_t(type | (large ? 0x80 : 0));
  return orb_make(orb_point(o, row->joint), code, row->life) == 1 ? 1 : 0;
}
