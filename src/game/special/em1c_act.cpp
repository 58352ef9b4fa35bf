// em1c's action steps, their records, its reactions, its grabs and holds of the player, its typed
// shot and the control of its weapon's chain.
#include "class/c_jchain.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/hit_reception.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/wp8a_wp90.h"
#include "game/part/wpd1_bolts.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "game/player/player_object.h"
#include "game/sound/sound_services.h"
#include "game/special/em1c.h"
#include "game/special/em1c_internal.h"
#include "sdk/vu0_math.h"

namespace {

using namespace em1c;

constexpr uint32_t kIdleMotion = 24, kIdleBlend = 15;
constexpr uint32_t kHsGrabbing = 0x10;
// Each grab holds a pair of these: kPushHolding on the enemy and kPushHeld on the player.
// catch_begin sets both and catch_release clears both, so a path that ends a hold must go through
// catch_release.
constexpr uint32_t kPushHolding = 0x40, kPushHeld = 0x200;
constexpr uint32_t kPlayerHeld = 0x22;
constexpr uint32_t kPlayerMotionHeld = 0x2;
constexpr uint8_t kHoldNoHit = 10;
constexpr uint8_t kLockStanding = 3;
constexpr int32_t kDodgeShapeFrames = 10;
constexpr float kSlide = 3.0f;
constexpr uint8_t kCatcher = 1;  // the only character kind the grabs take
// Yaw is a 12-bit angle with 0x1000 to the full turn, so 0x200 is 45 degrees.
constexpr int32_t kGrabFacing = 0x200;

// Move motions of states 0 and 1.
constexpr ActMotionMove kMoves0[4] = {
    {24, 16, 0x100, 2}, {25, 16, 0x100, 2}, {24, 16, 0x100, 1}, {26, 16, 0x100, 1}};
constexpr ActMotionMove kMoves1[8] = {{32, 30, 0x100, 1}, {35, 30, 0x100, 1}, {34, 50, 0x120, 1},
                                      {33, 50, 0x120, 1}, {36, 30, 0x100, 1}, {39, 30, 0x100, 1},
                                      {38, 50, 0x120, 1}, {37, 50, 0x120, 1}};
// Side steps by form and state_param, and the slide each takes off the yaw.
constexpr Em1bTurnMotion kDodges[2][4] = {
    {{209, 128, 0x100, 0}, {208, 128, 0x100, 0}, {209, 60, 0x100, 0}, {208, 60, 0x100, 0}},
    {{211, 128, 0x100, 0}, {210, 128, 0x100, 0}, {211, 60, 0x100, 0}, {210, 60, 0x100, 0}}};
// The two values mirror each other, since 0x1000 - 0x471 = 0xb8f. 0x471 is 1137 of 4096, about 100
// degrees, so odd and even state_params slide to opposite sides and slightly backwards.
constexpr int16_t kSlides[4] = {0x471, 0xb8f, 0x471, 0xb8f};

constexpr ActMotion kWeapon[4] = {{80, 5, 50}, {83, 6, 30}, {84, 7, 50}, {90, 10, 50}};
constexpr ActMotion kCounter{100, 8, 4095};

constexpr uint16_t kLast = kChainEnd16;
constexpr ActChainEntry link(uint16_t motion, uint8_t code, uint16_t turn, uint8_t start,
                             uint8_t blend, uint16_t next) {
  // The single code fills both slots of the entry's code pair.
  return {motion, {code, code}, turn, start, blend, next};
}
constexpr ActChainEntry kEnd{kChainEnd16, {0, 0}, 0, 0, 0, 0};
// The three calm chains open alike and differ in how far they go: parameter 0 plays motions 80 and
// 81, parameter 1 adds 82, and parameter 2 adds 103. The last real link carries kLast as its next
// value, and the kEnd entry closes the array.
constexpr ActChainEntry kCalm0[] = {link(80, 0, 60, 0, 8, 40), link(81, 1, 50, 0, 0, kLast), kEnd};
constexpr ActChainEntry kCalm1[] = {link(80, 0, 60, 0, 8, 40), link(81, 1, 50, 0, 0, 40),
                                    link(82, 2, 40, 0, 0, kLast), kEnd};
constexpr ActChainEntry kCalm2[] = {link(80, 0, 60, 0, 8, 40), link(81, 1, 50, 0, 0, 40),
                                    link(82, 2, 40, 0, 0, 37), link(103, 3, 30, 0, 0, kLast), kEnd};
constexpr ActChainEntry kRoused0[] = {link(90, 10, 60, 0, 8, 62), link(91, 11, 50, 0, 0, 43),
                                      link(92, 12, 40, 0, 0, kLast), kEnd};
constexpr const ActChainEntry* kCalmChains[3] = {kCalm0, kCalm1, kCalm2};
// Both dodge chains open with a side step from the calm row of kDodges (209 or 208), which fits
// the calm() call in em1c_act_dodge_chain. The attack that follows starts some frames in, 20 for
// motion 84 and 5 for motion 80, with a blend of 10.
constexpr ActChainEntry kDodgeChain0[] = {link(209, 7, 128, 0, 0, 36),
                                          link(84, 7, 60, 20, 10, kLast), kEnd};
constexpr ActChainEntry kDodgeChain1[] = {link(208, 5, 128, 0, 0, 36),
                                          link(80, 5, 60, 5, 10, kLast), kEnd};

// Flinches by hit_side: calm (A), roused (B) and rousing (C).
constexpr ActFlinch flinch(uint8_t motion, uint16_t blend, uint16_t start, uint8_t row) {
  // The row argument must match the entry's index in its table: rows 0 and 1 end in 10 and 7, rows
  // 2 and 3 in 8 and 6.
  return {motion, blend, start, 184, 0, 0, uint8_t(row < 2 ? 10 : 8), uint8_t(row < 2 ? 7 : 6)};
}
constexpr ActFlinch kFlinchA[4] = {flinch(128, 0, 0, 0), flinch(129, 0, 0, 1), flinch(130, 0, 0, 2),
                                   flinch(131, 0, 0, 3)};
constexpr ActFlinch kFlinchB[4] = {flinch(136, 0, 10, 0), flinch(137, 0, 10, 1),
                                   flinch(138, 0, 19, 2), flinch(139, 0, 10, 3)};
constexpr ActFlinch kFlinchC[4] = {flinch(132, 4, 43, 0), flinch(133, 4, 24, 1),
                                   flinch(134, 4, 24, 2), flinch(135, 4, 30, 3)};
constexpr ActHeld kStun{225, 129, 90};
constexpr ActKnockback kKnockback[2] = {{128}, {129}};
constexpr ActMotionFace kRepels[2] = {{205, 10, 0}, {221, 10, 0}};
constexpr ActMotionFace kGuards[2][3] = {{{201, 10, 2}, {200, 10, 2}, {202, 10, 2}},
                                         {{217, 10, 2}, {216, 10, 2}, {218, 10, 2}}};

// Strike damage of the holds by difficulty.
constexpr uint16_t kGrabA[4] = {250, 300, 340, 340};
constexpr uint16_t kGrabB[4] = {260, 320, 360, 400};
// This is the damage of the hold's own strike, read by hold_run through kind_word. kChainStrike is
// charged apart from it, once for each row of kTimeline, so at difficulty 0 the full grab asks for
// 8 * 40 + 40 = 360.
constexpr uint16_t kChainGrab[4] = {40, 50, 60, 60};
constexpr uint16_t kChainStrike[4] = {40, 50, 60, 60};
// Places for the held player in the enemy's own axes, turned by its yaw in offset_by_yaw. A and B
// travel to the hold through second_vector, while kChainPlace is applied directly at the script's
// place_frame.
constexpr Vec4 kHoldA{-20, 0, 90, 0}, kHoldB{0, 0, 80, 0}, kChainPlace{19, 0, 76, 0};
constexpr Vec4 kBindPoints[2] = {{0, 14, 22, 1}, {0, 14, -23, 1}};
constexpr uint32_t kBindJoint = 9;

// One shot of the chain grab: released on frame, flying to the player's joint for flight frames,
// and charged as damage on strike. A sound of 0 makes the strike silent.
struct TimelineEntry {
  uint16_t frame;
  uint8_t joint;
  uint8_t flight;
  uint16_t strike;
  uint16_t sound;
};
// Keep strike equal to frame + flight, or the damage and the visible shot drift apart: 45 + 10 =
// 55, 383 + 9 = 392. The row order matters too, because em1c_act_grab_chain attaches extra work to
// rows 1 and 7 by index.
constexpr TimelineEntry kTimeline[8] = {
    {45, 12, 10, 55, 1},  {120, 9, 1, 121, 1}, {303, 9, 5, 308, 1},  {319, 14, 6, 325, 0},
    {333, 18, 6, 339, 0}, {345, 9, 8, 353, 1}, {354, 10, 8, 362, 0}, {383, 11, 9, 392, 1},
};

// How the weapon's chain behaves during one motion. The length is for the whole chain, and
// em1c_chain_control divides it by the number of links before setting it. The row with motion
// 0xffff ends the search and must stay last.
struct ChainTiming {
  uint16_t motion;
  float length;
  uint16_t length_frames, restore_length_frames;
  float spring;
  uint16_t spring_frames, restore_spring_frames;
};
constexpr ChainTiming kTimings[] = {
    {90, 180.0f, 20, 15, 0.95f, 0, 35}, {91, 180.0f, 20, 13, 0.95f, 0, 15},
    {92, 250.0f, 0, 7, 0.95f, 0, 15},   {93, 300.0f, 60, 12, 1.0f, 0, 10},
    {96, 300.0f, 0, 7, 1.0f, 0, 15},    {127, 250.0f, 20, 7, 0.95f, 0, 7},
    {0xffff, 0, 0, 0, 0, 0, 0},
};
// Entry i belongs to link i + 1. The springs fall from 0.65 at link 1 to 0.01 at link 9, so the
// chain gets looser along its length.
constexpr float kPresetSprings[9] = {0.65f, 0.55f, 0.45f, 0.35f, 0.25f, 0.15f, 0.07f, 0.05f, 0.01f};

constexpr uint32_t kKeyRestoreSpring = 0x80, kKeySpring = 0x40, kKeyRestoreLength = 0x20;
constexpr uint32_t kKeyLength = 0x10;

bool start(GameObject* o, uint32_t motion, uint32_t blend, uint32_t frame = 0) {
  return act::motion_start(o, motion, blend, frame, act::kModeRoot);
}

void steer(EnemyObject* e, int32_t step) {
  // The motion's own keys decide in which frames the enemy may turn, so a caller can call this
  // every frame and still get a swing with a fixed direction where the key is absent.
  if (act::motion_keys(e) & act::kKeySteer) obj_turn_toward(e, e->target_angle, step);
}

void attack_begin(EnemyObject* e) {
  e->hit_state = act::kHsAttack;
  e->busy = 1;
}

void idle_after(EnemyObject* e) {
  // The yaw is taken from the model before the idle motion replaces the finished one, so that a
  // turn made by that motion is kept.
  obj_yaw_from_model(e);
  start(e, kIdleMotion, kIdleBlend);
}

// Turns v from the object's own axes into the world and adds the position. At yaw 0, kHoldB {0, 0,
// 80} gives a point 80 further along z. The w of v does not matter, as the result's w is set to 1.
Vec4 offset_by_yaw(const GameObject* o, const Vec4& v) {
  Mat4 turn;
  calc_rot_matrix_y(turn, o->angles.y);
  Vec4 out;
  Vu0ApplyMatrix(out, turn, v);
  return Vec4{o->position.x + out.x, o->position.y + out.y, o->position.z + out.z, 1};
}

// em1c_grab_possible refuses a player whose countdown is not 0, so refilling it during a hold also
// blocks a second grab.
uint8_t& player_no_hit(GameObject* player) { return pl_block_of(player)->countdown; }

void calm(EnemyObject* e) {
  e->number = 0;
  enemy_think_set(e, 1);
}

// The lunge's step in the z of move_vec, taken along the yaw.
float& lunge(EnemyObject* e) { return e->destination.z; }

int32_t hold_a_step(GameObject* player) { return em1c_hold_a(player); }
int32_t hold_chain_step(GameObject* player) { return em1c_hold_chain(player); }
// The function's static registers the routine on the first call and keeps its record for later
// ones. Without it each grab attempt would add the routine again.
uint32_t hold_a_record() {
  static const uint32_t record = pl_interact_routine_add(hold_a_step);
  return record;
}
uint32_t hold_chain_record() {
  static const uint32_t record = pl_interact_routine_add(hold_chain_step);
  return record;
}

// The catch of a grab: the common steps once the player's interaction has begun.
void catch_begin(EnemyObject* e, GameObject* player, uint32_t motion, const uint16_t (&damage)[4]) {
  start(e, motion, 0);
  act::face(e, e->target_angle);
  // The damage is parked in kind_word until hold_run reaches its strike frame, possibly hundreds
  // of frames later, so nothing may overwrite kind_word during a hold. difficulty() must lie in 0
  // to 3.
  e->kind_word = damage[difficulty()];
  e->hit_state |= kHsGrabbing;
  e->sphere_flags |= kPushHolding;
  player->sphere_flags |= kPushHeld;
  player_no_hit(player) = kHoldNoHit;
}

void catch_release(EnemyObject* e, GameObject* player) {
  // The enemy's own flag is cleared even if the player is gone.
  e->sphere_flags &= ~kPushHolding;
  if (player != nullptr) player->sphere_flags &= ~kPushHeld;
}

// The last step of grabs A and B: the hold runs to the motion's end.
void hold_wait(EnemyObject* e, uint8_t done) {
  // The counters are refilled on each frame of the hold, so both sides still have up to 10 frames
  // left when it ends.
  GameObject* player = obj_player();
  if (player != nullptr) player_no_hit(player) = kHoldNoHit;
  e->no_hit_frames = kHoldNoHit;
  if (!act::motion_advance(e)) return;
  catch_release(e, player);
  e->hit_state = 0;
  e->busy = 0;
  idle_after(e);
  // done is a value past the caller's last working case, so the grab's switch falls to its default
  // and does nothing until another state is stored.
  e->parameter = done;
}

bool weapon_hit(EnemyObject* e) {
  const PartObject* w = weapon(e);
  return w != nullptr && w->hits_dealt != 0;
}

bool grab_begin(EnemyObject* e, float reach, uint32_t record) {
  GameObject* player = obj_player();
  // pl_interact_begin must stay last, because it starts the hold on the player and may only run
  // once the other tests have passed. A true result also proves that the player exists, which the
  // callers rely on when they pass it to catch_begin.
  return player != nullptr && em1c_grab_possible(e, reach) &&
         pl_interact_begin(player, e, record, true);
}

void burst_at_player() {
  if (GameObject* p = obj_player()) em1c_fx_burst_spawn(joint_world_point(p, 0), nullptr);
}

// The holds' shared frame: the player plays the enemy's bank-1 motion and takes the strikes.
struct HoldScript {
  uint8_t motion;
  uint16_t voice_frame;  // 0: none besides the strike's
  uint16_t place_frame;  // 0: placed only at the start
  uint16_t strike_frame, second_frame;
};
constexpr HoldScript kHoldAScript{0, 0, 0, 176, 189};
constexpr HoldScript kHoldChainScript{2, 55, 80, 448, 451};
constexpr uint32_t kSoundStrikeA = 0xa00050f, kSoundStrikeB = 0x800050f;

void player_voice(GameObject* player) {
  // The character's kind goes into the bits from 8 up, which gives each kind its own request: kind
  // 1 asks for 0x4000104.
  se_request(0x4000004 | uint32_t(player->kind) << 8, 0, &player->position, 0, 0, 0, 0);
}

void player_motion(GameObject* player, const EnemyObject* e, uint8_t motion) {
  MotionController* c = player->motion_links.motion_current.get();
  // The held player's motion comes from the enemy's second bank, not from the player's own. If the
  // bank is 0 or there is no controller, the player keeps the motion it had.
  const uint32_t bank = e->motion_banks[1];
  if (c == nullptr || bank == 0) return;
  motion_ops(c).start(c, bank, motion_code(motion, 2, 0), act::kModeRoot);
}

// Runs the player's side of a hold by sub_state: 0 starts the motion and places the player, 1
// plays it and lands the strikes, and anything else undoes the held flags and ends the
// interaction. It returns 1 only in that last step, one call after the motion has run out.
int32_t hold_run(GameObject* player, const HoldScript& s, const Vec4& place) {
  player_no_hit(player) = kHoldNoHit;
  GameObject* o = pl_interact_object(player);
  CharacterBlock* b = pl_block_of(player);
  MotionController* c = player->motion_links.motion_current.get();
  // If the enemy is gone or is no longer of class 2, the hold jumps to its end step. That frees
  // the player, and it keeps cases 0 and 1 from using a null e.
  if (o == nullptr || o->class_id != 2) player->sub_state = 2;
  EnemyObject* e = o != nullptr ? enemy_of(o) : nullptr;
  switch (player->sub_state) {
    case 0: {
      player_motion(player, e, s.motion);
      if (c != nullptr) c->flags |= kPlayerMotionHeld;
      b->hit_state |= kPlayerHeld;
      act::face(player, obj_angle_to_point(player, e->position.x, e->position.z));
      player->position = offset_by_yaw(e, place);
      player->sub_state = 1;
      player_voice(player);
      return 0;
    }
    case 1: {
      const int32_t f = act::motion_frame(player);
      if (s.voice_frame != 0 && f == s.voice_frame) player_voice(player);
      if (s.place_frame != 0 && f == s.place_frame)
        player->position = offset_by_yaw(e, kChainPlace);
      // The damage falls on the strike frame alone. The second frame adds only sound, spark and
      // vibration.
      if (f == s.strike_frame) {
        player_voice(player);
        sound_at(player, kSoundStrikeA, player->position);
        fx12_spawn_spark(&player->position, 2, 0);
        pad_vibrate_preset(2, 4);
        enemy_player_damage(player, e->kind_word, 0);
      } else if (f == s.second_frame) {
        sound_at(player, kSoundStrikeB, player->position);
        fx12_spawn_spark(&player->position, 2, 0);
        pad_vibrate_preset(2, 6);
      }
      if (act::motion_advance(player)) player->sub_state = 2;
      return 0;
    }
    default:
      b->hit_state &= ~kPlayerHeld;
      if (c != nullptr) c->flags &= ~kPlayerMotionHeld;
      pl_recovery_time(player, 300);
      pl_interact_end(player, 1);
      // Turns the player half round, with the mask keeping the yaw in 12 bits: 0x300 - 0x800 is
      // negative and wraps to 0xb00.
      player->angles.y = uint16_t((player->angles.y - 0x800) & 0xfff);
      return 1;
  }
}

void chain_each(EnemyObject* e, void (*fn)(JointChain*, int32_t, float, uint32_t), float v,
                uint32_t frames) {
  // The spring call is made twice because the tip has its own selector beside the joints.
  if (JointChain* c = em1c_chain(e)) {
    fn(c, kChainJoints, v, frames);
    fn(c, kChainTip, v, frames);
  }
}

void react_flinch(EnemyObject* e) {
  const ActFlinch(&table)[4] = e->number == 0 ? kFlinchA : kFlinchB;
  enemy_act_flinch(e, &kind_record(table, hit_side(e)));
}
void react_rousing(EnemyObject* e) {
  // Only the first step changes the form, before the flinch runs. The rest of this reaction still
  // uses kFlinchC, while later plain flinches find number at 1 and take kFlinchB.
  if (e->step == 0) {
    e->number = 1;
    enemy_think_set(e, 1, 1);
  }
  enemy_act_flinch(e, &kind_record(kFlinchC, hit_side(e)));
}
void react_stun(EnemyObject* e) {
  if (e->step == 0) calm(e);
  enemy_act_stun(e, &kStun);
}
void react_knockback(EnemyObject* e) { enemy_act_knockback(e, kKnockback); }
void react_repel(EnemyObject* e) { enemy_act_motion_face(e, &kind_record(kRepels, e->number)); }
void react_guard(EnemyObject* e) {
  enemy_act_motion_face(e, &kind_record(kGuards[e->number & 1], e->parameter));
}

using React = void (*)(EnemyObject*);
constexpr React F = react_flinch, R = react_rousing;
// Indexed by sub_state, eleven to a row for the first three rows. Rousing sits at 2, 4, 12, 13 and
// 15, stun at 6, knockback at 10, repel at 32 and guard at 33. The size is fixed, so a dropped
// entry would shift those after it and leave a null pointer at the end.
constexpr React kReactions[kEm1cReactions] = {
    F,           F, R, F, R, F, react_stun, F, F, F, react_knockback,
    F,           R, R, F, R, F, F,          F, F, F, F,
    F,           F, F, F, F, F, F,          F, F, F, react_repel,
    react_guard,
};

}  // namespace

void em1c_react(EnemyObject* e) {
  // A sub_state beyond the table gets the plain flinch instead of a read past the end.
  if (e->sub_state < kEm1cReactions)
    kReactions[e->sub_state](e);
  else
    react_flinch(e);
}

void em1c_act_turn_motion(EnemyObject* e, const Em1bTurnMotion& r, uint32_t blend) {
  em1b_turn_motion_step(e, r, blend, false);
}

void em1c_act_move0(EnemyObject* e) {
  enemy_act_motion_move(e, &kind_record(kMoves0, e->parameter), 0);
}

void em1c_act_calm_down(EnemyObject* e) {
  if (e->step == 0) calm(e);
  // This is the same motion 26 that em1c_act_move0 plays for parameter 3. The difference is the
  // return to form 0 on the first step.
  enemy_act_motion_move(e, &kMoves0[3], 0);
}

void em1c_act_move1(EnemyObject* e) {
  enemy_act_motion_move(e, &kind_record(kMoves1, e->parameter), 0);
}

void em1c_act_dodge(EnemyObject* e) {
  if (e->step == 0) {
    // While the side step runs, the body takes shape B, hits are held off for 10 frames and
    // target_level is 0. The block at the end of the function reverses the shape and the level.
    collision_sphere_set(e, 0, kShapeB, kDodgeShapeFrames);
    e->no_hit_frames = 10;
    e->target_level = 0;
  }
  const uint8_t p = e->parameter & 3;
  em1c_act_turn_motion(e, kDodges[e->number & 1][p], 0);
  obj_move_along_yaw(e, kSlides[p], kSlide);
  // busy is read after the motion step, so 0 here means that the step has ended the action.
  // Testing it earlier would see the value left from before the dodge began.
  if (e->busy == 0) {
    collision_sphere_set(e, 0, kShapeA, kDodgeShapeFrames);
    e->target_level = kLockStanding;
  }
}

void em1c_act_weapon(EnemyObject* e) { enemy_act_motion(e, &kind_record(kWeapon, e->parameter)); }

void em1c_act_counter(EnemyObject* e) {
  if (e->step == 0) calm(e);
  enemy_act_motion(e, &kCounter);
}

void em1c_act_chain(EnemyObject* e) {
  // The calm form picks one of three chains by parameter, while the roused form has a single chain
  // and ignores it.
  if (e->number == 0)
    enemy_act_motion_chain(e, kind_record(kCalmChains, e->parameter));
  else
    enemy_act_motion_chain(e, kRoused0);
}

void em1c_act_dodge_chain(EnemyObject* e) {
  if (e->step == 0) {
    calm(e);
    collision_sphere_set(e, 0, kShapeB, kDodgeShapeFrames);
    e->no_hit_frames = 10;
    e->target_level = 0;
  }
  enemy_act_motion_chain(e, e->parameter == 0 ? kDodgeChain0 : kDodgeChain1);
  // The dodge counts as over once the chain has moved on to its attack. Testing target_level makes
  // this run once, as otherwise the change back to shape A would be asked for again on every later
  // frame.
  if (e->chain_index > 0 && e->target_level == 0) {
    collision_sphere_set(e, 0, kShapeA, kDodgeShapeFrames);
    e->target_level = kLockStanding;
  }
}

void em1c_act_throw(EnemyObject* e) {
  steer(e, 20);
  if (e->step == 0) {
    start(e, 97, 6);
    attack_begin(e);
    e->step = 1;
    return;
  }
  if (e->step != 1) return;
  const int32_t f = act::motion_frame(e);
  // Effects and shot are tied to exact frames of motion 97, read before motion_advance moves it
  // on: the stream at 30, the bolt at 55.
  if (f == 30) em1c_fx_stream_spawn(e, 19, 20, 50);
  if (f == 55) {
    wpd1_spawn(e, 0, 20);
    sound_at(e, kSoundThrow, e->position);
  }
  if (act::motion_advance(e)) {
    act::finish(e);
    e->step = 2;
  }
}

void em1c_act_grab_a(EnemyObject* e) {
  // This grab uses parameter, not step, as its progress: 0 starts, 1 closes in, 2 waits for the
  // weapon to hit, 3 holds and 4 is done. Steering stops once the player is caught.
  if (e->parameter < 3) steer(e, 25);
  switch (e->parameter) {
    case 0:
      start(e, 85, 8);
      attack_begin(e);
      e->hit_param = 9;
      em1c_fx_swing_spawn(e);
      e->parameter = 1;
      [[fallthrough]];
    case 1: {
      const int32_t f = act::motion_frame(e);
      // A quarter of the way to a point 200 short of the target, covered in the four frames 57 to
      // 60. From 600 away each frame moves (600 - 200) / 4 = 100. Closer than 200 the value turns
      // negative and the enemy backs off.
      if (f == 56) lunge(e) = (e->target_hdist - 200.0f) * 0.25f;
      if (f >= 57 && f <= 60) {
        obj_move_along_yaw(e, 0, lunge(e));
        em1c_fx_foot_spawn(e);
      }
      if (f == 98) e->parameter = 2;
      act::motion_advance(e);
      return;
    }
    case 2:
      // The end of the motion is checked before the catch, so a weapon hit in the very last frame
      // no longer grabs.
      if (act::motion_advance(e)) {
        act::finish(e);
        e->parameter = 4;
        return;
      }
      if (weapon_hit(e) && grab_begin(e, 300.0f, hold_a_record())) {
        GameObject* player = obj_player();
        catch_begin(e, player, 86, kGrabA);
        // hold_run places the player from this vector only in its first step, so it has to be
        // written in the same frame as the catch.
        e->second_vector = kHoldA;
        e->parameter = 3;
        burst_at_player();
      }
      return;
    case 3:
      hold_wait(e, 4);
      return;
    default:
      return;
  }
}

void em1c_act_grab_b(EnemyObject* e) {
  if (e->parameter < 2) steer(e, 15);
  switch (e->parameter) {
    case 0:
      start(e, 87, 8);
      attack_begin(e);
      em1c_fx_swing_spawn(e);
      e->parameter = 1;
      return;
    case 1: {
      const int32_t f = act::motion_frame(e);
      if (f >= 50 && f <= 65) em1c_fx_foot_spawn(e);
      if (act::motion_advance(e)) {
        act::finish(e);
        e->parameter = 3;
        return;
      }
      // Unlike grab A, this one needs no weapon hit, but it has a single chance: the player must
      // be within 130 and grabbable on frame 70 exactly. Otherwise the motion plays out and ends
      // in 3.
      if (f == 70 && grab_begin(e, 130.0f, hold_a_record())) {
        catch_begin(e, obj_player(), 88, kGrabB);
        e->second_vector = kHoldB;
        e->parameter = 2;
        burst_at_player();
      }
      return;
    }
    case 2:
      hold_wait(e, 3);
      return;
    default:
      return;
  }
}

void em1c_act_grab_chain(EnemyObject* e) {
  GameObject* player = obj_player();
  switch (e->parameter) {
    case 0:
      start(e, 93, 8);
      e->parameter = 1;
      attack_begin(e);
      return;
    case 1:
      steer(e, 25);
      if (act::motion_advance(e)) {
        act::finish(e);
        e->parameter = 3;
        return;
      }
      // The longest reach of the three grabs, 700 against 300 and 130, but the weapon still has to
      // have hit.
      if (weapon_hit(e) && grab_begin(e, 700.0f, hold_chain_record())) {
        catch_begin(e, player, 96, kChainGrab);
        em1c_fx_stream_spawn(e, 19, 20, 600);
        // Ties the weapon's chain to the player's joint 9 at two points, until row 1 of the
        // timeline releases it on frame 120. The points are constants with their const cast away,
        // so chain_bind_set must not write to them.
        if (JointChain* c = em1c_chain(e)) {
          chain_bind_set(c, player, model_world_matrix(player->model.get(), kBindJoint),
                         const_cast<Vec4*>(kBindPoints), 2, 0);
          chain_bind_start(c);
        }
        e->no_hit_frames = kHoldNoHit;
        e->parameter = 2;
      }
      return;
    case 2: {
      const int32_t f = act::motion_frame(e);
      // The same approach as in grab A, but spread over the three frames 76 to 78: from 500 away
      // it moves (500 - 200) / 3 = 100 a frame.
      if (f == 75) lunge(e) = (e->target_hdist - 200.0f) / 3.0f;
      if (f >= 76 && f <= 78) {
        obj_move_along_yaw(e, 0, lunge(e));
        em1c_fx_foot_spawn(e);
      }
      for (uint32_t i = 0; i < 8; ++i) {
        const TimelineEntry& t = kTimeline[i];
        if (f == t.frame) {
          em1c_shot_typed(e, t.joint, t.flight);
          sound_at(e, kSoundThrow, e->position);
          // Row 1, the shot of frame 120, also lets the player out of the chain and sets the
          // weapon's trail to 0.
          if (i == 1) {
            if (JointChain* c = em1c_chain(e)) chain_bind_release(c);
            if (PartObject* w = weapon(e)) wp90_trail_set(w, 0);
          }
          // After the last shot on frame 383 the push flags and the grabbing state are dropped,
          // although the motion goes on and the strike of frame 392 is still to come.
          if (i == 7) {
            catch_release(e, player);
            e->hit_state &= ~kHsGrabbing;
          }
        }
        // Checked for each row apart from the release, because a shot lands some frames after it
        // leaves.
        if (f == t.strike && player != nullptr) {
          enemy_player_damage(player, kChainStrike[difficulty()], 0);
          pad_vibrate_preset(2, 3);
          if (t.sound != 0) sound_at(e, kSoundStrike, joint_world_point(player, 0));
        }
      }
      // Renewed one frame at a time, so the enemy's protection runs out soon after frame 450 while
      // its motion still continues.
      if (f < 450) e->no_hit_frames = 1;
      if (f == 574) {
        act::face(e, e->target_angle + 0x800);
        wpd1_spawn(e, 1, 20);
        sound_at(e, kSoundThrow, e->position);
      }
      // This end does not call catch_release, since row 7 has done so already. It also returns the
      // enemy to the calm form, which grabs A and B do not.
      if (act::motion_advance(e)) {
        e->hit_state = 0;
        e->busy = 0;
        idle_after(e);
        calm(e);
        e->parameter = 3;
      }
      return;
    }
    default:
      return;
  }
}

int32_t em1c_hold_a(GameObject* player) {
  GameObject* o = pl_interact_object(player);
  // The empty place is never used: without an object hold_run goes straight to its end step.
  const Vec4 place = o != nullptr ? o->second_vector : Vec4{};
  return hold_run(player, kHoldAScript, place);
}

int32_t em1c_hold_chain(GameObject* player) {
  GameObject* o = pl_interact_object(player);
  const Vec4 place = o != nullptr ? o->second_vector : Vec4{};
  return hold_run(player, kHoldChainScript, place);
}

bool em1c_grab_possible(EnemyObject* e, float reach) {
  GameObject* p = e->target.get();
  if (p == nullptr || p->class_id != 0 || p->kind != kCatcher) return false;
  // Hit points of exactly 0 still allow the grab; only a negative value refuses it.
  if (e->target_distance > reach || static_cast<ActorObject*>(p)->hp < 0) return false;
  const CharacterBlock* b = pl_block_of(p);
  if ((b->hit_state & act::kHsOffGround) || b->countdown != 0) return false;
  // No moving floor between the two: the grab would carry one of them off it.
  if (CollisionWorld* world = collision_world()) {
    // The floor is probed from the higher of the two positions to the lower one, whichever of them
    // the enemy has.
    const bool enemy_higher = e->position.y >= p->position.y;
    float height = 0.0f;
    if (collision_group_floor(&world->probe, world, enemy_higher ? e->position : p->position,
                              enemy_higher ? p->position : e->position, &height, nullptr) == 1)
      return false;
  }
  return obj_turn_step_to_point(e, p->position.x, p->position.z, kGrabFacing) == 0;
}

GameObject* em1c_shot_typed(EnemyObject* e, uint32_t player_joint, uint32_t flight) {
  PartObject* p = part_spawn(e, 0xd1, 0, 0xff, 0, 0);
  if (p == nullptr) return nullptr;
  // A flight of 0 would divide by zero below and is treated as one frame.
  if (flight == 0) flight = 1;
  p->part_key = 4;
  if (auto* w = reinterpret_cast<BoltWork*>(p->extra_work.get())) {
    Vu0IdentityMatrix(w->frame);
    if (const Model* m = e->model.get()) w->frame = m->root;
    w->timer0 = w->timer1 = uint16_t(flight);
  }
  const Vec4 from = joint_world_point(e, 20);
  wpd1_effect_spawn_typed(from, nullptr, kEm1cKind);
  // Without a player the target is the joint itself, so the shot gets a step of zero.
  Vec4 to = from;
  if (GameObject* player = obj_player()) to = joint_world_point(player, player_joint);
  const float n = float(flight);
  p->destination = Vec4{(to.x - from.x) / n, (to.y - from.y) / n, (to.z - from.z) / n, 0};
  // The shot starts one step behind joint 20, so its first step brings it onto the joint. For a
  // target 100 away in x and a flight of 10, the step is 10 and the start is at -10; eleven steps
  // reach the target.
  p->position =
      Vec4{from.x - p->destination.x, from.y - p->destination.y, from.z - p->destination.z, 1};
  return p;
}

JointChain* em1c_chain(GameObject* e) { return wp90_chain(weapon(e)); }

void em1c_chain_preset(EnemyObject* e) {
  JointChain* c = em1c_chain(e);
  if (c == nullptr) return;
  for (int32_t link = 1; link <= 9; ++link)
    chain_blend_spring(c, link, kPresetSprings[link - 1], 1);
  chain_blend_spring(c, kChainTip, 0.01f, 1);
}

void em1c_chain_spring_set(EnemyObject* e, float spring, uint32_t frames) {
  chain_each(e, chain_blend_spring, spring, frames);
}

void em1c_chain_spring_restore(EnemyObject* e, uint32_t frames) {
  if (JointChain* c = em1c_chain(e)) {
    chain_restore_spring(c, kChainJoints, frames);
    chain_restore_spring(c, kChainTip, frames);
  }
}

void em1c_chain_length_set(EnemyObject* e, float length, uint32_t frames, uint32_t mode) {
  if (JointChain* c = em1c_chain(e)) {
    // Only the joints' length is blended here, while the restore below names the tip as well.
    chain_blend_length(c, kChainJoints, length, frames);
    c->mode = mode;
  }
}

void em1c_chain_length_restore(EnemyObject* e, uint32_t frames, uint32_t mode) {
  if (JointChain* c = em1c_chain(e)) {
    chain_restore_length(c, kChainJoints, frames);
    chain_restore_length(c, kChainTip, frames);
    c->mode = mode;
  }
}

void em1c_chain_control(EnemyObject* e) {
  JointChain* c = em1c_chain(e);
  if (c == nullptr) return;
  const uint32_t k = act::motion_keys(e);
  // Table lengths are for the whole chain, so they are shared out by link: with first 1 and last
  // 10 there are 10 links, and 180 becomes 18 for each.
  const float links = float(c->last - c->first + 1);
  const uint32_t motion = current_motion(e);
  const ChainTiming* t = kTimings;
  while (t->motion != 0xffff && t->motion != motion) ++t;
  if (t->motion != 0xffff) {
    // Restores are issued before sets, so if a frame carries both keys, the set is the later call.
    // The default branch below keeps the same order.
    if (k & kKeyRestoreSpring) em1c_chain_spring_restore(e, t->restore_spring_frames);
    if (k & kKeySpring) em1c_chain_spring_set(e, t->spring, t->spring_frames);
    if (k & kKeyRestoreLength) em1c_chain_length_restore(e, t->restore_length_frames, 10);
    if (k & kKeyLength) em1c_chain_length_set(e, t->length / links, t->length_frames, 9);
    return;
  }
  // Motions without a row in kTimings share these values. Their length restore also restores the
  // springs of the whole chain over 14 frames, as the last call, after any spring key of the same
  // frame.
  if (k & kKeyRestoreSpring) em1c_chain_spring_restore(e, 8);
  if (k & kKeySpring) em1c_chain_spring_set(e, 0.85f, 0);
  if (k & kKeyRestoreLength) em1c_chain_length_restore(e, 12, 10);
  if (k & kKeyLength) em1c_chain_length_set(e, 230.0f / links, 9, 9);
  if (k & kKeyRestoreLength) chain_restore_spring(c, kChainAll, 14);
}
