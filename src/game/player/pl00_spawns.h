#pragma once
// The spawners of the weapon parts that the hero's specials call: the sword's waves (wp09_spawn,
// wp0a_spawn, wp37_spawn) and the quake pillars (wp39_spawn_targets), all of the part folder.
#include "game/part/wp37_wave.h"
#include "game/part/wp38_pillars.h"
#include "game/part/wp_waves.h"
