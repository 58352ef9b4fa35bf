#pragma once
// The perspective-textured strip that the ring's wall and the dome's sides are made of: point
// pairs of two rings, each pair a lower-ring point followed by the upper-ring point above it.
#include <cstdint>

#include "game/effect/effect_draw_records.h"

namespace fx31 {

struct StripRow {
  const effect_draw::QuadVertex* points;
  uint32_t colour;  // every vertex of the row
  float v;          // texture v of the row
};

// One strip over segments first .. first + segments - 1 of rings of `count` points (the last
// point wrapping to point 0), up to the first pair with a point that did not project; u runs
// 0 to 1 along it. Its bucket is the smallest depth of its points with `nearest`, else the
// largest. False when the frame arena is full.
bool pair_strip(const EffectInstance* e, const effect_draw::Blend& blend, const StripRow& lower,
                const StripRow& upper, int32_t first, int32_t segments, int32_t count,
                bool nearest);

}  // namespace fx31
