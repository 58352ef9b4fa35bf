#include "game/enemy/core/enemy_damage.h"

// The challenge triggers are not there yet: no trigger takes a hit, and the options never ask for
// the finishing strike's hit effect.
int32_t enemy_challenge_trigger(GameObject*, uint8_t) { return 0; }
bool enemy_option_finish_effect() { return false; }
