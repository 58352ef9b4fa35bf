#include "game/object/object_assets.h"

TextureRecord* asset_find_texture(const GameObject*, uint32_t, uint8_t) { return nullptr; }
uint32_t asset_find_extra(const GameObject*, uint8_t, uint32_t) { return 0; }
int asset_bind_object(GameObject*, uint8_t) { return 0; }
