// em17's attacks, the action steps of state 2 (the rushes are em17_rush.cpp's): the stomps, the
// shard throw, the orb attack with its sprites, the swipes and the chain counter-throws with
// their step on the player.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "base/rand.h"
#include "class/c_motion.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/effect_sprite_list_pending.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/wpf_stones.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/weapon_part.h"
#include "game/sound/sound_services.h"
#include "game/special/em17_fx.h"
#include "game/special/em17_internal.h"

namespace {

// Has the same value as kEm17StateBase[2]. State 3 begins at 24 there, so a parameter above 15
// would run into its sequences.
constexpr uint8_t kEntryBase = 8;  // state 2's attacks read the table from entry 8 + parameter
// Angles here wrap at 4096 units to the turn, so 12 is about one degree per call.
constexpr int32_t kAttackTurn = 12;
constexpr uint32_t kSoundThrow = 0x1c001702, kSoundSwipe = 0x35001702;
constexpr int32_t kThrowWave = 80, kThrowPlace = 120;
// Pieces come at frames 85, 90, 95, 100 and 105, five in one throw.
constexpr int32_t kPieceFirst = 85, kPieceLast = 105, kPieceEvery = 5;
constexpr uint32_t kPieceFrames = 60;
constexpr uint8_t kThrowPlaced = 2;

// Shared first step of the attacks here. Setting step to 1 sends the next call into the running
// branch, and hit_state is replaced as a whole, not OR-ed into.
void start(EnemyObject* e) {
  e->step = 1;
  em17_play(e, kEntryBase + e->parameter);
  e->hit_state = act::kHsAttack;
}

// Turns with no angle offset and drops the turn amount. back_stomp calls act::steer itself because
// it needs a half-turn offset.
void steer(EnemyObject* e, int32_t step) {
  int32_t turn = 0;
  act::steer(e, step, 0, &turn);
}

// ---- The stomps ----

constexpr uint32_t kSoundStomp = 0x2a001702;
constexpr uint32_t kStompSparks = 0x3020002;
// The falling debris of the stomp takes the selector its other caller, the orb's burst, gives.
constexpr uint8_t kStompDebris = 1;
// These are compared for equality, so each action fires only when the motion reports exactly that
// frame. In both stomps the large sphere follows the landing by a few frames: 65 then 72, and 89
// then 95.
constexpr int32_t kStompFrame = 65, kStompLarge = 72, kBackFrame = 89, kBackLarge = 95;
constexpr int32_t kBackTurn = 24;

// The landing: the shake, the shards smashed and sparks and debris under both feet.
void stomp_land(EnemyObject* e) {
  enemy_shake_request(0, 0, 0x400, 32);
  em17_shard_smash(e);
  // Joints 21 and 26 are the last ones of the two leg chains, 17 to 21 and 22 to 26, in the joint
  // lists.
  for (uint32_t joint : {21u, 26u}) {
    const Vec4 at = joint_world_point(e, joint);
    fx12_spawn_spark(&at, kStompSparks, 0);
    em17fx_spawn_b30(at, kStompDebris);
  }
}

// Shared start of both stomps; grab_tried gets 1 from stomp and 2 from back_stomp. The small
// sphere set here stays in use until the kStompLarge or kBackLarge frame asks for the large one.
void stomp_start(EnemyObject* e, uint8_t grab_tried) {
  start(e);
  em17_work(e)->grab_tried = grab_tried;
  e->hit_param = 1;
  em17_sphere_small(e);
}

void stomp(EnemyObject* e) {
  if (e->step == 0) {
    stomp_start(e, 1);
    return;
  }
  if (em17_weapon_hit(e)) em17_sound_at(kSoundStomp, joint_world_point(e, 15));
  const int32_t frame = act::motion_frame(e);
  if (frame == kStompFrame) stomp_land(e);
  if (frame == kStompLarge) em17_sphere_large(e);
  // A sequence is one motion and its end marker, so the first finished motion already ends the
  // attack: em17_motion_next clears hit_state and busy.
  if (act::motion_advance(e)) em17_motion_next(e);
  steer(e, kAttackTurn);
}

// Turns its back to the target during the stomp, then spends two more calls putting the yaw right.
// Step 1 runs the motion, step 2 turns the enemy by half a turn, and step 3 lets go of busy and
// the immunity. damage_immune is raised in step 0 and lowered only in that last step, so a path
// that skips it would leave hits without effect.
void back_stomp(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  switch (e->step) {
    case 0:
      stomp_start(e, 2);
      w->damage_immune = 1;
      break;
    case 1: {
      if (em17_weapon_hit(e)) em17_sound_at(kSoundStomp, joint_world_point(e, 15));
      int32_t turn = 0;
      // The half-turn offset steers the back, not the front, toward the target, at twice the step
      // of the other attacks.
      act::steer(e, kBackTurn, act::kHalfTurn, &turn);
      const int32_t frame = act::motion_frame(e);
      if (frame == kBackFrame) stomp_land(e);
      if (frame == kBackLarge) em17_sphere_large(e);
      if (act::motion_advance(e)) {
        e->step = 2;
        em17_motion_next(e);
        // em17_motion_next has just met the end marker and cleared busy. It is raised again so
        // that the enemy stays busy through steps 2 and 3.
        e->busy = 1;
      }
      break;
    }
    case 2:
      e->step = 3;
      // The mask wraps a negative result: yaw 1000 less 2048 is -1048, which becomes 3048.
      obj_set_yaw_matrix(e, (e->angles.y - act::kHalfTurn) & 0xfff);
      break;
    default:
      e->busy = 0;
      w->damage_immune = 0;
      break;
  }
}

// ---- The orb attack ----

constexpr int32_t kOrbFrame = 6;
constexpr uint32_t kSoundOrb = 0x16001702;
constexpr uint8_t kOrbAtPlayer = 1;

// Turns toward the target until frame 6, releases the charge effect on that frame and appends the
// trail sprites on each running call. The first call only resets the flags, so nothing is drawn on
// it.
void orb_attack(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  if (e->step == 0) {
    start(e);
    w->shard_struck = 0;
    w->charge_active = 0;
    w->grab_tried = 0;
    return;
  }
  // Refreshes target_angle from joint 12 before the turning calls of this frame.
  em17_face_joint(e, 12);
  const int32_t frame = act::motion_frame(e);
  if (frame < kOrbFrame) em17_turn_to_target(e, w->turn_speed);
  if (frame == kOrbFrame) {
    // Number 1 measures the horizontal distance at the moment of release. With another number, or
    // without a target, the stored orb_distance is passed on as it stands.
    if (e->number == kOrbAtPlayer && e->target.get() != nullptr)
      w->orb_distance = em17_hdist(e->target.get()->position, e->position);
    w->charge_active = 1;
    // Mode 2 comes twice as often as 0 or 1.
    const uint32_t draw = rand_int32() & 3;
    const uint8_t mode = uint8_t(draw == 3 ? 2 : draw);
    em17fx_spawn_b5(e, mode, w->orb_distance);
    em17_sound_at(kSoundOrb, joint_world_point(e, 12));
  }
  em17_trail_step(e);
  if (act::motion_advance(e)) em17_motion_next(e);
  steer(e, kAttackTurn);
}

// ---- The chain counter-throws ----

constexpr int32_t kCatchFrame = 90, kDetachFrame = 100;
constexpr uint32_t kHeldByChain = 0x20, kTargetHeld = 0x10;
constexpr uint8_t kChainType = 1;

int32_t throw_step(GameObject* player) { return em17_throw_step(player); }
// The function-local static registers the routine once, on first use, and later throws reuse the
// same record. Calling pl_interact_routine_add for each throw would add a routine every time.
uint32_t throw_record() {
  static const uint32_t record = pl_interact_routine_add(throw_step);
  return record;
}

// Waits for two frames of its motion. At 90 the player is put into the throw interaction, whose
// steps then run in em17_throw_step; at 100 the chain is let go.
void counter_throw(EnemyObject* e) {
  if (e->step == 0) {
    start(e);
    return;
  }
  GameObject* t = e->target.get();
  const bool player = t != nullptr && t->class_id <= 1;
  const int32_t frame = act::motion_frame(e);
  // The throw starts only if the target is a player of the chain kind and both sides still carry
  // their held flag. Otherwise the motion plays on without a throw.
  if (frame == kCatchFrame && player && t->kind == kChainType && (e->hit_state & kHeldByChain) &&
      (pl_block_of(t)->hit_state & kTargetHeld)) {
    pl_interact_begin(t, e, throw_record(), false);
    // The test above found this bit set. Setting it again after pl_interact_begin makes sure it is
    // there whatever that call did to hit_state, since the detach at frame 100 depends on it.
    pl_block_of(t)->hit_state |= kTargetHeld;
  }
  if (frame == kDetachFrame) {
    // Cleared whatever the target is now, so the enemy does not stay marked as held when the
    // player has gone.
    e->hit_state &= ~kHeldByChain;
    if (player && (pl_block_of(t)->hit_state & kTargetHeld)) pl_weapon_chain_detach(t);
  }
  if (act::motion_advance(e)) {
    em17_motion_next(e);
    em17_work(e)->held_by_chain = 0;
  }
}

// Runs on fixed frames: the ground wave at 80, loose pieces from 85 to 105 and the ground shard at
// 120. throw_state decides whether the shard is placed.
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
  // A throw_state of 1 means the player is being held, and then no shard is placed. Moving it to 2
  // also stops a second placement in the same throw.
  if (frame == kThrowPlace && w->throw_state == 0) {
    w->throw_state = kThrowPlaced;
    wpf5_spawn_ahead(e, e->number);
  }
  if (act::motion_advance(e)) {
    em17_motion_next(e);
    // busy is 0 only once em17_motion_next has reached the end marker, so throw_state lasts for
    // the whole attack.
    if (e->busy == 0) w->throw_state = 0;
  }
  steer(e, kAttackTurn);
}

// Common body of the two swipes. The joint only places the hit sound; attack_param goes into
// hit_param after start. Unlike the stomps, a swipe does not steer while it runs.
void swipe(EnemyObject* e, uint8_t attack_param, uint32_t joint) {
  Em17Work* w = em17_work(e);
  if (e->step == 0) {
    start(e);
    w->shard_struck = 0;
    w->grab_tried = 0;
    e->hit_param = attack_param;
    return;
  }
  if (em17_weapon_hit(e)) em17_sound_at(kSoundSwipe, joint_world_point(e, joint));
  if (act::motion_advance(e)) em17_motion_next(e);
}

void swipe_first(EnemyObject* e) { swipe(e, 3, 21); }
void swipe_second(EnemyObject* e) { swipe(e, 2, 26); }

}  // namespace

// Aims on the x-z plane from the joint instead of from the enemy's origin. Without a target the
// old target_angle stays; the mask keeps the result within 0 to 4095.
void em17_face_joint(EnemyObject* e, uint32_t joint) {
  const GameObject* t = e->target.get();
  if (t == nullptr) return;
  const Vec4 at = joint_world_point(e, joint);
  e->target_angle = uint16_t(angle_of_points(at.x, at.z, t->position.x, t->position.z) & 0xfff);
}

// ---- The throw on the player ----

namespace {

// 0x12 is kTargetHeld (0x10) together with the 0x2 bit. The end of the throw clears only the 0x2
// bit.
constexpr uint32_t kThrowHeld = 0x12, kThrowHitBit = 0x2;
constexpr uint32_t kMotionHeld = 0x2;
constexpr uint32_t kSoundThrown = 0x4a001702, kSoundLand = 0xa00050f, kSoundRise = 0x900050f;
constexpr uint32_t kVoice = 0x4000004;
constexpr int32_t kVoiceFrame = 29, kRiseFrame = 59;
constexpr uint8_t kThrowGuard = 120;
constexpr uint8_t kThrowNoHit = 10;

// Gives null when the interaction object is gone or is not an enemy of kind 0x17 or 0x18, so
// callers have to cope with a throw that lost its thrower.
EnemyObject* thrower(GameObject* player) {
  GameObject* o = pl_interact_object(player);
  if (o == nullptr || o->class_id != 2 || (o->kind != 0x17 && o->kind != 0x18)) return nullptr;
  return enemy_of(o);
}

void sound_at_joint(GameObject* o, uint32_t id, uint32_t joint) {
  em17_sound_at(id, joint_world_point(o, joint));
}

}  // namespace

// Runs on the thrown player, with sub_state as the phase: start the motion, play it, correct the
// yaw, release. Returns 0 until the release and 1 there. countdown is refilled on every call, so
// it cannot run out during the throw.
int32_t em17_throw_step(GameObject* player) {
  EnemyObject* e = thrower(player);
  CharacterBlock* b = pl_block_of(player);
  player->countdown = kThrowNoHit;
  MotionController* c = player->motion_links.motion_current.get();
  switch (player->sub_state) {
    case 0: {
      // Thrown over the front or the back by the arm that holds the chain and em17's facing.
      const bool faces = e != nullptr && obj_turn_step(e, e->target_angle, 0x200) == 0;
      const uint8_t arm = e != nullptr ? e->parameter : 0;
      const bool front = (faces && arm == 9) || (!faces && arm == 10);
      act::motion_start(player, front ? 0x100 : 0x101, 8, 0, 0x840);
      b->hit_state |= kThrowHeld;
      if (c != nullptr) c->flags |= kMotionHeld;
      // The sphere flag, the controller flag and the 0x2 hit bit set in this phase are all undone
      // in the last one. Whatever is added here needs its counterpart there.
      player->sphere_flags |= kSphereOff;
      player->sub_state = 1;
      sound_at_joint(player, kSoundThrown, 0);
      return 0;
    }
    case 1: {
      if (e != nullptr) em17_shard_smash2(e, player);
      const int32_t frame = act::motion_frame(player);
      if (frame == kVoiceFrame) {
        pl_se_request(player, kVoice | uint32_t(player->kind) << 8);
        sound_at_joint(player, kSoundLand, 12);
      }
      if (frame == kRiseFrame) sound_at_joint(player, kSoundRise, 12);
      if (act::motion_advance(player)) player->sub_state = 2;
      return 0;
    }
    case 2:
      player->sub_state = 3;
      // A quarter turn, wrapped by the mask: yaw 3500 becomes 4524 and then 428.
      obj_set_yaw_matrix(player, (player->angles.y + 1024) & 0xfff);
      return 0;
    default:
      b->hit_state &= ~kThrowHitBit;
      if (c != nullptr) c->flags &= ~kMotionHeld;
      player->sphere_flags &= ~kSphereOff;
      b->invuln_timer = kThrowGuard;
      pl_interact_end(player, 1);
      return 1;
  }
}

// ---- The orb attack's sprites ----

namespace {

constexpr uint16_t kTrailKey = effect_key(22, 0);
constexpr uint32_t kTrailDraw[3] = {0xb0, 0xd8, 0x10000d8};
constexpr uint32_t kTrailDraw2 = 0x1000028;

}  // namespace

// Fills the constant words of the three sprites kept in the extra work. If the effect bank is not
// found they are left untouched.
void em17_trail_setup(EnemyObject* e) {
  const EffectDataRecord* bank = effect_data_find(kTrailKey);
  if (bank == nullptr) return;
  Em17Work* w = em17_work(e);
  for (uint32_t i = 0; i < 3; ++i) {
    Em17Sprite& s = w->sprites[i];
    s.frame_data = bank->texture.addr;
    s.word1 = 0;
    s.draw = kTrailDraw[i];
    s.draw2 = kTrailDraw2;
    s.spin_word = s.word6 = s.next = 0;
    s.bytes[0] = s.bytes[1] = 0;
  }
}

// Gives each sprite a new random spin and appends it to the sprite list again. Only the spin,
// word6 and next change here, so em17_trail_setup must have filled the rest beforehand.
void em17_trail_step(EnemyObject* e) {
  if (effect_data_find(kTrailKey) == nullptr) return;
  Em17Work* w = em17_work(e);
  for (Em17Sprite& s : w->sprites) {
    // Two draws for each sprite: bit 8 of the first picks the sign, the second gives a size from 0
    // to 8191.
    const uint32_t first = em17fx_step(), second = em17fx_step();
    int32_t spin = int32_t((second >> 11) & 0x1fff);
    if ((first & 0x100) == 0) spin = -spin;
    // Keeps the low half and puts the signed spin in the high half: -100 is stored as 0xff9c0000.
    s.spin_word = (s.spin_word & 0xffff) | uint32_t(uint16_t(spin)) << 16;
    s.word6 &= 0xffff;
    s.next = 0;
    effect_sprite_list_append(emu::to_addr(&s));
  }
}

// The position in the table selects the step, so entries cannot be reordered on their own.
// counter_throw stands twice, and start tells its uses apart through the parameter.
const KindStep Em17State2[kEm17Attacks] = {em17_rush,      stomp,       shard_throw,  orb_attack,
                                           counter_throw,  swipe_first, swipe_second, counter_throw,
                                           em17_glow_rush, back_stomp};
