// The scene particle's own drawing, when the family's draw override is installed in it: a
// sprite in front of the whole scene, or a soft disc on the ground that fades to its rim.
#include "base/calc.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect2/fx31_internal.h"

namespace {

using namespace effect_draw;

constexpr uint32_t kStyle = 1;
enum Style : uint8_t { kFront, kDisc };
// In front of everything: the farthest depth, the last bucket but one.
constexpr uint32_t kFrontDepth = 0xffffff, kFrontBucket = 1022;
constexpr float kDiscRadius = 0.0883875f;  // of a unit of size
constexpr int32_t kRimPoints = 32, kRimStep = 128;
constexpr uint32_t kRimColour = 0;

}  // namespace

void fx31_particle_draw(EffectInstance* e) {
  switch (e->parameters[kStyle]) {
    case kFront:
      return fx31_particle_draw_front(e);
    case kDisc:
      return fx31_particle_draw_disc(e);
    default:
      return;
  }
}

void fx31_particle_draw_front(EffectInstance* e) {
  effect_draw_sprite_fixed(e, kFrontDepth, kFrontBucket);
}

void fx31_particle_draw_disc(EffectInstance* e) {
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  const float radius = float(e->scale) * kDiscRadius;
  if (sphere_culled(e->position, radius)) return;
  Screen centre;
  if (!project(centre, e->position, e->depth_bias)) return;
  Screen rim[kRimPoints];
  bool ok[kRimPoints];
  const Vec4& p = e->position;
  for (int32_t i = 0; i < kRimPoints; ++i) {
    const int32_t a = kRimStep * i;
    ok[i] = project(rim[i], Vec4{p.x + radius * calc_sin(a), p.y, p.z + radius * calc_cos(a), 1.0f},
                    e->depth_bias);
  }
  for (int32_t i = 0; i < kRimPoints; ++i) {
    const int32_t j = (i + 1) % kRimPoints;
    if (ok[i] && ok[j] && !shaded_triangle(blend, rim[i], rim[j], centre, kRimColour, e->colour))
      return;
  }
}
