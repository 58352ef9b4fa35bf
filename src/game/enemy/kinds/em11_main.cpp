// em11's kind main, its hit step, its per-frame checks, its think routines and the hover, move
// and reaction states.
#include <cmath>

#include "class/c_model.h"
#include "class/c_sequence.h"
#include "game/effect/area_effects_pending.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em11_internal.h"
#include "game/enemy/kinds/em11_pending.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene_water.h"

namespace {

using namespace em11;

// Runs an em11 for one frame: takes hits, picks a state, moves, then tests the surroundings.
// em11_main lets the think routine run only when em11_hit_step reports no reaction and busy is
// clear, and the state it picks runs in the same frame. em11_frame_check comes last, so the hidden
// and hemmed marks it leaves are read by the next frame's think. kEm11Ready ties these together:
// many steps clear it while they must finish and set it when done, and em11_think picks nothing
// without it.
constexpr uint8_t kLootLimit[8] = {25, 26, 27, 28, 39, 32, 33, 34};
constexpr Vec4 kPatrol[2][4] = {
    {{1100, 250, 417, 1}, {1182, 250, 1538, 1}, {596, 250, 1564, 1}, {596, 250, 417, 1}},
    {{1182, 250, 1538, 1}, {1100, 250, 417, 1}, {596, 250, 417, 1}, {596, 250, 1564, 1}},
};
constexpr uint32_t kMaskSight = 0x100, kMaskBelow = 0x1, kMaskAround = 0x10100;
constexpr uint32_t kHitHard = 0x80000000, kHitKeeps = 0x1000;
constexpr uint8_t kPlayerHeld = 13;
constexpr uint16_t kTargetJoint = 15;
constexpr uint16_t kGroupNear = 0xb00;

// Without a collision world nothing counts as blocked. The test works on the world's own probe, so
// each call overwrites the segment set by the last, and it gets a local copy of the mask because
// it takes a pointer.
bool hits_blocked(const Vec4& a, const Vec4& b, uint32_t mask) {
  CollisionWorld* world = collision_world();
  if (world == nullptr) return false;
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, a);
  collision_probe_set_end(body, b);
  Vec4 hit{}, plane{};
  uint32_t m = mask;
  return collision_segment_test(body, world, &hit, &plane, &m) != 0;
}

Vec4 origin_of(GameObject* o) {
  if (const Model* m = o->model.get()) return m->root.row[3];
  return o->position;
}

float hdist(const Vec4& a, const Vec4& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Up (+accel) when above home, down otherwise.
void flyy_home(EnemyObject* e, float accel, float limit) {
  // flyy subtracts the signed accel when the enemy is above its target and adds it otherwise. At
  // height 300, with home_y 250, a target at 100 and accel 0.15, move_vel.y drops by 0.15 and the
  // enemy heads back to its home height.
  const float a = e->position.y > work(e).home_y ? accel : -accel;
  flyy(e, target_at(e), a, limit);
}

bool collectables() { return effect_collectable_count() != 0; }

// Only others in their main routine count, so an em11 that is ending does not stand in the way.
bool sole_em11(const GameObject* o) {
  ObjectManager* m = obj_manager();
  for (ObjectNode* n = m->head[obj_list_of(2)].get(); n != nullptr; n = n->next.get()) {
    const GameObject* c = n->object.get();
    if (c != nullptr && c != o && c->kind == kEm11Kind && c->routine == kRoutineMain) return false;
  }
  return true;
}

// Counts calls, not frames: the 61st call in a row that finds the player free can succeed. The
// count restarts even if another em11 then forbids the snatch, so the full wait begins again. A
// nonzero sub skips the check for others.
bool snatch_test(EnemyObject* e) {
  Em11Work& w = work(e);
  GameObject* p = obj_player();
  if (p == nullptr || p->state == kPlayerHeld || em11_player_fields(p).no_hit_frames != 0) {
    w.tick_count = 0;
    return false;
  }
  if (++w.tick_count <= 60) return false;
  w.tick_count = 0;
  return e->sub != 0 || sole_em11(e);
}

bool target_attacks(const EnemyObject* e) {
  const GameObject* t = e->target.get();
  if (t == nullptr) return false;
  // The target may be the player or another enemy, and each keeps its hit_state in a different
  // place.
  const uint32_t hs = t == obj_player() ? pl_block_of(const_cast<GameObject*>(t))->hit_state
                                        : static_cast<const EnemyObject*>(t)->hit_state;
  return (hs & 0x4) && hdist(e->position, target_at(e)) <= 102.4f;
}

// Sets the state only on a change, so a think that repeats the same choice each frame does not
// restart the running step.
void hover_at(EnemyObject* e, uint8_t sub) {
  if (e->state != kStateHover || e->sub_state != sub) enemy_state_set(e, kStateHover, sub);
}

void think_mode0(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->think_sub) {
    case 0:
    case 1:
      em11_think(e);
      return;
    case 2:
      enemy_state_set(e, kStateAppear, e->spawn_mode & 15);
      return;
    case 3:
      em11_think_loot(e);
      return;
    default:
      return;
  }
}
constexpr EnemyStep kThinks[1] = {think_mode0};

// --- States ---

void coast_step(EnemyObject* e, float kx, float ky, float kz) {
  fly3(e, target_at(e), 2.0f, 0.0f);
  e->move_vel.x *= kx;
  e->move_vel.y *= ky;
  e->move_vel.z *= kz;
}

void stop(EnemyObject* e) { e->move_vel = Vec4{0, 0, 0, e->move_vel.w}; }
// Clearing kEm11Ready keeps em11_think and em11_frame_check from replacing the state until the
// step sets the flag again.
void start_moving(Em11Work& w) { w.flags = uint8_t((w.flags | kEm11Moving) & ~kEm11Ready); }

// One frame of the coast; true, at rest, once it is slow.
bool coast_to_stop(EnemyObject* e, float k) {
  coast_step(e, k, k, k);
  if (!slow(e)) return false;
  stop(e);
  return true;
}

void hover(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  if (e->parameter == 0) {
    start_moving(w);
    e->turn_count = 180;
    e->parameter = 1;
  }
  if (e->parameter == 1) {
    coast_step(e, 0.98f, 0.95f, 0.98f);
    // The count ends the coast after 180 frames even if the enemy has not slowed down by then.
    if (slow(e) || --e->turn_count <= 0) {
      stop(e);
      w.flags |= kEm11Ready;
      e->parameter = 2;
    }
  }
  bob(e, 0.002f, 0.5f);
  face(e, 20);
}

void settle(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  if (e->parameter == 0) {
    start_moving(w);
    e->parameter = 1;
  }
  if (e->parameter == 1) {
    if (coast_to_stop(e, 0.98f)) e->parameter = 2;
  } else {
    // Climbs a tenth of the gap per frame, at most 4.5: 100 below home gives 4.5, 20 below gives
    // 2. Once less than 10 below, or anywhere above home, it makes no move and reports ready, so
    // this step never lowers the enemy.
    const float s = (w.home_y - e->position.y) / 10.0f;
    if (s >= 1.0f)
      e->position.y += std::fmin(s, 4.5f);
    else
      w.flags |= kEm11Ready;
  }
  bob(e, 0.002f, 0.5f);
  face(e, 20);
}

void rise(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  if (e->parameter == 0) {
    start_moving(w);
    // Keeps em11_frame_check from running during the climb of 8 frames at 4.5, 36 units in all. A
    // hit can cut the climb short, which is why em11_hit_step clears the mark as well.
    w.no_check = 1;
    e->turn_count = 8;
    e->parameter = 1;
  }
  if (e->parameter == 1) {
    if (coast_to_stop(e, 0.98f)) e->parameter = 2;
  } else if (e->parameter == 2) {
    e->position.y += 4.5f;
    if (--e->turn_count <= 0) {
      w.flags |= kEm11Ready;
      w.no_check = 0;
      e->parameter = 3;
    }
  }
  bob(e, 0.002f, 0.5f);
  face(e, 20);
}

void drift(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  flyxz(e, target_at(e), 0.5f, 0.01f);
  bob(e, 0.002f, 0.5f);
  face(e, 100);
}

void retreat(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The negative accel turns the pull toward the target into a push away from it.
  flyxz(e, target_at(e), 4.5f, -0.15f);
  flyy_home(e, 0.15f, 1.0f);
  face(e, 100);
}

void back_off(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  flyxz(e, target_at(e), 2.0f, -0.02f);
  flyy_home(e, 0.02f, 0.5f);
  face(e, 100);
}

// Speeds toward the target for 60 frames, then coasts with no pull until slow, so it can fly on
// past. kEm11Ready stays clear through both parts. kBodyNoPush covers only the first, and
// em11_hit_step drops it if a hit lands before that.
void dart(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  if (e->parameter == 0) {
    w.flags = uint8_t((w.flags | kEm11Moving) & ~(kEm11Ready | kEm11Snatch));
    e->body_flags |= kBodyNoPush;
    e->turn_count = 60;
    e->parameter = 1;
  }
  if (e->parameter == 1) {
    flyxz(e, target_at(e), 4.5f, 0.18f);
    flyy_home(e, 0.15f, 1.0f);
    flyy(e, target_at(e), 0.02f, 0.5f);
    if (--e->turn_count <= 0) {
      e->body_flags &= ~kBodyNoPush;
      e->parameter = 2;
    }
  } else if (e->parameter == 2) {
    fly3(e, target_at(e), 2.0f, 0.0f);
    flyy(e, target_at(e), 0.02f, 0.5f);
    e->move_vel.x *= 0.995f;
    e->move_vel.y *= 0.995f;
    e->move_vel.z *= 0.995f;
    if (slow(e)) {
      w.flags |= kEm11Ready;
      e->parameter = 3;
    }
  }
  face(e, 100);
}

// Leaves kEm11Ready alone, so an enemy that was ready can be given another state on any frame of
// the approach.
void approach_step(EnemyObject* e, bool with_special) {
  work(e).flags |= kEm11Moving;
  const Vec4 t = target_at(e);
  if (with_special && special(2)) {
    flyxz(e, t, 1.5f, 0.1f);
    flyy(e, t, 0.05f, 1.5f);
  } else {
    flyxz(e, t, 0.3f, 0.02f);
    float& vy = e->move_vel.y;
    vy += t.y > e->position.y ? 0.01f : -0.01f;
    if (std::fabs(vy) > 0.3f) vy *= 0.95f;
    e->position.y += vy;
  }
  bob(e, 0.04f, 0.5f);
  face(e, 100);
}
void approach(GameObject* o) { approach_step(enemy_of(o), true); }
void approach_plain(GameObject* o) { approach_step(enemy_of(o), false); }

void patrol(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  if (e->parameter == 0) {
    start_moving(w);
    e->parameter = 1;
  }
  // Flies to the block's point and not through target_point. em11_main skips em11_frame_check for
  // a patrolling em11, which would otherwise write the target's joint position over it.
  flyxz(e, w.target_pt, 0.5f, 0.2f);
  if (e->parameter == 1 && hdist(e->position, w.target_pt) < 50.0f) {
    w.flags |= kEm11Ready;
    stop(e);
    // The index wraps from 3 to 0, and only then is the set drawn again, so one set serves all
    // four indices.
    w.patrol_index = uint16_t((w.patrol_index + 1) & 3);
    if (w.patrol_index == 0) w.patrol_set = uint8_t(rnd() & 1);
    w.target_pt = kPatrol[w.patrol_set & 1][w.patrol_index];
    e->parameter = 2;
  }
  bob(e, 0.02f, 2.0f);
  face(e, 40);
}

void retreat_timed(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  w.flags |= kEm11Moving;
  if (++e->turn_count > 20) {
    w.flags |= kEm11Ready;
    e->turn_count = 0;
  }
  flyxz(e, target_at(e), 4.5f, -0.15f);
  flyy_home(e, 0.15f, 1.0f);
  face(e, 100);
}

void react_knock(GameObject* o) { knock(enemy_of(o)); }
void react_heavy(GameObject* o) {
  if (enemy_of(o)->hp < 0 && (hit_flags(o) & 0x40000000))
    enemy_act_down_die(o);
  else
    knock(enemy_of(o));
}
constexpr ActSwept kSweep{0x18, 2, 0, 15};
void react_attr(GameObject* o) {
  if (hit_attr_class(o) == 3)
    enemy_act_swept(o, &kSweep);
  else if (hit_attr_class(o) == 9)
    enemy_act_down_die(o);
  else
    knock(enemy_of(o));
}
void react_die(GameObject* o) { die(enemy_of(o)); }

constexpr EnemyStep K = react_knock;
// Indexed by the value from hit_reaction, with the last slot, 32, kept for kReactDie. Entries 9
// and 12 have handlers of their own and the rest knock the enemy back.
constexpr EnemyStep kReactions[33] = {
    K, K, K, K, K, K, K, K, K, react_heavy, K, K, react_attr, K, K, K, K,
    K, K, K, K, K, K, K, K, K, K,           K, K, K,          K, K, react_die,
};
constexpr EnemyStep kHoverSteps[] = {hover, settle, rise};
// The position in this table is the sub-state that callers pass as a plain number, such as 3 for
// dart or 6 for approach_plain. Reordering it would change what those calls do.
constexpr EnemyStep kMoveSteps[] = {drift,    retreat, back_off,       dart,
                                    approach, patrol,  approach_plain, retreat_timed};
constexpr EnemyStep kStates[9] = {state_hover,  state_move,   state_take,
                                  state_reaction, state_appear, state_escape,
                                  state_hover,  state_hover,  state_hover};

// The switch to next_seq waits for the end of the running sequence and is skipped when that one is
// already playing. It comes before the advance, so the new sequence is applied in the same frame.
void sequence_step(EnemyObject* e) {
  SequencePlayer* p = e->sequence.get();
  if (p == nullptr) return;
  if (seq_is_at_end(p) && p->sequence != work(e).next_seq) seq_set(p, work(e).next_seq);
  seq_advance(p, 1);
  seq_apply(p);
}

}  // namespace

namespace em11 {

void state_hover(GameObject* o) { enemy_step_run(o, enemy_steps(kHoverSteps), o->sub_state); }
void state_move(GameObject* o) { enemy_step_run(o, enemy_steps(kMoveSteps), o->sub_state); }

// Hit stop freezes this state and the reaction state; hover and move have no such test.
void state_take(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->hit_stop != 0) return;
  if (e->sub_state == 0)
    swallow(e);
  else
    snatch(e);
}

void state_reaction(GameObject* o) {
  if (o->hit_stop == 0) enemy_step_run(o, enemy_steps(kReactions), o->sub_state);
}

void state_appear(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if ((e->sub_state & 15) == 15)
    instant(e);
  else
    grow_in(e);
}

void state_escape(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->sub_state == 0)
    vanish(e);
  else if (e->sub_state == 1)
    swallow(e);
  else
    snatch(e);
}

void knock(EnemyObject* e) {
  if (e->parameter != 0) return;
  Em11Work& w = work(e);
  // Leaves the reaction state at once: the next frame runs the retreat step, which carries on from
  // the speed set below. kEm11Ready is set too, so the think may choose something else.
  enemy_state_set(e, kStateMove, 1);
  w.flags = uint8_t((w.flags & ~(kEm11Swallow | kEm11Snatch | kEm11Pose)) | kEm11Moving |
                    kEm11Ready);
  e->body_flags &= ~kBodyNoPush;
  // Comes before the yaw is read, so the push follows the angle this turn leaves. A full turn is
  // 4096 units: yaw 0 gives (0, 0, -6) and yaw 1024 gives (-6, 0, 0).
  face(e, 100);
  // Straight back from its facing, 6 a frame.
  const float yaw = float(e->angles.y & 0xfff) * (6.2831855f / 4096.0f);
  e->move_vel.x = -6.0f * std::sin(yaw);
  e->move_vel.y = 0.0f;
  e->move_vel.z = -6.0f * std::cos(yaw);
  seq_restart(e, 0);
}

}  // namespace em11

// Slot 6 is not counted. Counts of 5, 4 and 1 in slots 0, 1 and 5 give 5 + 8 + 10 = 23, short of
// the lowest limit of 25.
uint32_t em11_loot_value(const GameObject* o) {
  const uint8_t* d = static_cast<const EnemyObject*>(o)->drop_counts;
  return d[0] + 2u * d[1] + d[2] + 2u * d[3] + d[4] + 10u * d[5] + 10u * d[7];
}

void em11_near_check(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  if (w.patrol) {
    w.near = 1;
    return;
  }
  GameObject* p = obj_player();
  w.near = 0;
  // The hidden mark comes from the frame check of the frame before. A player more than 100 above
  // the enemy does not count as near, however close on the ground.
  if (p == nullptr || w.hidden || p->position.y - e->position.y > 100.0f) return;
  float reach = 600.0f;
  if (p->kind == 1)
    reach = 300.0f;
  else if (p->kind == 0 && (area_current_code() & 0xff00) == kGroupNear)
    reach = 500.0f;
  w.near = hdist(p->position, e->position) <= reach ? 1 : 0;
}

// Tests in order of weight, and the first that applies picks the state and returns: camera within
// 200, something above or below, then a blocked line to the target. Both marks are cleared before
// the early return, so a frame that skips the tests leaves neither set. Only when all pass is
// target_point renewed; otherwise it keeps its last value.
void em11_frame_check(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  w.hemmed = 0;
  w.hidden = 0;
  if ((w.flags & kEm11Escaping) || !(w.flags & kEm11Ready) || e->state == kStateReaction ||
      e->hp < 0)
    return;
  const Vec4 eye = scene_camera_eye();
  if (calc_vec_distance(eye, e->position) <= 200.0f) {
    enemy_state_set(e, kStateHover, 2);
    return;
  }
  if (GameObject* p = obj_player()) w.hidden = hits_blocked(origin_of(p), e->position, kMaskSight);
  // Starting from the previous position and ending at the present one lets the segment take in
  // this frame's movement as well as 80 units above and below.
  Vec4 above = e->prev_position, below = e->position;
  above.y += 80.0f;
  below.y -= 80.0f;
  if (hits_blocked(above, below, kMaskBelow)) {
    w.hemmed = 1;
    if (collectables())
      enemy_state_set(e, kStateTake);
    else
      enemy_state_set(e, kStateHover, 1);
    return;
  }
  GameObject* t = e->target.get();
  const Vec4 at = t != nullptr ? origin_of(t) : e->position;
  if (hits_blocked(e->position, at, kMaskAround)) {
    w.flags |= kEm11Ready;
    w.hemmed = 1;
    if (collectables())
      enemy_state_set(e, kStateTake);
    else
      enemy_state_set(e, kStateMove, 6);
    return;
  }
  if (t == nullptr) return;
  // Outside patrol mode the block's point is free to carry the target's joint.
  if (t->model.get() != nullptr) {
    w.target_pt = t->position;
    // Writes over the plain position copied just before, which also supplies the starting contents
    // of the point.
    joint_world_position(t, uint16_t(0x8000 | kTargetJoint), &w.target_pt);
    e->target_point = &w.target_pt;
  } else {
    e->target_point = &t->position;
  }
}

void em11_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  if (!(w.flags & kEm11Ready)) return;
  const float d = e->target_hdist;
  em11_near_check(e);
  if (em11_loot_value(e) >= kLootLimit[w.limit_index & 7] && w.near) {
    enemy_state_set(e, kStateEscape);
    return;
  }
  // turn_angle serves as a counter here. It grows only on thinks that find the enemy moving and
  // hemmed, and a clear frame does not reset it; the 21st such think breaks out with a dart.
  if (e->state == kStateMove && w.hemmed && ++e->turn_angle > 20) {
    e->turn_angle = 0;
    enemy_state_set(e, kStateMove, 3);
    return;
  }
  if (collectables()) {
    enemy_state_set(e, kStateTake);
    return;
  }
  GameObject* p = obj_player();
  // The distance of 90 belongs to the first half of the condition only; beyond 650 the enemy
  // closes in whatever its target is doing.
  if ((e->target.get() == p && p != nullptr && pl_state_query(p, 0) == 2 && d > 90.0f) ||
      d > 650.0f) {
    enemy_state_set(e, kStateMove, 4);
    return;
  }
  if (d > 450.0f) {
    if (snatch_test(e))
      enemy_state_set(e, kStateTake, 1);
    else
      hover_at(e, 1);
  } else if (d > 280.0f) {
    if (snatch_test(e)) enemy_state_set(e, kStateTake, 1);
  } else if (d > 220.0f) {
    hover_at(e, 1);
  } else if (target_attacks(e)) {
    enemy_state_set(e, kStateMove, 1);
  } else if (d > 90.0f) {
    enemy_state_set(e, kStateMove, 3);
  } else {
    hover_at(e, 1);
  }
}

// Escape can be chosen during any move, ready or not, but the choices after it need kEm11Ready.
// The comparison is strict: with a limit of 25 the enemy leaves at 26, where em11_think already
// acts at 25.
void em11_think_loot(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  const bool acts = e->state == kStateMove || e->sub_state == 5 || (w.flags & kEm11Ready);
  if (!acts) return;
  // The placement byte names the limit; a byte past the table takes the kind's own pick.
  const uint8_t at = e->kind_bits < 8 ? e->kind_bits : (w.limit_index & 7);
  if (em11_loot_value(e) > kLootLimit[at]) {
    bool near_point = false;
    // Within 500 of any point in the current patrol set the enemy stays, even over its limit.
    for (const Vec4& pt : kPatrol[w.patrol_set & 1])
      near_point |= calc_vec_distance(pt, e->position) <= 500.0f;
    if (!near_point) {
      enemy_state_set(e, kStateEscape);
      return;
    }
  }
  if (!(w.flags & kEm11Ready)) return;
  if (collectables())
    enemy_state_set(e, kStateTake);
  else if (e->state != kStateMove || e->sub_state != 5)
    enemy_state_set(e, kStateMove, 5);
}

// Returns 1 only when enemy_take_hit gives 0 and a reaction is set, which makes em11_main skip the
// think so that it cannot replace that reaction. The cleanup above comes first because a hit may
// break into a rise, a dart or a snatch half way.
int32_t em11_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->hits_taken == 0) return 0;
  Em11Work& w = work(e);
  w.no_check = 0;
  hand_volumes(e, false);
  if (w.buzz_on) se_stop(kSoundGrowBuzz, 0);
  if (e->body_flags & kBodyNoPush) {
    e->body_flags &= ~kBodyNoPush;
    enemy_shape_standing(e, 6);
  }
  uint32_t& f = hit_flags(e);
  if ((f & kHitHard) && w.hit_mult < 3) ++w.hit_mult;
  // Anything that strikes it while it flees or reaches out kills it at once.
  if (((w.flags & kEm11Escaping) || w.snatching || special(8)) && !(f & kHitKeeps)) {
    f = (f | 0x2) & ~(0x20000000u | 0x40000000u | kHitHard);
    e->hit_attr &= ~1u;
    e->hp = -1;
  }
  w.flags &= uint8_t(~(kEm11Snatch | kEm11Escaping));
  w.snatching = 0;
  int32_t result = 0;
  if (enemy_take_hit(e, 1) == 0) {
    enemy_state_set(e, kStateReaction, hit_reaction(e));
    result = 1;
  }
  // Comes after the ordinary reaction so that death replaces it.
  if (e->hp < 0) {
    e->target_level = 0;
    enemy_state_set(e, kStateReaction, kReactDie);
    w.no_check = 1;
  }
  enemy_se_hit(e);
  enemy_se_voice(e, 0);
  return result;
}

void em11_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  if (em11_hit_step(e) != 1 && e->busy == 0) kind_call(kThinks, e->think_mode, e);
  obj_push_step(e);
  kind_call(kStates, e->state, e);
  if (e->flags & 0x2) {
    // Read after the state has run, because a state may have changed the routine in this same
    // frame.
    if (e->routine != kRoutineEnd && e->routine != kRoutineFree) {
      sequence_step(e);
      if (!w.patrol) {
        GameObject* p = obj_player();
        const bool high = p != nullptr && e->position.y - p->position.y > 500.0f;
        // More than 500 above the player the level drops to 2, unless the enemy is escaping.
        // Patrolling em11s keep the level they have.
        e->target_level = high && !(w.flags & kEm11Escaping) ? 2 : 3;
      }
    }
    const Vec4 at = origin_of(e);
    se_request(kSoundBuzz, 0, &at, 4, 0, 0, 0);
  }
  if (!w.no_check && !w.patrol) em11_frame_check(e);
}
