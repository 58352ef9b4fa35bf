// em0a's states and actions: idling and walking, the attacks of both forms with their event
// quakes, the reactions, the drop of area 0xC04 and the change into the second form.
#include <algorithm>

#include "class/c_motion.h"
#include "class/c_pad.h"
#include "class/c_sequence.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/part.h"
#include "game/part/wpc_em0a.h"
#include "game/sound/sound_services.h"
#include "game/special/em0a.h"
#include "game/special/em0a_fx.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

// Runs em0a's states one frame at a time: each em0a_state routine or table slot picks an action by
// form, sub-state and parameter, and the action keeps its place in the enemy's step. Most actions
// hand a constant record to the shared enemy_act routines; the roar, the triple attack, the drop
// and the form change step themselves. Busy goes up when such an action starts and comes down when
// it is over. The form bits in the number byte choose between motion sets, so the form change,
// which rewrites them, alters what the other states play afterwards.
constexpr uint16_t kArea039 = 0x039, kArea309 = 0x309;
constexpr uint32_t kChangeFlag = 3075;
constexpr uint32_t kCtrlHold = 0x2;
constexpr uint32_t kKeyQuake = 0x40, kKeyTip = 0x4, kKeyBurst = 0x8;
constexpr uint32_t kSoundBreak = 0x14000a02;
constexpr int32_t kDropFacing = 3596;
constexpr int32_t kTrack0 = 0;

// ---- Records ----

constexpr ActMotionMove move(uint16_t motion, uint16_t turn) { return {motion, turn, 0x100, 1}; }
constexpr ActMotionMove kIdle[2] = {move(26, 0), move(27, 0)};
// The row is the form and the column the walk parameter: the second form with parameter 3 plays
// motion 38 with a turn of 48.
constexpr ActMotionMove kWalk[2][5] = {
    {move(32, 16), move(33, 24), move(35, 40), move(34, 40), move(40, 16)},
    {move(36, 24), move(37, 32), move(39, 48), move(38, 48), move(36, 32)},
};
// Indexed by the attack parameter, so the order of the rows is part of the behaviour: parameter 4
// gives motion 84 with row 4 and a turn of 35.
constexpr ActMotion kStrike[7] = {{80, 0, 28}, {81, 1, 30}, {82, 2, 35}, {83, 3, 30},
                                  {84, 4, 35}, {85, 5, 24}, {86, 6, 24}};
constexpr ActMotion kStrike2[5] = {
    {90, 10, 40}, {91, 11, 35}, {92, 12, 35}, {93, 13, 30}, {94, 14, 30}};
constexpr ActMotion kBurst{89, 10, 40};

// Both row fields of an entry get the same value, so a chain names its row just once.
constexpr ActChainEntry link(uint16_t motion, uint8_t row, uint16_t turn, uint8_t from,
                             uint8_t blend, uint16_t next) {
  return {motion, {row, row}, turn, from, blend, next};
}
constexpr uint16_t kLast = 0xffff;
// Closes each chain. kChains holds bare pointers and the chain player is given no length, so a new
// chain must end with this entry too.
constexpr ActChainEntry kEnd{kChainEnd16, {0, 0}, 0, 0, 0, 0};
constexpr ActChainEntry kChain0[] = {link(80, 0, 24, 0, 5, 100), link(81, 1, 24, 28, 10, kLast),
                                     kEnd};
constexpr ActChainEntry kChain1[] = {link(83, 3, 24, 0, 5, 80), link(84, 4, 24, 55, 10, kLast),
                                     kEnd};
constexpr ActChainEntry kChain2[] = {link(85, 5, 24, 0, 5, 41), link(84, 4, 24, 55, 2, kLast),
                                     kEnd};
constexpr ActChainEntry kChain3[] = {link(80, 0, 24, 0, 8, 95), link(81, 1, 32, 34, 8, 96),
                                     link(84, 4, 24, 31, 9, kLast), kEnd};
constexpr ActChainEntry kChain4[] = {link(82, 2, 35, 0, 8, 72), link(84, 4, 24, 28, 8, 96),
                                     link(83, 3, 32, 5, 10, kLast), kEnd};
constexpr ActChainEntry kChain5[] = {link(82, 2, 35, 0, 8, 69), link(84, 4, 48, 37, 8, 84),
                                     link(84, 4, 16, 48, 8, kLast), kEnd};
constexpr ActChainEntry kChain6[] = {link(80, 0, 24, 0, 5, 93),     link(81, 1, 24, 37, 8, 78),
                                     link(85, 5, 24, 11, 8, 53),    link(84, 4, 24, 28, 8, 96),
                                     link(83, 3, 32, 6, 10, kLast), kEnd};
// The first three chains are the plain ones and the last four are played with extra signal bits by
// act_combo, so reordering them changes which combos carry the bits. The second form borrows entry
// 2.
constexpr const ActChainEntry* kChains[7] = {kChain0, kChain1, kChain2, kChain3,
                                             kChain4, kChain5, kChain6};

constexpr ActMotionPair kPairs[2] = {{93, 13, 90, 84, 4, 20, 15, 24},
                                     {91, 11, 100, 92, 12, 5, 65, 24}};

constexpr ActFlinch flinch(uint8_t alive, uint8_t dead, uint8_t push, uint8_t frames) {
  return {alive, 0, 0, dead, 0, 0, push, frames};
}
// The last two rows are not in motion order: parameter 2 plays 131 and parameter 3 plays 130.
// kFlinchStance keeps the same swap with 140 and 139.
constexpr ActFlinch kFlinch[4] = {flinch(128, 134, 10, 4), flinch(129, 135, 10, 4),
                                  flinch(131, 134, 10, 4), flinch(130, 134, 10, 4)};
// The stance has its own motions for a living enemy and half the push, 5 against 10, but shares
// the death motions 134 and 135 with kFlinch.
constexpr ActFlinch kFlinchStance[4] = {flinch(137, 134, 5, 4), flinch(138, 135, 5, 4),
                                        flinch(140, 134, 5, 4), flinch(139, 134, 5, 4)};
constexpr ActFlinch kFlinchSide[2] = {flinch(128, 134, 0, 0), flinch(228, 135, 0, 0)};
constexpr ActFlinch kBreakStagger = flinch(229, 134, 10, 4);
constexpr ActHeld kStun{144, 129, 90};
constexpr ActKnockback kKnockback[2] = {{128}, {129}};  // behind, ahead
constexpr ActMotionFace kRecoil[4] = {{200, 10, 15}, {201, 10, 15}, {202, 10, 15}, {203, 10, 15}};

// ---- Helpers ----

uint8_t form(const GameObject* e) { return em0a_second_form(e) ? 1 : 0; }
template <size_t N>
uint32_t index(uint32_t i) {
  // Clamps instead of wrapping, so a parameter past the end takes the last row: 9 with seven rows
  // gives 6.
  return std::min<uint32_t>(i, N - 1);
}

// Starts a motion in root mode and zeroes hit_param with it, so a value from the previous motion
// does not carry over. Actions that call act::motion_start directly leave hit_param as it was.
void start(EnemyObject* e, uint32_t motion, uint32_t blend, uint32_t frame = 0) {
  act::motion_start(e, motion, blend, frame, act::kModeRoot);
  e->hit_param = 0;
}

// Sets or clears the hold bit and leaves the controller's other flags alone; an enemy without a
// controller is passed over.
void controller_flag(EnemyObject* e, bool on) {
  if (MotionController* c = act::controller(e))
    c->flags = on ? c->flags | kCtrlHold : c->flags & ~kCtrlHold;
}

void track_speed(EnemyObject* e, int32_t speed) {
  MotionController* c = act::controller(e);
  // Only a controller of kind 1 may be cast to the layered type, so the kind test has to stay in
  // front of the cast.
  if (c != nullptr && c->kind == 1)
    motion_set_speed(static_cast<MotionControllerLayers*>(c), speed, kTrack0);
}

// Reads the controller's prev_event, not the keys em0a_state_attack reads through
// act::motion_keys. Without a controller it gives 0, so no key bit tests as set.
uint32_t prev_keys(EnemyObject* e) {
  const MotionController* c = act::controller(e);
  return c != nullptr ? c->prev_event : 0;
}

// Turns by at most the given step; the turn that steer reports back is dropped because no caller
// here needs it.
void turn_step(EnemyObject* e, int32_t step) {
  int32_t turn = 0;
  act::steer(e, step, 0, &turn);
}

bool change_area() {
  const uint16_t a = area_current_code();
  return a == kArea039 || a == kArea309;
}

// ---- State 0 and 1 ----

void act_idle(EnemyObject* e) { enemy_act_motion_move(e, &kIdle[0], 0); }
void act_idle2(EnemyObject* e) { enemy_act_motion_move(e, &kIdle[1], 0); }

void act_roar(EnemyObject* e) {
  if (e->step == 0) {
    // An enemy already in its stance roars with motion 29, one that is not yet with 28. The stance
    // bit is set only when the motion ends, so this choice holds for the whole roar.
    act::motion_start(e, em0a_stance(e) ? 29 : 28, 3, 0, act::kModeRootKeep);
    e->busy = 1;
    e->step = 1;
  } else if (e->step == 1 && act::motion_advance(e)) {
    e->number |= kEm0aStance;
    enemy_think_set(e, 1, 1);
    e->busy = 0;
    e->step = 2;
  }
  // Outside the step tests, so the enemy keeps turning during the roar and also on calls after it
  // has ended.
  turn_step(e, 30);
}

void act_walk(EnemyObject* e) {
  enemy_act_motion_move(e, &kWalk[form(e)][index<5>(e->parameter)], 0);
}

// ---- State 2 ----

void act_strike(EnemyObject* e) { enemy_act_motion(e, &kStrike[index<7>(e->parameter)]); }

void act_combo(EnemyObject* e) {
  const uint32_t p = index<7>(e->parameter);
  // The signal value 0x3000 holds both the 0x2000 and the 0x1000 bit, so combos 3 to 6 raise the
  // two together. It is raised before the chain runs, on each call.
  if (p >= 3) e->frame_flags |= kEm0aSigComboArmour;
  enemy_act_motion_chain(e, kChains[p]);
}

void act_strike2(EnemyObject* e) {
  const uint32_t p = index<5>(e->parameter);
  // Motions 90, 92 and 94 raise the heavy signal; 91 and 93 go without it.
  if (p == 0 || p == 2 || p == 4) e->frame_flags |= kEm0aSigHeavy;
  enemy_act_motion(e, &kStrike2[p]);
}

void act_combo2(EnemyObject* e) { enemy_act_motion_chain(e, kChains[2]); }

// Links three motions by hand: 94 until frame 70, 95 until frame 55, then 93 entered at frame 31
// and played to its end. Only the last part waits for the motion's end, where act::finish closes
// the attack; the first two are cut at their frames.
void act_triple(EnemyObject* e) {
  e->frame_flags |= kEm0aSigHeavy;
  switch (e->step) {
    case 0:
      start(e, 94, 8);
      e->busy = 1;
      e->hit_state = act::kHsAttack;
      e->step = 1;
      break;
    case 1:
      act::motion_advance(e);
      if (act::motion_frame(e) >= 70) {
        start(e, 95, 15);
        e->step = 2;
      }
      break;
    case 2:
      act::motion_advance(e);
      if (act::motion_frame(e) >= 55) {
        start(e, 93, 8, 31);
        e->step = 3;
      }
      break;
    case 3:
      if (act::motion_advance(e)) {
        act::finish(e);
        e->step = 4;
      }
      break;
    default:
      break;
  }
  turn_step(e, 24);
}

void act_pair2(EnemyObject* e) { enemy_act_motion_pair(e, &kPairs[index<2>(e->parameter)]); }

// Spawns the burst part at joint 0 of the weapon and makes the enemy its owner. The quake runs
// even when there is no weapon or the part could not be spawned.
void burst_part(EnemyObject* e) {
  GameObject* weapon = em0a_weapon(e);
  // The burst goes off from the weapon; without one there is nothing to set it at.
  if (weapon != nullptr) {
    if (GameObject* b = enemy_part_spawn(e, kEm0aBurst, 0)) {
      const Vec4 at = joint_world_point(weapon, 0);
      b->owner = e;
      b->position = at;
      if (b->extra_work.get() != nullptr) {
        auto* w = reinterpret_cast<BlastWork*>(b->extra_work.get());
        // Every frame matrix gets no rotation and the burst point as its translation row, so the
        // blast starts from one place whichever matrix is read.
        for (Mat4& m : w->frame) {
          Vu0IdentityMatrix(m);
          m.row[3] = at;
        }
      }
    }
  }
  em0a_quake(0x640, 38, 100, 0, 40, 3);
}

void act_burst(EnemyObject* e) {
  e->frame_flags |= kEm0aSigHeavy;
  // Must come before enemy_act_motion, which works the step: the motes and the hold bit belong to
  // the first call alone.
  if (e->step == 0) {
    if (GameObject* weapon = em0a_weapon(e)) em0a_fx_body_spawn(weapon, 1);
    controller_flag(e, true);
  }
  enemy_act_motion(e, &kBurst);
  // Busy has dropped once the motion is over, so the hold bit is released here. Testing it before
  // enemy_act_motion on the first call could clear the bit just set.
  if (e->busy == 0) controller_flag(e, false);
  if (prev_keys(e) & kKeyBurst) burst_part(e);
}

using Step = void (*)(EnemyObject*);
// Rows are the forms, columns the sub-states. A null entry is an attack that form does not have,
// and em0a_state_attack skips it.
const Step kAttacks[2][5] = {
    {act_strike, nullptr, act_combo, nullptr, nullptr},
    {act_strike2, act_combo2, act_triple, act_pair2, act_burst},
};

// ---- State 3 ----

void flinch_quake(EnemyObject* e) {
  // Needs both the key in the motion and the down bit in hit_state, so a flinch that leaves the
  // enemy standing does not shake the screen.
  if ((act::motion_keys(e) & act::kKeyDownUp) && (e->hit_state & act::kHsDown))
    em0a_quake(0x400, 8, 255, 64, 30, 16);
}

void act_flinch(EnemyObject* e) {
  const uint32_t p = e->parameter & 3;
  if (!em0a_second_form(e)) {
    enemy_act_flinch(e, &kFlinch[p]);
  } else if (em0a_stance(e)) {
    enemy_act_flinch(e, &kFlinchStance[p]);
  } else if (e->step <= 1) {
    // Alive, it cuts the flinch short into its guard motion.
    if (enemy_act_flinch(e, &kFlinch[p]) == 0 && e->step == 1 && e->hp >= 0 &&
        act::motion_frame(e) > act::motion_length(e) - 20) {
      act::motion_start(e, 136, 8, 0, act::kModeRoot);
      e->step = 2;
    }
  } else if (e->step == 2 && act::motion_advance(e)) {
    e->busy = 0;
    e->step = 3;
  }
  flinch_quake(e);
}

void act_stun(EnemyObject* e) { enemy_act_stun(e, &kStun); }

void act_flinch_side(EnemyObject* e) {
  // The side is chosen once, on the first call, and kept in the parameter, so an attacker who
  // moves during the flinch cannot switch the motion halfway. A turn step of 0 picks motion 228,
  // any other 128.
  if (e->step == 0) e->parameter = obj_turn_step(e, act::angle_to_attacker(e), 1024) == 0 ? 1 : 0;
  enemy_act_flinch(e, &kFlinchSide[e->parameter & 1]);
}

void act_knockback(EnemyObject* e) { enemy_act_knockback(e, kKnockback); }
void act_recoil(EnemyObject* e) { enemy_act_motion_face(e, &kRecoil[e->parameter & 3]); }

// ---- State 5 ----

void act_half_roar(EnemyObject* e) {
  // Renewed on every call, so blows stay shut out for as long as the roar lasts. The other state 5
  // routines and the drop do the same.
  e->no_hit_frames = 2;
  if (e->step == 0) {
    start(e, 87, 8);
    e->busy = 1;
    e->hit_state = act::kHsAttack;
    e->step = 1;
  } else {
    // Moving on to step 2 makes the roar signal go up once, at the first call that sees frame 71
    // or later.
    if (e->step == 1 && act::motion_frame(e) >= 71) {
      e->frame_flags |= kEm0aSigRoar;
      e->step = 2;
    }
    if (act::motion_advance(e)) {
      e->hit_state = 1;
      // Goes on to sub-state 0, act_change, with parameter 0, which is the phase that routine
      // starts from. Busy stays up across the change.
      enemy_state_set(e, 5, 0, 0);
    }
  }
  turn_step(e, 50);
}

void act_break(EnemyObject* e) {
  e->no_hit_frames = 2;
  if (e->step == 0) {
    const Vec4 root = joint_world_point(e, 0);
    se_request(kSoundBreak, int32_t(emu::to_addr(e)), &root, 0, 0, 0, 0);
  }
  enemy_act_flinch(e, &kBreakStagger);
  // Waits for the stagger to end. The routine test keeps an enemy that has left its main routine,
  // as a dying one does, from being pulled into the form change. Busy is raised again first so
  // that there is no idle gap between the two.
  if (e->busy == 0 && e->routine == kRoutineMain) {
    e->busy = 1;
    enemy_state_set(e, 5, 0, 0);
  }
}

// One row makes two trails at the same joint, offset and colour: type 0 takes width_a and type 2
// takes width_b.
struct TrailRow {
  uint8_t joint;
  Vec4 offset;
  uint16_t width_a, width_b;
  uint32_t colour;
};
constexpr TrailRow kTrails[4] = {
    {16, {-7.5f, 7.0f, 0.0f, 1.0f}, 64, 2048, 0x407f2838},
    {20, {7.5f, 7.0f, 0.0f, 1.0f}, 64, 2048, 0x407f2838},
    {12, {-4.0f, 3.0f, 11.5f, 1.0f}, 16, 768, 0x4000007f},
    {12, {4.0f, 3.0f, 11.5f, 1.0f}, 16, 768, 0x4000007f},
};

// The morph has ended (or there is no weapon to morph): the glows and the story flag.
void morph_done(EnemyObject* e, GameObject* weapon) {
  if (weapon != nullptr) em0a_fx_body_spawn(weapon, 0);
  if (change_area()) game_flag_set(kChangeFlag);
  e->parameter = 2;
}

// Uses the parameter as its phase, not the step: 0 starts the change, 1 plays the morph, 2 waits
// for the body motion, 3 is finished. Phase 0 runs on into phase 1 in the same call.
void act_change(EnemyObject* e) {
  e->no_hit_frames = 2;
  GameObject* weapon = em0a_weapon(e);
  if (e->parameter == 0) {
    start(e, 208, 8);
    track_speed(e, 0xc0);
    if (weapon != nullptr) wpc4_hit_volume_set(weapon);
    // Sets the second form and drops the stance in one go: a number of 0x2 becomes 0x1. From here
    // form() answers 1, so a later idle, walk or attack uses the second set.
    e->number = uint8_t((e->number | kEm0aSecondForm) & ~kEm0aStance);
    e->hit_stop = 0;
    e->busy = 1;
    fx06_spawn_kind_joint(e, 2);
    if (GameObject* second = part_find(e, kEm0aSecondWeapon, 0)) second->sub_state = 1;
    e->parameter = 1;
  }
  if (e->parameter == 1) {
    act::motion_advance(e);
    // The morph is held back until body frame 50. Up to then the track runs at 0xc0, three
    // quarters of the 0x100 set below.
    if (act::motion_frame(e) < 50) return;
    track_speed(e, 0x100);
    // A weapon without a bound morph has nothing to play: it has ended at once.
    SequencePlayer* s = weapon != nullptr ? weapon->sequence.get() : nullptr;
    if (s == nullptr || !s->bound) {
      morph_done(e, weapon);
      return;
    }
    seq_advance(s, 1);
    if (seq_is_at_end(s)) morph_done(e, weapon);
    return;
  }
  // Phase 3 leaves here, so the trails are spawned once.
  if (e->parameter != 2 || !act::motion_advance(e)) return;
  act::motion_start(e, 27, 3, 0, act::kModeRoot);
  e->busy = 0;
  e->parameter = 3;
  for (const TrailRow& t : kTrails) {
    fx10_spawn_trail(e, 0, t.joint, t.width_a, t.colour, &t.offset);
    fx10_spawn_trail(e, 2, t.joint, t.width_b, t.colour, &t.offset);
  }
}

}  // namespace

// Every slot holds a routine, with the flinch as the default: 6 stuns, 7 flinches to a side, 10
// knocks back, 32 and 33 recoil.
void (*const Em0aReactions[kEm0aReactSlots])(EnemyObject*) = {
    act_flinch, act_flinch,      act_flinch, act_flinch, act_flinch,    act_flinch,
    act_stun,   act_flinch_side, act_flinch, act_flinch, act_knockback, act_flinch,
    act_flinch, act_flinch,      act_flinch, act_flinch, act_flinch,    act_flinch,
    act_flinch, act_flinch,      act_flinch, act_flinch, act_flinch,    act_flinch,
    act_flinch, act_flinch,      act_flinch, act_flinch, act_flinch,    act_flinch,
    act_flinch, act_flinch,      act_recoil, act_recoil, act_flinch,    act_flinch,
};

// Slot 1 is null, so a caller has to test the entry. Slots 2 and 3 are ways in: both end by
// setting sub-state 0.
void (*const Em0aChange[4])(EnemyObject*) = {act_change, nullptr, act_break, act_half_roar};

void em0a_quake(int32_t y, int32_t frames, int32_t from, int32_t to, int32_t ramp, int32_t small) {
  enemy_shake_request(0, 0, y, frames);
  pad_vibrate_ramp(0, from, to, ramp);
  pad_vibrate(0, small);
}

void em0a_state_idle(EnemyObject* e) {
  // First form: sub-state 0 idles; second form: 0 idles with its own motion, 1 roars.
  static const Step kIdleSteps[3] = {act_idle, act_idle2, act_roar};
  // Adding the form shifts the table by one: sub-state 1 in the second form gives 2, the roar.
  // Sums above 2 are held at 2.
  kIdleSteps[std::min<uint32_t>(e->sub_state + form(e), 2)](e);
}

void em0a_state_move(EnemyObject* e) { act_walk(e); }

void em0a_state_attack(EnemyObject* e) {
  // During hit stop neither the attack nor its key events run, so a motion frozen on a key frame
  // does not repeat its quake or sparks.
  if (e->hit_stop != 0) return;
  if (Step s = kAttacks[form(e)][std::min<uint32_t>(e->sub_state, 4)]) s(e);
  const uint32_t keys = act::motion_keys(e);
  if (keys & kKeyQuake) em0a_quake(0x500, 38, 70, 0, 30, 3);
  if (keys & kKeyTip)
    if (GameObject* weapon = em0a_weapon(e)) em0a_fx_tip_sparks(weapon);
}

// Waits 60 frames in the hang motion, turns to a fixed facing, starts motion 90, falls from frame
// 32, and lands or dies. Steps 1 and 4 only read timer_a; it is not counted down here.
void em0a_state_drop(EnemyObject* e) {
  e->no_hit_frames = 2;
  switch (e->step) {
    case 0:
      start(e, 24, 8);
      e->busy = 1;
      controller_flag(e, true);
      e->timer_a = 60;
      e->step = 1;
      break;
    case 1:
      act::motion_advance(e);
      if (e->timer_a == 0) e->step = 2;
      break;
    case 2:
      act::motion_advance(e);
      if (obj_turn_toward(e, kDropFacing, 16) == 0) {
        act::motion_start(e, 90, 5, 0, act::kModeRoot);
        e->step = 3;
      }
      break;
    case 3:
      act::motion_advance(e);
      if (act::motion_frame(e) >= 32) {
        e->move_vel.y = -5.0f;
        e->move_accel.y = -1.2f;
        e->timer_a = kEm0aFallLimit;
        e->step = 4;
      }
      break;
    case 4: {
      // Holds the pose near frame 61 while the fall goes on; step 5 plays the rest after landing.
      if (act::motion_frame(e) < 61) act::motion_advance(e);
      float floor = 0.0f;
      CollisionWorld* world = collision_world_get();
      // The floor is looked up from the height before this frame's move and compared with the
      // height after it, so a fast fall cannot slip past a floor between two frames.
      const bool found =
          world != nullptr && collision_ground_height(world, e->position, &floor, nullptr) == 0;
      // Moves by the old speed and then adds the acceleration: the first frames fall 5, 6.2 and
      // 7.4 units.
      e->position.y += e->move_vel.y;
      e->move_vel.y += e->move_accel.y;
      // Tested before the timer, so a landing on the very last frame still counts as one.
      if (found && floor > e->position.y) {
        e->coll_flags &= ~act::kCollNoFloor;
        e->position.y = floor;
        enemy_shake_request(0, 0, 0x800, 25);
        e->step = 5;
      } else if (e->timer_a == 0) {
        // No floor under the drop: a fall into the pit.
        e->hp = -1;
        act::death_path(e);
      }
      break;
    }
    case 5:
      if (act::motion_advance(e)) {
        e->busy = 0;
        e->hit_state = 0;
        controller_flag(e, false);
        e->step = 6;
      }
      break;
    default:
      break;
  }
}
