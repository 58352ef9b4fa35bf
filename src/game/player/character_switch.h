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
