// The joint trail, the arm glow and the hand burst.
#include <cmath>

#include "em1dfx_fixture.h"

namespace em1dtest {
namespace {

constexpr uint32_t kTrailSound = 0x55001d02;

class Em1dFxLimbs : public Em1dFx {};

TEST_F(Em1dFxLimbs, JointTrailMakesAtLeastTwoAFrameAndEndsTenFramesAfterBit800) {
  EffectInstance* e = create(1);
  EXPECT_GE(made_in_frame(e, 0x400), 2u);
  ASSERT_EQ(count_sounds(kTrailSound), 1u);
  EXPECT_EQ(sounds()[0].key, key_of(e));
  EXPECT_TRUE(em1dfx::ending(e));  // from the start
  EXPECT_GE(made_in_frame(e, 0x400), 2u);
  EXPECT_GE(made_in_frame(e, 0xc00), 2u);
  std::vector<int> made;
  // Bit 0x800 was up for one frame, and that is enough: the trail lays for ten more frames with
  // 0x400 alone, then stops. Counts vary, so the list keeps just whether a frame made any.
  for (int f = 1; f <= 12; ++f) made.push_back(made_in_frame(e, 0x400) > 0);
  EXPECT_EQ(made, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(count_sounds(kTrailSound), 1u);
  EXPECT_LE(frames_until_gone(e, 0x400, 40), 40);
}

TEST_F(Em1dFxLimbs, JointTrailWithoutBit400MakesItsFirstFrameOnlyThenEnds) {
  EffectInstance* e = create(1);
  const size_t first = made_in_frame(e, 0);
  EXPECT_GE(first, 2u);
  for (const em1dfx::Particle* p : particles(e)) {
    EXPECT_EQ(p->mode, em1dfx::kModeCycle | em1dfx::kModeMove);
    EXPECT_GT(p->acc.y, 0.0f);  // the drift lifts
  }
  for (int f = 0; f < 3; ++f) EXPECT_EQ(made_in_frame(e, 0), 0u);
  EXPECT_LE(frames_until_gone(e, 0, 40), 40);
}

TEST_F(Em1dFxLimbs, ArmGlowOfOneArmNeedsItsOwnBit) {
  EffectInstance* e = create(8);
  // Five glow points on arm A, and one trail particle for a still hand.
  EXPECT_EQ(made_in_frame(e, 0x1000), 6u);
  // The five glow points are lit once, so only the hand's trail particle is left.
  EXPECT_EQ(made_in_frame(e, 0x1000), 1u);
  EXPECT_EQ(made_in_frame(e, 0x2000), 0u) << "the other arm's bit keeps nothing";
  EXPECT_TRUE(em1dfx::ending(e));
}

TEST_F(Em1dFxLimbs, ArmGlowHoldsWhileAnyKeepConditionHolds) {
  EffectInstance* e = create(8);
  frame(0x1000);
  struct Hold {
    uint8_t hit_stop, hit_stop_prev;
    uint16_t push_frames;
  };
  // Each row sets one condition alone, with arm A's bit down, and the trail still makes its
  // particle. After the last row push_frames is the one value still set, so clearing it lets the
  // glow end.
  for (const Hold h : {Hold{3, 0, 0}, Hold{0, 1, 0}, Hold{0, 0, 5}}) {
    owner->hit_stop = h.hit_stop;
    owner->hit_stop_prev = h.hit_stop_prev;
    owner->push_frames = h.push_frames;
    EXPECT_EQ(made_in_frame(e, 0), 1u);
    EXPECT_FALSE(em1dfx::ending(e));
  }
  owner->push_frames = 0;
  EXPECT_EQ(made_in_frame(e, 0), 0u);
  EXPECT_TRUE(em1dfx::ending(e));
  EXPECT_EQ(em1dfx::phase(e), 2);
  // Bringing 0x1000 back does not revive an ending glow.
  EXPECT_LE(frames_until_gone(e, 0x1000, 60), 60);
}

TEST_F(Em1dFxLimbs, ArmGlowOfBothArmsGlowsOnTenPointsAndTakesEitherBit) {
  EffectInstance* e = create(10);
  // Ten glow points and one trail particle for each of two still hands make 12.
  EXPECT_EQ(made_in_frame(e, 0x2000), 12u);
  EXPECT_EQ(em1dfx::params(e).signal_mask, 0x3000u);
  EXPECT_EQ(em1dfx::params(e).lit_mask, 3u);
  EXPECT_EQ(made_in_frame(e, 0x1000), 2u);
  // A moving hand trails more: 1 + trunc(0.2 D).
  place_joint(owner, 38, {11800 + 4 * 38 + 50, kBodyY + 6 * 38, 11800 + 2 * 38, 1});
  // Joint 38 moved 50 along x, so its hand lays 1 + 10 = 11 and the still hand 1.
  EXPECT_EQ(made_in_frame(e, 0x2000), 1u + 11u);
  EXPECT_FALSE(em1dfx::ending(e));
}

// The mean direction of the burst's particles from the centre.
Vec4 mean_direction(const std::vector<em1dfx::Particle*>& ps, const Vec4& centre) {
  // Sums unit vectors, so a far particle weighs no more than a near one, then scales the sum to
  // length 1. ps must not be empty: a zero sum would divide by zero and the callers' comparisons
  // would fail.
  Vec4 sum{0, 0, 0, 0};
  for (const em1dfx::Particle* p : ps) {
    const Vec4 d{p->pos.x - centre.x, p->pos.y - centre.y, p->pos.z - centre.z, 0};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EXPECT_GT(l, 8.0f);
    EXPECT_LT(l, 30.0f);
    sum = Vec4{sum.x + d.x / l, sum.y + d.y / l, sum.z + d.z / l, 0};
  }
  const float l = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
  return Vec4{sum.x / l, sum.y / l, sum.z / l, 0};
}

TEST_F(Em1dFxLimbs, HandBurstsGoAlongTheirAxisFromTheirCentre) {
  // Joint 19's x axis turned to point up: the sum of the two axes is (-1, 1, 0).
  Mat4* m19 = joint(owner, 19);
  m19->row[0] = Vec4{0, 1, 0, 0};
  m19->row[1] = Vec4{-1, 0, 0, 0};
  const Vec4 a = em1dfx::joint_at(owner, 37), b = em1dfx::joint_at(owner, 38);
  const Vec4 mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, 1};
  // The sum (-1, 1, 0) has length sqrt(2), so its unit axis is (-0.7071, 0.7071, 0). Joints 37 and
  // 38 stand at (11948, 10422, 11874) and (11952, 10428, 11876), which puts type 13's centre at
  // (11950, 10425, 11875).
  const float h = std::sqrt(0.5f);
  struct Case {
    uint8_t type;
    Vec4 centre, axis;
  };
  for (const Case& c :
       {Case{11, a, {-1, 0, 0, 0}}, Case{12, b, {0, 1, 0, 0}}, Case{13, mid, {-h, h, 0, 0}}}) {
    SCOPED_TRACE(int(c.type));
    EffectInstance* e = create(c.type);
    frame(0);
    EXPECT_FLOAT_EQ(e->position.x, c.centre.x);
    EXPECT_FLOAT_EQ(e->position.y, c.centre.y);
    EXPECT_NEAR(e->velocity.x, c.axis.x, 1e-5);
    EXPECT_NEAR(e->velocity.y, c.axis.y, 1e-5);
    const auto ps = particles(e);
    ASSERT_EQ(ps.size(), 64u);
    const Vec4 d = mean_direction(ps, c.centre);
    // Both are unit vectors, so a product above 0.5 puts the mean within 60 degrees of the axis.
    EXPECT_GT(d.x * c.axis.x + d.y * c.axis.y + d.z * c.axis.z, 0.5f);
  }
}

TEST_F(Em1dFxLimbs, HandBurstOfOpposedArmsGoesTheWayTheBodyFaces) {
  EffectInstance* e = create(13);  // both joints unturned: the axes cancel
  frame(0);
  // The axes (-1, 0, 0) and (1, 0, 0) sum to zero, which has no direction to normalise, so the
  // facing stands in.
  const Vec4 f = em1dfx::facing(owner);
  EXPECT_NEAR(e->velocity.x, f.x, 1e-5);
  EXPECT_NEAR(e->velocity.z, f.z, 1e-5);
  const Vec4 d = mean_direction(particles(e), e->position);
  EXPECT_GT(d.x * f.x + d.z * f.z, 0.5f);
}

TEST_F(Em1dFxLimbs, HandBurstLivesAsLongAsItsParticlesWithoutLookingAtItsOwner) {
  EffectInstance* e = create(11);
  frame(0);
  owner->flags |= 0x10;  // being removed: the burst no longer cares
  const int frames = frames_until_gone(e, 0, 40);
  EXPECT_GT(frames, 1);
  EXPECT_LE(frames, 17);
}

TEST_F(Em1dFxLimbs, TheDrawPassDrawsOneSpritePerLiveParticle) {
  // The body stood before the camera, which looks along +z from the origin.
  for (uint32_t j = 0; j < kJoints; ++j) place_joint(owner, j, {4.0f * j, 6.0f * j, 2000, 1});
  EffectInstance* e = create(11);
  frame(0);
  ASSERT_EQ(live_particles(e), 64u);
  // With alpha above 0 on each, the sprite count does not rest on how a fully clear particle is
  // drawn.
  for (const em1dfx::Particle* p : particles(e)) ASSERT_GT(alpha_of(p->colour), 0);
  draw();
  EXPECT_EQ(drawtest::records().size(), 64u);
}

}  // namespace
}  // namespace em1dtest
