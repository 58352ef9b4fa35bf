// A dying enemy becomes a body: out of the pushing and the targeting, its trails ended, its
// posture held, its defeat counted.
#include "class/c_motion.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_object.h"

namespace {
constexpr uint32_t kTrailsEnd = 0x4;
constexpr uint8_t kBodyNoHit = 255;
}  // namespace

void enemy_death_start(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->body_flags |= 1u;
  e->trail_flags |= kTrailsEnd;
  e->target_level = 0;
  e->no_hit_frames = kBodyNoHit;
  if (MotionController* c = e->motion_links.motion_current.get()) motion_posture_hold(c);
  enemy_death_record(e);
}
