// What the player main routine runs after the character type's frame: the facing toward the
// lock target and the drop of the motion's hooks that a reset asked for.
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"

void pl_lockon_upkeep(GameObject* player) {
  pl_lockon_face_update(player);
  pl_motion_hooks_drop(player);
}
