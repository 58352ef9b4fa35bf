/*
 * Runs enemy_act_thrown through forward and back throws and checks the slide, the landing and what
 * follows for a live or a killed enemy. The fixture places the enemy near a player at the origin
 * and delivers the hit, after which the kind's main function runs the act each frame until it
 * answers nonzero. The scripted down key marks the landing, which the tests recognise by the
 * recorded shake.
 */
#include <gtest/gtest.h>

#include "enemy_harness.h"
#include "game/enemy/core/enemy_special.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::FakeMotion;
using enemytest::g_seams;

constexpr uint16_t kThrownMotion = 0x01, kGetUpMotion = 0x02;
constexpr uint32_t kDownKey = 0x80000;
const ActThrown kRecord{kThrownMotion, kGetUpMotion};

// The kind's reaction sub-state runs the throw until it is done; what it answered last.
int32_t g_done = 0;
void nothing(GameObject*) {}
void thrown_main(GameObject* o) {
  if (o->state == 3 && g_done == 0) g_done = enemy_act_thrown(o, &kRecord);
}
const enemytest::KindSpec kThrownKind{0x00, nothing, thrown_main, nothing};

// The thrown motion: 40 frames, landing on frame 30; the get-up: 10 frames.
std::vector<enemytest::MotionScript> motions() {
  std::vector<uint32_t> keys(40, 0);
  keys[30] = kDownKey;
  return {{0x0000, 10, {}, {}}, {kThrownMotion, 40, keys, {}}, {kGetUpMotion, 10, {}, {}}};
}

class Thrown : public EnemyHarness {
 protected:
  // The attack number picks the throw, 99 forward and 101 back, and a negative hp makes it a throw
  // that kills. The motion must be installed before the state is set, so that the act finds its
  // scripted motions when it starts.
  EnemyObject* thrown(FakeMotion& motion, uint8_t attack, int32_t hp) {
    g_done = 0;
    EnemyObject* e = make_enemy(0x00, 0, &kThrownKind);
    if (e == nullptr) return nullptr;
    frame();
    EXPECT_TRUE(motion.install(e));
    e->coll_flags |= 1u;  // no floor probe: the slide alone moves it
    enemy_state_set(e, 3, 12);
    e->position = Vec4{40, 0, 30, 1};
    e->hp = hp;
    player->position = Vec4{0, 0, 0, 1};
    player->angles.y = 0;
    hit(e, {player, 10, 0, attack, 0x40000});
    return e;
  }
};

TEST_F(Thrown, ForwardThrowSlidesFifteenFramesOntoItsLandingPoint) {
  FakeMotion motion(motions());
  EnemyObject* e = thrown(motion, 99, 50);
  ASSERT_NE(e, nullptr);
  int32_t sliding = 0;
  frame();  // the throw starts
  for (int32_t n = 0; n < 200 && g_done == 0; ++n) {
    const Vec4 before = e->position;
    frame();
    // Height is left out on purpose: x and z alone show the slide, so a change in y would not add
    // to the count of 15.
    if (before.x != e->position.x || before.z != e->position.z) ++sliding;
  }
  EXPECT_EQ(sliding, 15);
  EXPECT_FLOAT_EQ(e->position.z, 253.39713f);
  EXPECT_NEAR(e->position.x, 0.0f, 1e-4);
  EXPECT_EQ(e->busy, 0) << "the live enemy got up";
  EXPECT_EQ(e->body_flags & 0x240u, 0u);
}

TEST_F(Thrown, ALiveEnemyTakesNoPartInPushingUntilItLands) {
  FakeMotion motion(motions());
  EnemyObject* e = thrown(motion, 99, 50);
  ASSERT_NE(e, nullptr);
  frame();
  EXPECT_EQ(e->body_flags & 0x240u, 0x240u);
  EXPECT_EQ(e->hit_state, 0x28u);
  EXPECT_EQ(e->busy, 1);
  EXPECT_EQ(e->no_hit_frames, 2);
  // The flags are checked before the frame runs, because the frame that lands clears them. The
  // loop then ends on the first recorded shake, so the checks after it see the enemy as it is at
  // the landing.
  for (int32_t n = 0; n < 200 && g_seams.shakes.empty() && g_done == 0; ++n) {
    EXPECT_EQ(e->body_flags & 0x240u, 0x240u);
    frame();
  }
  ASSERT_EQ(g_seams.shakes.size(), 1u);
  EXPECT_EQ(g_seams.shakes[0].y, 1024);
  EXPECT_EQ(g_seams.shakes[0].frames, 18);
  EXPECT_EQ(e->body_flags & 0x240u, 0u);
  ASSERT_EQ(g_seams.rumbles.size(), 1u);
  EXPECT_EQ(g_seams.rumbles[0].strength, 1u);
  EXPECT_EQ(g_seams.voices.size(), 1u);
}

TEST_F(Thrown, BackThrowStartsBehindAndSlidesToThePlayer) {
  FakeMotion motion(motions());
  EnemyObject* e = thrown(motion, 101, 50);
  ASSERT_NE(e, nullptr);
  frame();
  // The throw first shifts the enemy back along z, from 30 to -223.4, and the slide then carries
  // it forward to the player at 0.
  EXPECT_FLOAT_EQ(e->position.z, 30.0f - 253.4f);
  for (int32_t n = 0; n < 40; ++n) frame();
  EXPECT_NEAR(e->position.x, 0.0f, 1e-3);
  EXPECT_NEAR(e->position.z, 0.0f, 1e-3);
}

TEST_F(Thrown, AThrowThatKillsNeverGetsUp) {
  FakeMotion motion(motions());
  EnemyObject* e = thrown(motion, 99, -5);
  ASSERT_NE(e, nullptr);
  int32_t n = 0;
  for (; n < 400 && g_done == 0; ++n) {
    frame();
    // Checked after every frame, since a get-up that began and was later replaced would not show
    // in the final state.
    EXPECT_NE(e->target_level, 1) << "a body took the get-up";
  }
  EXPECT_EQ(g_done, 1);
  EXPECT_EQ(e->routine, kRoutineEnd);
  // A live enemy drops these two bits on landing; here they must still be set after the act has
  // ended.
  EXPECT_EQ(e->body_flags & 0x240u, 0x240u) << "a body keeps out of the pushing";
}

}  // namespace
