#pragma once
// Effect family 18: the whirlwind funnel of the hero's weapon with its rising spiral trails, the
// curved streak on an enemy struck by attack id 10, and the funnel's geometry as a service that
// carries a caught object round a whirlwind's pull point.
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;

void fx18_main(EffectInstance* effect);

// The funnel at the whirlwind part; the instance or null.
EffectInstance* fx18_spawn_weapon(GameObject* part);
// The curved streak across the struck enemy toward its attacker; the instance or null.
EffectInstance* fx18_spawn_on_enemy(GameObject* enemy);

// The pull points the whirlwind parts write: a centre and a signed turn rate.
struct Fx18PullPoint {
  Vec4 centre;
  int16_t rate;
  uint8_t flags[2];
};
inline constexpr uint32_t kFx18PullPoints = 4;
Fx18PullPoint* fx18_pull_points();

// What a caught object keeps for the service between calls.
struct Fx18Aim {
  float radius_offset;
  int16_t elevation;
  int16_t turn;
};
static_assert(sizeof(Fx18Aim) == 8);

// Moves the point round pull point `index` on the funnel's surface: raised by dy, turned by the
// point's rate x factor, at the funnel's radius for its height plus the object's own offset.
// Flag 0 (the first call) first measures the object's place round the centre into `kept`.
// Answers the turn angle; an index outside the table leaves the point and the angle as they
// are (one report).
int32_t fx18_aim(GameObject* object, Fx18Aim& kept, uint32_t index, uint32_t flag, float dy,
                 float factor, Vec4* point);
