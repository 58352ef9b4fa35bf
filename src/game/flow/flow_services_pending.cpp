// Stand-ins until the item inventory is built.
#include "game/flow/flow_services.h"
#include "game/flow/item_inventory.h"

ItemInventory g_ItemInventory;
void item_player_hooks_install(const ItemPlayerHooks&) {}
void item_mode_request_install(ItemModeRequest) {}
int32_t item_count(int32_t, int32_t) { return 0; }
int32_t item_get(int32_t, int32_t) { return 0; }
int32_t item_flags(int32_t) { return 0; }
int32_t item_name_text_id(int32_t) { return 0; }
int32_t item_info_word(int32_t) { return 0; }
uint32_t item_sound_id(int32_t) { return 0; }
int32_t item_equip_id(int32_t) { return 0; }
void item_count_set(int32_t, int32_t, int32_t) {}
int32_t item_add(int32_t, int32_t, int32_t) { return 0; }
int32_t item_count_add(int32_t, int32_t, int32_t) { return 0; }
void item_remove(int32_t, int32_t) {}
int32_t item_mark_used(int32_t, int32_t) { return 0; }
void item_inventory_reset(int32_t) {}
void item_start_list(int32_t) {}
void item_entries_store(uint8_t*) {}
void item_entries_restore(const uint8_t*) {}
void item_get_screen_begin() {}
int32_t item_get_screen(int32_t, int32_t, int32_t) { return 1; }
int32_t item_picture_load_step(int32_t, uint32_t, int32_t, int32_t) { return 0; }
int32_t item_picture_draw(int32_t, int32_t, uint32_t, uint32_t) { return 0; }
void item_picture_release() {}
void item_picture_hide() {}
void puzzle_graded_clear() {}
