/*
 * Lets an enemy shed one small orb at a time while the player draws orbs in nearby. The enemy's
 * own timer spaces the orbs, and two rolls decide the type from the player's health and gauge
 * bands. The answer is kShed for a frame that made an orb, else 0.
 */
#include <cmath>

#include "class/c_pause.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx06_drops.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_spawn.h"

namespace {
constexpr uint32_t kNoShedding = 0x200;  // the enemy kind's flag
constexpr uint32_t kLowHpRule = 0x200;   // the game state's bit
constexpr int32_t kLowHp = 80, kShed = 80;
constexpr float kShedRange = 500.0f;
}  // namespace

int32_t fx06_spawn_enemy_step(GameObject* enemy) {
  using namespace fx06;
  if (!(frame_bits() & kMode5) || (frame_bits() & kOrbsOff)) return 0;
  Fx06Object o;
  if (!fx06_object(enemy, &o) || !o.orb_timer) return 0;
  const OrbKindRow* row = orb_row(o.kind);
  if (!row || (o.kind_flags & kNoShedding) || row->interval == -1) return 0;
  Fx06Player p;
  const bool has = fx06_player(&p);
  const float dx = p.position.x - o.position.x, dy = p.position.y - o.position.y,
              dz = p.position.z - o.position.z;
  // Out of range or not drawing, the full interval is loaded again, so a part-run countdown is
  // lost.
  if (!has || !p.drawing || std::sqrt(dx * dx + dy * dy + dz * dz) > kShedRange) {
    *o.orb_timer = row->interval;
    return 0;
  }
  // Returns before the timer is touched: at 80 hp or less the countdown stands still under this
  // rule.
  if ((state_word_a() & kLowHpRule) && o.hp <= kLowHp) return 0;
  // An interval of 30 counts down over 30 calls and sheds on the 31st.
  if (*o.orb_timer != 0) {
    --*o.orb_timer;
    return 0;
  }
  uint8_t type = 2;
  switch (pick(OrbDropPicks[orb_difficulty() * kOrbBands + health_band(p)])) {
    case 0:
      type = 0;
      break;
    case 1:
      type = 1;
      break;
    default:
      type = pick(OrbGaugePicks[0][gauge_band(p)]) == 1 ? 1 : 2;
      break;
  }
  // Without a free instance the timer stays at 0 and the next frame tries again.
  if (orb_make(orb_point(o, row->joint), type, row->life) != 1) return 0;
  *o.orb_timer = row->interval;
  return kShed;
}
