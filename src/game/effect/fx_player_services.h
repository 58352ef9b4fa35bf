#pragma once
// The weapon-special effects of the chain-weapon character (families 22 and 23), spawned by its
// power special and its specials. Their families are not built yet.
#include <cstdint>

struct GameObject;

void fx22_spawn_player(GameObject* part);
void fx23_spawn_player(GameObject* part);
