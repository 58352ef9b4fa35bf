/*
 * Gives pl02_action_reset_hook a callable body that changes nothing for weapon 36.
 */
#include "game/player/pl02_pending.h"

void wp2a_attach_wp24(GameObject*) {}
