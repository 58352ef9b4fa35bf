// The hero's per-frame hook (type 0 only) and its part of the action reset.
#include "class/c_pause.h"
#include "class/c_sequence.h"
#include "game/player/character_switch_detail.h"
#include "game/player/pl00_anim.h"
#include "game/player/pl00_state.h"
#include "game/player/player_object.h"

void pl00_post_frame(GameObject* player) {
  if (player == nullptr || player->kind != 0) return;
  switch (pl_switch_variant(player)) {
    case 0:
      pl00_grip_twirl(player);
      break;
    case 2:
      pl00_hinge_update(player);
      // pl00_hinge_update checks for the pause itself; the channels of the idle step do so only in
      // part, hence the test here.
      if (pl00_idle_may_move(player)) pl00_idle_channels_step(player);
      break;
    default:
      break;
  }
  pl00_string_update(player);
  if (SequencePlayer* seq = player->sequence.get()) seq_apply(seq);
}

// Unlike the frame hook this has no kind test, so any player's sequence goes back to the start.
void pl00_action_reset_hook(GameObject* player) {
  if (player == nullptr) return;
  if (SequencePlayer* seq = player->sequence.get()) {
    seq_set(seq, 0);
    seq_set_frame(seq, 0);
    seq_apply(seq);
  }
  // Reset even when the player has no sequence.
  pl00_state().string_state = 0;
}
