#include <gtest/gtest.h>

#include "class/c_motion.h"
#include "emu/memory/console_memory.h"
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

// The player's hold motion (0x24) runs out, then the first struggle motion (0x25) plays from
// its start, and the struggle proper begins on the call that passes its frame 60.
TEST_F(GrabPlayer, TheStruggleBeginsOnFrame61OfThePlayersFirstStruggleMotion) {
  constexpr uint16_t kHoldLength = 30, kStruggleLength = 100;
  constexpr uint8_t kStruggleIn = 1, kStruggleWait = 2, kStruggle = 3;
  std::vector<enemytest::MotionScript> scripts;
  for (uint16_t n = 0; n < 64; ++n) scripts.push_back({n, 60, {}, {}});
  scripts[0x24].length = kHoldLength;
  scripts[0x25].length = kStruggleLength;
  enemytest::FakeMotion motion{scripts};
  // A layered controller as the player's set-up gives it.
  const uint32_t size = motion_controller_size(1, 4, 4, 0);
  void* buffer = emu::console_static_bytes(size, 16);
  ASSERT_NE(buffer, nullptr);
  motion_controller_create(emu::to_addr(buffer), &player->motion_links, 1, 4, 4, 0);
  ASSERT_TRUE(motion.install(player));
  MotionController* c = player->motion_links.motion_current.get();
  auto* layers = static_cast<MotionControllerLayers*>(c);
  // The player's frame: its controller stepped around its hold step, as its model step runs it.
  const auto player_frame = [&] {
    motion_ops(c).begin_frame(c);
    enemy_grab_player_cb(player);
    motion_ops(c).keep(c, 0);
    motion_ops(c).step(c, &player->position);
    motion_ops(c).blend_step(c);
  };
  EnemyObject* e = grabbing();
  ASSERT_NE(e, nullptr);
  frame();
  ASSERT_EQ(partner(), e);
  player_frame();
  ASSERT_EQ(player->step, kStruggleIn);
  EXPECT_EQ(motion_get_track_motion(layers, 0), 0x24u);
  uint32_t calls = 0;
  for (; calls < 2 * kHoldLength && player->step == kStruggleIn; ++calls) player_frame();
  ASSERT_EQ(player->step, kStruggleWait) << "after " << calls;
  EXPECT_EQ(motion_get_track_motion(layers, 0), 0x25u);
  uint32_t waited = 0;
  for (; waited < kStruggleLength && player->step == kStruggleWait; ++waited) player_frame();
  EXPECT_EQ(player->step, kStruggle);
  EXPECT_EQ(waited, 61u);
  obj_destroy(e);
  frame();
  enemy_grab_player_cb(player);
}

}  // namespace
