#pragma once
// Effect family 16: the hero's struck burst, the burst at the weapon's kind-13 part and the
// finisher weapon's ground burst, light column and lightning bolts.
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;

void fx16_main(EffectInstance* effect);

// The struck effect on a character: flag 0 the player's data (bank 7), else a companion's
// (bank 8). Level 0x80 only starts the finisher weapon part (no instance: null); levels 0x40 and
// 0-5 make the burst; any other level makes nothing (one report). The burst or null.
EffectInstance* fx16_spawn_struck(GameObject* object, uint8_t flag, uint8_t level);
// The burst at the object's kind-13 part; null without the part or an instance.
EffectInstance* fx16_spawn_on_part13(GameObject* object);
// The finisher part's effects between two points: mode 0 the ground burst on the part's
// target, any other mode an arcing bolt. The instance or null.
EffectInstance* fx16_spawn_weapon_pair(GameObject* part, uint8_t mode, int16_t yaw,
                                       const Vec4& first, const Vec4& second);
