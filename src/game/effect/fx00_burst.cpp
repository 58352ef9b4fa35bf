// The particle burst's steps, its two spark presets and the empty families 1 and 2.
#include "game/effect/fx00_burst.h"

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kEventBit = 0x40000000;
constexpr uint32_t kEventCategory = 0x2;

bool event_mode() { return (state_word_a() & kEventBit) != 0; }

// Event-mode bursts keep to their own generator word so that a replayed event looks the same.
uint32_t& random_word(const EffectInstance* e) {
  return g_System.fast_random[(e->category & kEventCategory) ? 1 : 0];
}

void add3(Vec4& a, const Vec4& b) {
  a.x += b.x;
  a.y += b.y;
  a.z += b.z;
}

// Throws count() particles. Each flies along +Z turned by the centre angles plus a masked random
// part less half the spread: a spread of 0x7ff has half 1024, so the angle lies between 1024 below
// the centre and 1023 above it, wrapped to 12 bits.
void emit(EffectInstance* e, ParticlePool* pool) {
  const Fx00Burst b{e};
  const uint32_t hx = ((b.spread_x() & 0xfffu) + 1) >> 1;
  const uint32_t hy = ((b.spread_y() & 0xfffu) + 1) >> 1;
  uint32_t& word = random_word(e);
  for (uint32_t i = 0; i < b.count(); ++i) {
    auto* p = reinterpret_cast<StreakParticle*>(particle_alloc(pool));
    // A failed allocation skips the particle before its random draws, so the generator word does
    // not advance for it.
    if (!p) continue;
    p->head.life = uint8_t(e->colour >> 24);
    p->head.life_step = uint8_t(((frand_step(word) >> 8) & 3) + b.fade());
    AngleVec a;
    a.x = int16_t(((frand_step(word) >> 11 & b.spread_x()) + uint32_t(e->angle_x) - hx) & 0xfff);
    a.y = int16_t(((frand_step(word) >> 17 & b.spread_y()) + uint32_t(e->angle_y) - hy) & 0xfff);
    a.z = e->angle_z;
    const float f = FastRandTable[(frand_step(word) >> 20) & (kFastRandTableSize - 1)];
    Mat4 m;
    calc_rot_matrix_zxy(m, a);
    Vec4 d;
    Vu0ApplyMatrix(d, m, Vec4{0, 0, 1, 0});
    const float v = (f * 0.5f + 1.0f) * b.speed();
    p->velocity = Vec4{d.x * v, d.y * v, d.z * v, 0};
    // Added after the speed factor, so the manager's velocity is not scaled by the random speed.
    if (b.base_move()) add3(p->velocity, g_EffectManager.base_velocity);
    Vec4 at = e->position;
    if (b.use_offset()) add3(at, Vec4{d.x * b.offset(), d.y * b.offset(), d.z * b.offset(), 0});
    // The entry holds as many points as its pool type gives, past the record's two.
    Vec4* points = p->point;
    for (uint32_t k = 0; k < pool->points; ++k) points[k] = at;
  }
}

int32_t step_pool(ParticlePool* pool, uint8_t type, const Vec4& force) {
  switch (type) {
    case 0:
      return particle_step_t0(pool, force);
    case 1:
      return particle_step_t1(pool, force);
    case 2:
      return particle_step_t2(pool, force);
    default:
      return particle_step_t3(pool, force);
  }
}

void spawn_sparks(const Vec4& position, uint32_t base_count, uint8_t fade, uint32_t spreads,
                  uint32_t angles) {
  const bool event = event_mode();
  uint32_t& word = g_System.fast_random[event ? 1 : 0];
  const uint32_t count = ((frand_step(word) >> 8) & 7) + base_count;
  // A random part of 5 on a base of 20 with fade 4 packs to 0x04010119: 25 particles, pool type 1,
  // one emission frame.
  const uint32_t counts = count | 1u << 8 | 1u << 16 | uint32_t(fade) << 24;
  fx00_spawn_burst(position, Vec4{0, -0.4f, 0, 0}, event ? kEventCategory : 0x600, 0x7f3080ff,
                   counts, spreads, angles, 0x1000000, 7.2f, 0.0f);
}

}  // namespace

void fx00_spawn_sparks(const Vec4& position) {
  // The Y mask covers the full 4096-unit turn and the X mask half of one, which together reach
  // every direction.
  spawn_sparks(position, 20, 4, 0x0fff07ff, 0);
}

void fx00_spawn_sparks_dir(const Vec4& position, const Vec4& direction) {
  // Masks of 0x3ff keep the sparks within 512 units, an eighth of a turn, of the given direction
  // on each axis.
  spawn_sparks(position, 12, 5, 0x03ff03ff, calc_vec_to_angles(direction));
}

void fx00_burst_step(EffectInstance* e) {
  const Fx00Burst b{e};
  // The first update runs on into emission after this setup, and moving to state 1 keeps the pool
  // from being made twice.
  if (e->state[0] == 0) {
    // Pools hold two entries at least: a lone particle still gets its pool.
    uint32_t entries = uint32_t(b.count()) * b.frames();
    if (entries < kParticlePoolMin) entries = kParticlePoolMin;
    // Count and frames are bytes, so their product is at most 255 x 255 = 65025 and fits the
    // 16-bit size.
    if (!particle_pool_create(e, b.pool_type(), uint16_t(entries))) {
      e->flags |= kEffectKillAfter;
      return;
    }
    e->flags |= kEffectVisible;
    // Added once, here, because later updates reuse the stored acceleration.
    if (b.base_move()) add3(e->acceleration, g_EffectManager.base_acceleration);
    e->state[0] = 1;
  }
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (b.frames() != 0) {
    emit(e, pool);
    --b.frames();
  }
  const int32_t live = step_pool(pool, b.pool_type(), e->acceleration);
  // Both tests are needed: the pool can be empty while frames are still to be emitted.
  if (live == 0 && b.frames() == 0) e->flags |= kEffectKillAfter;
}

void fx00_main(EffectInstance* e) {
  if ((e->id >> 24) == 0) fx00_burst_step(e);
}
void fx01_main(EffectInstance*) {}
void fx02_main(EffectInstance*) {}
