// Family 0's bursts through the program's update pass.
#include <cmath>

#include "base/rand.h"
#include "game/effect/fx00_burst.h"
#include "hit_fixture.h"

namespace hittest {
namespace {

constexpr Vec4 kAt{100, 50, 100, 1};
constexpr Vec4 kNoForce{0, 0, 0, 0};

uint32_t counts(uint32_t count, uint32_t type, uint32_t frames, uint32_t fade) {
  return count | type << 8 | frames << 16 | fade << 24;
}

class BurstTest : public HitFixture {
 protected:
  EffectInstance* burst(uint32_t packed, uint32_t alpha = 0x7f, uint32_t spreads = 0x0fff0fff,
                        float speed = 4.0f) {
    fx00_spawn_burst(kAt, kNoForce, 0x600, alpha << 24 | 0x3080ff, packed, spreads, 0, 0, speed,
                     0.0f);
    auto v = live(0);
    return v.empty() ? nullptr : v.back();
  }
  // Update passes the burst survives.
  int lifetime(EffectInstance* e) {
    int n = 0;
    while (alive(e) && n < 1000) {
      update();
      if (alive(e)) ++n;
    }
    return n;
  }
};

// A fade step of exactly 4 or 7 (the random part is 0-3, so fade base b gives b..b+3): a burst of
// one frame lives while its particle lives.
TEST_F(BurstTest, ParticleLivesAlphaOverStepPoolSteps) {
  struct Case {
    uint32_t alpha, fade;
    int survives;
  };
  for (const Case c : {Case{0x7f, 4, 31}, Case{0x7f, 7, 18}}) {
    SCOPED_TRACE(c.fade);
    // Hold the random part at 0: pick a state word whose next step has bits 8-9 clear.
    uint32_t w = 1;
    for (;; ++w) {
      uint32_t t = w;
      if (((frand_step(t) >> 8) & 3) == 0) break;
    }
    g_System.fast_random[0] = w;
    EffectInstance* e = burst(counts(1, 0, 1, c.fade), c.alpha);
    ASSERT_NE(e, nullptr);
    update();  // pool, emission and the first step
    ASSERT_EQ(live_particles(e), 1u);
    EXPECT_EQ(particle_entry(pool_of(e), pool_of(e)->active_head)->life_step, c.fade);
    int steps = 1;
    while (alive(e) && live_particles(e) == 1) {
      update();
      if (alive(e) && live_particles(e) == 1) ++steps;
    }
    EXPECT_EQ(steps, c.survives);
    EXPECT_FALSE(alive(e));  // freed on the step after, and the burst with it
  }
}

TEST_F(BurstTest, PoolHoldsCountTimesFramesAndAtLeastTwo) {
  struct Case {
    uint32_t count, frames;
    uint16_t pool;
  };
  for (const Case c : {Case{6, 3, 18}, Case{1, 1, 2}, Case{1, 0, 2}, Case{255, 2, 510}}) {
    SCOPED_TRACE(c.count * 1000 + c.frames);
    EffectInstance* e = burst(counts(c.count, 1, c.frames, 3));
    ASSERT_NE(e, nullptr);
    update();
    ASSERT_NE(e->buffer, 0u);
    EXPECT_EQ(pool_of(e)->count, c.pool);
    EXPECT_EQ(live_particles(e), c.count);  // the lone particle of a 1 x 1 burst is emitted
    effect_kill(e);
  }
}

TEST_F(BurstTest, ClampsOfTheSpawner) {
  EffectInstance* e = burst(counts(3, 5, 0, 0));
  ASSERT_NE(e, nullptr);
  const Fx00Burst b{e};
  EXPECT_EQ(b.pool_type(), 2);
  EXPECT_EQ(b.frames(), 1);
  EXPECT_EQ(b.fade(), 1);
  update();
  EXPECT_EQ(pool_of(e)->type, 2);
  EXPECT_EQ(pool_of(e)->points, 5);
}

TEST_F(BurstTest, CountZeroMakesNothing) {
  EXPECT_EQ(burst(counts(0, 1, 4, 3)), nullptr);
}

TEST_F(BurstTest, KeepsEmittingUntilItsLastFrame) {
  // Alpha 1: every particle is freed by the step of its own emission frame, yet the burst lives
  // through four frames and ends on the fifth, its last emission.
  EffectInstance* e = burst(counts(2, 0, 5, 1), 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(lifetime(e), 4);
}

TEST_F(BurstTest, SpreadZeroFliesAlongTheCentre) {
  fx00_spawn_burst(kAt, kNoForce, 0x600, 0x7f3080ff, counts(40, 1, 1, 4), 0, 0x04000000,
                   0, 3.0f, 0.0f);  // angle y 1024: along +x
  EffectInstance* e = live(0).back();
  update();
  ParticlePool* p = pool_of(e);
  ASSERT_EQ(live_particles(e), 40u);
  float lo = 10, hi = 0;
  for (uint16_t i = p->active_head; i != kParticleNone; i = particle_entry(p, i)->next) {
    const auto* s = reinterpret_cast<StreakParticle*>(particle_entry(p, i));
    const float len = std::sqrt(s->velocity.x * s->velocity.x + s->velocity.y * s->velocity.y +
                                s->velocity.z * s->velocity.z);
    EXPECT_NEAR(s->velocity.x / len, 1.0f, 1e-3f);
    lo = std::fmin(lo, len / 3.0f);
    hi = std::fmax(hi, len / 3.0f);
  }
  EXPECT_GE(lo, 1.0f - 1e-5f);
  EXPECT_LE(hi, 1.5f + 1e-5f);
  EXPECT_LT(lo, hi);
}

TEST_F(BurstTest, EventModeTakesTheSecondWord) {
  state_word_a() |= 0x40000000;
  EffectInstance* e = burst(counts(4, 1, 1, 3));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->category, 0x602u);
  const uint32_t main_word = g_System.fast_random[0];
  const uint32_t second = g_System.fast_random[1];
  update();
  EXPECT_EQ(g_System.fast_random[0], main_word);
  uint32_t w = second;
  for (int i = 0; i < 16; ++i) frand_step(w);  // four draws a particle
  EXPECT_EQ(g_System.fast_random[1], w);
  state_word_a() &= ~0x40000000u;
}

TEST_F(BurstTest, BaseMoveAddsTheWindToForceAndParticles) {
  g_EffectManager.base_velocity = Vec4{2, 0, 0, 0};
  g_EffectManager.base_acceleration = Vec4{0, 0, -1, 0};
  fx00_spawn_burst(kAt, Vec4{0, -0.5f, 0, 0}, 0x600, 0x7f3080ff, counts(1, 1, 1, 4), 0, 0,
                   0x1000000, 3.0f, 0.0f);  // centre +z
  EffectInstance* e = live(0).back();
  update();
  EXPECT_FLOAT_EQ(e->acceleration.z, -1.0f);
  EXPECT_FLOAT_EQ(e->acceleration.y, -0.5f);
  update();
  EXPECT_FLOAT_EQ(e->acceleration.z, -1.0f);  // once only
  auto* s = reinterpret_cast<StreakParticle*>(particle_entry(pool_of(e), pool_of(e)->active_head));
  EXPECT_NEAR(s->velocity.x, 2.0f, 1e-4f);
}

TEST_F(BurstTest, OffsetStartsEveryHistoryPointAwayFromThePosition) {
  fx00_spawn_burst(kAt, kNoForce, 0x600, 0x7f3080ff, counts(1, 2, 1, 4), 0, 0, 0, 0.0f, 10.0f);
  EffectInstance* e = live(0).back();
  update();
  auto* s = reinterpret_cast<StreakParticle*>(particle_entry(pool_of(e), pool_of(e)->active_head));
  const Vec4* points = s->point;  // five points in a type-2 entry
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(points[k].z, kAt.z + 10.0f, 1e-4f) << k;
}

TEST_F(BurstTest, SparkPresets) {
  fx00_spawn_sparks(kAt);
  fx00_spawn_sparks_dir(kAt, Vec4{1, 0, 0, 0});
  auto v = live(0);
  ASSERT_EQ(v.size(), 2u);
  const Fx00Burst a{v[0]}, b{v[1]};
  EXPECT_EQ(v[0]->category, 0x600u);
  EXPECT_EQ(v[0]->colour, 0x7f3080ffu);
  EXPECT_GE(a.count(), 20);
  EXPECT_LE(a.count(), 27);
  EXPECT_EQ(a.fade(), 4);
  EXPECT_EQ(a.spread_x(), 0x07ff);
  EXPECT_EQ(a.spread_y(), 0x0fff);
  EXPECT_GE(b.count(), 12);
  EXPECT_LE(b.count(), 19);
  EXPECT_EQ(b.fade(), 5);
  EXPECT_EQ(v[1]->angle_y, 1023);  // a quarter turn truncates to 1023
  EXPECT_EQ(b.base_move(), 1);
  EXPECT_FLOAT_EQ(v[1]->acceleration.y, -0.4f);
  state_word_a() |= 0x40000000;
  fx00_spawn_sparks(kAt);
  EXPECT_EQ(live(0).back()->category, 2u);
  state_word_a() &= ~0x40000000u;
}

TEST_F(BurstTest, EmptyFamiliesKeepTheirInstances) {
  EffectInstance* e = effect_create(0x00010000, 0x600);
  ASSERT_NE(e, nullptr);
  update(3);
  EXPECT_TRUE(alive(e));
  EXPECT_EQ(e->state[0], 0);
}

}  // namespace
}  // namespace hittest
