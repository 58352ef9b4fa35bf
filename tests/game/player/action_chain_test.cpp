// What the actions do to the weapon parts: the chain weapon's blends (the rest length shared out
// over the links, the tip and the settle mode by the part's kind), the special hit's set-up and
// the answer for a struck stage object.
#include <gtest/gtest.h>

#include <cmath>

#include "../../class/pchain_skeleton.h"
#include "../part/part_world.h"
#include "class/c_jchain.h"
#include "class/c_pause.h"
#include "game/object/object_manager.h"
#include "game/player/chain_weapon.h"
#include "game/player/player_actions.h"
#include "game/player/weapon_part.h"

namespace {

// These kinds go into both the block's weapon_kind and the attached part, so the lookup of the
// chain and the choice of blend agree on what the player holds.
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
    // Cases arm the player again and again within one test. Emptying every child slot first means
    // the part found afterwards is the one just attached, which the pl_weapon_chain_get check
    // below confirms.
    for (auto& slot : player->children) slot = nullptr;
    b->weapon_kind = kind;
    PartObject* weapon = attach(player, kind);
    EXPECT_NE(weapon, nullptr);
    // EXPECT_NE lets the function run on, so the null return has to be made by hand. Callers stop
    // on it with ASSERT_NE.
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
    // The hook divides by last minus first: joints 1 to 9 give 100 / 8 = 12.5 each. With first and
    // last both 5 that count is zero, and the link then takes the whole 100.
    float each;
  } cases[] = {{1, 9, 100.0f / 8}, {5, 5, 100.0f}};
  for (const Case& k : cases) {
    JointChain* c = arm(kHook, k.first, k.last);
    ASSERT_NE(c, nullptr);
    pl_weapon_chain_blend(player, 4, 100.0f, true, 0);
    // The range is fixed and reaches past the chain in both cases, so with only joint 5 in the
    // chain the joints around it must hold the same finite length too.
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
    // 10 is the length the chain was set up with, so it stands for a tip the blend leaves alone.
    // Only kind 16 with a pull draws its tip in, to 0.01.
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
    // The blend was asked to last 4 frames; a fifth step makes sure the tip has reached its final
    // length before it is compared.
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
  // Neither call may touch the chain: the first names a chain index the part lacks, the second
  // comes from a player whose kind is 0.
  EXPECT_EQ(c->mode, mode);
  EXPECT_FLOAT_EQ(pl_chain_reach(player), 200.0f);
  player->kind = 1;
  // A lock 900 away gives a reach of 600, while the player of kind 0 above got a flat 200.
  b->lock_dist = 900.0f;
  EXPECT_FLOAT_EQ(pl_chain_reach(player), 600.0f);
}

TEST_F(ActionChainTest, SpecialHitSetUpMarksBothWeaponPartsVolumes) {
  b->weapon_kind = parttest::kLow;
  PartObject* p = attach(player, parttest::kLow);
  ASSERT_NE(p, nullptr);
  ASSERT_GT(p->hit_volume_count, 0);
  pl_special_hit_setup(player);
  for (uint32_t i = 0; i < p->hit_volume_count; ++i)
    EXPECT_TRUE(p->hit_volumes[i]->flags & 0x100000) << i;
  EXPECT_TRUE(b->action_flags[0] & kActSpecialHit);
  EXPECT_EQ(b->invuln_timer, 2);
}

TEST_F(ActionChainTest, StruckStageObjectAnswersByKindHitPointsAndTheGameFlag) {
  PartObject* p = attach(player, parttest::kLow);
  ASSERT_NE(p, nullptr);
  auto* s = static_cast<ActorObject*>(actor(5));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(pl_weapon_hit_stage_object(p), 0) << "nothing struck";
  p->struck = s;
  EXPECT_EQ(pl_weapon_hit_stage_object(p), 0) << "no model";
  // The struck object only needs a model that is not null here. Without one the answer stays 0, as
  // for no struck object at all.
  s->model = emu::console_static<Model>(1);
  struct Case {
    uint8_t kind;
    int32_t hp;
    bool plain_flag;
    // Kind 237 answers 2 while it has hit points and 1 at none. Kind 239 at none answers 3, but
    // falls back to 1 when bit 0x80 of the state word is set.
    int32_t answer;
  } cases[] = {{237, 5, false, 2},
               {237, 0, false, 1},
               {239, 0, false, 3},
               {40, 0, false, 1},
               {239, 0, true, 1}};
  // The state word is shared by the whole program. The checks in the loop don't stop the test on
  // failure, so the restore at the end is reached.
  const uint32_t saved = state_word_0();
  for (const Case& k : cases) {
    s->kind = k.kind;
    s->hp = k.hp;
    state_word_0() = k.plain_flag ? saved | 0x80 : saved & ~0x80u;
    EXPECT_EQ(pl_weapon_hit_stage_object(p), k.answer) << int(k.kind) << " " << k.hp;
  }
  state_word_0() = saved;
}

}  // namespace
