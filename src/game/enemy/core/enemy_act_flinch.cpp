// The short hit reactions: a flinch (alive or dead motion), a flinch by the attacker's side, a
// flinch that turns the enemy round, and reaction 14's turning flinch. Each ends by the death
// path when the enemy is dead by then.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"

namespace {

// With 4096 units to a full turn, 768 is 67.5 degrees.
constexpr int16_t kReactTurnAngle = 768;
constexpr int16_t kReactTurnFrames = 8;
constexpr uint32_t kReactTurnLiveMotion = 12;
constexpr int32_t kReactTurnPush = 10;
constexpr uint8_t kReactTurnPushFrames = 7;

// Common end of the flinches. hp is tested when the motion ends, not when the hit lands, so an
// enemy that dies during the flinch still takes the death path. Step 2 is set first, and later
// calls answer 0.
int32_t end_at_motion_end(EnemyObject* e) {
  if (e->step != 1 || !act::motion_advance(e)) return 0;
  e->step = 2;
  return act::reaction_end(e);
}

}  // namespace

int32_t enemy_act_flinch(GameObject* o, const ActFlinch* r) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    // Chosen once at the start: hp 0 still plays the living motion, and a later loss of hp does
    // not switch it.
    const bool alive = e->hp >= 0;
    act::motion_start(e, alive ? r->motion_alive : r->motion_dead,
                      alive ? r->blend_alive : r->blend_dead,
                      alive ? r->start_alive : r->start_dead, act::hit_mode(e));
    if (!alive) e->no_hit_frames = act::kNeverHit;
    act::reaction_begin(e);
    act::push(e, r->push_distance, r->push_frames);
    e->step = 1;
    return 0;
  }
  if (e->step == 1) enemy_hit_state_by_motion(e, 0);
  return end_at_motion_end(e);
}

int32_t enemy_act_flinch_dir(GameObject* o, const ActFlinchDir* records) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    // Record 1 is for an attacker ahead, record 0 for one to the side or behind.
    const ActFlinchDir& r = records[act::attacker_ahead(e) ? 1 : 0];
    act::motion_start(e, r.motion, r.blend, r.start_frame, act::hit_mode(e));
    act::reaction_begin(e);
    e->step = 1;
    return 0;
  }
  return end_at_motion_end(e);
}

int32_t enemy_act_flinch_turn(GameObject* o, const ActFlinchTurn* r) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, r->motion, 0, 0, act::hit_mode(e));
    e->turn_count = int16_t(r->turn_frames);
    // The opposite of the current yaw, wrapped: 1000 gives 3048 and 3000 gives 952.
    e->turn_angle = int16_t((e->angles.y + act::kHalfTurn) & 0xfff);
    act::reaction_begin(e);
    e->step = 1;
    return 0;
  }
  // The turn runs beside the motion; if the motion ends before turn_count is out, the rest of the
  // turn is dropped.
  if (e->step == 1) act::ease_turn(e);
  return end_at_motion_end(e);
}

int32_t enemy_act_react_turn(GameObject* o, const ActReactTurn* r) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    // Swings 0, 3, 6 and so on take column 0; the others share the second choice.
    const bool column0 = hit_swing(e) % 3 == 0;
    const int32_t to_attacker = act::angle_to_attacker(e);
    uint32_t word;
    if (e->hp < 0) {
      act::face(e, to_attacker);
      word = column0 ? r->motion[0] : r->motion[1];
    } else {
      // A living enemy is first lined up with the attacker, face on or back on, whichever is
      // nearer its facing. attacker_ahead is read before face changes that facing.
      act::face(e, act::attacker_ahead(e) ? to_attacker : to_attacker + act::kHalfTurn);
      // The column picks the side of the further turn, and the mask wraps it: a yaw of 500 minus
      // 768 is -268, which becomes 3828.
      e->turn_angle =
          int16_t((e->angles.y + (column0 ? kReactTurnAngle : -kReactTurnAngle)) & 0xfff);
      e->turn_count = kReactTurnFrames;
      // motion[3] is a base to which the fixed 12 is added, while entries 0 and 1 are used as they
      // are.
      word = r->motion[3] + kReactTurnLiveMotion;
    }
    act::motion_start(e, word, 0, 0, act::kModeRoot);
    act::reaction_begin(e);
    act::push(e, kReactTurnPush, kReactTurnPushFrames);
    e->step = 1;
    return 0;
  }
  // The dead branch sets neither turn_angle nor turn_count, so the hp test keeps a dead enemy from
  // easing toward values left by an earlier action.
  if (e->step == 1 && e->hp >= 0) act::ease_turn(e);
  return end_at_motion_end(e);
}
