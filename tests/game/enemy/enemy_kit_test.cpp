// The kit's recorders of parts and damage to the player still hand the calls to their owners, so
// the kind suites see the world those calls make.
#include <gtest/gtest.h>

#include "enemy_harness.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/object/object_manager.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::g_seams;

void nothing(GameObject*) {}
const enemytest::KindSpec kStill{0x00, nothing, nothing, nothing};

TEST_F(EnemyHarness, RecordedPartsAndDamageAreStillMade) {
  EnemyObject* e = make_enemy(0x00, 0, &kStill);
  ASSERT_NE(e, nullptr);
  frame();

  GameObject* child = enemy_part_create(e, 0x10, 0);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(e->children[0].get(), child);
  GameObject* loose = enemy_part_spawn(e, 0x11, 0);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(e->children[1].get(), nullptr) << "a spawned part takes no child slot";
  ASSERT_EQ(g_seams.parts.size(), 2u);
  EXPECT_EQ(g_seams.parts[0].made, child);
  EXPECT_FALSE(g_seams.parts[0].own_parent);
  EXPECT_EQ(g_seams.parts[1].made, loose);
  EXPECT_TRUE(g_seams.parts[1].own_parent);

  EXPECT_EQ(enemy_player_damage(player, 30, 0), 70);
  EXPECT_EQ(player->hp, 70);
  ASSERT_EQ(g_seams.damage.size(), 1u);
  EXPECT_EQ(g_seams.damage[0].amount, 30);
  EXPECT_EQ(g_seams.damage[0].hp_after, 70);

  enemy_shake_request(0, 0x400, 0x200, 18);
  ASSERT_EQ(g_seams.shakes.size(), 1u);
  EXPECT_EQ(g_seams.shakes[0].frames, 18);
}

}  // namespace
