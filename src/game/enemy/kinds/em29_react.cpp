// em29's hit step (every hit empties the bow) and its reaction table of state 3: the shared
// steps with em29's records, and its own caught, turn, swing, side and dying reactions.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_act_seams.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em29.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/sound/sound_services.h"

namespace {

using act::kModeRoot;

// Indexed by the object's parameter through kind_record.
constexpr ActFlinch kFlinch[4] = {
    {0x80, 0, 0, 0x84, 0, 0, 10, 4},
    {0x89, 0, 0, 0x8a, 0, 0, 10, 4},
    {0x83, 0, 0, 0x8a, 0, 0, 10, 4},
    {0x87, 0, 0, 0x8a, 0, 0, 10, 4},
};
constexpr ActKnockdown kSide[2] = {{0x96, 0, 0xc0, 60, 10, 4}, {0x97, 0, 0xc0, 60, 10, 4}};
constexpr ActDownMotion kDown[2] = {{0x94, 0xc0, 60}, {0x95, 0xc1, 60}};
constexpr ActHeld kHeld{0xa5, 0x89, 300};
constexpr ActFlinchPush kPush{0x8a, 8, 43, 1, 0xc1, 60, 10, 4};
constexpr ActThrown kThrown[3] = {{0xad, 0xc0}, {0xae, 0xc0}, {0xaf, 0xc0}};
constexpr ActStagger kStagger{0xa5, 0x80};
constexpr ActDeathMotion kFallingDeath{0xa5, 2, 0, 35};
constexpr ActSwept kSwept{0x89, 2, 0, 15};
constexpr ActLimbDeath kLimb{0x96, 9, 10, {0, {0, 0x0b}}, {0xff, {0xff, 0xff}}, 0x96};
constexpr ActLimbDeath kSplit{0x96, 9, 10, {0, {0, 0x0b}}, {0xff, {0xff, 0xff}}, 0x94};
constexpr ActPartFlyDeath kPartFly{0x89, 5, -500, 8.0f, -0.93f, 9, 10, {0, {0, 0x0b}},
                                   {0xff, {0xff, 0xff}}};

constexpr uint32_t kFlagFinishing = 0x40000000, kFlagStagger = 0x80000000;
constexpr uint8_t kAttackThrownA = 99, kAttackThrownB = 100;
constexpr uint8_t kAttackLimbA = 0x71, kAttackLimbB = 0x99;
constexpr uint8_t kReactDie = 32;
constexpr uint32_t kVoiceJoint = 12;
constexpr uint32_t kCaughtMotion = 165, kTurnMotion = 137, kSwingDeadA = 151, kSwingDeadB = 150,
                   kDieBehind = 138, kDieAhead = 133;
constexpr uint32_t kHsCaught = 0x28, kHsHeld = 0x20;
// Angles are masked to 12 bits, so a full turn is 0x1000 and kSwingTurn is 67.5 degrees.
constexpr int16_t kTurnFrames = 15, kSwingFrames = 8, kSwingTurn = 0x300;
constexpr int32_t kEaseLimit = 128;

// Zero hit points still count as alive here: only a negative value leads to the dying branches.
bool dead(const EnemyObject* e) { return e->hp < 0; }
// True when obj_turn_step reports a turn left over toward the attacker with the facing window as
// its step. em29_think reads a zero from the same call as facing.
bool from_behind(GameObject* o) {
  return obj_turn_step(o, act::angle_to_attacker(o), act::kFacingWindow) != 0;
}

void flinch(GameObject* o) { enemy_act_flinch(o, &kind_record(kFlinch, o->parameter)); }
void down_motion(GameObject* o) {
  enemy_act_down_motion(o, &kind_record(kDown, enemy_of(o)->act_index));
}
void flinch_push(GameObject* o) { enemy_act_flinch_push(o, &kPush); }
void held(GameObject* o) { enemy_act_held(o, &kHeld); }
void down_rise(GameObject* o) { enemy_act_down_rise(o); }

// The record is chosen in step 0 and kept in o->parameter, so later steps go on with the same
// throw. Attack 99 takes record 0, attack 100 record 1, any other record 2.
void thrown(GameObject* o) {
  if (o->step == 0) {
    const uint8_t id = hit_attack_id(o);
    o->parameter = id == kAttackThrownA ? 0 : id == kAttackThrownB ? 1 : 2;
  }
  enemy_act_thrown(o, &kind_record(kThrown, o->parameter));
}

// Runs again on every call of the reaction, so the hit's flags and the hit points must keep their
// values for it to stay on one branch.
void react_heavy(GameObject* o) {
  const uint32_t flags = hit_flags(o);
  if (dead(enemy_of(o))) {
    if (flags & kFlagFinishing)
      enemy_act_down_die(o);
    else
      flinch(o);
  } else if (flags & kFlagStagger) {
    enemy_act_stagger(o, &kStagger);
  } else {
    flinch(o);
  }
}

void limb_throwing_death(GameObject* o) {
  if (enemy_option_finish_effect())
    enemy_act_part_fly_death(o, &kPartFly);
  else
    enemy_act_limb_death(o, &kLimb);
}

// Step 0 starts the caught motion, step 1 holds it while the player keeps hold and the timer runs,
// step 2 plays the turn out and clears busy, and step 3 only keeps the motion moving until a think
// chooses another state.
void react_caught(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(e, kCaughtMotion, 3, 0, kModeRoot);
      e->hit_state |= kHsCaught;
      e->hit_stop = hit_stun(e);
      e->busy = 1;
      e->target_level = act::kTargetStanding;
      // Shortens the hold by 10 frames only if something is left afterwards: 30 becomes 20, while
      // 10 stays 10.
      if (e->timer_react6 > 10) e->timer_react6 -= 10;
      e->step = 1;
      return;
    case 1: {
      act::motion_advance(e);
      GameObject* player = obj_player();
      // A missing player or a released hold empties the timer, so the code below goes straight on
      // to the turn in this same call.
      if (player == nullptr || !enemy_player_hold_flag(player)) e->timer_react6 = 0;
      if (e->timer_react6 > 0) {
        --e->timer_react6;
        return;
      }
      act::motion_start(e, kTurnMotion, 3, 0, kModeRoot);
      act::shape_standing(e, act::kStandFrames);
      // Takes only bit 0x20 out of the 0x28 set in step 0; bit 0x08 stays set.
      e->hit_state &= ~kHsHeld;
      e->target_level = act::kTargetStanding;
      e->step = 2;
      return;
    }
    case 2:
      if (act::motion_advance(e)) {
        e->busy = 0;
        e->step = 3;
      }
      return;
    default:
      act::motion_advance(e);
      return;
  }
}

// Steps 1 of the turn and the swing: the eased turn while frames remain, the end with the motion.
void ease_until_end(EnemyObject* e) {
  // The frames left are passed on before the count goes down, so the ease sees 15, 14 and so on to
  // 1 for react_turn. Once the count is 0 only the motion goes on, and its end finishes the
  // reaction.
  if (e->turn_count > 0) {
    obj_turn_ease(e, e->turn_angle, e->turn_count, kEaseLimit);
    --e->turn_count;
  }
  if (act::motion_advance(e)) act::finish(e);
}

void react_turn(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step != 0) {
    ease_until_end(e);
    return;
  }
  act::motion_start(e, kTurnMotion, 0, 0, kModeRoot);
  e->hit_state |= act::kHsReaction;
  // The goal is fixed from the heading at the hit, as half a turn from it. Taking it from the
  // current heading on each call would move it along with the turn.
  e->turn_angle = int16_t((e->angles.y + act::kHalfTurn) & 0xfff);
  e->turn_count = kTurnFrames;
  e->hit_stop = hit_stun(e);
  e->busy = 1;
  obj_push_start(e, 10.0f, 7, 0);
  e->step = 1;
}

// A living archer is lined up with the attacker, then swung aside by the eased turn. A dead one
// faces the attacker, plays a death motion instead, and goes to the death path when that ends.
void react_swing(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step != 0) {
    if (!dead(e))
      ease_until_end(e);
    else if (act::motion_advance(e))
      act::death_path(e);
    return;
  }
  const int32_t a = act::angle_to_attacker(e);
  // Swing values that divide by 3 (0, 3, 6) choose one direction or motion and all others the
  // second.
  const bool column0 = hit_swing(e) % 3 == 0;
  if (dead(e)) {
    act::face(e, a);
    act::motion_start(e, column0 ? kSwingDeadA : kSwingDeadB, 0, 0, kModeRoot);
  } else {
    // A hit from behind leaves the archer's back to the attacker instead of spinning it round to
    // face the blow.
    act::face(e, from_behind(e) ? a + act::kHalfTurn : a);
    // The mask brings a negative sum back into range: heading 0x100 less 0x300 gives -0x200,
    // stored as 0xe00.
    e->turn_angle = int16_t((e->angles.y + (column0 ? kSwingTurn : -kSwingTurn)) & 0xfff);
    e->turn_count = kSwingFrames;
    act::motion_start(e, kTurnMotion, 0, 0, kModeRoot);
  }
  e->hit_state |= act::kHsReaction;
  e->hit_stop = hit_stun(e);
  e->busy = 1;
  obj_push_start(e, 10.0f, 7, 0);
  e->step = 1;
}

void react_side(GameObject* o) {
  if (o->step == 0) {
    act::face(o, act::angle_to_attacker(o));
    // Reduces the hit's direction class to 0 or 1 in step 0, ahead of the hit_side call that
    // indexes the two kSide records.
    o->last_hit.direction_class = hit_swing(o) % 3 == 0 ? 1 : 0;
  }
  enemy_act_knockdown(o, &kind_record(kSide, hit_side(o)), 8, 0);
}

// The motion plays to its end and the death path follows.
void react_die(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(e, from_behind(e) ? kDieBehind : kDieAhead, 8, 0, kModeRoot);
      e->busy = 1;
      e->step = 1;
      // Attribute class 5 does not wait for the motion: death is started at once, and step 2 then
      // dissolves the body on each further call.
      if (dead(e) && hit_attr_class(e) == 5) {
        enemy_death_start(e);
        fade_count_set(e, 0);
        e->dispose.param_a = 1;
        e->step = 2;
      }
      return;
    case 1:
      if (act::motion_advance(e)) {
        e->busy = 0;
        act::death_path(e);
      }
      return;
    default:
      act::dissolve_step(e);
      return;
  }
}

// The attribute class is read anew on each call, not stored, so the last hit's record has to stay
// unchanged while the chosen reaction steps on.
void react_attr(GameObject* o) {
  switch (hit_attr_class(o)) {
    case 1:
    case 8:
      enemy_act_death_motion(o, &kFallingDeath);
      return;
    case 3:
      enemy_act_swept(o, &kSwept);
      return;
    case 4:
      react_side(o);
      return;
    case 6:
      limb_throwing_death(o);
      return;
    case 9:
      enemy_act_down_die(o);
      return;
    default:
      react_die(o);
      return;
  }
}

// Two attack ids throw limbs, the rest split the body. As in react_attr, the id is read again on
// every call.
void dismember(GameObject* o) {
  const uint8_t id = hit_attack_id(o);
  if (id == kAttackLimbA || id == kAttackLimbB)
    limb_throwing_death(o);
  else
    enemy_act_split_death(o, &kSplit);
}

// Slots 0-32 only: a longer code runs slot 0 through the dispatcher's fallback.
constexpr EnemyStep kReactions[33] = {
    flinch,     flinch,      flinch,    down_motion, flinch_push, flinch,     held,
    thrown,     react_caught, react_heavy, flinch,   react_turn,  react_attr, dismember,
    react_swing, react_side, flinch,    flinch,      flinch,      down_rise,  flinch,
    flinch,     flinch,      flinch,    flinch,      flinch,      flinch,     flinch,
    flinch,     flinch,      flinch,    flinch,      react_die,
};

constexpr ActMotionThink kStand{24, 0, 1, 0, 512, 200, 200};
constexpr ActAppear kRise{24, {0, 1, 0}, 512, 200, 250, 250, 150};
void appear_stand(GameObject* o) { enemy_act_motion_think(o, &kStand); }
void appear_rise(GameObject* o) { enemy_act_appear2(o, &kRise); }
constexpr EnemyStep kAppearances[] = {appear_stand, appear_rise,  appear_rise,
                                      appear_stand, appear_stand, appear_stand};

// The start point of the volume that struck, or the attacker's position when the hit has no
// volume.
Vec4 volume_point(GameObject* o) {
  const HitVolume* v = o->last_hit.attack_volume.get();
  return v != nullptr ? v->world_start : o->last_hit.attacker_position;
}

}  // namespace

void em29_state_react(GameObject* o) {
  // While hit_stop is nonzero the reaction does not step, so its motion and its counters stand
  // still together.
  if (o->hit_stop != 0) return;
  enemy_step_run(o, enemy_steps(kReactions), o->sub_state);
}

// Drops the archer's aim, takes the hit, writes a reaction, and then replaces that reaction where
// a dead archer needs another one. The return value tells em29_main whether to skip thinking.
int32_t em29_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->hits_taken == 0) return 0;
  Em29KindWork& w = em29_kw(e);
  // Cleared on every hit, whatever reaction follows, so that the next think after it starts over
  // with a new arrow.
  w.aim_stage = 0;
  w.bow_drawn = 0;
  w.shooting = 0;
  w.bow_reset = 2;
  int32_t result = 0;
  if (enemy_take_hit(e, 1) == 0) {
    enemy_state_set(e, act::kStateReaction, hit_reaction(e), hit_side(e));
    result = 1;
  }
  target_retaliate(e);
  if (dead(e)) {
    e->target_level = 0;
    const uint8_t r = hit_reaction(e);
    // The order of the tests matters. A finishing hit keeps its own reaction, so react_swing's
    // branch for the dead can run. Codes 12 and 13 go to react_attr and dismember with side 0, and
    // 3 keeps its side. Code 7 is not written again, and any other code becomes 32, react_die.
    if (hit_flags(e) & kFlagFinishing)
      enemy_state_set(e, act::kStateReaction, r, hit_side(e));
    else if (r == 12 || r == 13)
      enemy_state_set(e, act::kStateReaction, r, 0);
    else if (r == 3)
      enemy_state_set(e, act::kStateReaction, r, hit_side(e));
    else if (r != 7)
      enemy_state_set(e, act::kStateReaction, kReactDie, 0);
  }
  // An id of -1 means the hit brings no sound of its own.
  if (const int32_t id = int32_t(e->last_hit.param20); id != -1) {
    const Vec4 at = volume_point(e);
    se_request(uint32_t(id), 0, &at, 0, 0, 0, 0);
  }
  enemy_se_hit(e);
  enemy_se_voice(e, kVoiceJoint);
  return result;
}

void em29_state_appear(GameObject* o) {
  enemy_step_run(o, enemy_steps(kAppearances), o->sub_state);
}
