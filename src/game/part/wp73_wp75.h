#pragma once
// The geyser of area 0x404 (part kind 0x73), the lightning strike of area 0x407 (kind 0x75) and
// the rolling wall of area 0x715 (kind 0x77): the part kinds' own code is not built yet, so the
// requests are only recorded.
#include <cstdint>
#include <vector>

#include "sdk/vu0_types.h"

struct PartObject;

// A geyser at the point, facing `yaw`, of `strength`; 0.
int32_t wp73_effect_spawn(const Vec4& point, int16_t yaw, float strength);
// The strike at the point, facing `yaw`; the part, null while the kind is not built.
PartObject* wp75_spawn_at(const Vec4& point, int16_t yaw);
// A free wall part at the point; the part, null while the kind is not built.
PartObject* wp77_spawn_at(const Vec4& point);

// What the stand-ins were asked, in order (tests read and clear them).
struct PartSpawnCall {
  Vec4 point;
  int16_t yaw;
  float strength;  // 0 for the strike and the wall
};
std::vector<PartSpawnCall>& wp73_effect_spawn_calls();
std::vector<PartSpawnCall>& wp75_spawn_at_calls();
std::vector<PartSpawnCall>& wp77_spawn_at_calls();
