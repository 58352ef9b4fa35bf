#pragma once
// The companion's special effect that the character switch and the companion sequence show: its
// start, its particles' per-frame update and their stop.
void sb_special_effect_start();
void sb_particles_update();
void sb_particles_stop();
