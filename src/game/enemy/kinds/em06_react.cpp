// em06's hit step, which lets ordinary hits pass until its stun limit breaks, and its reactions
// (state 3) with em06's records.
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em06_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

using namespace em06;

// Picked by the low two bits of the parameter, so each table needs exactly four rows.
constexpr ActFlinch kFlinch[4] = {{0x80, 0, 0, 0xb8, 0, 0, 10, 4},
                                  {0x83, 0, 0, 0xb9, 0, 0, 10, 4},
                                  {0x81, 0, 0, 0xb8, 0, 0, 10, 4},
                                  {0x82, 0, 0, 0xb8, 0, 0, 10, 4}};
constexpr ActFlinch kFlinchAttr[4] = {{0x90, 0, 0, 0xb8, 0, 0, 10, 4},
                                      {0x91, 0, 0, 0xb9, 0, 0, 10, 4},
                                      {0x8f, 0, 0, 0xb8, 0, 0, 10, 4},
                                      {0x8e, 0, 0, 0xb8, 0, 0, 10, 4}};
constexpr ActKnockdown kKnockFront{0x85, 0, 0x86, 5, 10, 4};
constexpr ActKnockdown kKnockBack{0x84, 1, 0x86, 5, 10, 4};
constexpr ActDownMotion kDown{0x87, 0x86, 5};
constexpr ActFlinchTurn kFlinchTurn{0x91, 15};
constexpr ActHeld kHeld{0x92, 0x83, 60};
constexpr ActThrown2 kThrown{{0x8b, 0x8c, 0x8d}, 0x89, 0xc0, {0x80, 0x83}};
constexpr ActStagger kStagger{0x92, 0x80};
constexpr ActLimbDeath kLimb{0x84, 0x1b, 0x09, {5, {0, 0x0b}}, {0xff, {0xff, 0xff}}, 0x86};
constexpr ActPartFlyDeath kPartFly{0x84, 0, 0, 4.0f, -1.4f, 0x1b, 0x09, {5, {0, 9}}, {0, {0, 9}}};
constexpr ActDeathMotion kDeathMotion{0xd0, 2, 0, 100};
constexpr ActSwept kSwept{0x85, 2, 0, 15};
constexpr ActMotionFace kGuard{0x80, 10, 5};

constexpr uint32_t kFlagDownDie = 0x40000000, kFlagStagger = 0x80000000;
// Contains the kFlagStagger bit, so a hit that asks for a stagger always counts as heavy and gets
// past the stun limit.
constexpr uint32_t kFlagHeavy = 0x80000001, kFlagChargeBreak = 0x1000;
constexpr uint32_t kSignalCharging = 0x8000, kHsBreaks = 0x2000;
constexpr uint8_t kPartFlyA = 0x71, kPartFlyB = 0x99;
constexpr uint32_t kStruckBlocked = 0x8;
constexpr int32_t kHitTurn = 128;
constexpr uint8_t kHitStop = 5;
constexpr uint32_t kFlag301Death = 3072, kFlagKept = 274;
constexpr uint32_t kVoiceJoint = 13;

// Attribute classes 1, 4 and 7 use the second set of flinch records.
bool attr_flinch(GameObject* o) {
  const uint8_t c = hit_attr_class(o);
  return c == 1 || c == 4 || c == 7;
}

// On the down/up key while lying: the ground shakes.
void land_shake(GameObject* o, int32_t y, int32_t frames, int32_t ramp, int32_t small) {
  // Both the motion key and the down bit are needed, so a motion that carries the key while the
  // enemy is upright shakes nothing.
  if ((act::motion_keys(o) & act::kKeyDownUp) && (enemy_of(o)->hit_state & act::kHsDown)) {
    shake(0, y, frames);
    rumble(ramp, small);
  }
}

void react_flinch(GameObject* o) {
  const ActFlinch(&records)[4] = attr_flinch(o) ? kFlinchAttr : kFlinch;
  enemy_act_flinch(o, &records[o->parameter & 3]);
  land_shake(o, 0x600, 25, 30, 7);
}

void react_knockdown(GameObject* o) {
  // The side is chosen on the first step only and kept in the parameter, replacing what was there.
  // Testing again later could switch records in mid-fall as the enemy turns. A turn step of 0
  // means the attacker is in front and picks kKnockFront.
  if (o->step == 0) {
    const Vec4& from = o->last_hit.attacker_position;
    o->parameter = obj_turn_step_to_point(o, from.x, from.z, act::kFacingWindow) != 0 ? 1 : 0;
  }
  if (o->parameter == 1)
    enemy_act_knockdown(o, &kKnockBack, 8, 0);
  else
    enemy_act_knockdown(o, &kKnockFront, 0, act::kHalfTurn);
  land_shake(o, 0x400, 8, 8, 16);
}

void down(GameObject* o) { enemy_act_down_motion(o, &kDown); }
void held(GameObject* o) { enemy_act_held(o, &kHeld); }
void thrown(GameObject* o) { enemy_act_thrown2(o, &kThrown); }
void knockback(GameObject* o) { enemy_act_flinch(o, &kFlinch[0]); }
void flinch_turn(GameObject* o) { enemy_act_flinch_turn(o, &kFlinchTurn); }
void down_rise(GameObject* o) { enemy_act_down_rise(o); }
void guard(GameObject* o) { enemy_act_motion_face(o, &kGuard); }

// Health decides first: a dead enemy goes down for good or is knocked down, and the stagger flag
// is looked at only for a living one.
void down_hit(GameObject* o) {
  if (enemy_of(o)->hp < 0) {
    if (hit_flags(o) & kFlagDownDie)
      enemy_act_down_die(o);
    else
      react_knockdown(o);
  } else if (hit_flags(o) & kFlagStagger) {
    enemy_act_stagger(o, &kStagger);
  } else {
    react_flinch(o);
  }
}

// Both callers, attribute class 6 and two attack ids, leave the form of the death to the
// finish-effect option.
void part_fly_or_limb(GameObject* o) {
  if (enemy_option_finish_effect())
    enemy_act_part_fly_death(o, &kPartFly);
  else
    enemy_act_limb_death(o, &kLimb);
}

// Classes without a death of their own fall back to the ordinary knockdown, so an unknown class
// still gets a reaction.
void attr(GameObject* o) {
  switch (hit_attr_class(o)) {
    case 1:
    case 8:
      enemy_act_death_motion(o, &kDeathMotion);
      return;
    case 3:
      enemy_act_swept(o, &kSwept);
      return;
    case 6:
      part_fly_or_limb(o);
      return;
    case 9:
      enemy_act_down_die(o);
      return;
    default:
      react_knockdown(o);
      return;
  }
}

void special(GameObject* o) {
  const uint8_t id = hit_attack_id(o);
  if (id == kPartFlyA || id == kPartFlyB)
    part_fly_or_limb(o);
  else
    enemy_act_split_death(o, &kLimb);
}

constexpr EnemyStep F = react_flinch;
// Indexed by the hit's reaction number, which react passes as the sub-state. With two entries to a
// row, reaction 9 is the second entry of the fifth row, down_hit. Inserting an entry would shift
// all later reactions.
constexpr EnemyStep kReactionSteps[36] = {F,         react_knockdown,
                                          F,         down,
                                          F,         F,
                                          held,      thrown,
                                          F,         down_hit,
                                          knockback, flinch_turn,
                                          attr,      special,
                                          F,         F,
                                          F,         F,
                                          F,         down_rise,
                                          F,         F,
                                          F,         F,
                                          F,         F,
                                          F,         F,
                                          F,         F,
                                          F,         F,
                                          F,         guard,
                                          F,         F};

// Decides whether a hit interrupts regardless of stun: by its reaction number, by its flags, or by
// the enemy's own kHsBreaks bit. kFlagChargeBreak counts only while the enemy signals a charge.
bool heavy(EnemyObject* e) {
  switch (hit_reaction(e)) {
    case 4:
    case 5:
    case 9:
    case 12:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
      return true;
    default:
      break;
  }
  return ((hit_flags(e) & kFlagChargeBreak) && (e->signal_flags & kSignalCharging)) ||
         (hit_flags(e) & kFlagHeavy) != 0 || (e->hit_state & kHsBreaks) != 0;
}

void react(EnemyObject* e) { enemy_state_set(e, kStateReaction, hit_reaction(e), hit_side(e)); }

// Sounds only when the club has dealt a hit and the struck volume carries the blocked bit. The id
// is packed from the part: sub 1 and kind 0xb8 give 0x1b802.
void club_hit_sound(EnemyObject* e) {
  PartObject* club = part_find(e, kClubPart, kPartKeyAny);
  if (club == nullptr || club->hits_dealt == 0 || !(club->struck_volume_flags & kStruckBlocked))
    return;
  se_request(uint32_t(club->sub) << 16 | uint32_t(club->kind) << 8 | 2, 0, &club->position, 0, 0, 0,
             0);
}

// An id of -1 means the hit has no sound. The contact point is used when the struck volume is
// known, else the enemy's position.
void hit_sound(EnemyObject* e) {
  const int32_t id = int32_t(e->last_hit.param20);
  if (id == -1) return;
  const HitVolume* v = e->last_hit.own_volume.get();
  se_request(uint32_t(id), 0, v != nullptr ? &v->contact_points[0] : &e->position, 0, 0, 0, 0);
}

}  // namespace

const EnemyStepTable em06::kReactions = enemy_steps(kReactionSteps);

// Returns 1 if a hit was taken this step and 0 if not. The club's sound comes before that test
// because it concerns hits dealt, not received.
int32_t em06_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  club_hit_sound(e);
  if (e->hits_taken == 0) return 0;
  // Saved before enemy_take_hit so that the light-hit branch can put back the state and routine
  // the enemy had before the hit.
  const uint32_t saved_word = enemy_state_word(e);
  const uint8_t saved_routine = e->routine;
  // Up to 128 of 4096 units, 11.25 degrees, toward the target; reaction 3 leaves the heading
  // alone.
  if (hit_reaction(e) != 3) obj_turn_toward(e, e->target_angle, kHitTurn);
  const int32_t kept = enemy_take_hit(e, 1);
  target_retaliate(e);
  if (e->hp < 0) {
    // The flag is raised on death in area 0x301 only, and not if either flag is already set.
    if (area_current_code() == kArea301 && !game_flag_test(kFlagKept) &&
        !game_flag_test(kFlag301Death))
      game_flag_set(kFlag301Death);
    e->target_level = 0;
    react(e);
  } else if (heavy(e) || (kept == 0 && e->stun > em06_stun_limit(e))) {
    // Reached by a heavy hit or by stun above the limit with kept at 0. With a limit of 400, a
    // stun of 400 is still shrugged off and 401 breaks it; the count then starts again from 0.
    e->stun = 0;
    react(e);
  } else {
    // A light hit costs health and stun but not the action: the saved state resumes after a short
    // stop and a push.
    enemy_state_word_set(e, saved_word);
    e->routine = saved_routine;
    e->hit_stop = kHitStop;
    act::push(e, 10, 6);
  }
  hit_sound(e);
  enemy_se_hit(e);
  // Tested after the branches above, so the voice is heard when the hit caused a reaction, or when
  // a light hit landed during one already running.
  if (e->state == kStateReaction) enemy_se_voice(e, kVoiceJoint);
  return 1;
}
