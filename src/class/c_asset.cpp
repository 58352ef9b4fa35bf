#include "class/c_asset.h"

AssetRegistry g_AssetRegistry;

void asset_init() { g_AssetRegistry = {}; }
AssetSet* asset_new(uint8_t, uint8_t, uint8_t, uint8_t) { return nullptr; }
AssetSet* asset_find(uint8_t, uint8_t, uint8_t, uint8_t) { return nullptr; }
AssetSet* asset_find_from(const AssetSet*, uint8_t, uint8_t, uint8_t, uint8_t) { return nullptr; }
int asset_register(uint32_t, uint32_t, uint8_t, uint8_t, uint8_t, uint32_t, uint8_t) { return 0; }
uint32_t asset_find_data(uint8_t, uint8_t, uint8_t, uint8_t) { return 0; }
int asset_unregister(uint8_t, uint8_t, uint8_t, uint8_t, int) { return 0; }
void asset_remove_costume(uint8_t) {}
int asset_release_area(uint8_t) { return -1; }
