#include "game/player/companion_effects.h"

// No companion effect yet: nothing starts, moves or stops.
void sb_special_effect_start() {}
void sb_particles_update() {}
void sb_particles_stop() {}
