#pragma once
// em0a's blade effects on its weapon part: the glows along the blade after the form change, the
// motes of the burst attack and the tip's sparks on the floor.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

inline constexpr uint32_t kEm0aBladePoints = 27;
struct Em0aBladePoint {
  Vec4 point;  // in the frame of the weapon's root joint
  uint16_t size;
};
extern const Em0aBladePoint Em0aBladePoints[kEm0aBladePoints];

// Mode 0: both glows at every blade point; mode 1: a mote and its sound at every point; any
// other mode nothing. Instances the pool cannot give are skipped.
void em0a_fx_body_spawn(GameObject* source, int32_t mode);
void em0a_fx_tip_sparks(GameObject* part);
// The update of all four kinds.
void em0a_fx_update(EffectInstance* instance);
