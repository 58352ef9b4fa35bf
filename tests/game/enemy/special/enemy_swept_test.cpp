#include <gtest/gtest.h>

#include "enemy_harness.h"
#include "game/effect/fx_vortex_services.h"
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
  player->position = Vec4{0, 0, 0, 1};
  enemy_state_set(e, 3, 12);
  g_seams.dispose_done = 0;  // the dissolve takes longer than the motion
  fx_vortex_log_clear();
  int32_t frames = 0;
  for (; frames < 100 && g_done == 0; ++frames) {
    frame();
    EXPECT_EQ(e->no_hit_frames, 2);
  }
  EXPECT_EQ(g_done, 1);
  EXPECT_EQ(e->routine, kRoutineEnd);
  EXPECT_EQ(g_seams.deaths.size(), 1u) << "one death, when the motion passed its last frame";
  EXPECT_NEAR(e->angles.y, 3072, 2) << "it faces the player at -x";

  const FxVortexLog& log = fx_vortex_log();
  ASSERT_GE(log.count, 3u);
  ASSERT_LE(log.count, kFxVortexLog);
  EXPECT_EQ(log.calls[0].next, 0u) << "the first call takes its place around the vortex";
  uint32_t alive = 0, dead = 0;
  for (uint32_t i = 0; i < log.count; ++i) {
    const FxVortexCall& c = log.calls[i];
    EXPECT_EQ(c.enemy, static_cast<GameObject*>(e));
    EXPECT_EQ(c.next, i == 0 ? 0u : 1u);
    if (c.rise == 2.5f && c.factor == 0.5f) {
      EXPECT_EQ(dead, 0u) << "no alive orbit after death";
      ++alive;
    } else {
      EXPECT_EQ(c.rise, 6.0f);
      EXPECT_EQ(c.factor, 0.6f);
      ++dead;
    }
  }
  EXPECT_GE(alive, 5u);
  EXPECT_GE(dead, 10u);
  EXPECT_EQ(e->hit_state & 0xau, 0xau);
  EXPECT_EQ(e->coll_flags & 3u, 3u);
}

}  // namespace
