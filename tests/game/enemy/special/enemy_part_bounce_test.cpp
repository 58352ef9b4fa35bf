/*
 * Checks the two helpers that move a loose body part: enemy_part_bounce, which flies a point and
 * answers with a code for what the floor did, and enemy_swing_step, which turns the part until a
 * limit. The bounce works on plain vectors and needs no enemy, while the swing keeps its count and
 * angle in the enemy. Random draws are scripted, so whether a bounce reverses is fixed for each
 * case.
 */
#include <gtest/gtest.h>

#include "enemy_harness.h"
#include "game/enemy/core/enemy_special.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::script_rand;

void nothing(GameObject*) {}
const enemytest::KindSpec kStill{0x00, nothing, nothing, nothing};

class PartBounce : public EnemyHarness {};

struct BounceCase {
  const char* name;
  Vec4 position;
  Vec4 velocity;
  uint32_t draw;
  int32_t code;
  // On contact x, y and z are scaled by 0.61, -0.43 and 0.57: 10, -5, 10 becomes 6.1, 2.15, 5.7. A
  // draw of 0 also flips the signs of x and z.
  Vec4 velocity_before_accel;  // what the floor left of the velocity
  float height_after;
};

TEST_F(PartBounce, FloorContactScalesReversesAndSettles) {
  flat_floor(0.0f);
  const Vec4 accel{0.0f, -0.49f, 0.0f, 0.0f};
  const BounceCase cases[] = {
      {"bounce", {100, 5, 100, 1}, {10, -5, 10, 0}, 1, 1, {6.1f, 2.15f, 5.7f, 0}, 15 + 2.15f},
      {"reversed", {100, 5, 100, 1}, {10, -5, 10, 0}, 0, 2, {-6.1f, 2.15f, -5.7f, 0}, 15 + 2.15f},
      {"settles", {100, 5, 100, 1}, {10, -4, 10, 0}, 1, -1, {6.1f, 1.72f, 5.7f, 0}, 15 + 1.72f},
      {"in the air", {100, 20, 100, 1}, {10, -5, 10, 0}, 0, 0, {10, -5, 10, 0}, 15},
  };
  for (const BounceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Vec4 p = c.position, v = c.velocity;
    script_rand({c.draw, 0xdeadbeef});
    EXPECT_EQ(enemy_part_bounce(&p, &v, &accel, 1), c.code);
    EXPECT_NEAR(v.x, c.velocity_before_accel.x, 1e-4);
    // The acceleration is added after the move, so it is taken off again to compare the velocity
    // that moved the part. On contact the height restarts from 15, giving 15 + 2.15 = 17.15 for
    // the first case.
    EXPECT_NEAR(v.y - accel.y, c.velocity_before_accel.y, 1e-4);
    EXPECT_NEAR(v.z, c.velocity_before_accel.z, 1e-4);
    EXPECT_NEAR(p.y, c.height_after, 1e-4);
    EXPECT_NEAR(p.x, c.position.x + c.velocity_before_accel.x, 1e-4);
  }
}

TEST_F(PartBounce, InTheAirDrawsNoRandom) {
  flat_floor(0.0f);
  const Vec4 accel{0, -1, 0, 0};
  Vec4 p{100, 20, 100, 1}, v{0, -1, 0, 0};
  // Had the call in the air used up the 0, the bounce below would draw the 1 and answer 1 instead
  // of 2.
  script_rand({0, 1});
  ASSERT_EQ(enemy_part_bounce(&p, &v, &accel, 1), 0);
  // The scripted 0 is still the next draw: a bounce now reverses.
  Vec4 q{100, 5, 100, 1}, w{10, -5, 10, 0};
  EXPECT_EQ(enemy_part_bounce(&q, &w, &accel, 1), 2);
}

TEST_F(PartBounce, NoFloorMovesNothing) {
  flat_floor(0.0f);
  const Vec4 accel{0, -0.49f, 0, 0};
  // The point lies off the floor grid. The answer is -2, and neither the move nor the acceleration
  // is applied.
  Vec4 p{-500, 5, -500, 1}, v{10, -5, 10, 0};
  EXPECT_EQ(enemy_part_bounce(&p, &v, &accel, 1), -2);
  EXPECT_EQ(p.x, -500);
  EXPECT_EQ(p.y, 5);
  EXPECT_EQ(v.x, 10);
  EXPECT_EQ(v.y, -5);
}

TEST_F(PartBounce, WithoutFloorTestItOnlyFlies) {
  const Vec4 accel{0, -0.5f, 0, 0};
  // Off the grid again, but with the last argument 0 the missing floor does not matter: y goes
  // from -50 to -55, then the speed from -5 to -5.5.
  Vec4 p{-500, -50, -500, 1}, v{1, -5, 0, 0};
  EXPECT_EQ(enemy_part_bounce(&p, &v, &accel, 0), 0);
  EXPECT_EQ(p.y, -55);
  EXPECT_EQ(v.y, -5.5f);
}

struct SwingCase {
  int16_t count, angle;
  int32_t bounce;
  int32_t answer;
  int16_t count_after, angle_after;
};

TEST_F(PartBounce, SwingStopsAtItsLimits) {
  EnemyObject* e = make_enemy(0x00, 0, &kStill);
  ASSERT_NE(e, nullptr);
  // The angle is added to the count, which is held within 1000 either way: 990 + 20 stops at 1000
  // with answer 2, and -980 - 20 lands exactly on the lower limit and already answers 1. A bounce
  // first reverses the angle and scales it by 1.4, so 20 becomes -28 before it is added.
  const SwingCase cases[] = {
      {990, 20, 0, 2, 1000, 20},     {-990, -20, 0, 1, -1000, -20}, {-989, -10, 0, 0, -999, -10},
      {-980, -20, 0, 1, -1000, -20}, {979, 20, 0, 0, 999, 20},      {0, 20, 1, 0, -28, -28},
      {100, -70, 1, 0, 198, 98},     {0, -3, 1, 0, 4, 4},  // -(-3) x 1.4 = 4.2, truncated
  };
  for (const SwingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " + " << c.angle << " bounce " << c.bounce);
    e->turn_count = c.count;
    e->turn_angle = c.angle;
    EXPECT_EQ(enemy_swing_step(e, c.bounce), c.answer);
    EXPECT_EQ(e->turn_count, c.count_after);
    EXPECT_EQ(e->turn_angle, c.angle_after);
  }
}

}  // namespace
