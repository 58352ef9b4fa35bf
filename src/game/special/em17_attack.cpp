// em17's attacks, the action steps of state 2: the shard throw and the two swipes. The rushes,
// the stomps, the orb attack and the chain counter-throws are not built yet and run nothing.
#include <cstdint>

#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/obj_angle.h"
#include "game/part/wpf_stones.h"
#include "game/special/em17_fx.h"
#include "game/special/em17_internal.h"

namespace {

constexpr uint8_t kEntryBase = 8;  // state 2's attacks read the table from entry 8 + parameter
constexpr int32_t kAttackTurn = 12;
constexpr uint32_t kSoundThrow = 0x1c001702, kSoundSwipe = 0x35001702;
constexpr int32_t kThrowWave = 80, kThrowPlace = 120;
constexpr int32_t kPieceFirst = 85, kPieceLast = 105, kPieceEvery = 5;
constexpr uint32_t kPieceFrames = 60;
constexpr uint8_t kThrowPlaced = 2;

bool weapon_hit(EnemyObject* e) {
  const GameObject* weapon = e->children[0].get();
  return weapon != nullptr && weapon->hits_dealt != 0;
}

void start(EnemyObject* e) {
  e->step = 1;
  em17_play(e, kEntryBase + e->parameter);
  e->hit_state = act::kHsAttack;
}

void steer(EnemyObject* e, int32_t step) {
  int32_t turn = 0;
  act::steer(e, step, 0, &turn);
}

void idle(EnemyObject*) {}

void shard_throw(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  if (e->step == 0) {
    start(e);
    w->throw_state = 0;
    w->grab_tried = 0;
    return;
  }
  em17_face_joint(e, 15);
  const int32_t frame = act::motion_frame(e);
  if (frame == kThrowWave) {
    em17fx_spawn_b0(e, e->number);
    em17_sound_at(kSoundThrow, joint_world_point(e, 15));
  }
  if (frame >= kPieceFirst && frame <= kPieceLast && (frame - kPieceFirst) % kPieceEvery == 0)
    wpf6_spawn(e, kPieceFrames, e->number);
  if (frame == kThrowPlace && w->throw_state == 0) {
    w->throw_state = kThrowPlaced;
    wpf5_spawn_ahead(e, e->number);
  }
  if (act::motion_advance(e)) {
    em17_motion_next(e);
    if (e->busy == 0) w->throw_state = 0;
  }
  steer(e, kAttackTurn);
}

void swipe(EnemyObject* e, uint8_t attack_param, uint32_t joint) {
  Em17Work* w = em17_work(e);
  if (e->step == 0) {
    start(e);
    w->shard_struck = 0;
    w->grab_tried = 0;
    e->hit_param = attack_param;
    return;
  }
  if (weapon_hit(e)) em17_sound_at(kSoundSwipe, joint_world_point(e, joint));
  if (act::motion_advance(e)) em17_motion_next(e);
}

void swipe_first(EnemyObject* e) { swipe(e, 3, 21); }
void swipe_second(EnemyObject* e) { swipe(e, 2, 26); }

}  // namespace

void em17_face_joint(EnemyObject* e, uint32_t joint) {
  const GameObject* t = e->target.get();
  if (t == nullptr) return;
  const Vec4 at = joint_world_point(e, joint);
  e->target_angle = uint16_t(angle_of_points(at.x, at.z, t->position.x, t->position.z) & 0xfff);
}

const KindStep Em17State2[kEm17Attacks] = {idle,        idle,         shard_throw, idle, idle,
                                           swipe_first, swipe_second, idle,        idle, idle};
