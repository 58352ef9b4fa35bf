#pragma once
// The makers of the area traps the area scripts place: the geysers of area 0x404, the lightning
// strike of area 0x407 and the advancing wall of area 0x715.
#include <cstdint>

#include "sdk/vu0_types.h"

struct PartObject;

// A geyser source at the point, facing `yaw`, of `strength` (the speed of its arcs); 0.
int32_t wp73_effect_spawn(const Vec4& point, int16_t yaw, float strength);
// The strike at the point, facing `yaw`; the part, or null when none could be made.
PartObject* wp75_spawn_at(const Vec4& point, int16_t yaw);
// The wall at the point; the part, or null when none could be made.
PartObject* wp77_spawn_at(const Vec4& point);
