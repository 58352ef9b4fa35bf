#pragma once
// The player weapon part's services the player object calls.
struct GameObject;

// Re-places the weapon part on the player's model.
void pl_weapon_resync(GameObject* player);
// Runs the current weapon part's kind step for a change of the player's state (an event actor,
// a warp).
void pl_weapon_part_signal(GameObject* player);
// Asks for the weapon part to be placed again at the next player step.
void pl_weapon_resync_request(GameObject* player);
