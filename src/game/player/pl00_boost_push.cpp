// The push against the slide's stage object that the run and the locked move hand over to
// (sub-states 4-6): the push motion, kept while the push goes on, then back to the state's start.
#include "game/object/obj_angle_heading.h"
#include "game/player/pl00_boost.h"
#include "game/player/player_object.h"
#include "game/player/player_special_mode.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"

namespace {

constexpr uint32_t kLockPushing = 0x100000;
constexpr uint32_t kPushMotion = 0x300;  // bank 3, motion 0
constexpr uint32_t kPushBlend = 12, kPlainStart = 0x40;
constexpr int32_t kFastPush = 512, kPush = 288;
constexpr int32_t kPushYaw = 1024, kPushTurn = 27;
constexpr uint32_t kPl2Sliding = 0x20;
constexpr uint32_t kCollidePushing = 0x4;
enum SlideSub : uint8_t { kSlideStart = 4, kSlideKeep = 5, kSlideEnd = 6 };

}  // namespace

int32_t pl00_push_start(GameObject* player, MotionController*) {
  CharacterBlock* b = pl_block_of(player);
  b->lockon_flags |= kLockPushing;
  pl_motion_start(player, kPushMotion, kPushBlend, 0, kPlainStart);
  const bool special = (b->player_flags & kPlSpecialMode) != 0;
  pl_track_speed(player, special ? kFastPush : kPush);
  return special ? 1 : 0;
}

int32_t pl00_push_keep(GameObject* player, MotionController*) {
  CharacterBlock* b = pl_block_of(player);
  if (pl_slide_check(player, 0)) {
    pl_keep(player);
    obj_turn_toward(player, kPushYaw, kPushTurn);
    b->collide_flags |= kCollidePushing;
    return 1;
  }
  b->player_flags2 &= ~kPl2Sliding;
  b->collide_flags &= ~kCollidePushing;
  return 0;
}

int32_t pl_slide_step(GameObject* player) {
  if (player == nullptr) return 0;
  MotionController* c = player->motion_links.motion.get();
  switch (player->sub_state) {
    case kSlideStart:
      pl00_push_start(player, c);
      player->sub_state = kSlideKeep;
      return 0;
    case kSlideKeep:
      if (pl00_push_keep(player, c) == 0) player->sub_state = kSlideEnd;
      return 0;
    default:
      // The push is over: the run or the locked move starts again from its first sub-state.
      player->sub_state = 0;
      return 0;
  }
}
