#pragma once
// The character switch's services the player object calls: the character's model load and its
// model groups.
#include <cstdint>

struct GameObject;

// Builds character type t's model (variant v, three weapon arguments) into the player.
void pl_character_model_load(GameObject* player, int32_t type, int32_t variant, int32_t a,
                             int32_t b, int32_t c);
// Shows the character's model groups.
void pl_model_groups_set(GameObject* player);

// Rebuilds the player as character type t (variant v, 16 = the record's): 1 when the player is
// now that character, 0 on failure.
int32_t pl_character_switch(GameObject* player, int32_t type, int32_t variant);
// Makes the player an event actor; the entry argument has no effect.
void pl_area_enter(GameObject* player, int32_t entry, int32_t keep);
// Shows (1) or hides (0) the player's weapon, with the event look's own parts.
void pl_weapon_show_ex(GameObject* player, int32_t show);
