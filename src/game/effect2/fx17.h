#pragma once
// Effect family 17: the glow that sweeps along the hero's kind-14 blade shedding embers, and the
// skimming projectile's floor spray, glowing ground patch and surface burst of sparks.
#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;

void fx17_main(EffectInstance* effect);

// Sixteen glows along the object's kind-14 part, lighting one after another; nothing without it.
void fx17_spawn_on_part14(GameObject* object);
// The projectile part's floor spray and ground patch; either may fail alone.
void fx17_spawn_weapon_pair(GameObject* part);
// The burst where the projectile meets the stage: about the normal (raised off the surface, with
// its sound), or, with a null normal, a narrower silent one about straight up at the point.
void fx17_spawn_weapon(GameObject* part, const Vec4& point, const Vec4* normal);
