// Stand-ins until the item inventory's item-get screen and row queries are built.
#include "game/flow/item_inventory.h"

int32_t item_mark_used(int32_t, int32_t) { return 0; }
int32_t item_name_text_id(int32_t) { return 0; }
int32_t item_sound_id(int32_t) { return 0; }
void item_get_screen_begin() {}
int32_t item_get_screen(int32_t, int32_t, int32_t) { return 1; }
