#pragma once
// The parts of the meteor caller (enemy kind 0x0d): the meteor that rises from it and drops on
// the player (kind 0xcc), the bolt thrown from a hand (kind 0xcd) and the two hand volumes (kind
// 0xce), with the meteor's effect set.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

// The bolt's frame, taken from the hand joint and raised as it flies.
struct HandBoltWork {
  Mat4 frame;
};

void wpcc_run(GameObject* part);
void wpcd_run(GameObject* part);
void wpce_run(GameObject* part);

// The meteor's effects at its start (parameter 0: the smoke trail and the ring of sparks) or the
// second smoke trail of its fall (parameter 1).
void wpcc_effect_spawn(GameObject* meteor, uint32_t parameter);
// The ground marker under the falling meteor, at the player's height.
void wpcc_marker_spawn(GameObject* meteor);
// The blast and the debris where the meteor struck.
void wpcc_impact_effects(const Vec4& at);
// The effect set's update, by the effect kind byte.
void wpccfx_update(EffectInstance* effect);
