// Least bodies of what the hit code calls before its own code is built.
#include "game/player/pl_hit_pending.h"

uint8_t pl_enemy_guard_window(GameObject*) { return 4; }
void pl_revive_effect(GameObject*, int32_t) {}
void pl_foot_contact(GameObject*, int32_t, int32_t) {}
void pl_contact_slots(GameObject*, uint32_t, int32_t) {}
