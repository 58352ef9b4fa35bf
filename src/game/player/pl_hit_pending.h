#pragma once
// What the hit code asks of code not built yet (each a least body listed in PENDING).
#include <cstdint>

struct GameObject;

// The guard window byte of an enemy that attacked the player (4 when it sets none).
uint8_t pl_enemy_guard_window(GameObject* enemy);
// The revival's effects: the items' (kind 1 and 2) and the stock's (kind 0).
void pl_revive_effect(GameObject* player, int32_t kind);
// Foot contact of the down motions: on with a mode, the six contact slots with a blend, off.
void pl_foot_contact(GameObject* player, int32_t on, int32_t mode);
void pl_contact_slots(GameObject* player, uint32_t slots, int32_t blend);
