// The chain weapon's blends driven by the actions: the rest length shared out over the links, the
// tip and the settle mode by the weapon part's kind.
#include <gtest/gtest.h>

#include <cmath>

#include "../../class/pchain_skeleton.h"
#include "../part/part_world.h"
#include "class/c_jchain.h"
#include "game/object/object_manager.h"
#include "game/player/chain_weapon.h"
#include "game/player/player_actions.h"
#include "game/player/weapon_part.h"

namespace {

constexpr uint8_t kHook = 18, kPlain = 16, kWhip = 17;

class ActionChainTest : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    model = pchain_test::skeleton(12, Vec4{0.0f, 0.0f, 10.0f, 0.0f}, 0x00300000, 0x00310000,
                                  0x00200000);
    player->kind = 1;
    b = pl_block_of(player);
    b->weapon_flags = kWeaponChain;
  }
  // The player holds a weapon part of the kind whose chain 0 runs over joints first..last.
  JointChain* arm(uint8_t kind, uint32_t first, uint32_t last) {
    for (auto& slot : player->children) slot = nullptr;
    b->weapon_kind = kind;
    PartObject* weapon = attach(player, kind);
    EXPECT_NE(weapon, nullptr);
    if (weapon == nullptr) return nullptr;
    auto* c = reinterpret_cast<JointChain*>(weapon->extra_work.get());
    chain_setup(c, model, first, last, Vec4{}, 10.0f, 10.0f, 1, 0.5f, 1);
    EXPECT_EQ(pl_weapon_chain_get(player, 0), c);
    return c;
  }

  Model* model = nullptr;
  CharacterBlock* b = nullptr;
};

TEST_F(ActionChainTest, HookChainSharesTheLengthOverItsLinksEvenWithNoneBetweenItsEnds) {
  struct Case {
    uint32_t first, last;
    float each;
  } cases[] = {{1, 9, 100.0f / 8}, {5, 5, 100.0f}};
  for (const Case& k : cases) {
    JointChain* c = arm(kHook, k.first, k.last);
    ASSERT_NE(c, nullptr);
    pl_weapon_chain_blend(player, 4, 100.0f, true, 0);
    for (int32_t j = 3; j <= 10; ++j) {
      EXPECT_TRUE(std::isfinite(c->joints[j].length_to)) << j;
      EXPECT_FLOAT_EQ(c->joints[j].length_to, k.each) << j;
    }
    EXPECT_EQ(c->mode, kChainModeSettleFollow);
  }
}

TEST_F(ActionChainTest, OtherKindsShareOverAllLinksAndKindSixteenPullsItsTip) {
  struct Case {
    uint8_t kind;
    bool pull;
    uint32_t mode;
    float tip;
  } cases[] = {
      {kPlain, true, kChainModeSettleFollow, 0.01f},
      {kPlain, false, kChainModeSettleFree, 10.0f},
      {kWhip, true, kChainModeSettleFollow, 10.0f},
  };
  for (const Case& k : cases) {
    JointChain* c = arm(k.kind, 1, 9);
    ASSERT_NE(c, nullptr);
    pl_weapon_chain_blend(player, 4, 90.0f, k.pull, 0);
    EXPECT_FLOAT_EQ(c->joints[1].length_to, 90.0f / 9) << int(k.kind);  // 8 links + 1
    EXPECT_EQ(c->mode, k.mode);
    for (int i = 0; i < 5; ++i) chain_link_blend_length_step(&c->tip);
    EXPECT_NEAR(c->tip.length, k.tip, 1e-4) << int(k.kind) << " " << k.pull;
  }
}

TEST_F(ActionChainTest, NothingWithoutTheWeaponPartOrTheChain) {
  JointChain* c = arm(kHook, 1, 9);
  ASSERT_NE(c, nullptr);
  const uint32_t mode = c->mode;
  pl_weapon_chain_blend(player, 4, 100.0f, true, 7);  // a chain the part does not hold
  player->kind = 0;
  pl_weapon_chain_blend(player, 4, 100.0f, true, 0);
  EXPECT_EQ(c->mode, mode);
  EXPECT_FLOAT_EQ(pl_chain_reach(player), 200.0f);
  player->kind = 1;
  b->lock_dist = 900.0f;
  EXPECT_FLOAT_EQ(pl_chain_reach(player), 600.0f);
}

}  // namespace
