#pragma once
// The arrow spawners of kind 0x7e that an area places when it starts: the part kinds' own code
// is not built yet, so the request is only counted.
#include <cstdint>

void wp7e_area_spawn();
// The requests so far (a stand-in's record that tests read and reset).
uint32_t& wp7e_area_spawn_calls();
