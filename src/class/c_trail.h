#pragma once
// Light streamers drawn from joint 12 of a character's model as camera-facing textured strips:
// sixteen ribbons behind the player and forty-eight strands on the class-2 kind-29 enemy. The
// first two points of each are carried by the joint; the rest follow a simple dynamics.
#include <cstdint>

#include "sdk/vu0_types.h"

inline constexpr int kRibbonCount = 16;
inline constexpr int kRibbonPoints = 20;
inline constexpr int kStrandCount = 48;
inline constexpr int kStrandPoints = 16;
inline constexpr uint32_t kTrailJoint = 12;

template <int N>
struct TrailPoints {
  Vec4 points[N];
  Vec4 velocities[N];
  Vec4 anchor;     // A: point 0 in the joint's space (w = 1)
  Vec4 direction;  // B: from point 0 to point 1 in the joint's space (w = 0)
  int32_t count;
  float segment;  // rest distance between consecutive points
  int32_t index;
};
using TrailRibbon = TrailPoints<kRibbonPoints>;
using TrailStrand = TrailPoints<kStrandPoints>;

extern TrailRibbon g_Ribbons[kRibbonCount];
extern TrailStrand g_Strands[kStrandCount];

// Control words of the two strips (kind 26) before the vertex count: ALPHA byte 0x44 (blended)
// for the ribbons, 0x68 (additive with the fixed factor) for the strands.
inline constexpr uint32_t kRibbonControl = 0x68022054;
inline constexpr uint32_t kStrandControl = 0x68034054;

// Player ribbons.
void ribbon_player_on();
void ribbon_player_off();
void ribbon_player_reinit();
void ribbon_init_all(int32_t value);
void ribbon_update_all();
void ribbon_draw_all();
void ribbon_init(TrailRibbon* ribbon, int32_t index, float segment);
void ribbon_update(TrailRibbon* ribbon);
void ribbon_draw(TrailRibbon* ribbon);

// Enemy strands.
void strands_on();
void strands_off();
void strands_reinit();
void strands_set_scale(float scale);
void strands_init();
void strands_update();
void strands_draw();
void ribbon_init_enemy(TrailStrand* strand, int32_t index, float segment);
void strand_update(TrailStrand* strand);
void strand_draw(TrailStrand* strand);

// Back to the start-up state: disabled, no requests, value 0, strand scale 1.0.
void trails_reset();
