// The power state: the effect pair and the looping power sound, the power motion, and the change
// motion the orbs ask for while they are drawn in.
#include "class/c_draw2d_util.h"
#include "game/player/player_move_services.h"
#include "game/player/player_object.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint8_t kPowerSoundOn = 0x1;
constexpr uint8_t kPowerChange = 0x2;  // set by the orbs when the motion should change
constexpr uint32_t kPowerSound = 1295;
constexpr uint32_t kPowerSoundJoint = 17;
constexpr uint32_t kPowerMotion = 61;
constexpr uint32_t kPowerFlags = 0x50;
constexpr uint32_t kPowerBlend = 8;
constexpr uint32_t kPowerAgainBlend = 15;
constexpr uint32_t kChangeMotion = 80;
constexpr uint32_t kChangeFlags = 0x40;
constexpr uint8_t kChainPower = 1;
constexpr uint16_t kFlashArea = 0x803;
constexpr uint32_t kFlashPreset = 0;  // one frame's light, renewed every frame

}  // namespace

int32_t pl_st7_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  b->sound_flags |= kPowerSoundOn;
  switch (player->sub_state) {
    case 0:
      fx06_spawn_player_pair(player);
      pl_motion_start(player, kPowerMotion, kPowerBlend, 0, kPowerFlags);
      b->chain_set = kChainPower;
      player->parameter = 0;
      player->sub_state = 1;
      break;
    case 1:
      pl_keep(player);
      if (pl_track_blend(player) == 0.0f) player->parameter = 1;
      if (b->sound_flags & kPowerChange) {
        const uint32_t blend = player->parameter == 0 ? uint32_t(pl_track_blend(player)) : 1;
        pl_motion_start(player, kChangeMotion, blend, 0, kChangeFlags);
        pl_track_speed(player, 0);
        b->sound_flags &= uint8_t(~kPowerChange);
        player->sub_state = 2;
      }
      break;
    default:
      pl_keep(player);
      if (pl_track_blend(player) == 0.0f) {
        pl_motion_start(player, kPowerMotion, kPowerAgainBlend, 0, kPowerFlags);
        player->parameter = 1;
        player->sub_state = 1;
      }
      break;
  }
  if (area_current_code() == kFlashArea)
    light_flash_preset(kFlashPreset, pl_joint_point(player, player->kind == 0 ? 17 : 16));
  pl_joint_sound(player, kPowerSound, kPowerSoundJoint);
  return 0;
}
