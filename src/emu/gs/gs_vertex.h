#pragma once
#include <cstdint>

// The vertex handed to the renderer; also the vertex of the port-only GIF block, which the
// game's packet code writes, so its layout is fixed (32 bytes).
struct GsVertex {
  int32_t x;  // 12.4 fixed point as written
  int32_t y;
  uint32_t z;
  uint32_t rgba;  // R bits 0-7, G 8-15, B 16-23, A 24-31
  uint32_t s;     // S as float bits (ST) or U (UV)
  uint32_t t;     // T as float bits (ST) or V (UV)
  float q;        // 1.0 when the record is started
  float extra;    // written only by the vertex-extras pseudo-register
};
static_assert(sizeof(GsVertex) == 32);
