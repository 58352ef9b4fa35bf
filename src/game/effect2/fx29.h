#pragma once
// Effect family 29: glows that pulse on an object or sit on a stage object's joints, the health
// gauge over the enemy a companion attacks, and the aura sprites and trails on a companion's
// joints that fade in and out as the character shows and hides them.
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;

// Type 0: a pulsing glow (mode 1), the instance; 2, 5, 6: glow modes 2, 3, 4, null; 3: the eight
// joint glows of a stage object, null; 4: the gauge over the object, the instance; any other
// type nothing, null.
EffectInstance* fx29_spawn(GameObject* object, int32_t type);
// An aura on the character's joint (bit 7: none, at the character's position + offset) or the
// offset carried by that joint: mode 0 a sprite, 1 a trail, 2 and up a curved trail (a high
// nibble the blend). 1 when made; 0 when the pool is full or the character's kind names no
// category.
int32_t fx29_spawn_char(GameObject* character, uint8_t mode, uint8_t joint, uint16_t size,
                        uint32_t colour, const Vec4* offset);
