/*
 * Empty bodies for the character switch calls: nothing is loaded or shown, and pl_character_switch
 * returns 0.
 */
#include "game/player/character_switch.h"

void pl_character_model_load(GameObject*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void pl_model_groups_set(GameObject*) {}
int32_t pl_character_switch(GameObject*, int32_t, int32_t) { return 0; }
void pl_area_enter(GameObject*, int32_t, int32_t) {}
void pl_weapon_show_ex(GameObject*, int32_t) {}
