// The guided traverse a map trigger sends the player on: put at the trigger's place facing its
// angle, it plays the traverse motions, a middle part of as many cycles as the knock-back frames
// give, with a small body that passes what it touches.
#include "class/c_motion.h"
#include "game/object/collision_probe.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/player_object.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"

namespace {

constexpr uint8_t kTraverseInvuln = 2;
constexpr float kTraverseRadius = 1.0f;
constexpr float kBodyRadius = 50.0f;
constexpr int32_t kRadiusInFrames = 50, kRadiusOutFrames = 32;
constexpr uint32_t kBodyTraverse = 0x7;    // the actor flag word: no floor search or wall push
constexpr uint16_t kObjTraverse = 0x204;
constexpr uint32_t kMotionTraverse = 0x12;
constexpr uint32_t kBlend = 8;
constexpr uint32_t kFlags = 0x40840;
constexpr uint32_t kFlagsBackward = 0x408c0;  // played from the end, backward
constexpr uint32_t kFromEnd = 0xffff;
constexpr int32_t kSpeedOuter = 384, kSpeedCycle = 288;
enum : uint8_t { kBegin, kBegin2, kPlace, kPlaying, kCycle, kClosing, kLastPlaying, kDone };

// Sets the bits on a word and answers those it added, so that only they are taken back and the
// player's own (the camera test among the object flags) stay as they were.
template <typename Word>
uint32_t add_bits(Word& word, uint32_t bits) {
  const uint32_t added = bits & ~uint32_t(word);
  word = Word(word | bits);
  return added;
}
template <typename Word>
void take_back(Word& word, uint32_t added) {
  word = Word(word & ~added);
}

// traverse_added packs what was added: the actor word's bits 0x7 as they are, the object's 0x4
// and 0x200 as 0x8 and 0x10, the controller's 0x2 and 0x10 as 0x20 and 0x40.
uint8_t pack(uint32_t word, uint32_t object, uint32_t motion) {
  return uint8_t(word | (object & 0x4) << 1 | (object & 0x200) >> 5 | (motion & 0x2) << 4 |
                 (motion & 0x10) << 2);
}

void traverse_collision(GameObject* player, CharacterBlock* b, bool on) {
  ActorObject* a = pl_actor(player);
  if (CollisionBody* body = a->body.get())
    collision_radius_change(body, on ? kRadiusInFrames : kRadiusOutFrames,
                            on ? kTraverseRadius : kBodyRadius);
  MotionController* c = player->motion_links.motion.get();
  uint32_t motion_added = 0;
  if (on) {
    const uint32_t word = add_bits(a->actor_flag_word, kBodyTraverse);
    const uint32_t object = add_bits(player->flags, kObjTraverse);
    if (c) motion_added = add_bits(c->flags, kMotionTraverse);
    b->traverse_added = pack(word, object, motion_added);
    return;
  }
  const uint8_t p = b->traverse_added;
  take_back(a->actor_flag_word, p & kBodyTraverse);
  take_back(player->flags, uint32_t(p & 0x8) >> 1 | uint32_t(p & 0x10) << 5);
  if (c) take_back(c->flags, uint32_t(p & 0x20) >> 4 | uint32_t(p & 0x40) >> 2);
  b->traverse_added = 0;
}

void play(GameObject* player, uint32_t motion, uint32_t frame, uint32_t flags, int32_t speed) {
  pl_motion_start(player, motion, kBlend, frame, flags);
  pl_track_speed(player, speed);
}

// One cycle of the middle part ended: the next one, or the last.
void next_cycle(GameObject* player, CharacterBlock* b) {
  const bool last = b->move_timer <= 1;
  if (b->move_timer != 0) --b->move_timer;
  b->move_sign ^= 1;
  const uint32_t alternate = b->move_sign ? 1 : 0;
  if (player->sub_state == 0) {
    play(player, (last ? 74 : 72) + alternate, 0, kFlags, kSpeedCycle);
    player->parameter = last ? kClosing : kPlaying;
    return;
  }
  if (pl_current_motion(player) == 78) obj_set_yaw_matrix(player, (player->angles.y - 2048) & 0xfff);
  if (last)
    play(player, alternate ? 79 : 70, alternate ? 0 : kFromEnd, kFlagsBackward, kSpeedCycle);
  else
    play(player, 72 + alternate, kFromEnd, kFlagsBackward, kSpeedCycle);
  player->parameter = last ? kLastPlaying : kPlaying;
}

}  // namespace

int32_t pl_st16_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  b->invuln_timer = kTraverseInvuln;
  switch (player->parameter) {
    case kBegin:
      b->move_kind = 0;
      player->parameter = kPlace;
      return 0;
    case kBegin2:
      player->parameter = kPlace;
      return 0;
    case kPlace:
      traverse_collision(player, b, true);
      player->position.x = player->destination.x;
      player->position.z = player->destination.z;
      obj_set_yaw_matrix(player, b->knockback_yaw & 0xfff);
      b->move_timer = player->fade;
      play(player, player->sub_state == 1 ? 78 : 70, 0, kFlags, kSpeedOuter);
      b->move_sign = 0;
      player->parameter = kPlaying;
      return 0;
    case kPlaying:
      if (pl_keep(player) != 0) player->parameter = kCycle;
      return 0;
    case kCycle:
      next_cycle(player, b);
      return 0;
    case kClosing:
      if (pl_keep(player) == 0) return 0;
      pl_motion_start(player, 76, kBlend, player->sub_state == 1 ? kFromEnd : 0,
                      player->sub_state == 1 ? kFlagsBackward : 0);
      pl_track_speed(player, kSpeedOuter);
      player->parameter = kLastPlaying;
      return 0;
    case kLastPlaying:
      if (pl_keep(player) != 0) player->parameter = kDone;
      return 0;
    default:
      traverse_collision(player, b, false);
      pl_state_word_set(player, kPlStIdle);
      return 1;
  }
}
