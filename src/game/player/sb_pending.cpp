// Stand-ins of the companion services whose owners are not built yet.
#include "game/object/game_object.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_world.h"

// The zone router of the enemy subsystem keeps its route in the enemy's own record; until a
// companion form of it exists the way is taken as straight to the goal.
const Vec4* sb_zone_route_next(GameObject*, GameObject* target) {
  return target ? &target->position : nullptr;
}

// The flying companion keeps no carrying mode yet: orbs keep their own codes.
uint8_t sb06_player_mode(GameObject*) { return 0; }

// The jiggle set has no rest service yet: its joints keep their swing from the last frame.
void sb_jiggle_reset(GameObject*) {}
