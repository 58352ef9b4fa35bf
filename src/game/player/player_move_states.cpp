// The steps of the idle state and the quick turn.
#include "class/c_motion.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"

namespace {

constexpr uint32_t kIdlePlaying = 48;  // motion 48 of bank 0
constexpr uint32_t kIdleBlend = 8;
constexpr uint32_t kIdleFlags = 0x50;
constexpr uint32_t kQuickTurnMotion = 58;
constexpr uint32_t kQuickTurnBlend = 8;
constexpr uint32_t kQuickTurnFlags = 0x40;
constexpr uint8_t kChainIdle = 1;
constexpr uint8_t kMoveStanding = 2;

uint32_t keep(GameObject* player) {
  MotionController* c = player->motion_links.motion.get();
  return c ? motion_ops(c).keep(c, 0) : 0;
}

// Frames of the quick turn before the model is turned round, by type.
uint16_t quick_turn_frames(uint8_t type) {
  if (type == 3) return 34;
  if (type == 4) return 22;
  return 25;
}

int32_t track0_frame(GameObject* player) {
  MotionControllerLayers* l = pl_layers(player);
  return l ? motion_get_frame(l, 0) : 0;
}

}  // namespace

int32_t pl_st0_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  switch (player->sub_state) {
    case 0: {
      const MotionController* c = player->motion_links.motion.get();
      if (!c || motion_get_current_motion(c) != kIdlePlaying)
        pl_motion_start(player, uint32_t(pl_idle_motion(player)), kIdleBlend, 0, kIdleFlags);
      b->chain_set = kChainIdle;
      b->move_kind = kMoveStanding;
      b->move_timer = 0;
      player->sub_state = 1;
      break;
    }
    case 1:
      player->sub_state = 2;
      break;
    default:
      break;
  }
  keep(player);
  return 0;
}

int32_t pl_st6_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->sub_state == 0) {
    pl_motion_start(player, kQuickTurnMotion, kQuickTurnBlend, 0, kQuickTurnFlags);
    b->player_flags2 |= kPl2YawFromModel;
    b->move_timer = quick_turn_frames(player->kind);
    player->sub_state = 1;
  }
  keep(player);
  if (track0_frame(player) < b->move_timer) return 0;
  obj_set_yaw_matrix(player, (player->angles.y - 2048) & 0xfff);
  b->player_flags2 &= ~kPl2YawFromModel;
  pl_state_word_set(player, kPlStIdle);
  return 1;
}
