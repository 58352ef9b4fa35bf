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

void traverse_collision(GameObject* player, bool on) {
  ActorObject* a = pl_actor(player);
  if (CollisionBody* body = a->body.get())
    collision_radius_change(body, on ? kRadiusInFrames : kRadiusOutFrames,
                            on ? kTraverseRadius : kBodyRadius);
  MotionController* c = player->motion_links.motion.get();
  if (on) {
    a->actor_flag_word |= kBodyTraverse;
    player->flags |= kObjTraverse;
    if (c) c->flags |= kMotionTraverse;
  } else {
    a->actor_flag_word &= ~kBodyTraverse;
    player->flags &= uint16_t(~kObjTraverse);
    if (c) c->flags &= ~kMotionTraverse;
  }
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
      traverse_collision(player, true);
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
      traverse_collision(player, false);
      pl_state_word_set(player, kPlStIdle);
      return 1;
  }
}
