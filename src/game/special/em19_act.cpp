// em19's actions: hovering, moving, gliding and warping, the four orb throws, the flinch, the
// beam on the warrior in pieces and the defeat sequence with its ring.
#include <algorithm>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"
#include "game/special/em19.h"
#include "game/special/em19_fx.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

// Runs the enemy's actions as small step machines: each call does the work of the current step,
// and a motion's end or a matching frame moves it on. Most actions set busy on entry and clear it
// when done. The throws share one routine driven by a table, the flinches another, while the beam
// and the defeat have their own sequences. The defeat also drives the ring, which has its own
// phase in the kind work and writes the defeat's next step itself, so the two must be changed
// together.
constexpr uint16_t kArea = 0x80b;
constexpr uint16_t kObjShownShadow = 0x42;
constexpr uint8_t kLockOff = 0, kLockOn = 3;
constexpr uint8_t kOrbKind = 193;
constexpr uint8_t kWarriorKind = 0x2e, kWarriorInPieces = 2, kWarriorRaised = 3;
constexpr uint32_t kWarpSound = 0x0d001902;
constexpr uint32_t kRingFlag = 3078;
constexpr uint32_t kPlayerPaused = kPausePlayerUpdate;  // 0x8000000 of the in-area source
constexpr uint32_t kModeRing = 0x800000;                // of the game's mode word
constexpr float kRingLimit = 624.0f, kRingSpeed = 5.2f;
constexpr uint8_t kRingHold = 60;
constexpr uint8_t kReleaseJoint = 26, kSecondReleaseJoint = 28;

constexpr ActMotionMove kHover{24, 10, 0x100, 1};
constexpr ActMotionMove kMoves[2] = {{54, 16, 0x100, 1}, {55, 16, 0x100, 1}};

// Three motions per direction, with the loop replayed between start and end. Heading is an offset
// from the enemy's yaw at 4096 to the turn, so 0x400 is a quarter turn and 0x800 straight back.
struct Glide {
  uint16_t start, loop, end;
  int16_t heading;
};
constexpr Glide kGlides[4] = {
    {36, 37, 49, 0}, {38, 39, 50, 0x800}, {32, 33, 47, 0x400}, {34, 35, 48, 0xc00}};

// One motion for a hit it survives and one for a hit that kills; the remaining values are shared
// by the whole of both tables.
constexpr ActFlinch flinch(uint8_t alive, uint8_t dead) { return {alive, 0, 0, dead, 0, 0, 10, 4}; }
constexpr ActFlinch kFlinchA[8] = {flinch(132, 132), flinch(133, 133), flinch(132, 132),
                                   flinch(132, 132), flinch(136, 136), flinch(137, 137),
                                   flinch(136, 136), flinch(136, 136)};
// Differs from the first table only in entry 1, where the dead motion is 132 instead of 133.
constexpr ActFlinch kFlinchB[8] = {flinch(132, 132), flinch(133, 132), flinch(132, 132),
                                   flinch(132, 132), flinch(136, 136), flinch(137, 137),
                                   flinch(136, 136), flinch(136, 136)};

// How far a throw sends its orb ahead, from the target's horizontal distance.
enum class Reach : uint8_t { kFar, kNear, kTurned, kFarther };
// One orb leaving the hand. The close flag marks the release that also starts shutting the shell,
// so a throw with two releases sets it on the second alone.
struct Release {
  uint16_t frame;  // 0: none
  uint8_t shape;
  bool turns;
  int16_t yaw;
  uint8_t joint;
  Reach reach;
  float speed;
  bool close;
};
// Grip, drop, release and rest are frames of the throw's motion. In the single throws the drop
// comes one frame before the release (140 then 141), so the held orb is hidden just before the
// flying one appears.
struct Throw {
  uint16_t motion, turn;
  uint16_t grip;
  uint8_t grip_shape;
  uint16_t drop;  // 0: none
  Release release[2];
  uint16_t rest;
};
constexpr Throw kThrows[4] = {
    {80, 24, 30, 0, 140, {{141, 0, true, 2400, kReleaseJoint, Reach::kFar, 25.0f, true}, {}}, 190},
    {82, 20, 30, 1, 113, {{114, 1, false, 0, kReleaseJoint, Reach::kNear, 40.0f, true}, {}}, 160},
    {84,
     16,
     34,
     2,
     199,
     {{200, 2, true, 1024, kReleaseJoint, Reach::kTurned, 25.0f, true}, {}},
     225},
    {90,
     24,
     30,
     0,
     0,
     {{140, 0, true, 2400, kReleaseJoint, Reach::kFar, 25.0f, false},
      {165, 0, true, 2400, kSecondReleaseJoint, Reach::kFarther, 25.0f, true}},
     190},
};

GameObject* target_of(EnemyObject* e) { return e->target.get(); }
float dy_to_target(EnemyObject* e) { return em19_dy(e, target_of(e)); }

void start(EnemyObject* e, uint32_t motion, uint32_t blend, uint32_t frame = 0) {
  act::motion_start(e, motion, blend, frame, act::kModeRoot);
}
// Tests for equality, so a frame event fires only while the motion stands exactly on that frame.
bool at_frame(EnemyObject* e, int32_t n) { return act::motion_frame(e) == n; }
// The motion's own keys decide when turning is allowed; outside those frames the enemy keeps its
// yaw whatever the step.
void steer(EnemyObject* e, int32_t step) {
  if (act::motion_keys(e) & act::kKeySteer) obj_turn_toward(e, e->target_angle, step);
}
// Height keeping toward 140-240 above the target, tested once on the height before the change.
void keep_height(EnemyObject* e, float step) {
  const float dy = dy_to_target(e);
  // Both bounds are exclusive, so at exactly 240 or 140 the height holds. The wide gap between
  // them keeps the enemy from bobbing up and down around a single height.
  if (dy > 240.0f)
    e->position.y -= step;
  else if (dy < 140.0f)
    e->position.y += step;
}
void set_shown(GameObject* o, bool shown) {
  if (o == nullptr) return;
  if (shown)
    o->flags |= kObjShownShadow;
  else
    o->flags &= ~kObjShownShadow;
}
void untrackable(EnemyObject* e, bool on) {
  if (on)
    e->actor_flag_word |= kActorNotInTable;
  else
    e->actor_flag_word &= ~kActorNotInTable;
}
// Used when the beam gives up: the phase must go back to fighting along with busy, or the next
// decision would still see the beam phase.
void fight_over(EnemyObject* e) {
  e->kind_bits = kEm19Fighting;
  e->busy = 0;
}
void grip(EnemyObject* e, uint8_t shape) {
  em19_part_show(em19_resting_part(e), false);
  PartObject* orb = em19_held_orb(e);
  em19_part_show(orb, true);
  if (orb != nullptr) em19fx_spawn_orb_glow(orb, shape, 0);
}
void volume0_active(EnemyObject* e) {
  if (e->hit_volume_count > 0)
    if (HitVolume* v = e->hit_volumes[0].get()) v->active = 1;
}

// The result is only the forward part of a direction that is normalised later. A longer reach
// therefore does not make the orb faster, it makes its path flatter.
float reach(Reach r, float d) {
  switch (r) {
    case Reach::kFar:
      // The floor of 300 stops a close target from giving a steep dive: distance 100 gives 550,
      // distance 400 gives 650.
      return std::max(d, 300.0f) + 250.0f;
    case Reach::kNear:
      // Distance 30 gives 50, 300 stays 300 and 600 gives 800. The minimum of 50 also keeps the
      // direction from becoming zero when the target is directly below at no distance.
      return d < 50.0f ? 50.0f : d > 500.0f ? d + 200.0f : d;
    case Reach::kTurned:
      return std::clamp(d, 200.0f, 600.0f) + 100.0f;
    case Reach::kFarther:
      return std::max(d, 300.0f) + 600.0f;
  }
  return d;
}

void release(EnemyObject* e, const Release& r) {
  PartObject* p = part_spawn(e, kOrbKind, 0, 0, 0, 1);
  if (p == nullptr) return;
  // Thrown orbs share their kind with the held orb, whose key is 1; keys from 0x80 up keep the two
  // apart.
  p->part_key = uint8_t(0x80 + r.shape);
  if (r.turns) {
    // The mask wraps the sum into one turn: yaw 3000 plus 2400 is 5400, which becomes 1304.
    p->angles.y = int16_t((e->angles.y + r.yaw) & 0xfff);
    if (r.shape == 2) p->kind_word = uint16_t(p->angles.y);
  }
  p->position = joint_world_point(e, r.joint);
  const GameObject* t = target_of(e);
  const float ty = t != nullptr ? t->position.y : p->position.y;
  // Built in the enemy's own frame, with w at 0 so that the root matrix rotates it without adding
  // its translation. Without a target the height difference is 0 and the orb flies level.
  const Vec4 ahead{0.0f, ty - p->position.y, reach(r.reach, e->target_hdist), 0.0f};
  Vec4 v = ahead;
  if (const Model* m = e->model.get()) Vu0ApplyMatrix(v, m->root, ahead);
  Vu0NormalizeVector(v, v);
  // Holds a movement of length speed, not a place. With the orb 150 above the target and a reach
  // of 550, speed 25 splits into about 24.1 forward and 6.6 down.
  p->destination = Vec4{v.x * r.speed, v.y * r.speed, v.z * r.speed, 0.0f};
  em19fx_spawn_orb_glow(p, r.shape, 1);
}

void throw_step(EnemyObject* e, const Throw& t) {
  if (e->step == 0) {
    start(e, t.motion, 6);
    e->attack_level = 0;
    e->busy = 1;
    e->hit_state = act::kHsAttack;
    em19_shell_set(e, 1);
    e->step = 1;
  } else {
    if (act::motion_advance(e)) {
      // The throw is recognised by its address in the table, so the order of kThrows matters. Only
      // the second throw, with a nonzero parameter, simply frees the enemy; the others go on to
      // another state.
      if (&t == &kThrows[1] && e->parameter != 0)
        e->busy = 0;
      else
        enemy_state_set(e, 1, 4, 0);
      e->hit_state = 0;
      e->kind_bits = kEm19Fighting;
    }
    if (at_frame(e, t.grip)) grip(e, t.grip_shape);
    if (t.drop != 0 && at_frame(e, t.drop)) em19_part_show(em19_held_orb(e), false);
    if (at_frame(e, t.rest)) em19_part_show(em19_resting_part(e), true);
    for (const Release& r : t.release) {
      // The frame 0 test skips the empty second entry, which would otherwise match on frame 0 of
      // the motion.
      if (r.frame == 0 || !at_frame(e, r.frame)) continue;
      release(e, r);
      if (r.close) em19_shell_set(e, 3);
    }
    // The double throw has no drop frame in its table. Its held orb changes hands at 139, just
    // before the first release at 140, then is hidden and put back at 164, just before the second
    // at 165.
    if (&t == &kThrows[3]) {
      if (at_frame(e, 139)) em19_orb_to_hand(e, true);
      if (at_frame(e, 164)) {
        em19_part_show(em19_held_orb(e), false);
        em19_orb_to_hand(e, false);
      }
    }
  }
  steer(e, t.turn);
}

void flinch_with(EnemyObject* e, const ActFlinch* table) {
  // The parameter picks the half of the table and the hit side the entry: side 1 with parameter 1
  // gives 5, motion 137. The mask keeps larger parameters inside the eight entries.
  const uint32_t i = (hit_side(e) + 4u * e->parameter) & 7u;
  enemy_act_flinch(e, &table[i]);
}

// The ring's hold on the player: the player's logic paused and the mode bit.
void ring_hold(bool on) {
  // Both holds go on and off together; a path that sets them must reach the clearing call, or the
  // player stays paused.
  if (on) {
    pause_source_set(kPauseE, kPlayerPaused);
    state_word_a() |= kModeRing;
  } else {
    pause_source_clear(kPauseE, kPlayerPaused);
    state_word_a() &= ~kModeRing;
  }
}

}  // namespace

void em19_act_hover(EnemyObject* e) {
  enemy_act_motion_move(e, &kHover, 0);
  if (e->parameter != 1) return;
  if (e->kind_bits == kEm19Fighting) {
    keep_height(e, 1.0f);
  } else if (e->kind_bits == kEm19ThrowPending) {
    // With a throw pending the enemy sinks first, and clearing busy signals that it is low enough.
    // From 90 above a still target, twenty calls bring it to 30 and the next one ends the wait.
    if (dy_to_target(e) > 30.0f)
      e->position.y -= 3.0f;
    else
      e->busy = 0;
  }
}

void em19_act_move(EnemyObject* e) { enemy_act_motion_move(e, &kMoves[e->parameter & 1], 0); }

void em19_act_glide(EnemyObject* e) {
  const Glide& g = kGlides[e->sub_state & 3];
  switch (e->step) {
    case 0:
      start(e, g.start, 15);
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      if (act::motion_advance(e)) {
        start(e, g.loop, 10);
        // Used as the count of loop plays: 3 plays the loop three times, while 0 and 1 both play
        // it once.
        e->kind_word = e->parameter;
        e->step = 2;
      }
      break;
    case 2:
      if (act::motion_advance(e)) {
        // The test before the decrement keeps an unsigned zero from wrapping to 65535.
        if (e->kind_word != 0) --e->kind_word;
        if (e->kind_word == 0) {
          start(e, g.end, 10);
          e->step = 3;
        } else {
          start(e, g.loop, 10);
        }
      }
      break;
    default:
      if (act::motion_advance(e)) e->busy = 0;
      break;
  }
  steer(e, 10);
  obj_move_along_yaw(e, g.heading, 1.5f);
}

void em19_act_warp(EnemyObject* e) {
  // Renewed on each call, so the protection lasts for the whole warp.
  e->no_hit_frames = 1;
  Em19Work* w = em19_work(e);
  switch (e->step) {
    case 0:
      em19fx_spawn_warp(e);
      start(e, 44, 30);
      e->busy = 1;
      e->target_level = kLockOff;
      se_request(kWarpSound, 0, &e->position, 0, 0, 0, 0);
      e->step = 1;
      break;
    case 1:
      if (act::motion_advance(e)) {
        set_shown(e, false);
        set_shown(em19_resting_part(e), false);
        e->kind_word = 20;
        untrackable(e, true);
        e->timer_b = 0;
        e->step = 2;
      }
      break;
    case 2:
      if (e->kind_word != 0) --e->kind_word;
      if (e->kind_word == 0) {
        if (area_current_code() == kArea) {
          // Steps through the eight points in order, 7 going back to 0. In other areas the enemy
          // reappears at the x and z where it vanished.
          w->warp_index = uint8_t((w->warp_index + 1) & 7);
          e->position.x = Em19WarpPoints[w->warp_index].x;
          e->position.z = Em19WarpPoints[w->warp_index].z;
          if (const GameObject* t = target_of(e))
            e->target_angle = uint16_t(obj_angle_to_point(e, t->position.x, t->position.z));
        }
        start(e, 45, 0);
        set_shown(e, true);
        set_shown(em19_resting_part(e), true);
        // The limit of 0xfff covers nearly a full turn, so it faces the target at once, using the
        // angle just worked out from the new point.
        obj_turn_toward(e, e->target_angle, 0xfff);
        e->target_level = kLockOn;
        untrackable(e, false);
        e->step = 3;
      }
      break;
    default:
      if (act::motion_advance(e)) e->busy = 0;
      break;
  }
  steer(e, 8);
  keep_height(e, 1.5f);
}

void em19_act_throw_a(EnemyObject* e) { throw_step(e, kThrows[0]); }
void em19_act_throw_b(EnemyObject* e) { throw_step(e, kThrows[1]); }
void em19_act_throw_c(EnemyObject* e) { throw_step(e, kThrows[2]); }
void em19_act_throw_double(EnemyObject* e) { throw_step(e, kThrows[3]); }

void em19_act_flinch_a(EnemyObject* e) { flinch_with(e, kFlinchA); }
void em19_act_flinch_b(EnemyObject* e) { flinch_with(e, kFlinchB); }

GameObject* em19_beam_target(EnemyObject* e) {
  GameObject* t = target_of(e);
  // Validity is tested before the object's fields are read. The warrior's phase is not tested,
  // because the beam itself changes it to raised while it still needs this target.
  if (t == nullptr || !obj_is_valid(t) || t->class_id != 2 || t->kind != kWarriorKind)
    return nullptr;
  return t;
}

void em19_act_beam(EnemyObject* e) {
  Em19Work* w = em19_work(e);
  // The warrior may be freed while the beam runs; it ends then as the approach does.
  GameObject* t = e->step < 5 ? em19_beam_target(e) : target_of(e);
  // From step 5 the target is the player, which the warrior test would reject, so only the earlier
  // steps use that test.
  if (t == nullptr) {
    fight_over(e);
    target_set(e, obj_player());
    return;
  }
  const GameObject* pl = obj_player();
  const float dy = pl != nullptr ? e->position.y - pl->position.y : 0.0f;
  const float d = e->target_hdist;
  switch (e->step) {
    case 0:
      e->busy = 1;
      if (d < 200.0f) {
        start(e, 24, 10, 100);
        e->step = 3;
      } else {
        start(e, 36, 10);
        e->step = 1;
      }
      break;
    case 1:
      obj_move_along_yaw(e, 0, 1.0f);
      if (act::motion_advance(e)) {
        start(e, 37, 10);
        // One loop per 200 units of distance: 900 gives 4. Coming within 400 cuts the approach
        // short.
        e->kind_word = uint16_t(int32_t(d * 0.005f));
        e->step = 2;
      }
      break;
    case 2:
      obj_move_along_yaw(e, 0, 1.5f);
      if (dy > 140.0f) e->position.y -= 1.5f;
      if (act::motion_advance(e)) {
        if (e->kind_word != 0) --e->kind_word;
        if (e->kind_word == 0) {
          start(e, 49, 10);
          e->step = 3;
        } else {
          start(e, 37, 10);
        }
      } else if (d < 400.0f) {
        start(e, 49, 10);
        e->step = 3;
      }
      break;
    case 3:
      if (dy > 30.0f) e->position.y -= 1.5f;
      if (act::motion_advance(e)) {
        // The facing and distance are checked again after the approach, since the warrior or the
        // enemy may have moved; 700 or more also gives up.
        if (obj_point_quadrant(e, t->position.x, t->position.z) == 1) {
          fight_over(e);
        } else if (d < 300.0f) {
          start(e, 92, 10);
          e->step = 4;
        } else if (d < 700.0f) {
          start(e, 88, 10);
          e->step = 4;
        } else {
          fight_over(e);
        }
      }
      break;
    case 4:
      if (at_frame(e, 45)) {
        if (const Mat4* j = model_world_matrix(e->model.get(), kReleaseJoint)) {
          Vec4 p{};
          Vu0ApplyMatrix(p, *j, Vec4{0, 0, 50, 0});
          // The offset was only rotated, so the joint's translation is added here. The beam starts
          // 50 units along the joint's z axis.
          p = Vec4{p.x + j->row[3].x, p.y + j->row[3].y, p.z + j->row[3].z, 1.0f};
          em19fx_spawn_beam(p, t->position);
        }
      }
      if (at_frame(e, 52)) {
        // The cast relies on the class and kind test made at the top of this same call.
        enemy_of(t)->kind_bits = kWarriorRaised;
        ++w->beam_strikes;
        em19_shell_set(e, 1);
      }
      if (act::motion_advance(e)) {
        start(e, 56, 4);
        // Switched only now, because the frame events above still need the warrior as target.
        target_set(e, obj_player());
        e->step = 5;
      }
      break;
    case 5:
      if (at_frame(e, 35)) grip(e, 2);
      if (act::motion_advance(e)) {
        start(e, 96, 4);
        e->attack_level = 10;
        e->hit_state = act::kHsAttack;
        e->step = 6;
      }
      break;
    default:
      if (at_frame(e, 160)) {
        em19_part_show(em19_resting_part(e), true);
        em19_part_show(em19_held_orb(e), false);
      }
      if (act::motion_advance(e)) {
        e->kind_bits = kEm19Fighting;
        em19_shell_set(e, 3);
        e->hit_state = 0;
        e->busy = 0;
      }
      break;
  }
  obj_turn_toward(e, e->target_angle, 50);
}

void em19_act_defeat(EnemyObject* e) {
  Em19Work* w = em19_work(e);
  // Hits can land in step 12 alone, the last stand; elsewhere the protection is renewed on each
  // call.
  e->no_hit_frames = e->step == 12 ? 0 : 1;
  // Must run before the step is read: the ring may set it to 4 or 10, and the switch then handles
  // that new step in this same call. Step 3 has no case of its own and just waits for this.
  if (e->step == 2 || e->step == 3) em19_ring_step(e);
  const uint8_t step = e->step;
  switch (step) {
    case 0:
      start(e, 208, 4);
      e->hit_state = 0;
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      if (act::motion_advance(e)) {
        start(e, 252, 2);
        e->step = 2;
      }
      break;
    case 2:
      if (at_frame(e, 50)) {
        w->ring_phase = 0;
        w->player_caught = 0;
        w->ring_active = 1;
        w->ring_timer = 0;
        if (const GameObject* t = target_of(e)) w->ring_centre = t->position;
        if (const GameObject* pl = obj_player())
          em19fx_spawn_ring(pl->position, kRingHold, kRingLimit, kRingSpeed);
      }
      if (e->step == 2 && act::motion_advance(e)) {
        start(e, 24, 2);
        e->step = 3;
      }
      break;
    case 4:
      start(e, 212, 10);
      // Half of the maximum, rounded down: 1001 gives 500.
      e->hp = e->hp_max >> 1;
      ++w->revivals;
      e->step = 5;
      break;
    case 5:
      if (act::motion_advance(e)) {
        e->kind_bits = kEm19Fighting;
        volume0_active(e);
        e->target_level = kLockOn;
        e->busy = 0;
      }
      break;
    case 10:
      start(e, 211, 10);
      e->kind_bits = kEm19LastStand;
      e->step = 11;
      e->hit_state = 0;
      e->busy = 1;
      break;
    case 11:
      e->position.y -= 2.0f;
      if (act::motion_advance(e)) {
        start(e, 213, 10);
        em19_shell_set(e, 1);
        volume0_active(e);
        e->target_level = kLockOn;
        e->step = 12;
      }
      break;
    case 12:
      // Sinks for as long as the step lasts; nothing here leaves it or clears busy.
      e->position.y -= 1.0f;
      break;
    default:
      break;
  }
  if (step < 4) obj_turn_toward(e, e->target_angle, 50);
}

void em19_ring_step(EnemyObject* e) {
  Em19Work* w = em19_work(e);
  GameObject* pl = obj_player();
  switch (w->ring_phase) {
    case 0:
      if (w->ring_active) w->ring_phase = 1;
      break;
    case 1: {
      // From 0 the ring needs about 120 calls to reach 624 at 5.2 each.
      if (w->ring_radius < kRingLimit) {
        w->ring_radius += kRingSpeed;
        break;
      }
      w->ring_phase = 2;
      if (pl == nullptr) break;
      const float dx = pl->position.x - w->ring_centre.x, dz = pl->position.z - w->ring_centre.z;
      // Tested once, when the ring is full, and on x and z only. Offsets of 300 and 400 give 500
      // and are caught; 600 and 400 give about 721 and escape.
      if (w->ring_radius > Vu0SqrtAbs(dx * dx + dz * dz)) {
        w->player_caught = 1;
        ring_hold(true);
      }
      break;
    }
    case 2:
      // Compares before adding, so counting from 0 the 62nd call is the first to pass.
      if (w->ring_timer++ > 60) {
        w->ring_phase = 3;
        if (w->player_caught) {
          fade_out(60, 255, 255, 255, -1);
        } else {
          // The player escaped, so the defeat goes to the last stand instead of the revival.
          e->step = 10;
          w->ring_phase = 0;
          w->ring_active = 0;
        }
      }
      break;
    case 3:
      if (fade_frames_left() == 0) {
        w->ring_phase = 4;
        game_flag_set(kRingFlag);
        // Both are moved only once the fade has finished, so the jump is hidden behind the white
        // screen.
        e->position = Vec4{650.0f, 60.0f, 1050.0f, 1.0f};
        obj_set_yaw_matrix(e, 500);
        if (pl != nullptr) pl->position = Vec4{500.0f, 0.0f, 1200.0f, 1.0f};
      }
      break;
    case 4:
      if (!(state_word_a() & kSAEventRuns)) {
        w->ring_phase = 5;
        fade_in(60, 255, 255, 255, -1);
      }
      break;
    case 5:
      if (fade_frames_left() == 0) {
        w->ring_phase = 6;
        // The caught branch ends in the revival, and the player is let go only after the fade back
        // in.
        e->step = 4;
        ring_hold(false);
        game_flag_clear(kRingFlag);
      }
      break;
    default:
      break;
  }
}

void em19_ring_release(EnemyObject* e) {
  const Em19Work* w = em19_work(e);
  // The hold exists from phase 2 until phase 6 begins. The phase test is needed because
  // player_caught stays set after the normal release.
  if (w == nullptr || !w->player_caught || w->ring_phase < 2 || w->ring_phase > 5) return;
  ring_hold(false);
}
