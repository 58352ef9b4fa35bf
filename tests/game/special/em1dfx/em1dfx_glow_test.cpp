// The body glow, the floor trail and the ground effect.
#include <cmath>

#include "em1dfx_fixture.h"

namespace em1dtest {
namespace {

constexpr uint32_t kGlowSound = 0x4f001d02, kBurstLoop = 0x50001d02, kGroundLoop = 0x51001d02;

class Em1dFxGlow : public Em1dFx {};

TEST_F(Em1dFxGlow, BodyGlowWithoutBit80RisesSparklesAndEndsAfterItsCountdown) {
  EffectInstance* e = create(6);
  int last_made = 0, phase3_at = 0;
  for (int f = 1; f <= 46; ++f) {
    if (made_in_frame(e, 0) > 0) last_made = f;
    if (phase3_at == 0 && em1dfx::phase(e) == 3) phase3_at = f;
  }
  EXPECT_EQ(last_made, 46);
  EXPECT_EQ(phase3_at, 46);
  EXPECT_TRUE(em1dfx::ending(e));
  for (int f = 47; f <= 52; ++f) EXPECT_EQ(made_in_frame(e, 0), 0u) << f;
  EXPECT_LE(frames_until_gone(e, 0, 60), 60);
  EXPECT_EQ(count_sounds(kGlowSound), 1u);
  EXPECT_EQ(count_sounds(kBurstLoop), 0u);
  EXPECT_TRUE(stops().empty());
  EXPECT_TRUE(of_kind(17).empty());
}

TEST_F(Em1dFxGlow, RisingGlowLightsEachPointOnceAsTheHeightPassesIt) {
  EffectInstance* e = create(6);
  std::vector<int> lit;
  for (int f = 0; f < 10; ++f) {
    frame(0x80);
    lit.push_back(em1dfx::params(e).lit);
  }
  // Joint j stands 6j above the feet, the glow climbs 30 a frame from them: 5 more points a
  // frame, all 39 by the ninth.
  EXPECT_EQ(lit[0], 1);
  EXPECT_EQ(lit[1], 6);
  EXPECT_EQ(lit[7], 36);
  EXPECT_EQ(lit[8], 39);
  EXPECT_EQ(lit[9], 39);
  EXPECT_EQ(em1dfx::params(e).lit_mask, (uint64_t(1) << 39) - 1);
  EXPECT_EQ(em1dfx::phase(e), 2);
  // The glow particles follow their points.
  const auto ps = particles(e);
  int followers = 0;
  for (const em1dfx::Particle* p : ps) followers += (p->mode & 7) == em1dfx::kModeFollowPoint;
  EXPECT_EQ(followers, 39);
}

TEST_F(Em1dFxGlow, BurstFramesMakeTheTrailOnceThirtyTwoParticlesAndTheLoopingSound) {
  EffectInstance* e = create(6);
  frame(0x80);
  EXPECT_EQ(count_sounds(kGlowSound), 1u);
  const size_t before = live_particles(e);
  frame(0x180);
  EXPECT_EQ(of_kind(17).size(), 1u);
  EXPECT_EQ(of_kind(17)[0]->owner.get(), owner);
  // 32 burst particles, 3 or 4 sparkles and 5 points of the glow.
  const size_t made = live_particles(e) - before;
  EXPECT_GE(made, 32u + 3 + 5);
  EXPECT_LE(made, 32u + 4 + 5);
  EXPECT_EQ(count_sounds(kBurstLoop), 1u);
  frame(0x180, 3);
  frame(0x80, 2);
  EXPECT_EQ(of_kind(17).size(), 1u);
  ASSERT_EQ(count_sounds(kBurstLoop), 6u);
  EXPECT_EQ(sounds().back().flags, 4u);
  EXPECT_EQ(sounds().back().key, key_of(e));
  // Once ending the loop is stopped, once.
  frame(0, 46);
  ASSERT_TRUE(em1dfx::ending(e));
  ASSERT_EQ(stops().size(), 1u);
  EXPECT_EQ(stops()[0].id, kBurstLoop);
  EXPECT_EQ(stops()[0].key, key_of(e));
  frame(0, 3);
  EXPECT_EQ(stops().size(), 1u);
}

TEST_F(Em1dFxGlow, BurstLeavesAheadOfJoint10AlongTheFacing) {
  EffectInstance* e = create(6);
  owner->angles.y = 1024;
  const Vec4 facing = em1dfx::facing(owner);
  ASSERT_NEAR(std::fabs(facing.x), 1.0f, 1e-4);  // a quarter turn faces along x
  frame(0x80, 9);  // every point lit: the next frame makes only the burst and sparkles
  const size_t before = live_particles(e);
  for (em1dfx::Particle* p : particles(e)) p->frames_left = 200;
  frame(0x180);
  const auto ps = particles(e);
  ASSERT_GE(ps.size() - before, 32u);
  const Vec4 j10 = em1dfx::joint_at(owner, 10);
  int ahead = 0, burst = 0;
  for (size_t i = before; i < ps.size(); ++i) {
    const em1dfx::Particle* p = ps[i];
    if (p->scale < 224 + 24) continue;  // the burst's are the large ones, grown once
    ++burst;
    const float along = p->vel.x * facing.x + p->vel.z * facing.z;
    const float from = (p->pos.x - j10.x) * facing.x + (p->pos.z - j10.z) * facing.z;
    ahead += along > 0 && from > 80;
  }
  EXPECT_EQ(burst, 32);
  EXPECT_EQ(ahead, 32);
}

// A loop plays until it is stopped, so an instance ended by its owner's removal stops it.
TEST_F(Em1dFxGlow, OwnerRemovedDuringALoopStopsIt) {
  struct Case {
    uint8_t type, kind;
    uint32_t signals, loop;
  };
  for (const Case& c : {Case{6, 16, 0x180, kBurstLoop}, Case{5, 12, 0x10, kGroundLoop}}) {
    SCOPED_TRACE(int(c.kind));
    owner = body();
    stops().clear();
    em1dfx_create(owner, c.type);
    EffectInstance* e = of_kind(c.kind).at(0);
    frame(c.signals, 2);
    ASSERT_TRUE(stops().empty());
    owner->flags |= 0x10;
    frame(c.signals);
    EXPECT_FALSE(alive(e));
    ASSERT_EQ(stops().size(), 1u);
    EXPECT_EQ(stops()[0].id, c.loop);
    EXPECT_EQ(stops()[0].key, key_of(e));
  }
}

// Sparkles of the body glow and the trails of the arm glow on arm B, which keep no position of
// their own: each drifts out from the body's root through where it starts, level.
TEST_F(Em1dFxGlow, SparklesWithoutAPositionDriftOutFromTheBody) {
  for (uint8_t type : {6, 9}) {
    SCOPED_TRACE(int(type));
    EffectInstance* e = create(type);
    frame(type == 6 ? 0x80 : 0x2000, 3);
    const Vec4 root = em1dfx::joint_at(owner, 0);
    int drifting = 0;
    for (const em1dfx::Particle* p : particles(e)) {
      if (p->mode != (em1dfx::kModeGrow | em1dfx::kModeMove)) continue;
      ++drifting;
      const float out = p->acc.x * (p->pos.x - root.x) + p->acc.z * (p->pos.z - root.z);
      EXPECT_GT(out, 0.0f);
      EXPECT_GT(p->acc.y, 0.0f);
    }
    EXPECT_GE(drifting, 3);
  }
}

class Em1dFxTrail : public Em1dFx {
 protected:
  // The floor trail made by a body glow's first burst frame, then its own frames.
  EffectInstance* trail() {
    create(6);
    frame(0x180);
    return of_kind(17).at(0);
  }
};

TEST_F(Em1dFxTrail, LaysOneParticlePerLowJointAFrameAfterItsDelay) {
  EffectInstance* t = trail();
  frame(0x80, 3);
  EXPECT_EQ(live_particles(t), 0u);
  EXPECT_EQ(em1dfx::phase(t), 1);
  // A standing body: joints 4 and 8 at 24 and 48 above the feet, below 10262.38.
  for (int f = 0; f < 5; ++f) EXPECT_EQ(made_in_frame(t, 0x80), 2u) << f;
  for (const em1dfx::Particle* p : particles(t)) EXPECT_EQ(p->mode, em1dfx::kModeCycle);
}

TEST_F(Em1dFxTrail, LaysNothingForAJointAtOrAboveTheTrailHeight) {
  EffectInstance* t = trail();
  place_joint(owner, 4, {11816, em1dfx::kTrailBelow, 11808, 1});
  place_joint(owner, 8, {11832, em1dfx::kTrailBelow + 40, 11816, 1});
  frame(0x80, 3);
  ASSERT_TRUE(alive(t));
  // Its first trail frame lays nothing, and ending from then on, the empty pool ends it.
  frame(0x80);
  EXPECT_FALSE(alive(t));
}

TEST_F(Em1dFxTrail, StopsLayingFiftyFramesAfterBit80Goes) {
  EffectInstance* t = trail();
  frame(0x80, 4);
  int last_made = 0;
  for (int f = 0; f <= 55 && alive(t); ++f)
    if (made_in_frame(t, 0) > 0) last_made = f;
  EXPECT_EQ(last_made, 50);
  EXPECT_EQ(em1dfx::phase(t), 3);
}

class Em1dFxGround : public Em1dFx {
 protected:
  EffectInstance* ground() {
    create(5);
    return of_kind(12).at(0);
  }
};

TEST_F(Em1dFxGround, DustMakesAtLeastTwoParticlesAFrameOnTheFloorForAStillBody) {
  EffectInstance* e = ground();
  frame(0x30, 9);  // the glow has risen
  for (int f = 0; f < 4; ++f) {
    const size_t before = live_particles(e);
    ASSERT_GE(made_in_frame(e, 0x30), 2u) << f;
    const auto ps = particles(e);
    for (size_t i = before; i < ps.size(); ++i) {
      EXPECT_EQ(ps[i]->mode, em1dfx::kModeGrow);
      EXPECT_GE(ps[i]->pos.y, em1dfx::kFloor);
      EXPECT_LE(ps[i]->pos.y, em1dfx::kFloor + 10);
    }
  }
}

TEST_F(Em1dFxGround, WithoutBit10InItsFirstFrameItEndsOnceItsGlowHasFaded) {
  EffectInstance* e = ground();
  frame(0);
  EXPECT_TRUE(em1dfx::ending(e));
  EXPECT_EQ(em1dfx::phase(e), 3);
  const size_t glow = live_particles(e);
  EXPECT_GE(glow, 1u);
  EXPECT_GT(frames_until_gone(e, 0, 40), 1);
  EXPECT_FALSE(alive(e));
  ASSERT_EQ(count_sounds(kGroundLoop), 1u);
  ASSERT_EQ(stops().size(), 1u);
  EXPECT_EQ(stops()[0].id, kGroundLoop);
}

TEST_F(Em1dFxGround, RingThrowsSixtyFourParticlesOverTheFloorInEveryDirection) {
  EffectInstance* e = ground();
  frame(0x10, 9);
  const size_t before = live_particles(e);
  const size_t made = made_in_frame(e, 0x50);
  EXPECT_GE(made, 64u + 3);
  EXPECT_LE(made, 64u + 4);
  const auto ps = particles(e);
  int quadrant[4] = {};
  for (size_t i = before; i < ps.size(); ++i) {
    // The 3 or 4 sparkles among them cannot fill a quadrant alone.
    const em1dfx::Particle* p = ps[i];
    const float dx = p->pos.x - owner->position.x, dz = p->pos.z - owner->position.z;
    ++quadrant[(dx > 0 ? 1 : 0) + (dz > 0 ? 2 : 0)];
  }
  for (int k = 0; k < 4; ++k) EXPECT_GE(quadrant[k], 8) << k;
  EXPECT_EQ(count_sounds(kGroundLoop), 10u);
  EXPECT_EQ(sounds().back().flags, 4u);
}

}  // namespace
}  // namespace em1dtest
