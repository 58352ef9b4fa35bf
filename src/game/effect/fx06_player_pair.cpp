// The power state's pair on the player: a swirl of particles drawn into the draw point (kind 5)
// and a glow on it (kind 6); both end once the player stops drawing orbs in.
#include <cstring>

#include "base/calc.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_tables.h"
#include "game/effect/fx06_world.h"
#include "game/effect/particle_pool.h"
#include "sdk/vu0_math.h"

namespace fx06 {
namespace {

constexpr uint8_t kSwirlPool = 1;
constexpr uint16_t kSwirlParticles = 64;
constexpr uint32_t kSwirlColour = 0xc09060, kGlowColour = 0x7f5f3f;
constexpr uint8_t kFadeStep = 16;
constexpr uint8_t kRingKind = 4, kMirroredKind = 3;

// A type-1 particle: its start point in the velocity slot (w: progress), its step in the
// entry's last four head bytes.
struct Swirling {
  ParticleEntry head;
  Vec4 start;
  Vec4 point[3];
};
static_assert(sizeof(Swirling) == 80);

// Copies the bytes instead of casting, since the step is a float stored over fields declared as
// something else.
float step_of(const Swirling* s) {
  float dt;
  std::memcpy(&dt, &s->head.hold, sizeof dt);
  return dt;
}

// What the per-particle routine reads of its swirl.
Vec4 g_centre;
// The callback receives only its entry, so swirl_update must set both globals just before each
// walk of the pool.
bool g_emitting;

// Moves one particle a step and returns 0 when it is finished. While emitting, life follows
// progress, about 63 at 0.3 and 127 from 0.6 on. Afterwards it falls by 16 a frame, so 127 lasts
// seven more frames and ends on the eighth.
int32_t swirl_particle(ParticleEntry* entry) {
  auto* s = reinterpret_cast<Swirling*>(entry);
  const float t = s->start.w + step_of(s);
  if (t >= 1.0f) return 0;
  s->start.w = t;
  if (g_emitting) {
    s->head.life = t < 0.6f ? uint8_t(t * 211.6f) : 127;
  } else {
    if (s->head.life <= kFadeStep) return 0;
    s->head.life = uint8_t(s->head.life - kFadeStep);
  }
  // The points shift from the oldest end first; the other order would copy the newest into all
  // three.
  s->point[2] = s->point[1];
  s->point[1] = s->point[0];
  // Blends towards the present centre, so particles already under way follow a moving player.
  s->point[0] = Vec4{g_centre.x * t + s->start.x * (1 - t), g_centre.y * t + s->start.y * (1 - t),
                     g_centre.z * t + s->start.z * (1 - t), 1};
  return 1;
}

// Picks a random point around the draw point, in the space of its joint. Kind 4 takes a point on
// an arc and turns it about z; the others take a length along z, negated for kind 3, and turn it
// by pitch and heading.
Vec4 start_point(const Fx06Player& p) {
  const uint32_t d = draw();
  Vec4 offset;
  Mat4 m;
  if (p.kind == kRingKind) {
    const float radius = r(d, 11) * 30 + 50;
    const int32_t a = -int32_t((d >> 14) & 0x3ff);
    offset = Vec4{0, calc_sin(a) * radius, calc_cos(a) * radius, 0};
    calc_rot_matrix_zxy(m, AngleVec{0, 0, int16_t((d >> 17) & 0xfff)});
  } else {
    float z = r(d, 11) * 25 + 45;
    if (p.kind == kMirroredKind) z = -z;
    offset = Vec4{0, 0, z, 0};
    calc_rot_matrix_zxy(
        m, AngleVec{int16_t(-int32_t((d >> 14) & 0x3ff)), int16_t((d >> 17) & 0xfff), 0});
  }
  Vec4 turned;
  Vu0ApplyMatrix(turned, m, offset);
  // A kind past the table uses row 0.
  const OrbDrawPoint& dp = OrbDrawPoints[p.kind < kOrbDrawPointKinds ? p.kind : 0];
  const Vec4 at{turned.x + dp.offset.x, turned.y + dp.offset.y, turned.z + dp.offset.z, 1};
  return fx06_joint_point(p.model, dp.joint, at, p.position);
}

void emit(EffectInstance* e, ParticlePool* pool, const Fx06Player& p) {
  const uint32_t n = 2 + ((draw() >> 8) & 1);
  for (uint32_t i = 0; i < n; ++i) {
    auto* s = reinterpret_cast<Swirling*>(particle_alloc(pool));
    // A full pool just means fewer new particles this frame.
    if (!s) continue;
    s->head.life = 0;
    s->head.life_step = kFadeStep;
    const Vec4 at = start_point(p);
    // Fills the whole trail with the start point, so the first frames do not draw towards old
    // contents of the entry.
    for (Vec4& q : s->point) q = at;
    const uint32_t d = draw();
    s->start = Vec4{at.x, at.y, at.z, r(d, 11) * 0.2f};
    const float dt = r(d, 14) * 0.06f + 0.04f;
    std::memcpy(&s->head.hold, &dt, sizeof dt);
  }
  (void)e;
}

}  // namespace

// Emission stops for good once the player is missing or no longer drawing, even if drawing
// resumes. The instance stays until its last particle has finished.
void swirl_update(EffectInstance* e) {
  Fx06Player p;
  const bool has = fx06_player(&p);
  if (has) e->position = fx06_draw_point(p);
  if (e->state[0] == 0) {
    // Without a pool the effect ends here, before the buffer below is used.
    if (!particle_pool_create(e, kSwirlPool, kSwirlParticles)) {
      e->flags |= kEffectKillAfter;
      return;
    }
    e->flags = kEffectVisible;
    e->colour = kSwirlColour;
    e->state[0] = 1;
  }
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (e->state[1] == 0) {
    if (has && p.drawing)
      emit(e, pool, p);
    else
      e->state[1] = 1;
  }
  g_centre = e->position;
  g_emitting = e->state[1] == 0;
  const int32_t live = particle_pool_each(pool, swirl_particle);
  if (e->state[1] != 0 && live == 0) e->flags |= kEffectKillAfter;
}

// The level climbs by 0.2 a frame to 1, flickers from 0.7 upward, then falls by 0.3 a frame once
// drawing stops. The stop is checked during the climb too, so a short draw may not reach full
// brightness.
void player_glow_update(EffectInstance* e) {
  Fx06Player p;
  const bool has = fx06_player(&p);
  if (has) e->position = fx06_draw_point(p);
  CompanionParams& c = companion(e);
  if (e->state[0] == 0) {
    e->flags = kEffectVisible;
    effect_frame_list(e, 5, 0);
    e->colour = kGlowColour;
    e->depth_bias = -10;
    c.glow_level = 0;
    e->state[0] = 1;
  }
  if (e->state[0] == 1) {
    if (e->state[1] == 0) {
      c.glow_level += 0.2f;
      if (c.glow_level >= 1.0f) {
        c.glow_level = 1.0f;
        e->state[1] = 1;
      }
    } else {
      c.glow_level = r(draw(), 8) * 0.3f + 0.7f;
    }
    if (!has || !p.drawing) e->state[0] = 2;
  } else {
    c.glow_level -= 0.3f;
    if (c.glow_level <= 0) {
      e->flags |= kEffectKillAfter;
      // Leaves before the conversions below, which cannot take a negative level.
      return;
    }
  }
  // A level of 1 gives alpha 48 and scale 150.
  set_alpha(e, uint32_t(c.glow_level * 48));
  e->scale = uint16_t(c.glow_level * 150);
}

}  // namespace fx06

// No position is passed on, because both updates find the player themselves.
void fx06_spawn_player_pair(GameObject*) {
  using namespace fx06;
  effect_create(effect_id(kGlowBank, kSwirl), kPlayerCategory);
  effect_create(effect_id(kGlowBank, kPlayerGlow), kPlayerCategory);
}
