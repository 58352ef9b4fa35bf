// em1d's blade particles: the particles along the blade with the trail behind its tip, the
// colour-cycling sweep of the weakened body's blade, the blade's fixed tint and the particles
// rising from it. All follow the weapon's root matrix (joint 0) and its four-point blade path.
#include <cmath>

#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/effect/hue_cycle.h"
#include "game/flow/progress.h"
#include "game/part/em1d_parts.h"
#include "game/sound/sound_services.h"
#include "game/special/em1d_fx_internal.h"
#include "sdk/vu0_math.h"

namespace em1dfx {

namespace {

// Runs the four effects that cling to the weapon's blade. Each update first gives up if an owner
// is leaving, builds its pool and state in phase 0, emits or checks its keep condition in phase 1,
// and in phase 2 just lets the particles die. Phase 1 follows in the same call as the set-up, so
// the first frame already emits. Blade points are kept in the weapon's local space and go through
// joint 0 to reach the world. Every update finishes with walk, using the step function that
// matches how its particles were filled.
constexpr uint8_t kSpritePool = 4;
constexpr uint32_t kTipPoint = 3, kBasePoint = 0, kSegments = 3;
// Bits of signals(owner). The two keep bits work by absence: an effect begins to end on the first
// frame its bit is clear.
constexpr uint32_t kKeepTint = 0x8, kKeepParticles = 0x10, kNoTrail = 0x20, kHoldStill = 0x200;
constexpr uint32_t kTintSound = 0x08001d02;
constexpr uint16_t kObjVisible = 0x2;

Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
  return Vec4{(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z, 1.0f};
}
// The result is in the blade's own space. i must be below kSegments, because point i + 1 is read
// too.
Vec4 on_segment(uint32_t i, float t) { return lerp(kBladePath[i], kBladePath[i + 1], t); }
float segment_length(uint32_t i) {
  const Vec4& a = kBladePath[i];
  const Vec4& b = kBladePath[i + 1];
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                   (b.z - a.z) * (b.z - a.z));
}
float distance(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return Vu0SqrtAbs(dx * dx + dy * dy + dz * dz);
}
Vec4 world(const GameObject* weapon, uint32_t point) {
  return joint_apply(weapon, 0, kBladePath[point]);
}
void add_jitter(Vec4& v, float a) {
  v.x += jitter(a, 11);
  v.y += jitter(a, 14);
  v.z += jitter(a, 17);
  // Matters for local offsets as well: w of 1 keeps them points when the joint matrix is applied.
  v.w = 1.0f;
}

// The effects read the colours by console address: one copy of each table, carved again when
// the static region has been emptied.
const uint32_t* console_colours(uint32_t table) {
  static uint32_t* copies[4] = {};
  static uint32_t generation = ~0u;
  // The first call always differs from ~0u. Later a new generation means the old copies are gone,
  // so their pointers are dropped instead of reused.
  if (generation != emu::console_static_generation()) {
    for (auto& c : copies) c = nullptr;
    generation = emu::console_static_generation();
  }
  if (copies[table] == nullptr) {
    // Table 0 is the hue cycle and 1 to 3 are the variants, so table 2 copies kVariantPalettes[1].
    // Larger numbers would run past copies.
    const uint32_t* from = table == 0 ? HueCycleTable : kVariantPalettes[table - 1];
    const uint32_t n = table == 0 ? kHueCycleColours : 32;
    copies[table] = emu::console_static<uint32_t>(n);
    // A failed allocation stays null, so the next call tries again, and pstep_life leaves colours
    // alone meanwhile.
    if (copies[table] != nullptr)
      for (uint32_t i = 0; i < n; ++i) copies[table][i] = from[i];
  }
  return copies[table];
}
void palette_set(EffectInstance* e, uint32_t table) {
  params(e).palette = const_cast<uint32_t*>(console_colours(table));
}
// Kinds 8 and 9's set-up: a type-4 pool, the palette of their variant and its first colour
// without alpha; false, the instance ended, without the pool.
bool variant_start(EffectInstance* e, uint16_t count, int16_t depth_bias) {
  if (!pool_start(e, count, depth_bias, kSpritePool)) return false;
  // Subtypes above 2 share the last variant.
  const uint32_t* palette = console_colours(1 + (params(e).subtype < 3 ? params(e).subtype : 2));
  params(e).palette = const_cast<uint32_t*>(palette);
  e->colour = palette != nullptr ? with_alpha(palette[0], 0) : 0;
  return true;
}

// Ends the instance once em1d or its weapon is being removed.
bool owners_gone(EffectInstance* e) {
  // This ends the instance at once, with no fade-out, so the caller must return when it gets true.
  if (!leaving(e->owner.get()) && !leaving(e->owner2.get())) return false;
  end(e);
  return true;
}

// The flag makes the step functions fade their particles out, and phase 2 stops new ones. The
// instance itself lives until walk finds the pool empty.
void begin_ending(EffectInstance* e) {
  e->flags |= kEnding;
  phase(e) = 2;
}

// Drawn only while the weapon is: its object shown and its model not hidden.
void follow_visibility(EffectInstance* e, const GameObject* weapon) {
  // The weapon must not be null. Hiding affects drawing alone: the callers go on emitting and
  // stepping, so the effect reappears in its current state.
  const Model* m = weapon->model.get();
  if ((weapon->flags & kObjVisible) && !(m != nullptr && (m->flags & kModelFlagHidden)))
    e->flags |= kEffectVisible;
  else
    e->flags &= uint16_t(~kEffectVisible);
}

bool owner_weakened(GameObject* owner) {
  const Em1dWork* w = em1d_work_of(owner);
  return w != nullptr && (w->em1d_flags & kEm1dWeakened) != 0;
}

// The particles seeded along the blade every `spacing` units of each segment.
template <typename Seed>
void seed_blade(float spacing, Seed seed) {
  // Segments are about 41.8, 46 and 77.2 units long. A spacing of 5.5 seeds 8, 9 and 15 particles,
  // 32 in all; 6.0 seeds 7, 8 and 13, or 28. Pool sizes must cover these counts.
  for (uint32_t i = 0; i < kSegments; ++i) {
    const float step = spacing / segment_length(i);
    for (uint32_t k = 0;; ++k) {
      // Multiplying instead of adding up steps keeps rounding errors from building along the
      // blade.
      const float t = float(k) * step;
      if (t > 1.0f) break;
      seed(i, t);
    }
  }
}

void life_words(Particle* p, uint8_t in_step, uint8_t out_step, uint16_t grow, uint8_t hold,
                uint8_t hue) {
  p->in_step() = in_step;
  p->out_step() = out_step;
  p->set_life_words(grow, hold, hue);
}

// The look of the sweep's sparks, drawn in the order of its fields.
void sweep_look(EffectInstance* e, Particle* p, uint32_t alpha_base, uint32_t alpha_mask) {
  // Takes the instance's colour including its alpha, from which pstep_life fades in to the drawn
  // maximum.
  particle_frames(e, p, 1, 0);
  p->colour = e->colour;
  p->alpha_max = uint8_t(alpha_base + bits(11, alpha_mask));
  p->scale = uint16_t(128 + bits(14, 63));
  p->rotation = uint16_t(bits(8, 0xfff));
  p->blend = 1;
  p->layer = 7;
  p->style = 1;
}
// Their life: the fade-in step from in_base, then the fade-out step, growth, hold and hue.
void sweep_life(Particle* p, uint8_t mode, uint32_t in_base) {
  // The hue may start anywhere in 0 to 63, which is why these sparks need the 64-step cycling
  // palette and kModeCycle.
  p->life = 0;
  p->mode = mode;
  const uint8_t in = uint8_t(in_base + bits(11, 1)), out = uint8_t(1 + bits(14, 1));
  const uint16_t grow = uint16_t(4 + bits(17, 3));
  const uint8_t hold = uint8_t(8 + bits(8, 7));
  life_words(p, in, out, grow, hold, uint8_t(bits(11, 63)));
}

}  // namespace

void blade_particles(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  GameObject* weapon = e->owner2.get();
  if (owners_gone(e)) return;
  Params& f = params(e);
  if (phase(e) == 0) {
    // The seeded particles take 32 places, and the rest are left for the trail.
    if (!pool_start(e, 280, -30)) return;
    f.move_on = 1;
    seed_blade(5.5f, [&](uint32_t i, float t) {
      Particle* p = take(e);
      if (p == nullptr) return;
      particle_frames(e, p, 1, bits(8, 15));
      p->colour = 0;
      p->alpha_max = uint8_t(40 + bits(11, 15));
      p->fade_in = 7;
      p->scale = uint16_t(160 + bits(14, 63));
      p->rotation = uint16_t(bits(17, 1));
      p->style = 0;
      // These stay fixed to the blade: joint_word 0 is the weapon's root joint and vel holds the
      // local place, not a speed.
      p->mode = kModeCycle | kModeFollowWeapon;
      p->life = 0;
      p->countdown = uint8_t(4 + bits(8, 3));
      p->joint_word = 0;
      p->hue = uint8_t(bits(11, 15));
      p->vel = on_segment(i, t);
    });
    e->position = world(weapon, kTipPoint);
    // Equal positions mean the first trail sees no movement and emits the minimum.
    e->prev_position = e->position;
    phase(e) = 1;
    sub(e) = 0;
  }
  if (phase(e) == 1) {
    const uint32_t s = signals(owner);
    if (!(s & kKeepParticles)) {
      begin_ending(e);
    } else {
      e->prev_position = e->position;
      e->position = world(weapon, kTipPoint);
      if (!(s & kNoTrail)) {
        // Emission follows the tip's speed so a fast swing leaves no gaps: a move of 35 units
        // gives n = 4 for each segment, 12 in all, while a still blade gives 3.
        const uint32_t n = 1 + uint32_t(0.1f * distance(e->prev_position, e->position));
        const Vec4 root = joint_at(weapon, 0);
        for (uint32_t i = 0; i < kSegments; ++i) {
          for (uint32_t k = 0; k < n; ++k) {
            const Vec4 at = joint_apply(weapon, 0, on_segment(i, q(8)));
            // Tested before taking a particle, so blade points under the floor use no place in the
            // pool.
            if (at.y < kFloor) continue;
            Particle* p = take(e);
            if (p == nullptr) continue;
            spark_look(e, p, 7, 40, 128, 63);
            p->pos = at;
            p->pos.x += jitter(30, 11);
            p->pos.y += jitter(10, 14);
            p->pos.z += jitter(30, 17);
            // The drift runs from the root towards the tip with its height dropped, so an upright
            // blade pushes its sparks sideways very little.
            const Vec4 d = drift_direction(e->position, root);
            const float speed = 0.12f + 0.12f * q(11);
            const float lift = 0.18f + 0.18f * q(14);
            const uint8_t hue = uint8_t(bits(11, 3));
            const uint16_t grow = uint16_t(24 + bits(14, 7));
            drift_spark(p, d, speed, lift, hue, grow);
          }
        }
      }
    }
  }
  // Holding still also stops the seeded particles from following the weapon, because pstep gates
  // all placement on move_on.
  f.move_on = (signals(owner) & kHoldStill) ? 0 : 1;
  walk(e, pstep);
}

void blade_sweep(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  GameObject* weapon = e->owner2.get();
  if (owners_gone(e)) return;
  if (phase(e) == 0) {
    if (!pool_start(e, 160, -40, kSpritePool)) return;
    palette_set(e, 0);
    // The motion fields of the instance are used as storage: position and velocity hold this
    // frame's tip and base, prev_position and acceleration those of the last frame.
    e->position = world(weapon, kTipPoint);
    e->velocity = world(weapon, kBasePoint);
    e->prev_position = e->position;
    e->acceleration = e->velocity;
    phase(e) = 1;
    sub(e) = 0;
  }
  if (phase(e) == 1) {
    if (!owner_weakened(owner) || game_flag_test(kBladeQuietFlag)) {
      begin_ending(e);
    } else {
      for (uint32_t j = 0; j < kSegments; ++j) {
        // sub flips each frame, so segments 0 and 2 emit on one frame and segment 1 on the next,
        // which halves the load on the pool.
        if ((j & 1) != sub(e)) continue;
        Particle* p = take(e);
        if (p == nullptr) continue;
        sweep_look(e, p, 10, 3);
        p->vel = on_segment(j, q(8));
        add_jitter(p->vel, 2);
        sweep_life(p, kModeCycle | kModeGrow | kModeFollowWeapon, 4);
      }
      sub(e) ^= 1;
      // The old tip and base must be saved before the new ones overwrite them, or the swept area
      // would shrink to a line.
      e->prev_position = e->position;
      e->acceleration = e->velocity;
      e->position = world(weapon, kTipPoint);
      e->velocity = world(weapon, kBasePoint);
      // A tip move of 110 units gives 1 + 3 = 4 sparks; a still blade gives one.
      const uint32_t n = 1 + uint32_t(0.03f * distance(e->prev_position, e->position));
      for (uint32_t i = 0; i < n; ++i) {
        Particle* p = take(e);
        if (p == nullptr) continue;
        sweep_look(e, p, 20, 7);
        const Vec4 a = lerp(e->position, e->velocity, q(8));
        if (i == 0) {
          p->pos = a;
        } else {
          // Mixing a point on this frame's tip-to-base line with one on the last frame's spreads
          // sparks over the area swept between them. The first spark skips this and lies on the
          // current line.
          const Vec4 b = lerp(e->prev_position, e->acceleration, q(11));
          p->pos = lerp(a, b, q(14));
        }
        add_jitter(p->pos, 4);
        const float v = 0.9f + 0.9f * q(11), h = 0.9f + 0.9f * q(14);
        const int32_t g = int32_t(bits(17, 0xfff));
        // Sine and cosine of one heading give a horizontal speed of h, while v always points up.
        p->vel = Vec4{calc_sin(g) * h, v, calc_cos(g) * h, 0.0f};
        sweep_life(p, kModeCycle | kModeGrow | kModeMove, 8);
      }
    }
  }
  follow_visibility(e, weapon);
  walk(e, pstep_life);
}

void blade_tint(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  GameObject* weapon = e->owner2.get();
  if (owners_gone(e)) return;
  if (phase(e) == 0) {
    if (!variant_start(e, 32, -30)) return;
    seed_blade(6.0f, [&](uint32_t i, float t) {
      Particle* p = take(e);
      if (p == nullptr) return;
      particle_frames(e, p, 5, 0);
      p->colour = e->colour;
      p->scale = 128;
      p->rotation = 0;
      p->style = 1;
      // pstep_tint applies joint 0 to this local place each frame, so no start position is needed.
      // Its alpha comes from e->colour, which variant_start set to 0.
      p->vel = on_segment(i, t);
    });
    const Vec4 root = joint_at(weapon, 0);
    // Requested once at set-up with the instance as owner key; its position is not renewed by this
    // update.
    se_request(kTintSound, int32_t(emu::to_addr(e)), &root, 0, 0, 0, 0);
    phase(e) = 1;
    sub(e) = 0;
  }
  if (phase(e) == 1 && !(signals(owner) & kKeepTint)) begin_ending(e);
  follow_visibility(e, weapon);
  walk(e, pstep_tint);
}

void blade_rise(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  GameObject* weapon = e->owner2.get();
  if (owners_gone(e)) return;
  if (phase(e) == 0) {
    if (!variant_start(e, 180, -40)) return;
    phase(e) = 1;
    sub(e) = 0;
  }
  if (phase(e) == 1) {
    if (!(signals(owner) & kKeepTint)) {
      begin_ending(e);
    } else {
      // Six particles a frame. The slowest to fade lasts 4 frames rising, 11 holding and 14
      // falling, so about 174 are alive at once and the pool of 180 is enough. Longer lives would
      // need a larger pool.
      for (uint32_t i = 0; i < kSegments; ++i) {
        for (uint32_t k = 0; k < 2; ++k) {
          Particle* p = take(e);
          if (p == nullptr) continue;
          particle_frames(e, p, 2, 0);
          p->colour = e->colour;
          p->alpha_max = uint8_t(48 + bits(8, 7));
          p->scale = uint16_t(56 + bits(11, 31));
          p->rotation = uint16_t(bits(8, 0xfff));
          p->style = 1;
          // k picks the half of the segment: the first draw falls in 0 to 0.5 and the second in
          // 0.5 to 1, which spreads them evenly.
          const float t = 0.5f * q(14) + (k == 1 ? 0.5f : 0.0f);
          p->pos = joint_apply(weapon, 0, on_segment(i, t));
          add_jitter(p->pos, 8);
          const float vx = (q(11) - 0.5f) * 0.08f;
          const float vy = 0.06f + 0.06f * q(14);
          const float vz = (q(17) - 0.5f) * 0.08f;
          p->vel = Vec4{vx, vy, vz, 0.0f};
          p->life = 0;
          p->mode = kModeGrow | kModeMove;
          // The hue starts at 0 to 7 and runs once through the 32 variant colours, so kModeCycle
          // must stay out of the mode above.
          life_words(p, 16, 4, 8, uint8_t(8 + bits(8, 3)), uint8_t(bits(11, 7)));
        }
      }
    }
  }
  follow_visibility(e, weapon);
  walk(e, pstep_life);
}

}  // namespace em1dfx
