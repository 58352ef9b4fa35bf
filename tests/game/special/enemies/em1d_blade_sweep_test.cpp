// The sweep of em1d's blade while it lies weakened (effect kind 5, made by type 14), on a real
// em1d and its weapon: blade sparks on segments 0 and 2, then on 1, a swept spark or more every
// frame by how far the blade moved, and its end once em1d is no longer weakened.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/effect/particle_pool.h"
#include "game/special/em1d.h"
#include "game/special/em1d_fx.h"
#include "game/special/em1d_fx_internal.h"
#include "special_harness.h"

namespace {

using em1dfx::Particle;

class Em1dBladeSweep : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    game_flag_clear(em1dfx::kBladeQuietFlag);
    Make m{0x1d};
    m.area = 0x111;
    m.position = {11804, 10249, 11796, 1};
    e = make_special(m);
    ASSERT_NE(e, nullptr);
    run_frames(e, 1);
    weapon = e->children[0].get();
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(weapon->model.get(), nullptr);
    area_effects({26});
    em1d_work(e)->em1d_flags |= kEm1dWeakened;
    sweep = em1dfx_create(e, 14);
    ASSERT_NE(sweep, nullptr);
    ASSERT_EQ(uint8_t(sweep->id >> 24), 5);
  }
  static std::vector<Particle*> particles(const EffectInstance* fx) {
    std::vector<Particle*> out;
    ParticlePool* pool = em1dfx::pool_of(fx);
    if (pool == nullptr) return out;
    for (uint16_t i = pool->active_head; i != kParticleNone;) {
      ParticleEntry* p = particle_entry(pool, i);
      out.push_back(reinterpret_cast<Particle*>(p));
      i = p->next;
    }
    return out;
  }
  // One effect pass: the blade sparks (following the weapon) and swept sparks (moving) it made.
  struct Made {
    size_t sparks = 0, swept = 0;
  };
  Made pass() {
    const std::vector<Particle*> before = particles(sweep);
    specialtest::EffectTrace().step(1);
    Made m;
    for (const Particle* p : particles(sweep)) {
      if (std::find(before.begin(), before.end(), p) != before.end()) continue;
      if ((p->mode & em1dfx::kModeMotion) == em1dfx::kModeMove)
        ++m.swept;
      else
        ++m.sparks;
    }
    return m;
  }
  bool alive() const {
    for (EffectInstance* i = g_EffectManager.active_head.get(); i; i = i->next.get())
      if (i == sweep) return true;
    return false;
  }
  EnemyObject* e = nullptr;
  GameObject* weapon = nullptr;
  EffectInstance* sweep = nullptr;
};

TEST_F(Em1dBladeSweep, AlternatesTheSegmentsAndSweepsTheBlade) {
  // Segments 0 and 2, then 1, then 0 and 2 again; a still blade sweeps one spark.
  for (size_t sparks : {2u, 1u, 2u}) {
    const Made m = pass();
    EXPECT_EQ(m.sparks, sparks);
    EXPECT_EQ(m.swept, 1u);
  }
  // Swung 100 in a frame: 1 + trunc(0.03 x 100).
  model_world_matrix(weapon->model.get(), 0)->row[3].x += 100;
  EXPECT_EQ(pass().swept, 4u);
}

TEST_F(Em1dBladeSweep, EndsOnceNoLongerWeakened) {
  pass();
  em1d_work(e)->em1d_flags &= ~kEm1dWeakened;
  const Made m = pass();
  EXPECT_EQ(m.sparks + m.swept, 0u);
  int frames = 0;
  while (alive() && frames < 200) {
    specialtest::EffectTrace().step(1);
    ++frames;
  }
  EXPECT_FALSE(alive());
}

}  // namespace
