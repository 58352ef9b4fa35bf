#pragma once
// The chain-weapon character's target searches; each answers 1 on success. They run in the
// player's lock hooks, in the order pl01_lock_hooks gives.
#include <cstdint>

struct GameObject;

int32_t pl01_grapple_aim(GameObject* player);
int32_t pl01_grapple_search(GameObject* player);
int32_t pl01_special_lock(GameObject* player);
int32_t pl01_enemy_point_search(GameObject* player);
// The grapple point the last grapple search found while it is still valid, else null.
GameObject* pl01_grapple_candidate(GameObject* player);
// The four searches in order, up to the first that succeeds; type 1 with any weapon but 23.
int32_t pl01_lock_hooks(GameObject* player);
// The first value of the grapple point's hold record: where the grapple aim's best starts.
float pl01_grapple_hold_start(GameObject* point);
