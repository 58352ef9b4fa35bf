// The combo engine's recovery, the special's tier kept inside its rows, the pull's aim at no
// distance, the power combo on a held enemy and the chains a revival wakes.
#include <cmath>

#include "game/flow/fade.h"
#include "game/flow/item_inventory.h"

#include "platform/os/message_box.h"
#include "chain_world.h"

namespace {

using grabtest::PointSpec;

class ChainMoves : public grabtest::ChainWorld {
 protected:
  // The enemy held on chain 0's tip, locked, marked held by the chain.
  EnemyObject* held_enemy(uint8_t weapon = 16) {
    arm(weapon);
    auto* e = static_cast<EnemyObject*>(enemy(0));
    if (e == nullptr || !pl_lockon_set(player, e, -1)) return nullptr;
    e->hit_state = 0x20;
    e->model = player->model;
    chains[0].owner.target = e;
    chains[0].owner.target_matrix = emu::console_static<Mat4>(1);
    return e;
  }
};

TEST_F(ChainMoves, ARecoveryPlaysMotion51ForItsFramesBeforeTheComboEnds) {
  arm(16);
  b->action = 0;
  b->act.combo_step = 0;
  player->parameter = 0;
  EXPECT_EQ(pl01_combo_a(player), kActRunning);
  motion_script(12, true, 0);
  pltest::g_motion_starts.clear();
  EXPECT_EQ(pl01_combo_a(player), kActRunning);
  ASSERT_EQ(pltest::g_motion_starts.size(), 1u);
  EXPECT_EQ(pltest::g_motion_starts[0], (pltest::MotionStart{0x100 | 51, 20, 0, 0x40}));
  int frames = 0;
  int32_t r = kActRunning;
  while (r == kActRunning && frames < 100) {
    r = pl01_combo_a(player);
    ++frames;
  }
  EXPECT_EQ(r, kActEnded);
  EXPECT_EQ(frames, 20);
  // The last swing has no recovery: its end is the combo's.
  b->act.combo_step = 3;
  player->parameter = 0;
  pl01_combo_a(player);
  motion_script(12, true, 0);
  EXPECT_EQ(pl01_combo_a(player), kActEnded);
  b->act.combo_step = 4;
  player->parameter = 0;
  EXPECT_EQ(pl01_combo_a(player), kActEnded) << "past the table's last row";
}

TEST_F(ChainMoves, ATierPastTheLastCountsAsTheLastAndReportsOnce) {
  arm(17);
  b->attack_pct = 5;
  const int boxes = os::message_box_count();
  b->act.combo_step = 5;  // tier 2's finisher
  player->parameter = 0;
  pltest::g_motion_starts.clear();
  EXPECT_EQ(pl01_special_17(player), kActRunning);
  ASSERT_FALSE(pltest::g_motion_starts.empty());
  EXPECT_EQ(pltest::g_motion_starts[0].motion_id, 0x100u | 35);
  EXPECT_EQ(pl_actor(player)->action_code, 55);
  b->act.combo_step = 6;
  player->parameter = 0;
  EXPECT_EQ(pl01_special_17(player), kActEnded) << "nothing follows the finisher";
  EXPECT_EQ(os::message_box_count(), boxes + 1);
}

TEST_F(ChainMoves, ThePullAimsLevelAtATargetOnTopOfThePlayer) {
  GameObject* o = point(PointSpec{});
  ASSERT_NE(o, nullptr);
  o->position = player->position;
  b->lock_dist = 0.0f;
  enter(1, 0);
  pltest::g_motion_starts.clear();
  pl01_st18_step(player);
  EXPECT_TRUE(std::isfinite(s->swing_weight));
  EXPECT_NEAR(s->swing_weight, 8.82724f * 0.0102684f, 1e-5);
  ASSERT_EQ(pltest::g_motion_starts.size(), 2u);
  EXPECT_EQ(pltest::g_motion_starts[1], (pltest::MotionStart{0x100 | 112, 8, 20, 0x2}));
}

TEST_F(ChainMoves, ThePowerComboGoesToTheFinisherPastTheLimitOfTheChargeLevel) {
  struct Case {
    int32_t charge;
    uint8_t step, after;
  } cases[] = {{0, 2, 4}, {1, 1, 1}, {1, 2, 4}, {2, 2, 2}, {2, 3, 4}, {3, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charge);
    SCOPED_TRACE(int(c.step));
    EnemyObject* e = held_enemy();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(pl01_chain_holds(player), 1);
    charge(c.charge);
    b->action = 19;
    b->act.combo_step = c.step;
    b->cut_flags = 0;
    player->parameter = 0;
    EXPECT_EQ(pl01_power_combo(player), kActRunning);
    EXPECT_EQ(b->act.combo_step, c.after);
    EXPECT_EQ(b->cut_flags & 0x1, c.after == c.step ? 1 : 0);
  }
  EnemyObject* e = held_enemy();
  ASSERT_NE(e, nullptr);
  e->hit_state = 0;
  b->act.combo_step = 1;
  EXPECT_EQ(pl01_power_combo(player), kActEnded) << "the enemy got free of the chain";
}

// The power combo's opening, swings and way back: weapon 21 plays its own motions of the second
// bank, weapon 18 its own way back, the other chain weapons the first bank's motions.
TEST_F(ChainMoves, ThePowerComboPlaysItsWeaponsMotions) {
  struct Case {
    uint8_t weapon;
    uint32_t opening, swing, finisher, back;
  } cases[] = {{16, 1, 3, 4, 5},
               {18, 1, 3, 4, 0x100 | 30},
               {21, 0x100 | 24, 0x100 | 27, 0x100 | 28, 0x100 | 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.weapon));
    ASSERT_NE(held_enemy(c.weapon), nullptr);
    charge(3);
    b->action = 19;
    const struct {
      uint8_t step;
      uint32_t motion;
    } starts[] = {{0, c.opening}, {1, c.swing}, {4, c.finisher}};
    for (const auto& st : starts) {
      b->act.combo_step = st.step;
      b->cut_flags = 0;
      player->parameter = 0;
      pltest::g_motion_starts.clear();
      EXPECT_EQ(pl01_power_combo(player), kActRunning);
      ASSERT_FALSE(pltest::g_motion_starts.empty());
      EXPECT_EQ(pltest::g_motion_starts.back().motion_id, st.motion) << int(st.step);
    }
    EXPECT_EQ(pl_actor(player)->action_code, 98);
    motion_script(20, true, 0);
    pltest::g_motion_starts.clear();
    EXPECT_EQ(pl01_power_combo(player), kActRunning);
    ASSERT_FALSE(pltest::g_motion_starts.empty());
    EXPECT_EQ(pltest::g_motion_starts.back().motion_id, c.back);
  }
}

// The finisher's hook spends the charge; the hooks of the swings before it keep it.
TEST_F(ChainMoves, OnlyTheFinishersHookSpendsTheCharge) {
  for (uint8_t step : {1, 4}) {
    SCOPED_TRACE(int(step));
    ASSERT_NE(held_enemy(), nullptr);
    charge(3);
    b->action = 19;
    b->act.combo_step = step;
    b->cut_flags = 0;
    player->parameter = 0;
    pl01_power_combo(player);
    ASSERT_EQ(player->parameter, 2);
    motion_script(5, false, 0x80000000);
    pl01_power_combo(player);
    EXPECT_EQ(pl_charge_level(player), step == 4 ? 0 : 3);
  }
}

// An item revival wakes the weapon's chains again: both of weapon 21's, the one chain of the
// other weapons.
TEST_F(ChainMoves, ARevivalWakesEachOfTheWeaponsChains) {
  constexpr int32_t kRevive = 361;
  struct Case {
    uint8_t weapon;
    bool second;
  } cases[] = {{21, true}, {16, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.weapon));
    arm(c.weapon);
    for (int i = 0; i < 2; ++i) chains[i].flags &= ~kChainActive;
    item_count_set(kRevive, player->kind, 1);
    pl_actor(player)->hp = -1;
    pl_state_word_set(player, 0x1020c);  // the revival by the item
    int32_t result = 0;
    for (int i = 0; i < 400 && result == 0; ++i) {
      result = pl_st12_step(player);
      if (ScreenFade* f = screen_fade(); f && f->frames_left) --f->frames_left;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(item_count(player->kind, kRevive), 0);
    EXPECT_NE(chains[0].flags & kChainActive, 0u);
    EXPECT_EQ((chains[1].flags & kChainActive) != 0, c.second);
  }
}

}  // namespace
