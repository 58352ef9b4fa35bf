/*
 * Follows an enemy caught in a pull point through enemy_act_swept, from the first measurement of
 * its place to the end of the swept motion. The kind's main function runs the act each frame until
 * it answers nonzero, and the test compares turn and height between frames to tell the alive orbit
 * from the dead one. The pull point is shared state outside the enemy, so the test sets it up and
 * clears it again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "enemy_harness.h"
#include "game/effect2/fx18.h"
#include "game/enemy/core/enemy_special.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::FakeMotion;
using enemytest::g_seams;

constexpr uint8_t kSweptMotion = 0x01;
// Alive until motion frame 5 of 20.
const ActSwept kRecord{kSweptMotion, 0, 0, 5};

int32_t g_done = 0;
void nothing(GameObject*) {}
void swept_main(GameObject* o) {
  if (o->state == 3 && g_done == 0) g_done = enemy_act_swept(o, &kRecord);
}
const enemytest::KindSpec kSweptKind{0x00, nothing, swept_main, nothing};

class Swept : public EnemyHarness {};

TEST_F(Swept, TheOrbitTakesTheRowsAlivePairThenItsDeadPairAndEndsWithTheMotion) {
  FakeMotion motion({{0x0000, 10, {}, {}}, {kSweptMotion, 20, {}, {}}});
  EnemyObject* e = make_enemy(0x00, 0, &kSweptKind);
  ASSERT_NE(e, nullptr);
  frame();
  ASSERT_TRUE(motion.install(e));
  e->class_row2 = 2;
  e->position = Vec4{300, 0, 0, 1};
  // Far off along -x: from anywhere on the orbit the enemy faces it at 3072.
  player->position = Vec4{-1000000, 0, 0, 1};
  Fx18PullPoint& pull = fx18_pull_points()[0];
  pull.centre = Vec4{0, 0, 0, 1};
  pull.rate = 100;
  enemy_state_set(e, 3, 12);
  g_seams.dispose_done = 0;  // the dissolve takes longer than the motion
  // This frame stands outside the loop because its turn and height are the baseline for the first
  // difference taken there.
  frame();
  // The first call measures its place: its bearing from the centre (+x), 300 out where the
  // funnel's foot is 96.
  EXPECT_FLOAT_EQ(e->vortex.radius_offset, 204.0f);
  int32_t turn = e->vortex.turn;
  // The yaw sits in the upper half of the packed angles, and the mask keeps it within one turn of
  // 4096.
  const int32_t bearing = int32_t(calc_vec_to_angles(Vec4{300, 0, 0, 0}) >> 16) & 0xfff;
  EXPECT_EQ(turn, bearing + 50) << "and turns by the rate x the alive factor 0.5";
  float y = e->position.y;
  uint32_t alive = 0, dead = 0;
  int32_t frames = 0;
  for (; frames < 100 && g_done == 0; ++frames) {
    frame();
    EXPECT_EQ(e->no_hit_frames, 2);
    const int32_t step = e->vortex.turn - turn;
    const float rise = e->position.y - y;
    turn = e->vortex.turn;
    y = e->position.y;
    // The frame that finishes the act is left out, as it need not make a full orbit step.
    if (g_done != 0) break;
    // The turn per frame tells the phases apart: 100 x 0.5 = 50 while alive, 100 x 0.6 = 60 once
    // dead. Requiring dead to be 0 here proves the change happens once and never goes back.
    if (step == 50) {
      EXPECT_FLOAT_EQ(rise, 2.5f);
      EXPECT_EQ(dead, 0u) << "no alive orbit after death";
      ++alive;
    } else {
      EXPECT_EQ(step, 60) << "the dead factor 0.6";
      EXPECT_FLOAT_EQ(rise, 6.0f);
      ++dead;
    }
    const float r = std::sqrt(e->position.x * e->position.x + e->position.z * e->position.z);
    EXPECT_GT(r, 300.0f - 1e-2f) << "it rises up the funnel, which widens";
  }
  EXPECT_EQ(g_done, 1);
  EXPECT_EQ(e->routine, kRoutineEnd);
  EXPECT_EQ(g_seams.deaths.size(), 1u) << "one death, when the motion passed its last frame";
  EXPECT_NEAR(e->angles.y, 3072, 2) << "it faces the player at -x";
  // Lower bounds leave room for the frames at the changeover and at the end: death comes at motion
  // frame 5 of 20.
  EXPECT_GE(alive, 4u);
  EXPECT_GE(dead, 10u);
  EXPECT_EQ(e->hit_state & 0xau, 0xau);
  EXPECT_EQ(e->coll_flags & 3u, 3u);
  // The reference points at the shared table, so a pull left here would still be set for later
  // users of it.
  pull = Fx18PullPoint{};
}

}  // namespace
