#pragma once
// A light column: a ring of 32 points around the instance's position, repeated on rings stacked
// up or down, with bands between them that fade ring by ring to clear at the far end. Drawn
// straight into the frame packet arena as shaded strips, or texture-mapped ones with the
// instance's texture.
#include <cstdint>

struct EffectInstance;

struct ColumnShape {
  float radius;
  uint32_t bands;   // rings above the base one, at least 1
  float spacing;    // between neighbouring rings
  float direction;  // 1 up, -1 down
};

void effect_column_draw(EffectInstance* e, const ColumnShape& shape, bool textured);
