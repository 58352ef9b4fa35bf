#pragma once
// Effect family 20: the ground eruption of the hero's striking weapon part (puffs, a ring of
// sparks, glowing ground marks and a shock wave that runs out over the ground) and the haze that
// rises from the blade of the kind-3 part. The weapon mode (0-2) scales every size.
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;

void fx20_main(EffectInstance* effect);

// The eruption where the weapon part strikes the ground, for the part's weapon mode, its
// no-wave byte and its timer; the instance or null.
EffectInstance* fx20_spawn_weapon(GameObject* part);
// The haze on the object's kind-3 part; null without the part or an instance.
EffectInstance* fx20_spawn_on_part3(GameObject* object);

// The frame-buffer texture coordinates of a projected vertex (screen x and y in 12.4 fixed
// point): u (low half) = x - 28664 within 0..8176, v (high half) = y - 30968 within 16..3568,
// the 512 x 224 picture.
uint32_t fx20_screen_xy_clamp(const IVec4& vertex);
