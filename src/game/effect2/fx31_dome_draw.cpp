// The dome's mesh: a base ring on the ground and a ring at the top of every row filled so far,
// each pair of rings joined by four textured strips a pass, twice, fading toward the top.
#include <utility>

#include "base/calc.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect2/fx31_dome.h"
#include "game/effect2/fx31_internal.h"
#include "game/effect2/fx31_strip.h"

namespace {

using namespace effect_draw;
using namespace fx31::dome;

// 32 points of 128 units make the full turn of 4096, and four quarters of 8 segments cover the
// same 32 points, so these constants have to change together.
constexpr int32_t kPoints = 32, kPointStep = 128;
constexpr int32_t kQuarters = 4, kQuarterSegments = 8;
constexpr uint32_t kGrey = 0x606060;
constexpr uint8_t kBlendEntry = 0;
constexpr float kBaseV = 0.25f, kPassV = 0.25f;

struct Ring {
  QuadVertex p[kPoints];
  uint32_t colour;
  float v;
};

// Each point keeps its own ok flag from the projection; none is rejected here. Adding angle_y
// turns the whole mesh with the instance.
void project_ring(const EffectInstance* e, float radius, float height, Ring& r) {
  for (int32_t i = 0; i < kPoints; ++i) {
    const int32_t a = e->angle_y + kPointStep * i;
    const Vec4 p{e->position.x + radius * calc_sin(a), height, e->position.z + radius * calc_cos(a),
                 1.0f};
    r.p[i].ok = project(r.p[i].s, p, e->depth_bias);
  }
}

}  // namespace

void fx31_dome_draw(EffectInstance* e) {
  if (row(e, 0) == 0) return;
  Blend blend;
  if (!blend_of(kBlendEntry, blend)) return;
  const float r = radius(e);
  const int32_t alpha = fx2::alpha(e);
  Ring rings[2];
  Ring* below = &rings[0];
  Ring* above = &rings[1];
  project_ring(e, r, e->position.y, *below);
  below->colour = kGrey | uint32_t(alpha) << 24;
  below->v = kBaseV;
  for (uint32_t k = 0; k < kRowCount && row(e, k) != 0; ++k) {
    // Height and radius follow a quarter circle whose pole would be h = 1024. A full last row
    // reaches only 896, which leaves the top open.
    const int32_t h = kRowSpan * int32_t(k) + row(e, k);
    project_ring(e, r * calc_cos(h), e->position.y + r * calc_sin(h), *above);
    // Alpha falls linearly with h: from 127, a full first row (h = 128) gets 127 * 768 / 896 =
    // 108, and h = 896 gets 0.
    above->colour = kGrey | uint32_t(alpha * (kFull - h) / kFull) << 24;
    above->v = float(1024 - h) * 0.25f / 1024.0f;
    for (float lift : {0.0f, kPassV})
      for (int32_t q = 0; q < kQuarters; ++q)
        if (!fx31::pair_strip(e, blend, {below->p, below->colour, below->v + lift},
                              {above->p, above->colour, above->v + lift}, kQuarterSegments * q,
                              kQuarterSegments, kPoints, q == 1 || q == 2))
          return;
    // The upper ring becomes the next row's lower one, colour and v included, so each ring is
    // projected once.
    std::swap(below, above);
  }
}
