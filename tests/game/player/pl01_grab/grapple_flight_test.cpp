// The computations the grapple point types share: the launch plan, the ballistic step, the catch
// test and the rope held taut.
#include <cmath>

#include "grab_world.h"

namespace {

using grabtest::GrabWorld;
using grabtest::PointSpec;

// Calls the shared flight helpers one at a time, outside state 18, so that each result can be
// worked out by hand. A test sets the gravity and positions, locks a point at (0, 300, 0) where a
// rope is involved, makes the call and reads back velocity, position or rope length. The helpers
// pass data on through the player's velocity and the gravity and rope length in s, so these must
// be written before the call that uses them.
class GrappleFlight : public GrabWorld {};

TEST_F(GrappleFlight, TheLaunchPlanReachesTheApexAndComesDownToTheLandingHeight) {
  struct Case {
    float g, up, down;  // gravity, H - y, H - yL
    float vy, time;
    int descent;
  } cases[] = {{-0.6f, 300.0f, 300.0f, 18.9737f, 63.2456f, 31},
               {-1.0f, 200.0f, 450.0f, 20.0f, 50.0f, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g);
    s->gravity = c.g;
    player->position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    // The start is at y 0, so the second case lands at 200 - 450 = -250, below the player.
    const Vec4 land{100.0f, c.up - c.down, -50.0f, 1.0f};
    const Pl01Plan plan = pl01_launch_plan(player, c.up, land.y, land);
    const Vec4& v = pl01_velocity(player);
    EXPECT_NEAR(v.y, c.vy, 1e-3);
    // Climb time plus fall time: in the second case sqrt(2 * 200) = 20 frames up and sqrt(2 * 450)
    // = 30 down make 50, and descent is the fall alone.
    EXPECT_NEAR(plan.time, c.time, 1e-3);
    EXPECT_EQ(int(plan.descent), c.descent);
    EXPECT_NEAR(v.x, 100.0f / c.time, 1e-4);
    EXPECT_NEAR(v.z, -50.0f / c.time, 1e-4);
    EXPECT_EQ(v.w, 0.0f);
  }
}

TEST_F(GrappleFlight, APlanWithNoHeightToClimbOrFallStaysFinite) {
  s->gravity = -0.6f;
  player->position = Vec4{0.0f, 50.0f, 0.0f, 1.0f};
  // Start, apex and landing all lie at y 50, so climb and fall take no time; without a floor the
  // sideways speed would be 30 / 0.
  const Pl01Plan plan = pl01_launch_plan(player, 50.0f, 50.0f, Vec4{30.0f, 50.0f, 0.0f, 1.0f});
  const Vec4& v = pl01_velocity(player);
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
  EXPECT_GE(plan.time, 1.0f);
  EXPECT_FLOAT_EQ(v.x, 30.0f) << "the whole way in the one frame the plan is floored at";
}

TEST_F(GrappleFlight, TheFlightAddsTheAccelerationToTheSpeedAndHalfAgainToTheHeight) {
  s->gravity = -1.0f;
  player->position = Vec4{0.0f, 10.0f, 0.0f, 1.0f};
  pl01_velocity(player) = Vec4{2.0f, 5.0f, 3.0f, 0.0f};
  pl01_flight_step(player);
  EXPECT_FLOAT_EQ(pl01_velocity(player).y, 4.0f);
  // The speed changes first, 5 - 1 = 4, and the height moves by that new speed plus half the
  // acceleration, giving 13.5.
  EXPECT_FLOAT_EQ(player->position.y, 10.0f + 4.0f - 0.5f);
  EXPECT_FLOAT_EQ(player->position.x, 2.0f);
  EXPECT_FLOAT_EQ(player->position.z, 3.0f);
}

TEST_F(GrappleFlight, TheCatchWaitsForTheFallBelowTheHeightAndTheRideAnswersThree) {
  ASSERT_NE(point(PointSpec{}), nullptr);
  struct Case {
    float y, vy;
    bool ride;
    // 2 is falling below the height, 3 a ride falling while still above it, 1 neither yet.
    int answer;
  } cases[] = {{50.0f, 2.0f, false, 1},  {50.0f, -2.0f, false, 2}, {150.0f, -2.0f, false, 1},
               {150.0f, -2.0f, true, 3}, {150.0f, 2.0f, true, 1},  {50.0f, -2.0f, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    player->position.y = c.y;
    pl01_velocity(player).y = c.vy;
    EXPECT_EQ(pl01_rope_catch(player, 100.0f, c.ride), c.answer);
  }
  // Depends on the last case leaving the player at y 50: 300 - 50 = 250.
  EXPECT_FLOAT_EQ(s->rope_len, 250.0f) << "the rope is as long as the player hangs below";
  pl_lockon_clear(player);
  EXPECT_EQ(pl01_rope_catch(player, 100.0f, false), 0);
}

TEST_F(GrappleFlight, TheRopeMovesThePlayerOnlyWhenTaut) {
  ASSERT_NE(point(PointSpec{}), nullptr);
  s->rope_len = 200.0f;
  player->prev_position = Vec4{0.0f, 150.0f, 0.0f, 1.0f};
  player->position = Vec4{0.0f, 140.0f, 0.0f, 1.0f};  // 160 below: slack
  ASSERT_EQ(pl01_rope_hold(player), 1);
  EXPECT_FLOAT_EQ(player->position.y, 140.0f);
  EXPECT_FLOAT_EQ(pl01_velocity(player).y, -10.0f);
  player->position = Vec4{0.0f, 60.0f, 0.0f, 1.0f};  // 240 below: pulled up to 200
  ASSERT_EQ(pl01_rope_hold(player), 1);
  EXPECT_FLOAT_EQ(player->position.y, 100.0f);
  // Measured from prev_position to the corrected place, 100 - 150, not to the 60 the player had
  // fallen to.
  EXPECT_FLOAT_EQ(pl01_velocity(player).y, -50.0f);
}

// Whatever the rope leaves of the frame's move, slack or pulled back, becomes the speed the
// flight goes on with, sideways as much as up and down.
TEST_F(GrappleFlight, TheRopeGivesTheFlightTheSpeedOfTheWholeMoveOnEveryAxis) {
  ASSERT_NE(point(PointSpec{}), nullptr);  // at (0, 300, 0)
  struct Case {
    const char* what;
    // The slack move ends about 160.5 from the point and the taut one about 312.4, so only the
    // second is pulled in to 200.
    Vec4 from, to;
  } cases[] = {
      {"slack", {0.0f, 150.0f, 0.0f, 1.0f}, {12.0f, 140.0f, -5.0f, 1.0f}},
      {"taut", {30.0f, 120.0f, 40.0f, 1.0f}, {120.0f, 60.0f, 160.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->rope_len = 200.0f;
    player->prev_position = c.from;
    player->position = c.to;
    ASSERT_EQ(pl01_rope_hold(player), 1);
    const Vec4& p = player->position;
    EXPECT_LE(std::sqrt(p.x * p.x + (p.y - 300.0f) * (p.y - 300.0f) + p.z * p.z), 200.001f);
    const Vec4& v = pl01_velocity(player);
    // The expected speed is taken from the position after the call, so the test does not fix the
    // way the pull is shared between the axes.
    EXPECT_FLOAT_EQ(v.x, p.x - c.from.x);
    EXPECT_FLOAT_EQ(v.y, p.y - c.from.y);
    EXPECT_FLOAT_EQ(v.z, p.z - c.from.z);
  }
}

}  // namespace
