// The effects of E301B's controller: a described effect and an impact at the owner's joint 15,
// a ring of sprites that fades in around that joint, and a trail that follows it.
#include <iterator>

#include "game/area/ascr_301_fx.h"
#include "game/area/ascr_301_fx_parts.h"
#include "game/area/ascr_controllers.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "base/calc.h"

using namespace ascr301;

namespace {

constexpr uint8_t kStarted = 1;
constexpr Vec4 kPoints[] = {{10, 15, 5, 1}, {10, 10, 15, 1}, {0, 10, 20, 1}};
constexpr Vec4 kTrailPoint{-32, 5, 0, 1};
constexpr uint32_t kGlowColour = 0x4a7074;
constexpr uint32_t kImpactStyle = 1281;
constexpr uint8_t kImpactHold = 4;
constexpr uint32_t kMarkByte = 18;

// ---- kind 1: the ring ----
constexpr uint16_t kRingCount = 32;
constexpr uint32_t kRingList = 7;
constexpr uint16_t kRingSize = 40;
// 32 sprites at steps of 128 make 4096, the full turn that the 0xfff mask on the rotation keeps
// to. Count and step must change together.
constexpr int32_t kRingStep = 128;  // angle between neighbours
constexpr float kRingRadius = 7.0f, kRingDepth = -30.0f;
constexpr uint8_t kRingPeak = 34;
constexpr float kRise = 0.05f, kFall = 0.1f, kGone = 0.1f;
enum : uint32_t { kRingDelay = 1, kRingFactor = 4 };

// The fade factor, 0 to 1, sits as raw float bytes in state bytes 4 to 7, hence the copy. take()
// clears them, so a new sprite starts at 0.
float factor(Particle* p) {
  float f;
  std::memcpy(&f, state(p) + kRingFactor, 4);
  return f;
}
void set_factor(Particle* p, float f) { std::memcpy(state(p) + kRingFactor, &f, 4); }

void ring_lay(EffectInstance* e, ParticlePool* pool) {
  for (uint16_t i = 0; i < kRingCount; ++i) {
    Particle* p = take(pool, true);
    if (!p) return;
    const int32_t a = i * kRingStep;
    sequence_start(p, e, kRingList, 0);
    p->sprite.colour = kGlowColour;
    p->sprite.scale = kRingSize;
    p->sprite.rotation = uint16_t(a & 0xfff);
    p->sprite.turned = 1;
    // An offset in the joint's own frame: a circle in the y-z plane at x -30, with the sine a
    // quarter turn (1024) ahead serving as the cosine. It stays in second because the step
    // transforms it again on every frame.
    p->second = Vec4{kRingDepth, kRingRadius * calc_sin(a + 1024), kRingRadius * calc_sin(a), 1};
    // The delay climbs along one half of the ring and drops along the other: 0 at i 0, 30 at 15,
    // 32 at 16, 2 at 31. The peak is 34 less the delay, so sprite 0 starts first and rises to 34,
    // sprite 16 last and only to 2.
    const uint8_t delay = uint8_t(i < kRingCount / 2 ? 2 * i : 64 - 2 * i);
    state(p)[kRingDelay] = delay;
    peak(p) = uint8_t(kRingPeak - delay);
  }
}

void ring(EffectInstance* e, GameObject* owner) {
  if (!e->state[0]) {
    if (!particle_pool_create(e, 4, kRingCount)) return end(e);
    e->flags |= kEffectVisible;
    e->depth_bias = 0;
    ring_lay(e, pool_of(e));
    e->state[0] = kStarted;
  }
  // Comes before the pool is stepped, so on the last living frame the sprites already see the
  // ending flag and begin to fade.
  live_frame(e);
  e->position = in_joint15(owner, Vec4{0, 0, 0, 1});
  end_when_empty(e, step_pool(e, ascr_301_ring_particle_step, kRingList));
}

// ---- kind 2: the trail ----
constexpr uint16_t kTrailCount = 64;
constexpr uint32_t kTrailList = 2;
constexpr uint8_t kTrailAlpha = 24;

void trail(EffectInstance* e, GameObject* owner) {
  if (!e->state[0]) {
    if (!particle_pool_create(e, 6, kTrailCount)) return end(e);
    e->flags |= kEffectVisible;
    e->depth_bias = -20;
    e->state[0] = kStarted;
  }
  // Must be set before the pool is stepped: the step puts every sprite of the pool on this point.
  e->position = in_joint15(owner, kTrailPoint);
  if (live_frame(e)) {
    if (Particle* p = take(pool_of(e), false)) {
      sequence_start(p, e, kTrailList, 0);
      // Alpha 24 drops by 1 a step and the sprite goes once it reads 1, on its 24th step, so one
      // new sprite a frame stays well under the pool's 64.
      p->sprite.colour = kGlowColour | uint32_t(kTrailAlpha) << 24;
      p->sprite.scale = uint16_t(32 + bits(7));
      p->sprite.rotation = uint16_t(bits(0xfff));
      p->sprite.turned = 1;
      p->sprite.position = e->position;
    }
  }
  end_when_empty(e, step_pool(e, ascr_301_trail_particle_step, kTrailList));
}

// Runs once. Parameter byte 0 picks the row of kPoints; a row past the table or a missing
// description makes nothing, and the instance ends either way.
void points(EffectInstance* e, GameObject* owner) {
  const uint8_t row = e->parameters[0];
  const EffectDescription* d = ascr_area_description(0);
  if (row < std::size(kPoints) && d) {
    if (EffectInstance* made = fx03_spawn_from_desc(d, e->category)) {
      made->position = made->prev_position = in_joint15(owner, kPoints[row]);
      made->parameters[kMarkByte] = 1;
    }
  }
  end(e);
}

void impact(EffectInstance* e, GameObject* owner) {
  const Vec4 at = in_joint15(owner, kTrailPoint);
  fx08_spawn_impact(&at, e->category, kImpactStyle, kImpactHold);
  end(e);
}

}  // namespace

void ascr_301_fx_update_a(EffectInstance* e) {
  GameObject* owner = owner_of(e);
  // Tested before the kinds run, so a ring or trail whose owner is gone ends at once instead of
  // fading out.
  if (!owner) return end(e);
  switch (e->id >> 24) {
    case 0:
      return points(e, owner);
    case 1:
      return ring(e, owner);
    case 2:
      return trail(e, owner);
    case 3:
      return impact(e, owner);
    default:
      return end(e);  // no kind this area makes
  }
}

// Waits out its delay, fades in to its peak and out again once the effect is ending; it stays
// on its point about the owner's joint.
int32_t ascr_301_ring_particle_step(ParticleEntry* entry) {
  Particle* p = particle(entry);
  EffectInstance* e = running().effect;
  // From 1.0 the factor loses 0.1 a step and the sprite goes after about nine steps. One still
  // waiting out its delay has factor 0 and goes at once.
  if (e->flags & kEnding) {
    const float f = factor(p) - kFall;
    if (f <= kGone) return 0;
    set_factor(p, f);
  } else if (state(p)[kRingDelay]) {
    --state(p)[kRingDelay];
  } else {
    const float f = factor(p) + kRise;
    set_factor(p, f > 1.0f ? 1.0f : f);
  }
  set_alpha(p, uint32_t(float(peak(p)) * factor(p)));
  p->sprite.position = in_joint15(owner_of(e), p->second);
  return 1;
}

int32_t ascr_301_trail_particle_step(ParticleEntry* entry) {
  Particle* p = particle(entry);
  const uint32_t a = alpha(p);
  if (a < 2) return 0;
  p->sprite.scale = uint16_t(p->sprite.scale + 10);
  set_alpha(p, a - 1);
  p->sprite.position = running().effect->position;
  return 1;
}
