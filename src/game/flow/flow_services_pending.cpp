// Stand-ins until the item inventory is built.
#include "game/flow/flow_services.h"
#include "game/flow/item_inventory.h"

void item_inventory_reset(int32_t) {}
void item_add(int32_t, int32_t, int32_t) {}
void item_count_set(int32_t, int32_t, int32_t) {}
int32_t item_get(int32_t, int32_t) { return 0; }
int32_t item_count(int32_t, int32_t) { return 0; }
int32_t item_count_add(int32_t, int32_t, int32_t) { return 0; }
void item_start_list(int32_t) {}
