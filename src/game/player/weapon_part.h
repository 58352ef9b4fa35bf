#pragma once
// The player weapon part's services the player object calls.
struct GameObject;

// Re-places the weapon part on the player's model.
void pl_weapon_resync(GameObject* player);
// The weapon part's kind step when the player becomes an event actor.
void pl_weapon_part_signal(GameObject* player);
