// Stand-ins until the player object and the character records are built: nothing is set up,
// stepped or saved.
#include "game/player/player_flow.h"

void pl_records_init(GameObject*) {}
void pl_globals_reset() {}
int32_t pl_add_stock(GameObject*, int32_t) { return 0; }
void pl_weapon_change_apply(GameObject*) {}
void pl_equip_select(GameObject*, int32_t) {}
void pl_equip_refresh(GameObject*) {}
int32_t pl_state_save(GameObject*, int32_t) { return 0; }
void pl_special_mode_end(GameObject*) {}
void pl_form_release(GameObject*) {}
void pl_motion_bank_bind(GameObject*) {}
void pl_hp_band_update(GameObject*) {}
void sb_manager_reset() {}
void sb_room_load_start() {}
void sb_place_all() {}
void pl_object_init_from_record(GameObject*, int32_t) {}
