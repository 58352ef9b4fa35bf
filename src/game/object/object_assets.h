#pragma once
// The asset-set look-ups that take a game object: its class, kind and sub bytes are the keys.
#include <cstdint>

#include "class/c_vram.h"
#include "game/object/game_object.h"

// The texture records of the object's set in VRAM area `area`, or null.
TextureRecord* asset_find_texture(const GameObject* object, uint32_t area, uint8_t k3);
// Palette block n (0 or 1) of the object's set, or 0.
uint32_t asset_find_extra(const GameObject* object, uint8_t k3, uint32_t n);
// Copies the set's chunks into the object (and its motion controller); 0 when it has no set.
int asset_bind_object(GameObject* object, uint8_t k3);
