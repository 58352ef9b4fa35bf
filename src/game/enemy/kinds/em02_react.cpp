// em02's reactions (state 3): the shared steps with em02's records, and em02's own flinch, blown
// away, down, stagger, guard, deaths, last strikes and fall from a ledge.
#include "base/rand.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em02_data.h"
#include "game/enemy/kinds/em02_tables.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_shared.h"
#include "game/sound/sound_services.h"

namespace {

using act::kModeRoot;

// Indexed by the direction class of the last hit. Row 4 is the one em02_react_flinch selects
// itself for a turning hit.
constexpr ActFlinch kFlinch[5] = {
    {0x81, 0, 0, 0x86, 0, 0, 10, 7}, {0x89, 0, 0, 0x8a, 0, 0, 10, 7},
    {0x84, 0, 0, 0x85, 0, 0, 10, 6}, {0x87, 0, 0, 0x85, 0, 0, 10, 6},
    {0x92, 0, 0, 0x88, 0, 0, 10, 6},
};
constexpr ActKnockdown kKnockdown{0x93, 1, 0xc1, 60, 10, 4};
constexpr ActDownMotion kDown[2] = {{0x94, 0xc0, 60}, {0x95, 0xc1, 60}};
constexpr ActFlinchPush kFlinchPush{0x91, 0, 0, 1, 0xc1, 60, 10, 2};
constexpr ActHeld kHeld{0xa5, 0x89, 300};
constexpr ActThrown kThrown[3] = {{0xad, 0xc0}, {0xae, 0xc0}, {0xaf, 0xc0}};
constexpr ActStagger kStagger{0xa5, 0x89};
constexpr ActKnockback kKnockback[2] = {{0x81}, {0x86}};
constexpr ActFlinchTurn kFlinchTurn{0x89, 15};
constexpr ActSwept kSwept{0x96, 2, 0, 20};
constexpr ActPartFlyDeath kPartFly{0x89, 5, -500, 8.0f, -0.93f, 9, 10, {0, {0, 0x0b}},
                                   {0xff, {0xff, 0xff}}};
constexpr ActLimbDeath kLimb{0x96, 9, 10, {0, {0, 0x0b}}, {0xff, {0xff, 0xff}}, 0xa0};
constexpr ActLimbDeath kSplit{0x86, 9, 10, {0, {0, 0x0b}}, {0xff, {0xff, 0xff}}, 0xa0};
constexpr ActReactTurn kReactTurn{{0x97, 0x96, 8, 0x89}};
constexpr ActKnockdown kFace[2] = {{0x96, 0, 0xc0, 60, 10, 4}, {0x97, 0, 0xc0, 60, 10, 4}};
constexpr ActMotionFace kGuard{200, 10, 15};

constexpr uint16_t kKnockdownBlend = 8;
constexpr uint32_t kFlagTurns = 0x100, kFlagGuardSound = 0x1000;
constexpr uint32_t kFlagDownDie = 0x40000000, kFlagStagger = 0x80000000;
constexpr uint8_t kAttackPartFlyA = 0x71, kAttackPartFlyB = 0x99;
constexpr uint8_t kAttackThrownA = 0x63, kAttackThrownB = 0x64;
constexpr uint32_t kBlowFrontEffect = 0xc008d;
constexpr uint32_t kGuardSoundA = 0x1c000202, kGuardSoundB = 0x1f000202;
constexpr uint8_t kReactDown = 37;
constexpr uint32_t kJoint0 = 0x8000;
constexpr uint32_t kHsFalling = 0x2;

// The extra turn is added to the angle toward the attacker; a half turn leaves em02 with its back
// to him.
void face_attacker(GameObject* o, int32_t turn = 0) {
  act::face(o, act::angle_to_attacker(o) + turn);
}

// Returns a reference into last_hit, so a choice written at step 0 is still there on later frames,
// until something writes the hit record again.
uint8_t& side(GameObject* o) { return o->last_hit.direction_class; }

// Starts from the object's own position, which stays the answer when there is no model.
Vec4 joint0(GameObject* o) {
  Vec4 at = o->position;
  if (o->model.get() != nullptr) joint_world_position(o, kJoint0, &at);
  return at;
}

void sound_at_joint0(GameObject* o, uint32_t id) {
  const Vec4 at = joint0(o);
  se_request(id, 0, &at, 0, 0, 0, 0);
}

void knockdown(GameObject* o) { enemy_act_knockdown(o, &kKnockdown, kKnockdownBlend, 0); }
void down_motion(GameObject* o) {
  enemy_act_down_motion(o, &kind_record(kDown, enemy_of(o)->act_index));
}
void flinch_push(GameObject* o) { enemy_act_flinch_push(o, &kFlinchPush); }
void held(GameObject* o) { enemy_act_held(o, &kHeld); }
void held2(GameObject* o) { enemy_act_held2(o, &kHeld); }
void knockback(GameObject* o) { enemy_act_knockback(o, kKnockback); }
void flinch_turn(GameObject* o) { enemy_act_flinch_turn(o, &kFlinchTurn); }
void react_turn(GameObject* o) { enemy_act_react_turn(o, &kReactTurn); }
void down_rise(GameObject* o) { enemy_act_down_rise(o); }

void thrown(GameObject* o) {
  // The attack id is read only at step 0 and the choice kept in the parameter: 0x63 gives record
  // 0, 0x64 record 1, any other id record 2.
  if (o->step == 0) {
    const uint8_t id = hit_attack_id(o);
    o->parameter = id == kAttackThrownA ? 0 : id == kAttackThrownB ? 1 : 2;
  }
  enemy_act_thrown(o, &kind_record(kThrown, o->parameter));
}

// A turning hit is handed to em02_react_down within the same frame. Otherwise side 0 is forced and
// em02 faces the attacker, so the flight runs on Em02BlowRecords[0].
void blow_front(GameObject* o) {
  if (o->step == 0) {
    if (hit_flags(o) & kFlagTurns) {
      enemy_state_set(o, act::kStateReaction, kReactDown);
      em02_react_down(o);
      return;
    }
    side(o) = 0;
    face_attacker(o);
    fx05_spawn_on_hit(o, nullptr, kBlowFrontEffect);
  }
  // Built anew on each call as a local, so its address is good only while enemy_act_blown runs.
  const ActBlown r = em02_blown_record(kind_record(Em02BlowRecords, side(o)));
  enemy_act_blown(o, &r);
}

// Blown away: flying, the push, a wall or the landing, lying, rising. chain_index keeps the
// record the flight started with; act_index the one the rise takes.
enum : uint8_t { kBlowStart, kBlowFlying, kBlowPush, kBlowLanding, kBlowLying, kBlowWall,
                 kBlowRising, kBlowDone };

// Used by heavy() for a killing hit. Start picks the record, then come flight and push, then wall
// or landing; a dead em02 leaves for death_path there, a living one goes on to lie and rise.
void blow(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // At the start step chain_index still holds an older value, so that step reads its own record r
  // after setting the index; the later steps use this one.
  const Em02BlowRecord& first = kind_record(Em02BlowRecords, e->chain_index);
  switch (o->step) {
    case kBlowStart: {
      e->act_index = act::attacker_ahead(o) ? 0 : 1;
      e->chain_index = e->act_index;
      // Hit from behind, em02 turns its back to the attacker, to suit record 1.
      face_attacker(o, e->act_index ? act::kHalfTurn : 0);
      const Em02BlowRecord& r = kind_record(Em02BlowRecords, e->act_index);
      act::motion_start(o, r.first_motion, 4, 0, kModeRoot);
      e->hit_state |= 0xa;
      e->hit_stop = hit_stun(o);
      e->busy = 1;
      // Here turn_count is the lying time: 60 from the record plus 0 to 31, so 60 to 91 frames.
      e->turn_count = int16_t(r.lying_frames + (rand_int32() & 31));
      e->target_level = act::kTargetOffFeet;
      e->no_hit_frames = act::kNeverHit;
      o->step = kBlowFlying;
      break;
    }
    case kBlowFlying:
      // Renewed on each frame of flight, push, wall and landing, and cleared only when em02 comes
      // to lie.
      e->no_hit_frames = act::kNeverHit;
      if (act::motion_advance(o)) {
        // Only the push mode comes from the record; the distance 12 and the 20 frames are fixed
        // here.
        obj_push_start(o, 12.0f, 20, first.push_mode);
        o->step = kBlowPush;
      }
      break;
    case kBlowPush:
      e->no_hit_frames = act::kNeverHit;
      act::motion_advance(o);
      // The wall is tested before the end of the push, so contact on the last push frame still
      // counts as a wall hit.
      if (collision_wall_contact(e->body.get()) != 0) {
        act::motion_start(o, first.wall_motion, 8, 0, kModeRoot);
        e->hit_state |= act::kHsReaction;
        // The index switches the record for the rise. A flight on record 0 that meets a wall plays
        // 141, takes index 1 and rises with 193, which is also record 0's wall_get_up_motion;
        // after a plain landing it keeps index 0 and rises with 192.
        e->act_index = first.index_after_wall;
        o->step = kBlowWall;
      } else if (e->push_frames == 0) {
        act::motion_start(o, first.landing_motion, 8, 0, kModeRoot);
        e->hit_state |= act::kHsReaction;
        e->act_index = first.index_after_landing;
        o->step = kBlowLanding;
      }
      break;
    case kBlowWall:
    case kBlowLanding: {
      e->no_hit_frames = act::kNeverHit;
      const bool ended = act::motion_advance(o);
      // A dead em02 at a wall goes to death_path from frame 10 on, without waiting for the motion
      // to end; after a landing it waits for the end.
      if (o->step == kBlowWall && e->hp < 0 && act::motion_frame(o) >= 10) {
        act::death_path(o);
        break;
      }
      if (!ended) break;
      if (e->hp < 0) {
        act::death_path(o);
        break;
      }
      // From here on em02 can be hit again while it lies.
      e->no_hit_frames = 0;
      o->step = kBlowLying;
      break;
    }
    case kBlowLying:
      // Counted and tested in the same frame, so a count of 60 starts the rise on the 60th lying
      // frame.
      if (e->turn_count > 0) --e->turn_count;
      if (e->turn_count <= 0) {
        act::motion_start(o, kind_record(Em02BlowRecords, e->act_index).rise_motion, 8, 0,
                          kModeRoot);
        o->step = kBlowRising;
      }
      break;
    case kBlowRising:
      if (act::motion_advance(o)) {
        act::finish(e);
        o->step = kBlowDone;
      }
      break;
    default:
      break;
  }
  // Tested after the switch because death_path and finish run inside it and may have taken em02
  // out of this reaction. The argument is 1 only while rising.
  if (o->routine == kRoutineMain && o->state == act::kStateReaction)
    enemy_hit_state_by_motion(o, o->step == kBlowRising ? 1 : 0);
}

// A killing hit gives down_die with its flag set, else the flight; a hit survived gives the
// stagger with its flag set, else the flinch. The choice is made again each frame from hp and the
// hit flags, so both must hold still while the reaction runs.
void heavy(GameObject* o) {
  if (enemy_of(o)->hp < 0) {
    if (hit_flags(o) & kFlagDownDie)
      enemy_act_down_die(o);
    else
      blow(o);
  } else if (hit_flags(o) & kFlagStagger) {
    enemy_act_stagger(o, &kStagger);
  } else {
    em02_react_flinch(o);
  }
}

void fall_die(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Set to 2 on every frame, so the count does not run out while em02 falls.
  e->no_hit_frames = 2;
  if (o->step == 0) {
    act::motion_start(o, 165, 3, 30, kModeRoot);
    e->busy = 1;
    o->step = 1;
    return;
  }
  if (o->step == 1 && act::motion_advance(o)) act::death_path(o);
}

// The attack id picks the kind of death and the finish-effect option its form. With the option on,
// the split death takes the limb record instead of kSplit.
void attack_death(GameObject* o) {
  const uint8_t id = hit_attack_id(o);
  const bool option = enemy_option_finish_effect();
  if (id == kAttackPartFlyA || id == kAttackPartFlyB) {
    if (option)
      enemy_act_part_fly_death(o, &kPartFly);
    else
      enemy_act_limb_death(o, &kLimb);
    return;
  }
  enemy_act_split_death(o, option ? &kLimb : &kSplit);
}

void attr(GameObject* o) {
  // The class is read from the last hit on every frame, while the chosen step keeps its progress
  // in the object.
  switch (hit_attr_class(o)) {
    case 1:
    case 8:
      fall_die(o);
      break;
    case 3:
      enemy_act_swept(o, &kSwept);
      break;
    case 5:
      knockdown(o);
      break;
    case 6:
      attack_death(o);
      break;
    case 9:
      enemy_act_down_die(o);
      break;
    default:
      blow_front(o);
      break;
  }
}

void face(GameObject* o) {
  if (o->step == 0) {
    face_attacker(o);
    // A swing number divisible by 3 takes record 1, others record 0: 6 gives 1, while 4 leaves a
    // remainder of 1 and gives 0.
    side(o) = (hit_swing(o) % 3 == 0) ? 1 : 0;
  }
  enemy_act_knockdown(o, &kind_record(kFace, side(o)), kKnockdownBlend, 0);
}

// Counts with the state parameter.
void stagger2(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (o->parameter == 0) {
    act::motion_start(o, 201, 3, 0, kModeRoot);
    e->hit_state = (e->hit_state & ~act::kHsAttack) | act::kHsReaction;
    e->target_level = act::kTargetStanding;
    e->busy = 1;
    o->parameter = 1;
    return;
  }
  // Parameter 2 matches neither test, so finish is called only once.
  if (o->parameter == 1 && act::motion_advance(o)) {
    act::finish(e);
    o->parameter = 2;
  }
}

void guard(GameObject* o) {
  if (o->step == 0) {
    face_attacker(o);
    if (hit_flags(o) & kFlagGuardSound) {
      sound_at_joint0(o, kGuardSoundA);
      // Puts the id together from the object: sub from bit 16, kind from bit 8, then 2. Kind 2
      // with sub 1 gives 0x10202.
      sound_at_joint0(o, uint32_t(o->sub) << 16 | uint32_t(o->kind) << 8 | 2u);
    } else {
      sound_at_joint0(o, kGuardSoundB);
    }
  }
  enemy_act_motion_face(o, &kGuard);
}

// Counts with the state parameter: the strike from the ground, a turn while it lasts, the fall.
void last_strike(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (o->parameter) {
    case 0:
      act::motion_start(o, 146, 3, 0, kModeRoot);
      e->target_level = act::kTargetStanding;
      e->busy = 1;
      // The part has to be there before the strike motion begins under parameter 2.
      em02_strike_part(o);
      o->parameter = 1;
      return;
    case 1:
      act::motion_advance(o);
      if (act::motion_frame(o) >= 25) {
        act::motion_start(o, 80, 12, 20, kModeRoot);
        // Motion 80 goes with hit_param 0 and, in last_strike2, motion 81 with 1;
        // Em02StrikeRecords has the same pairs.
        e->hit_param = 0;
        o->parameter = 2;
      }
      return;
    case 2:
      act::motion_advance(o);
      // em02 follows the target in turns of 20 until frame 45, then goes over to the fall.
      if (act::motion_frame(o) < 45) {
        obj_turn_toward(o, e->target_angle, 20);
        return;
      }
      act::motion_start(o, 147, 23, 15, kModeRoot);
      o->parameter = 3;
      return;
    case 3:
    // Both values run the same motion. 4 only marks that the effect has been spawned, so it comes
    // once, at frame 33 or later, and the end leads to death_path from either value.
    case 4: {
      const bool ended = act::motion_advance(o);
      if (o->parameter == 3 && act::motion_frame(o) >= 33) {
        // The low four bits of the swing number go into the effect id: swing 3 gives 0xb83,
        // shifted to 0xb8300.
        fx05_spawn_on_hit(o, nullptr, ((hit_swing(o) & 15u) | 0xb80u) << 8);
        o->parameter = 4;
      }
      if (ended) act::death_path(o);
      return;
    }
    default:
      return;
  }
}

// Unlike last_strike this one counts with step, does not turn toward the target and spawns no
// effect. It moves on at frame 45, then at frame 40 of the strike, and dies when the last motion
// ends.
void last_strike2(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (o->step) {
    case 0:
      act::motion_start(o, 134, 0, 15, kModeRoot);
      e->busy = 1;
      em02_strike_part(o);
      o->step = 1;
      return;
    case 1:
      act::motion_advance(o);
      if (act::motion_frame(o) >= 45) {
        act::motion_start(o, 81, 12, 10, kModeRoot);
        e->hit_param = 1;
        o->step = 2;
      }
      return;
    case 2:
      act::motion_advance(o);
      if (act::motion_frame(o) >= 40) {
        act::motion_start(o, 143, 20, 6, kModeRoot);
        o->step = 3;
      }
      return;
    case 3:
      if (act::motion_advance(o)) act::death_path(o);
      return;
    default:
      return;
  }
}

// Off a ledge: a drop of more than 200 measured 150 ahead. The body keeps its fall motion
// running, so its death is only counted here (no posture hold); disposal runs from the start.
void ledge_fall(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (o->step == 0) {
    Vec4 ahead = e->position;
    // The offset is turned by em02's heading, so the ground is probed in front of it and not along
    // a fixed axis.
    obj_offset_rotated(ahead, Vec4{0.0f, 0.0f, 150.0f, 1.0f}, e->angles.y);
    float ground = 0.0f;
    const bool found =
        collision_ground_height(collision_world(), ahead, &ground, nullptr) == 0;
    // From a height of 500, ground at 300 is a drop of exactly 200 and gives an ordinary flinch;
    // ground at 299 gives the fall. Finding no ground at all also means the fall.
    if (found && e->position.y - ground <= 200.0f) {
      // The sub-state is changed as well as the flinch called, so the next frames go straight to
      // the flinch and do not measure again.
      enemy_state_set(o, act::kStateReaction, 0);
      em02_react_flinch(o);
      return;
    }
    act::motion_start(o, 186, 0, 5, kModeRoot);
    e->coll_flags |= 3;
    e->hit_state |= kHsFalling;
    e->busy = 1;
    obj_push_start(o, -10.0f, 8, 0);
    // Stands in the start step so that the death is recorded once.
    if (e->hp < 0) enemy_death_record(o);
    o->step = 1;
    return;
  }
  const bool ended = act::motion_advance(o);
  if (o->step == 1 && act::motion_frame(o) >= 35) o->step = 2;
  if (o->step == 2 && ended) o->step = 3;
  // Called on every frame after the start, whatever the step; a nonzero result ends the body even
  // if the fall motion is still running.
  if (enemy_dispose_step(o) != 0) act::body_end(o);
}

}  // namespace

// The default reaction, filling most of Em02ReactionTable. A turning hit of side 0 faces the
// attacker and writes 4 into the hit record, so the following frames keep to row 4 as well.
void em02_react_flinch(GameObject* o) {
  if (o->step == 0 && side(o) == 0 && (hit_flags(o) & kFlagTurns)) {
    face_attacker(o);
    side(o) = 4;
  }
  enemy_act_flinch(o, &kind_record(kFlinch, side(o)));
}

// Counts with the state parameter.
void em02_react_down(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (o->parameter) {
    case 0:
      if (act::attacker_ahead(o)) {
        // From the front, reaction 2 plays 136 and goes through lying and rising; other reactions
        // play 146 and skip to parameter 3, where the end of the motion finishes the reaction.
        // From behind the long way is taken regardless.
        const bool heavy_hit = hit_reaction(o) == 2;
        act::motion_start(o, heavy_hit ? 136 : 146, 0, 0, kModeRoot);
        o->parameter = heavy_hit ? 1 : 3;
        e->act_index = 0;
        face_attacker(o);
      } else {
        act::motion_start(o, 138, 0, 0, kModeRoot);
        o->parameter = 1;
        e->act_index = 1;
        face_attacker(o, act::kHalfTurn);
      }
      e->hit_state |= act::kHsReaction;
      e->busy = 1;
      e->hit_stop = hit_stun(o);
      e->target_level = act::kTargetStanding;
      break;
    case 1:
      if (act::motion_advance(o)) {
        if (e->hp < 0) {
          act::death_path(o);
          return;
        }
        // The rise is started here but not advanced under parameter 2, so its motion waits at the
        // start for the 180 counts and plays only under parameter 3.
        act::motion_start(o, e->act_index == 0 ? 192 : 193, 3, 0, kModeRoot);
        e->turn_count = 180;
        o->parameter = 2;
      }
      break;
    case 2:
      if (e->turn_count > 0) --e->turn_count;
      if (e->turn_count <= 0) o->parameter = 3;
      break;
    case 3:
      if (act::motion_advance(o)) {
        // Tested again because a front hit other than reaction 2 comes here without passing the
        // test under parameter 1.
        if (e->hp < 0) {
          act::death_path(o);
          return;
        }
        act::finish(e);
      }
      break;
    default:
      break;
  }
  // The argument is 1 only under parameter 3. The death branches return before this line, so it
  // does not touch the hit state after death_path.
  enemy_hit_state_by_motion(o, o->parameter == 3 ? 1 : 0);
}

// The position is the reaction number, and em02_hit_step uses hit_reaction directly as one. Its
// fixed numbers must keep their places too: 15 is face, 32 stagger2, 33 guard, 35 and 36 the last
// strikes; kReactDown relies on 37.
const EnemyStep Em02ReactionTable[39] = {
    em02_react_flinch, knockdown,         blow_front,        down_motion,
    flinch_push,       em02_react_flinch, held,              thrown,
    held2,             heavy,             knockback,         flinch_turn,
    attr,              attack_death,      react_turn,        face,
    em02_react_flinch, em02_react_flinch, em02_react_flinch, down_rise,
    em02_react_flinch, em02_react_flinch, em02_react_flinch, em02_react_flinch,
    em02_react_flinch, em02_react_flinch, em02_react_flinch, em02_react_flinch,
    em02_react_flinch, em02_react_flinch, em02_react_flinch, em02_react_flinch,
    stagger2,          guard,             fall_die,          last_strike,
    last_strike2,      em02_react_down,   ledge_fall,
};
