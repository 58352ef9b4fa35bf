#pragma once
// A pool of still water as area scripts list it in their stage data: a rectangle at one level,
// drawn with the first pass of kind 5 and the mirror pass, on a 32 x 32 grid of slow ripples.
#include "game/stage/water.h"

constexpr WaterSurface ascr_mirror_pool(float x0, float z0, float x1, float z1, float level) {
  WaterSurface s{};
  s.kind = 5;
  s.draw_mode = 4;
  s.min[0] = x0;
  s.min[1] = level;
  s.min[2] = z0;
  s.max[0] = x1;
  s.max[1] = level;
  s.max[2] = z1;
  s.columns = 32;
  s.rows = 32;
  s.speed = 1.0f;
  s.damping = 0.98f;
  return s;
}
