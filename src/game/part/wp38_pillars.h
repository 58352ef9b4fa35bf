#pragma once
// The quake pillars of the hero's weapon 3 (part kind 0x38): one rises at the weapon and one under
// each of the nearest enemies in reach, one after another, each a model-less part with one rising
// hit volume.
#include <cstdint>

#include "game/object/object_descriptor.h"
#include "sdk/vu0_types.h"

struct GameObject;

// Raises the pillars of the owner's charge level; the number of pillars made.
int32_t wp39_spawn_targets(GameObject* owner);

// The routine set of the kind.
void wp38_run(GameObject* part);

// What a pillar keeps in its extra work; caster and target are console addresses of objects of the
// object manager (target 0 for the pillar at the weapon).
struct PillarWork {
  Mat4 frame;  // identity with the pillar's position; the volume lives in it
  uint32_t caster;
  uint32_t target;
  uint8_t level;  // 0-2
  uint8_t index;  // 0 the pillar at the weapon, then 1, 2, ... by distance
  uint16_t timer0;
  uint16_t timer1;
};
static_assert(sizeof(PillarWork) == kPillarPartWork);
