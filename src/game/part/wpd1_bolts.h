#pragma once
// The energy bolt (part kind 0xd1) that several enemies fire: it flies straight, can be sent back
// by the player, bursts on the background, on a hit or at the end of its life, and drags two glows
// and a particle trail. Its effect set also gives the enemies' charging beam and the burst that
// other projectiles share.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

struct BoltWork {
  Mat4 frame;               // rows 0-2 the firer's root turn, row 3 the bolt
  uint16_t timer0, timer1;  // life left, life given
  uint8_t fire_kind;        // the firing enemy's kind
};

// The kind's dispatcher, by the routine byte.
void wpd1_run(GameObject* part);
// A bolt of the enemy from its model joint `joint` toward its target, fast by the flag or the
// difficulty; the bolt or null.
GameObject* wpd1_spawn(GameObject* enemy, uint32_t fast, uint32_t joint);
// The burst at the point (sprayed along `direction` when given) in the colour of the enemy kind;
// the effect or null.
EffectInstance* wpd1_effect_spawn_typed(const Vec4& point, const Vec4* direction, uint8_t kind);
// The charging beam on the enemy's joint 17 while its motion asks for it; always 0.
int32_t wpd1_effect_spawn(GameObject* enemy);
// The effect set's update.
void wpd1fx_update(EffectInstance* effect);
