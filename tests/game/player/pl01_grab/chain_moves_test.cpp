// The combo engine's recovery, the special's tier kept inside its rows, the pull's aim at no
// distance and the power combo's step limit by the charge level on a held enemy.
#include <cmath>

#include "platform/os/message_box.h"
#include "chain_world.h"

namespace {

using grabtest::PointSpec;

class ChainMoves : public grabtest::ChainWorld {
 protected:
  // The enemy held on chain 0's tip, locked, marked held by the chain.
  EnemyObject* held_enemy() {
    arm(16);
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

}  // namespace
