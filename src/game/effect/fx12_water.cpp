// Water splashes (kinds 86 and 88): in their one update they settle on the water surface and
// throw their drops (kind 87); the drops fade on their own (kinds 87 and 89).
#include <cmath>

#include "game/effect/fx12_common.h"
#include "game/effect/fx12_emit.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_particles.h"
#include "game/effect/fx12_world.h"
#include "game/stage/water.h"
#include "sdk/vu0_math.h"

namespace fx12 {

namespace {

// A splash does all its work in one update: it finds the water level, moves itself onto it,
// confirms the material there and throws a burst of drops sized by its class, then is killed
// whether or not that worked. Each drop gets its complete motion at creation, so its own step only
// handles fading, growth, spin and damping.
constexpr uint8_t kDropKind = 87;
constexpr uint32_t kDropList = 17;
constexpr float kSurfaceReach = 100.0f;
constexpr uint16_t kDropFlags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst | kEffectMove |
                                kEffectFirstMove | kEffectBaseMotion;

struct SplashSize {
  float spread, rise, speed;
  uint32_t drops;
};
// By size class 0 and 1.
constexpr SplashSize kSplash[2] = {{10, 5, 1.3f, 9}, {50, 7, 3.0f, 25}};
constexpr SplashSize kSmallSplash[2] = {{20, 5, 2.0f, 4}, {50, 7, 3.0f, 2}};

void make_drop(EffectInstance* e, const SplashSize& s, uint8_t material) {
  EffectInstance* d = create(kDropKind, kBankSmoke, e->category);
  if (!d) return;
  d->flags |= kDropFlags;
  d->draw_kind = 1;
  d->blend = 1;
  d->colour = slot_colour(material == 7 || material == 8 ? 2 : 3);
  set_alpha(d, 56 + (rand_r() & 15));
  // The scale ends up between 64 and 325: 64, plus 0, 2, 4 or 6, plus 0 to 255.
  uint32_t scale = 64 + 2 * (rand_r() & 3);
  scale += rand_r() & 255;
  d->scale = uint16_t(scale);
  d->rotation = uint16_t((rand_r() & 4095) + 1);
  d->depth_bias = -16;
  SplashFields{d}.counter() = 16;
  frame_list(d, kDropList);
  d->position = e->position;
  d->position.x += (rand_f() - 0.5f) * s.spread;
  d->position.y += rand_f() * 10;
  d->position.z += (rand_f() - 0.5f) * s.spread;
  // The direction from the splash centre to the drop's scattered start, so drops fly apart. It is
  // normalised before scaling, which makes the launch speed independent of the scatter distance.
  const Vec4 away{d->position.x - e->position.x, d->position.y - e->position.y,
                  d->position.z - e->position.z, 0};
  d->velocity = Vec4{};
  Vu0NormalizeVector(d->velocity, away);
  scale3(d->velocity, s.speed);
  // Added after the scaling, so the rise is not multiplied by the speed.
  d->velocity.y += rand_f() * s.rise;
  d->acceleration = d->velocity;
  scale3(d->acceleration, -0.01f);
  // Replaces the proportional value: sideways the drop loses 1% of its launch velocity per step,
  // while the downward pull is the same for every drop.
  d->acceleration.y = -0.5f;
}

// False when the splash found no water for itself.
bool splash(EffectInstance* e, const SplashSize (&sizes)[2], bool near_surface_only) {
  const uint8_t size_class = SplashFields{e}.size_class();
  // Callers pass classes 0 and 1; no drops are defined for another.
  if (size_class > 1) return false;
  const SplashSize& s = sizes[size_class];
  const float w = water_level_at(e->position);
  if (w == kNoWater) return false;
  if (near_surface_only && !(std::fabs(e->position.y - w) < kSurfaceReach)) return false;
  // The move comes before the lookup so that the material is read at the surface, not where the
  // splash was spawned.
  e->position.y = w;
  const uint8_t material = fx12_material_at(e->position);
  if (!water_material(material)) return false;
  for (uint32_t i = 0; i < s.drops; ++i) make_drop(e, s, material);
  return true;
}

}  // namespace

void water_splash_step(EffectInstance* e) {
  if (splash(e, kSplash, true)) splash_sound(e);
  kill(e);
}

void water_splash_small_step(EffectInstance* e) {
  // The result is ignored because the small splash makes no sound; it also accepts water at any
  // distance above or below.
  splash(e, kSmallSplash, false);
  kill(e);
}

void drop_step(EffectInstance* e) {
  // Until this returns true the drop neither grows, spins nor is damped here.
  if (!wait_then_fade(e, 4)) return;
  e->scale = uint16_t(e->scale + (rand_r() & 15));
  e->rotation = uint16_t(e->rotation + (rand_r() & 3) + 2);
  damp(e, 3, false);
}

}  // namespace fx12
