// What the player main routine runs after the character type's frame: the facing toward the
// lock target, the special mode's time, the charge, the water check, the drop of the motion's hooks
// that a reset asked for, the slide check, the stick counters and the stagger accumulators.
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_special_mode.h"
#include "game/player/player_states.h"

namespace {
constexpr uint32_t kPl2Sliding = 0x20;
}  // namespace

void pl_lockon_upkeep(GameObject* player) {
  if (player == nullptr) return;
  pl_lockon_face_update(player);
  pl_special_mode_tick(player);
  pl_charge_tick(player);
  pl_water_check(player);
  pl_motion_hooks_drop(player);
  CharacterBlock* b = pl_block_of(player);
  // Pushing against the slide's stage object sends the run or the locked move into its slide.
  if (pl_slide_check(player, 1)) b->player_flags2 |= kPl2Sliding;
  if (b->flick_frames < 255) ++b->flick_frames;
  if (b->run_turn_latch != 0) --b->run_turn_latch;
  // The damage and guard stagger accumulators fall off between hits.
  if (player->stun != 0) --player->stun;
  if (b->hit.guard_stagger != 0) --b->hit.guard_stagger;
}
