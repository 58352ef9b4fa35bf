// Player type 2's idle step: its idle motion, and a fidget after a random 480-1020 frames.
#include "base/rand.h"
#include "game/player/character_switch_detail.h"
#include "game/player/pl00_util.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"

using namespace pl00;

namespace {

constexpr uint32_t kIdleFlags = 0x50;
constexpr uint32_t kRecoveryMotion = kBank1 | 51;
// The fidget's wait, drawn on entering the idle.
uint16_t g_wait = 0;

// Callers pass both blend lengths because the variant decides which one is used: non-zero takes
// motion 51 with the first, zero takes motion 48 with the second.
void idle_motion(GameObject* player, uint32_t blend_variant, uint32_t blend_0) {
  if (pl_switch_variant(player) != 0)
    own_motion(player, 51, blend_variant, 0, kIdleFlags);
  else
    own_motion(player, 48, blend_0, 0, kIdleFlags);
}

}  // namespace

int32_t pl02_st0_step(GameObject* player) {
  if (player == nullptr) return 0;
  CharacterBlock* b = pl_block_of(player);
  switch (player->sub_state) {
    case 0:
      b->chain_set = 1;
      b->move_kind = 2;
      if (pl_current_motion(player) == kRecoveryMotion) {
        weapon_motion(player, 46, 13);
        player->sub_state = 2;
      } else {
        idle_motion(player, 13, 13);
        player->sub_state = 1;
      }
      b->move_timer = 0;
      // Remainders 0 to 9 give 8 to 17 times 60, so a remainder of 3 waits 11 * 60 = 660 frames.
      g_wait = uint16_t((rand_int32() % 10 + 8) * 60);
      break;
    case 1:
      pl_keep(player);
      // The timer rises before a strict compare, so a wait of 480 starts the fidget on the 481st
      // call in this state.
      if (++b->move_timer > g_wait) {
        b->move_timer = 0;
        if (pl_switch_variant(player) != 0)
          own_motion(player, 52, 8);
        else
          weapon_motion(player, 112, 8);
        player->sub_state = 3;
      }
      break;
    case 2:
      if (pl_keep(player)) {
        // No new wait is drawn here: state 0 drew it and zeroed the timer, which stands still
        // until the recovery motion ends.
        idle_motion(player, 15, 13);
        player->sub_state = 1;
      }
      break;
    default:
      if (pl_keep(player)) player->sub_state = 0;
      break;
  }
  return 0;
}
