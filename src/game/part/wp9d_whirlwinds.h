#pragma once
// The arena boss's whirlwinds (part kind 0x9d): two or three run out to its sides and front
// along the arena floor, chase a point beside the player with a limited turn for a few seconds
// and vanish. A spinning funnel of their own drawing and dust at the base show them.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

struct WhirlwindWork {
  Mat4 frame;         // identity rotation, the whirlwind's position as translation
  Vec4 chase_offset;  // what it adds to the player's position to steer at
  uint32_t thrower;   // console address of the boss
  uint16_t lane;      // 0 to its right, 1 ahead, 2 to its left
  uint16_t timer0;
  int16_t timer1;  // the cut chase, once the player was stunned
};

void wp9d_run(GameObject* part);
// The difficulty's set of whirlwinds from the boss; the last one made, or null.
GameObject* wp9d_spawn_set(GameObject* boss);
// The effect family's update, and the funnel's own drawing.
void wp9d_fx_update(EffectInstance* effect);
void wp9d_fx_vortex_draw(EffectInstance* effect);
