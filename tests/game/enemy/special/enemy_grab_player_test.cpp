#include <gtest/gtest.h>

#include "enemy_harness.h"
#include "game/enemy/core/enemy_special.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"

namespace {

using enemytest::EnemyHarness;

// The record lives in console memory, as a kind's data does.
const ActGrabPlayer* g_record = nullptr;
int32_t g_done = 0;
void nothing(GameObject*) {}
void grab_main(GameObject* o) {
  if (o->state == 3 && g_done == 0) g_done = enemy_act_grab_player(o, g_record);
}
const enemytest::KindSpec kGrabKind{0x00, nothing, grab_main, nothing};

class GrabPlayer : public EnemyHarness {
 protected:
  EnemyObject* grabbing() {
    g_done = 0;
    auto* record = emu::console_static<ActGrabPlayer>(1);
    if (record == nullptr) return nullptr;
    *record = ActGrabPlayer{{1, 2, 3, 4, 5, 6}};
    g_record = record;
    EnemyObject* e = make_enemy(0x00, 0, &kGrabKind);
    if (e == nullptr) return nullptr;
    frame();
    e->position = Vec4{0, 0, 60, 1};
    e->busy = 1;
    enemy_state_set(e, 3, 12);
    return e;
  }
  GameObject* partner() { return pl_block_of(player)->interact_object.get(); }
};

TEST_F(GrabPlayer, TheHoldEndsWhenItsEnemyIsRemovedMidStruggle) {
  EnemyObject* e = grabbing();
  ASSERT_NE(e, nullptr);
  frame();
  ASSERT_EQ(partner(), e) << "the player took the hold";
  for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(enemy_grab_player_cb(player), 0);
  EXPECT_TRUE(e->hit_state & 0x20);
  EXPECT_NE(player->step, 0) << "the struggle is under way";
  obj_destroy(e);
  frame();  // the enemy is freed
  EXPECT_EQ(enemy_grab_player_cb(player), 1);
  EXPECT_EQ(partner(), nullptr);
}

TEST_F(GrabPlayer, AHoldThePlayerCannotTakeOnlyClearsBusy) {
  EnemyObject* e = grabbing();
  ASSERT_NE(e, nullptr);
  pl_block_of(player)->countdown = 5;  // the player is not free for an interaction
  frame();
  EXPECT_EQ(partner(), nullptr);
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(g_done, 0);
  EXPECT_EQ(e->hit_state & 0x20u, 0u);
  pl_block_of(player)->countdown = 0;
}

}  // namespace
