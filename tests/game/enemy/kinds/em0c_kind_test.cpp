// em0c: the dash's length factor, speed and drive, the choice above the hover band, the blocked
// sight tests, the fall death by the height of the floor at frame 80, and reaction code 35.
#include "game/enemy/kinds/em0c.h"

#include <cmath>
#include <memory>

#include "class/c_motion.h"
#include "game/object/obj_angle_heading.h"
#include "game/stage/area_state.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

constexpr uint16_t kFallMotion = 0x84, kFallFrames = 100;

class Em0c : public KindWorld {
 protected:
  // An em0c at that height, out of its appearance, the player ahead on the floor; its hit motion
  // 0x84 100 frames long.
  EnemyObject* make(float height, float player_ahead = 1000.0f) {
    EnemyObject* e = make_enemy(kEm0cKind);
    if (e == nullptr) return nullptr;
    e->position = kEnemyAt;
    e->position.y = height;
    give_model(e, kModelJoints);
    std::vector<MotionScript> motions = every_motion(kMotionFrames);
    motions[kFallMotion].length = kFallFrames;
    scripts = std::make_unique<enemytest::FakeMotion>(motions);
    if (!scripts->install(e)) return nullptr;
    place_player(e, player_ahead);
    player->position.y = player->prev_position.y = 0.0f;
    frame();
    follow(e);
    e->target = player;
    e->target_point = &player->position;
    enemy_think_set(e, 1);
    return e;
  }
  static int32_t speed_of(GameObject* e) {
    return motion_get_speed(
        static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get()), 0);
  }
  std::unique_ptr<enemytest::FakeMotion> scripts;
};

// The 16-bit length factor of a very far target is held at 32767.
TEST_F(Em0c, ADashAtEightHundredHasLengthEightStraightAndTenTurning) {
  struct Case {
    int32_t player_angle;  // from its facing
    float distance;
    std::vector<uint16_t> motions;
    int16_t count;
    int32_t speed;
    float forward;
  };
  const Case cases[] = {{0, 800.0f, {0x27}, 8, 128, 5.0f},
                        {1000, 800.0f, {0x29, 0x2a}, 10, 102, 6.0f},
                        {-1000, 800.0f, {0x29, 0x2a}, 10, 102, 6.0f},
                        {0, 4.0e6f, {0x27}, 32767, 0, 10.0f}};
  for (const Case& c : cases) {
    EnemyObject* e = make(300.0f);
    ASSERT_NE(e, nullptr);
    Vec4 at = e->position;
    obj_offset_rotated(at, Vec4{0.0f, 0.0f, c.distance, 1.0f}, e->angles.y + c.player_angle);
    player->position = Vec4{at.x, 0.0f, at.z, 1.0f};
    enemy_state_set(e, 1, 1);
    e->busy = 1;
    for (uint32_t n = 0; n < 200 && e->step < 2; ++n) run();
    ASSERT_EQ(e->step, 2);
    EXPECT_NE(std::find(c.motions.begin(), c.motions.end(), uint16_t(e->turn_angle)),
              c.motions.end())
        << "angle " << c.player_angle << ": motion " << e->turn_angle;
    EXPECT_EQ(e->turn_count, c.count) << "angle " << c.player_angle;
    EXPECT_EQ(speed_of(e), c.speed) << "angle " << c.player_angle;
    const Vec4 before = e->position;
    run();
    const float moved = std::hypot(e->position.x - before.x, e->position.z - before.z);
    EXPECT_NEAR(moved, c.forward, 0.01f) << "angle " << c.player_angle;
    enemy_remove(e);
    frame(2);
  }
}

// Above its band (d > 200 + kind_bits) the choice is the sink or a walk for r 0-3, else a hover
// or, 1 time in 16, the dash: never an attack.
TEST_F(Em0c, AboveItsBandItNeverChoosesAnAttack) {
  EnemyObject* e = make(400.0f);
  ASSERT_NE(e, nullptr);
  e->kind_bits = 0;
  for (uint32_t r = 0; r < 16; ++r)
    for (uint32_t second = 0; second < 16; ++second) {
      enemy_state_set(e, 0);
      script_rand({r, second, 0, 0});
      em0c_choose(e);
      EXPECT_NE(e->state, 2) << r << "/" << second;
      if (r == 0) {
        EXPECT_EQ(e->state, 1);
        EXPECT_EQ(e->sub_state, 2) << "the sink";
      } else if (r < 4) {
        EXPECT_EQ(e->state, 1);
        EXPECT_EQ(e->sub_state, 0) << "a walk";
      } else if (second == 0) {
        EXPECT_EQ(e->state, 1);
        EXPECT_EQ(e->sub_state, 1) << "the dash";
      } else {
        EXPECT_EQ(e->state, 0);
        EXPECT_EQ(e->parameter, 1) << "hover";
      }
    }
}

TEST_F(Em0c, TheSixthBlockedSightTestSendsItIntoThePuffDashAndAClearTestResetsTheCount) {
  EnemyObject* e = make(150.0f, 600.0f);
  ASSERT_NE(e, nullptr);
  // A wall across the line to the player.
  wall_box(kEnemyAt.x - 300.0f, kEnemyAt.z + 200.0f, kEnemyAt.x + 300.0f, kEnemyAt.z + 250.0f);
  auto think = [&](bool tested) {
    enemy_state_set(e, 0);
    script_rand({1, tested ? 0u : 1u, 4, 4, 4, 4});
    em0c_think(e);
  };
  for (int n = 1; n <= 5; ++n) {
    think(true);
    EXPECT_EQ(em0c_blocked(e), n);
    think(false);  // untested thinks leave the count
    EXPECT_EQ(em0c_blocked(e), n);
    EXPECT_FALSE(e->state == 1 && e->sub_state == 3);
  }
  think(true);
  EXPECT_EQ(em0c_blocked(e), 0);
  EXPECT_EQ(e->state, 1);
  EXPECT_EQ(e->sub_state, 3);
  // A clear test resets it.
  think(true);
  ASSERT_EQ(em0c_blocked(e), 1);
  player->position = Vec4{kEnemyAt.x, 0.0f, kEnemyAt.z - 600.0f, 1.0f};
  think(true);
  EXPECT_EQ(em0c_blocked(e), 0);
}

// Killed in the air: at frame 80 of the hit motion a floor more than 550 below (or none) makes it
// dissolve while it falls; a nearer one lets it fall, crash and die at the crash's end.
TEST_F(Em0c, AKilledFlyerDissolvesFallingOrCrashesByTheFloorAtFrameEighty) {
  for (float height : {600.0f, 300.0f}) {
    EnemyObject* e = make(height);
    ASSERT_NE(e, nullptr);
    e->hp = -1;
    e->busy = 1;
    enemy_state_set(e, 3, 34);
    bool crashed = false, disposed_falling = false;
    uint8_t bits_at_80 = 255;
    for (uint32_t n = 0; n < 400 && listed(e) && e->routine == kRoutineMain; ++n) {
      run();
      auto* c = static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get());
      if (motion_get_track_motion(c, 0) == kFallMotion && motion_get_frame(c, 0) == 81)
        bits_at_80 = e->kind_bits;
      crashed |= motion_get_track_motion(c, 0) == 0x86;
      disposed_falling |= e->parameter == 2 && e->dispose.phase != 0;
    }
    if (height == 600.0f) {
      EXPECT_EQ(bits_at_80, 1);
      EXPECT_TRUE(disposed_falling);
      EXPECT_FALSE(crashed);
    } else {
      EXPECT_EQ(bits_at_80, 0);
      EXPECT_TRUE(crashed);
      EXPECT_FALSE(disposed_falling);
      EXPECT_FLOAT_EQ(e->position.y, 0.0f);
    }
    EXPECT_TRUE(!listed(e) || e->routine >= kRoutineEnd) << "height " << height;
    if (listed(e)) enemy_remove(e);
    frame(2);
  }
}

// Falling toward a floor it saw at frame 80, it dissolves as it falls once no floor is under it.
TEST_F(Em0c, AFlyerFallingToAFloorNoLongerUnderItDissolvesAsItFalls) {
  EnemyObject* e = make(300.0f);
  ASSERT_NE(e, nullptr);
  e->hp = -1;
  e->busy = 1;
  enemy_state_set(e, 3, 34);
  for (uint32_t n = 0; n < 200 && e->parameter != 3; ++n) run();
  ASSERT_EQ(e->parameter, 3) << "falling toward the floor";
  e->position.x = 9000.0f;  // past the floor's grid
  bool disposed_falling = false;
  for (uint32_t n = 0; n < 400 && listed(e) && e->routine == kRoutineMain; ++n) {
    run();
    disposed_falling |= e->parameter == 2 && e->dispose.phase != 0;
  }
  EXPECT_TRUE(disposed_falling);
  EXPECT_TRUE(!listed(e) || e->routine >= kRoutineEnd);
  if (listed(e)) enemy_remove(e);
  frame(2);
}

// Slot 35 of the reaction table is empty: the code runs the flinch of slot 0.
TEST_F(Em0c, ReactionCodeThirtyFiveRunsTheFlinchOfSlotZero) {
  EnemyObject* e = make(300.0f);
  ASSERT_NE(e, nullptr);
  hit_from_player(e, 0, 35);
  e->hits_taken = 0;
  e->busy = 1;
  enemy_state_set(e, 3, 35);
  run();
  EXPECT_EQ(motion_of(e), 0x80u);
  EXPECT_EQ(e->busy, 1);
}

}  // namespace
}  // namespace kindtest
