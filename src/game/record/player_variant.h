#pragma once
// Costume variants of the player-side characters, chosen in the game options.
#include <cstdint>

struct GameObject;

// The variant byte of character k (255: the object's own kind) as seen by a player-side object:
// the player (class 0) reads kinds 0, 1 and 2 from option bytes 1-3 of the game record; a
// companion (class 1) reads kinds 1 and 2 from option bytes 2 and 3, and kinds 7 and 8 from
// option byte 1. Any other kind or class gives 0.
uint8_t pl_variant_get(const GameObject* object, int32_t character);
