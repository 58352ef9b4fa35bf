#include "game/player/player_services.h"

int32_t pl_weapon_hit_apply(GameObject*, GameObject*) { return 0; }
void pl_weapon_damage_scale(GameObject*) {}
void pl_weapon_action_start(GameObject*, uint8_t) {}
void pl_signal_byte_set(GameObject*, uint32_t, uint8_t) {}
