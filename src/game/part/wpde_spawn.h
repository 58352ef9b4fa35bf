#pragma once
// The part of kind 0xde that an em27's spout releases: the part kinds' own code is not built
// yet, so the request is only counted.
#include <cstdint>

struct GameObject;

void wpde_spawn(GameObject* owner);
// The requests so far and the owner of the last (a stand-in's record that tests read and reset).
uint32_t& wpde_spawn_calls();
GameObject*& wpde_spawn_last_owner();
