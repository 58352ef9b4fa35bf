#pragma once
#include <cstdint>

struct PrimBuild;

// A distortion record's four corners (A, B, C, D) and their sample positions, and for kinds 37
// and 38 the centre the mask pushes the sample positions out from.
struct DistortQuad {
  int32_t x[4], y[4];
  int32_t sx[4], sy[4];
  int32_t cx = 0, cy = 0;
};

// Writes the five blocks; kinds 35 and 36 get their four Q values reset to 1.0.
void prim_distortion_build(PrimBuild& b, uint8_t* record, const DistortQuad& q);
