#pragma once
// Services of the player object and the character records that the game flow calls: set-up at
// a game start, the per-frame step, death, and the saves around an area change.
#include <cstdint>

struct GameObject;

// Initialises the character and weapon records.
void pl_records_init(GameObject* player);
// Type 1's record: weapon kind 16, weapon level 0, charge rank 1.
void pl_globals_reset();
// Initialises the player object in place as character type t with variant v.
void pl_object_init(GameObject* player, int32_t type, int32_t variant, int32_t weapon_kind,
                    int32_t weapon_level, int32_t charge_rank);
int32_t pl_add_stock(GameObject* player, int32_t amount);
// Hit points -1, state word A bit 0x20000000, routine 2.
void pl_kill(GameObject* player);
void pl_step(GameObject* player);
// Applies a pending weapon change: 0 when none is pending or it fails.
int32_t pl_weapon_change_apply(GameObject* player);
void pl_equip_select(GameObject* player, int32_t item);
void pl_equip_refresh(GameObject* player);
// Saves the player into the record of character type t.
int32_t pl_state_save(GameObject* player, int32_t type);
// The special mode: its timed effect stopped, and the mode ended.
void pl_special_mode_stop(GameObject* player);
// Ends the special mode; whether it was on.
bool pl_special_mode_end(GameObject* player);
void pl_form_release(GameObject* player);
void pl_motion_bank_bind(GameObject* player);

// The companion characters' manager: reset at a game start, the room loading started at an area
// load, and the companions placed once the area has started.
void sb_manager_reset();
void sb_room_load_start();
void sb_place_all();
// The player initialised as character type t with the variant, weapon kind, weapon level and
// charge rank of t's character record.
void pl_object_init_from_record(GameObject* player, int32_t type);
