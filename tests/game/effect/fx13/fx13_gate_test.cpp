#include <gtest/gtest.h>

#include <cmath>

#include "../fx_family_fixture.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "sound_record.h"

namespace {

using fxtest::FamilyTest;

constexpr uint32_t kGate = 0x010D0004;
constexpr uint32_t kScan = 0x000D0002;
constexpr uint32_t kOpenSound = 0x0E00050F;
constexpr float kHeight = 100, kWidth = 80, kDepth = 100;

class Gate : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    fxtest::sounds().clear();
    // Two joints in front of the gate, both crossing it along +z.
    owner = enemy(5, {{0, 0, 0, 1}, {10, 40, 50, 1}});
    fx13_spawn_on_enemy(owner, 0, kHeight, kWidth, kDepth);
    ASSERT_EQ(count(kGate), 1u);
    gate = live(kGate)[0];
  }
  float width() const {
    const Vec4* c = emu::to_ptr<Vec4>(gate->buffer);
    return c[1].x - c[0].x;
  }
  GameObject* owner = nullptr;
  EffectInstance* gate = nullptr;
};

TEST_F(Gate, SetsItselfUpInFrontOfItsOwner) {
  EXPECT_EQ(gate->draw_kind, 6);
  EXPECT_EQ(gate->colour, 0xAB1A2817u);
  EXPECT_NE(gate->buffer, 0u);
  EXPECT_FLOAT_EQ(gate->position.z, kDepth);
  EXPECT_FLOAT_EQ(gate->prev_position.z, 0);
}

TEST_F(Gate, GrowsAsALineOpensStaysFadesAndDies) {
  frame();
  EXPECT_EQ(fxtest::sounds(), std::vector<uint32_t>{kOpenSound});
  // Shown as a corner quad that steps its frames (the hold of the first frame is spent at once).
  EXPECT_EQ(gate->flags & 0x43, 0x43);
  for (int f = 2; f <= 19; ++f) {
    frame();
    EXPECT_NEAR(width(), kWidth * 0.01f, 1e-4) << "frame " << f;
  }
  const Vec4* c = emu::to_ptr<Vec4>(gate->buffer);
  // The line grows down from the top: the top corners have come down 19/20 of the height.
  EXPECT_NEAR(c[2].y - c[0].y, -kHeight * 19 / 20, 1e-3);
  EXPECT_NEAR(c[0].y, kHeight - kHeight / 7, 1e-3);
  frame();  // 20: the opening starts from a closed gate
  EXPECT_NEAR(width(), 0, 1e-4);
  for (int f = 1; f <= 40; ++f) {
    frame();
    EXPECT_NEAR(width(), kWidth * float(f) / 40, 1e-3) << "opening frame " << f;
  }
  EXPECT_EQ(count(kScan), 1u);
  for (int f = 0; f < 60; ++f) frame();
  EXPECT_NEAR(width(), kWidth, 1e-3);
  EXPECT_EQ(alpha(gate), 171);
  std::vector<int> alphas;
  while (count(kGate) && alphas.size() < 100) {
    frame();
    if (count(kGate)) alphas.push_back(alpha(gate));
  }
  // 171 falls by 6 to 3, then by 1 to 0; one more frame at 0, then the kill.
  ASSERT_EQ(alphas.size(), 28u + 3u + 1u);
  EXPECT_EQ(alphas[0], 165);
  EXPECT_EQ(alphas[27], 3);
  EXPECT_EQ(alphas[28], 2);
  EXPECT_EQ(alphas[30], 0);
  EXPECT_EQ(alphas[31], 0);
  EXPECT_EQ(fxtest::sounds().size(), 1u);
}

TEST_F(Gate, RunsOnWhenItsScanCannotBeMade) {
  for (int f = 0; f < 59; ++f) frame();
  while (effect_create(0x00FF0000, 0x80)) {
  }
  frame();
  EXPECT_EQ(count(kScan), 0u);
  effect_end_category(0x80);
  for (int f = 0; f < 60; ++f) frame();
  EXPECT_EQ(count(kGate), 1u);
  EXPECT_NEAR(width(), kWidth, 1e-3);
}

TEST_F(Gate, ScanThrowsOffParticlesWhereJointsCrossAndLivesItsTimer) {
  for (int f = 0; f < 60; ++f) frame();
  ASSERT_EQ(count(kScan), 1u);
  EffectInstance* scan = live(kScan)[0];
  auto* pool = emu::to_ptr<ParticlePool>(scan->buffer);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->count, 500);
  EXPECT_EQ(scan->draw_kind, 11);
  EXPECT_EQ(scan->depth_bias, -100);
  // Its first update came in the pass that made it: both joints crossed the gate.
  int live_particles = 0;
  for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next)
    ++live_particles;
  EXPECT_EQ(live_particles, 2);
  const auto* first = reinterpret_cast<SpriteParticle*>(particle_entry(pool, 0));
  // Made 5 in front of the gate, and already moved once in the pass that made it.
  EXPECT_EQ(first->colour, 0x293D4931u);
  EXPECT_NEAR(first->position.z, kDepth + 5, 4.01);
  // Particle 0 lives 84 frames (one of them was the frame that made it).
  int lived = 1;
  auto active = [&](uint16_t index) {
    for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next)
      if (i == index) return true;
    return false;
  };
  while (active(0) && lived < 200) {
    frame();
    ++lived;
  }
  EXPECT_EQ(lived - 1, 84);
  // The timer's 110th update starts the ending, which counts that update as its first of 60.
  int frames = lived;
  while (count(kScan) && frames < 400) {
    frame();
    ++frames;
  }
  EXPECT_EQ(frames, 110 + 59);
}

TEST_F(FamilyTest, FlatGateLiesLevelAboveItsOwnerAndOpensAcrossItsHeight) {
  GameObject* o = enemy(5, {{0, 0, 0, 1}});
  fx13_spawn_on_enemy(o, 1, kHeight, kWidth, kDepth);
  EffectInstance* gate = live(kGate)[0];
  EXPECT_FLOAT_EQ(gate->position.y, kDepth);  // lifted along the owner's Y, not pushed along Z
  for (int f = 0; f < 60; ++f) frame();
  const Vec4* c = emu::to_ptr<Vec4>(gate->buffer);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i].y, kDepth, 1e-3) << i;
  EXPECT_NEAR(c[1].x - c[0].x, kWidth, 1e-3);
  EXPECT_NEAR(std::fabs(c[2].z - c[0].z), kHeight, 1e-3);
  EXPECT_NEAR(c[0].z + c[2].z, 0, 1e-3);  // centred on the owner
}

struct RemovalCase {
  const char* name;
  uint8_t kind;
  int frames_before;
  uint32_t id;
};

class OwnerRemoval : public FamilyTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(OwnerRemoval, EndsTheEffectOnTheSameFrame) {
  const RemovalCase c = GetParam();
  GameObject* o = enemy(c.kind, {{0, 0, 0, 1}});
  fx13_spawn_on_enemy(o, 0, kHeight, kWidth, kDepth);
  for (int f = 0; f < c.frames_before; ++f) frame();
  ASSERT_EQ(count(c.id), 1u) << c.name;
  o->flags |= 0x08;
  frame();
  EXPECT_EQ(count(c.id), 0u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Effects, OwnerRemoval,
                         ::testing::Values(RemovalCase{"gate", 5, 3, kGate},
                                           RemovalCase{"scan", 5, 62, kScan},
                                           RemovalCase{"em28", 0x28, 5, 0x00FF0000}));

}  // namespace
