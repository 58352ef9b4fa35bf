// Carried away by a vortex: the enemy circles up a funnel-shaped orbit while its motion plays,
// dies once the motion passes its last frame and dissolves on a faster orbit.
#include "game/effect2/fx18.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"

namespace {

using namespace special;

constexpr uint32_t kVortex = 0;
constexpr uint32_t kHsSwept = 0xa;
constexpr uint32_t kCollSwept = 0x3;  // no floor probe, no sphere push
constexpr uint32_t kBodyNoPush = 0x1;

enum : uint8_t { kStart, kAlive, kDead };

const SweepRow& row_of(const EnemyObject* e) {
  // Rows beyond the table are the kinds' data gone wrong: the last row stands for them.
  return SweepTable[e->class_row2 < SweepTable.size() ? e->class_row2 : SweepTable.size() - 1];
}

void orbit(GameObject* o, uint32_t next, bool dead) {
  const SweepRow& r = row_of(enemy_of(o));
  fx18_aim(o, enemy_of(o)->vortex, kVortex, next, dead ? r.dead_rise : r.rise,
           dead ? r.dead_factor : r.factor, &o->position);
}

void face_player(GameObject* o) {
  if (const GameObject* p = obj_player())
    act::face(o, obj_angle_to_point(o, p->position.x, p->position.z));
}

}  // namespace

int32_t enemy_act_swept(GameObject* o, const ActSwept* r) {
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = kNoHitSpecial;
  face_player(o);
  switch (o->step) {
    case kStart:
      motion_start(o, r->motion, r->blend, r->start_frame, kModeNoRoot);
      e->hit_state |= kHsSwept;
      e->coll_flags |= kCollSwept;
      o->flags &= uint16_t(~kObjCastsShadow);
      e->body_flags |= kBodyNoPush;
      e->busy = 1;
      posture_hold(o, true);
      orbit(o, 0, false);
      o->step = kAlive;
      return 0;
    case kAlive:
      orbit(o, 1, false);
      if (motion_advance(o)) return act::death_path(o);
      if (motion_frame(o) > int32_t(r->last_frame)) {
        enemy_death_start(o);
        o->step = kDead;
      }
      return 0;
    default: {
      orbit(o, 1, true);
      const bool ended = motion_advance(o);
      if (enemy_dispose_step(o) != 0 || ended) return body_end(o);
      return 0;
    }
  }
}
