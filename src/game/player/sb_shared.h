#pragma once
// The small routines the companion kinds share: model part groups, the return to idle, the
// action begin, the weapon shown by the order byte, and the two area lists.
#include <cstdint>

struct GameObject;

void sb_model_groups_update(GameObject* o);
void sb_idle_reset(GameObject* o);
void sb_action_begin(GameObject* o);
void sb_weapon_show_by_order(GameObject* o);
// Puts the character's jiggle joints back to rest.
void sb_jiggle_reset(GameObject* o);

// List A holds the areas whose stage row has the area's low four bits; list B the areas that
// count as not listed.
bool sb_area_in_list_a();
bool sb_area_not_in_list_b();
