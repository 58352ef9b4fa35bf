// The two player flags the shared enemy steps read, from the player's action state.
#include "game/enemy/core/enemy_seams.h"
#include "game/object/game_object.h"
#include "game/player/player_actions.h"
#include "game/player/player_states.h"

bool enemy_player_pull_flag(GameObject* player) {
  return player != nullptr && (pl_act_flags2(player) & kAct2Pull);
}

// A window strike earned by the timed press (armed, not yet spent) opens every enemy's window.
bool enemy_player_window_flag(GameObject* player) {
  if (player == nullptr || player->routine != kRoutineMain || player->state != kPlStAction)
    return false;
  const uint32_t act2 = pl_act_flags2(player);
  return (act2 & kAct2StrikeArmed) && !(act2 & kAct2StrikeDisarmed);
}
