/*
 * Runs enemy_act_blown on one enemy, once over open floor and once toward a wall box, and checks
 * where the push ends and which get-up follows. The kind's main function steps the push first and
 * then the act, and stops calling the act once g_done is nonzero. The test drives frames until
 * then and reads the end state from the enemy itself.
 */
#include <gtest/gtest.h>

#include "enemy_harness.h"
#include "game/enemy/core/enemy_special.h"
#include "game/object/object_shared.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::FakeMotion;

constexpr uint16_t kBlownMotion = 0x01, kSecond = 0x02, kWallMotion = 0x05;
constexpr uint8_t kGetUp = 0x06, kWallGetUp = 0x07;
const ActBlown kRecord{kBlownMotion, kSecond, 3, kGetUp, kWallMotion, 4, kWallGetUp, 10, 10, 20};

// Holds the act's last answer and latches it: once nonzero, blown_main leaves the enemy alone. It
// outlives a case, so it must be cleared before the next enemy is made.
int32_t g_done = 0;
void nothing(GameObject*) {}
void blown_main(GameObject* o) {
  obj_push_step(o);
  if (o->state == 3 && g_done == 0) g_done = enemy_act_blown(o, &kRecord);
}
const enemytest::KindSpec kBlownKind{0x00, nothing, blown_main, nothing};

std::vector<enemytest::MotionScript> motions() {
  return {{0x0000, 10, {}, {}},  {kBlownMotion, 5, {}, {}}, {kSecond, 5, {}, {}},
          {kWallMotion, 5, {}, {}}, {kGetUp, 5, {}, {}},      {kWallGetUp, 5, {}, {}}};
}

class Blown : public EnemyHarness {};

TEST_F(Blown, TheHeldPushEndsAgainstAWallOrInTheLandingAndALiveEnemyGetsUp) {
  struct Case {
    bool wall;
    uint8_t act_index, get_up;
    bool moved_far;
  } cases[] = {{false, 3, kGetUp, true}, {true, 4, kWallGetUp, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wall);
    flat_floor(0.0f);
    // The open case comes first in the table, so this box does not exist yet when that case runs.
    // Its near face at x 1100 lies short of the 1200 a full push reaches from 1000.
    if (c.wall) wall_box(1100, 0, 1300, 8000);
    g_done = 0;
    FakeMotion motion(motions());
    EnemyObject* e = make_enemy(0x00, 0, &kBlownKind);
    ASSERT_NE(e, nullptr);
    frame();
    ASSERT_TRUE(motion.install(e));
    give_body(e);
    e->position = Vec4{1000, 0, 1000, 1};
    e->hp = 50;
    player->position = Vec4{0, 0, 1000, 1};  // the push runs along +x
    hit(e, {player, 10, 0, 0, 0});
    enemy_state_set(e, 3, 2);
    // The cap of 300 turns an act that never finishes into a failed g_done check instead of a
    // hang.
    for (int32_t n = 0; n < 300 && g_done == 0; ++n) {
      frame();
      if (e->step >= 1 && e->step <= 2) EXPECT_EQ(e->no_hit_frames, 255);
    }
    EXPECT_EQ(g_done, 1);
    EXPECT_EQ(e->busy, 0);
    EXPECT_EQ(e->hit_state, 0u);
    EXPECT_EQ(e->act_index, c.act_index);
    EXPECT_EQ(e->chain_index, c.get_up);
    // 20 frames of 10 without a wall; the wall box stops it short.
    EXPECT_EQ(e->position.x > 1150.0f, c.moved_far) << e->position.x;
    obj_destroy(e);
    frame();
  }
}

}  // namespace
