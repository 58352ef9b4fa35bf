/*
 * Checks the sway oscillator held in the global scene_sway against hand-worked numbers and against
 * general rules. A start seeds the factors and phases and takes the first step at once, so tests
 * read outputs right after it, and each running sway_update is one step more. A step sends each
 * factor through a logistic map, adds rate times factor to its phase, and swings the direction or
 * the radius by factor times the phase's sine. scene_sway and g_System outlive a test, so the
 * fixture resets them before and after each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "class/c_pause.h"
#include "class/c_sway.h"
#include "class/c_system.h"

namespace {

constexpr float kTol = 2e-6f;

class Sway : public testing::Test {
 protected:
  void SetUp() override {
    g_System.freeze[0] = 0;
    scene_sway = SwayOscillator{};
  }
  void TearDown() override {
    g_System.freeze[0] = 0;
    sway_clear();
  }
};

struct Outputs {
  float ax, az, bx, bz;
};

Outputs outputs() {
  return {scene_sway.output_a.x, scene_sway.output_a.z, scene_sway.output_b.x,
          scene_sway.output_b.z};
}

// Worked from the step's formulas with a calculator: base angle 1024 (a quarter turn), range 20,
// rates 0.1 and 0.02, radius 0.6 +- 0.6, magnitude 0.04, both maps from 0.1.
TEST_F(Sway, FramesFollowTheLogisticMapsAndSines) {
  // Row 1 traced: each factor goes from 0.1 to 3.96 x 0.1 x 0.9 = 0.3564. Phase 1 is then 0.03564
  // and the direction a quarter turn plus 20 degrees x 0.3564 x sin(0.03564), about 0.00443 rad.
  // Phase 2 is 0.007128, so the radius is about 0.60152. Just past the quarter turn the cosine is
  // negative, hence the negative z.
  const Outputs expected[] = {
      {0.6015183f, -0.0026665f, 0.0399996f, -0.0001773f},
      {0.6132935f, -0.0245414f, 0.0399680f, -0.0015994f},
      {0.6062060f, -0.0110780f, 0.0399933f, -0.0007309f},
      {0.6241802f, -0.0466994f, 0.0398885f, -0.0029843f},
      {0.6144860f, -0.0265750f, 0.0399626f, -0.0017283f},
  };
  sway_start_preset1(1024);  // the start is frame 1
  for (size_t n = 0; n < std::size(expected); ++n) {
    SCOPED_TRACE(n + 1);
    if (n > 0) sway_update();
    const Outputs o = outputs();
    EXPECT_NEAR(o.ax, expected[n].ax, kTol);
    EXPECT_NEAR(o.az, expected[n].az, kTol);
    EXPECT_NEAR(o.bx, expected[n].bx, kTol);
    EXPECT_NEAR(o.bz, expected[n].bz, kTol);
    EXPECT_EQ(scene_sway.output_a.y, 0.0f);
    EXPECT_EQ(scene_sway.output_a.w, 0.0f);
  }
  EXPECT_NEAR(scene_sway.factor1, 0.4326734f, 2e-6f);  // 0.1 through the map five times
}

TEST_F(Sway, PhaseWrapsOnceEitherWay) {
  struct Case {
    float rate1;
    float phase;  // after the first step
    float sin_a, cos_a;
  };
  // rate x 0.3564 overshoots 2 pi (or 0) by 0.8448147; the phase is wrapped only once.
  const Case cases[] = {{20.0f, 0.8448147f, 0.4065449f, 0.9136308f},
                        {-20.0f, -0.8448147f, -0.4065449f, 0.9136308f}};
  // With radius 1 the outputs are the direction's sine and cosine: 7.128 - 2 pi = 0.8448, and 90
  // degrees x 0.3564 x sin(0.8448) = 0.4187 rad, whose sine is 0.4065. The negative phase is not
  // moved into 0 to 2 pi.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate1);
    sway_start(SwayParams{0, 90, 0, c.rate1, 1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(scene_sway.phase1, c.phase, 2e-6f);
    EXPECT_NEAR(scene_sway.output_a.x, c.sin_a, 2e-6f);
    EXPECT_NEAR(scene_sway.output_a.z, c.cos_a, 2e-6f);
  }
}

TEST_F(Sway, SameStartGivesTheSameSequence) {
  const SwayParams p{300, 30, 0, 0.25f, 1.25f, 1.25f, 0.03f, 0.05f};
  std::vector<float> first;
  sway_start(p);
  for (int i = 0; i < 500; ++i, sway_update()) first.push_back(scene_sway.output_a.x);
  sway_clear();
  sway_start(p);
  for (int i = 0; i < 500; ++i, sway_update()) EXPECT_EQ(scene_sway.output_a.x, first[i]) << i;
  // Reseeding mid-way starts the same sequence again (the start's step comes after it).
  sway_reseed();
  sway_update();
  EXPECT_EQ(scene_sway.output_a.x, first[0]);
}

TEST_F(Sway, DirectionStaysWithinRangeTimesFactor) {
  sway_start_preset2(3000);
  const float base = 3000.0f * 3.1415927f / 2048.0f;
  for (int i = 0; i < 5000; ++i) {
    sway_update();
    const float swing = std::fabs(scene_sway.direction - base);
    // The sine is at most 1, so factor1 bounds the swing; 1e-5 allows for float rounding.
    EXPECT_LE(swing, 30.0f * 6.2831855f / 360.0f * scene_sway.factor1 + 1e-5f) << i;
    ASSERT_LT(scene_sway.factor1, 1.0f);
    ASSERT_GT(scene_sway.factor1, 0.0f);
  }
}

TEST_F(Sway, PausedInactiveAndClearedHoldTheirOutputs) {
  sway_start_preset1(0);
  sway_update();
  const Outputs held = outputs();
  const float factor = scene_sway.factor1;
  // A pause must stop the factor too, or the motion would jump when it resumes.
  pause_source_set(kPauseE, kSwayWorldPause);
  for (int i = 0; i < 10; ++i) sway_update();
  EXPECT_EQ(outputs().ax, held.ax);
  EXPECT_EQ(outputs().bz, held.bz);
  EXPECT_EQ(scene_sway.factor1, factor);
  pause_source_clear(kPauseE, kSwayWorldPause);
  sway_update();
  EXPECT_NE(outputs().ax, held.ax);

  sway_clear();
  EXPECT_EQ(scene_sway.active, 0);
  EXPECT_EQ(scene_sway.output_a, Vec4{});
  EXPECT_EQ(scene_sway.output_b, Vec4{});
  sway_update();
  EXPECT_EQ(scene_sway.output_a, Vec4{});
}

TEST_F(Sway, BlendTakesEndsExactlyAndTruncatesAngles) {
  const SwayParams a{100, 10, 0, 0.1f, 1.0f, 2.0f, 0.3f, 0.4f};
  const SwayParams b{201, 21, 0, 0.7f, 3.0f, 4.0f, 0.5f, 0.6f};
  sway_start(a);
  const float factor = scene_sway.factor1, phase = scene_sway.phase1;
  // Weight 1 gives b and weight 0 gives a, compared exactly; only the midpoint allows rounding.
  sway_blend_params(a, b, 1.0f);
  EXPECT_EQ(scene_sway.base_angle, 201);
  EXPECT_EQ(scene_sway.rate1, 0.7f);
  sway_blend_params(a, b, 0.0f);
  EXPECT_EQ(scene_sway.base_angle, 100);
  EXPECT_EQ(scene_sway.magnitude, 0.4f);
  sway_blend_params(a, b, 0.5f);
  EXPECT_EQ(scene_sway.base_angle, 150);  // 150.5 truncated
  EXPECT_EQ(scene_sway.angle_range, 15);  // 15.5 truncated
  EXPECT_FLOAT_EQ(scene_sway.base_radius, 2.0f);
  EXPECT_FLOAT_EQ(scene_sway.rate2, 0.4f);
  // Only the parameters change.
  EXPECT_EQ(scene_sway.factor1, factor);
  EXPECT_EQ(scene_sway.phase1, phase);
  EXPECT_EQ(scene_sway.active, 1);
}

}  // namespace
