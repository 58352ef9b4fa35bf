// em0d's effect spawners. Its effect set (casings, muzzle fire, smoke, vent jets, armour smoke,
// the break burst, dust and ram sparks) is not built yet: each spawner makes nothing.
#include "game/special/em0d.h"

void em0d_fx_break_spawn(EnemyObject*, uint32_t) {}
void em0d_fx_muzzle_spawn(EnemyObject*, uint32_t) {}
void em0d_fx_smoke_spawn(EnemyObject*) {}
void em0d_fx_dust_spawn(EnemyObject*, uint32_t) {}
void em0d_fx_sparks_spawn(EnemyObject*) {}
