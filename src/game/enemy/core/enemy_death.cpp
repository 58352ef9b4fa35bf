// A dying enemy becomes a body: out of the pushing and the targeting, its trails ended, its
// posture held, its defeat counted.
#include "class/c_motion.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_set.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"

namespace {
constexpr uint32_t kTrailsEnd = 0x4;
constexpr uint32_t kKindNotCounted = 0x400;
constexpr uint32_t kFlagFinish = 0x2;
constexpr uint8_t kBodyNoHit = 255;
}  // namespace

void enemy_death_start(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->body_flags |= 1u;
  e->trail_flags |= kTrailsEnd;
  e->target_level = 0;
  e->no_hit_frames = kBodyNoHit;
  if (MotionController* c = e->motion_links.motion_current.get()) motion_posture_hold(c);
  enemy_set_death_delay();
  enemy_mark_defeated(e);
  if (!(e->kind_flags & kKindNotCounted))
    if (GameObject* player = obj_player()) pl_count_kill(player, (hit_flags(e) & kFlagFinish) != 0);
}
