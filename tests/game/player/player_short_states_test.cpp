// The interaction, the guided traverse, the short recovery and the stock special.
#include <gtest/gtest.h>

#include "game/object/hit_volume.h"
#include "game/part/part.h"
#include "game/player/player_special_mode.h"
#include "player_world.h"

namespace {

using pltest::g_motion_starts;
using pltest::MotionStart;

// Steps four short player states by hand and checks what each leaves behind. A test puts the
// player into a state, scripts the motion layer's frame, end and event bits with motion_script,
// calls the state's step, then reads the player, the body `b`, and the recorded motion starts and
// sounds. The script has to come before the step call that is meant to see it. In these states a
// step result of 0 keeps the state running, and 1 comes with the return to idle.
class ShortStatesTest : public pltest::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    motion_layers_assign(motion(), 0, 1, 2, 3);
    give_body();
  }
};

// The step is registered as a plain function, which cannot capture anything, so its result and
// call count live in globals that the test sets before it steps.
int32_t g_held_result = 0;
int32_t g_held_calls = 0;
int32_t held_step(GameObject*) {
  ++g_held_calls;
  return g_held_result;
}

// The record number ties the registered step to the interaction. While the partner holds it,
// pl_st13_step returns whatever that step returns, so a 3 comes through unchanged.
TEST_F(ShortStatesTest, InteractionRunsThePartnersStepWhileThePartnerHoldsIt) {
  const uint32_t record = pl_interact_routine_add(held_step);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(pl_interact_routine_add(held_step), record) << "one record per step";
  GameObject* partner = add_target(2, 5, Vec4{0, 0, 50, 1}, 0);
  ASSERT_NE(partner, nullptr);
  ASSERT_TRUE(pl_interact_begin(player, partner, record, false));
  g_held_calls = 0;
  g_held_result = 0;
  EXPECT_EQ(pl_st13_step(player), 0);
  g_held_result = 3;
  EXPECT_EQ(pl_st13_step(player), 3) << "the step's own result";
  EXPECT_EQ(g_held_calls, 2);
  EXPECT_EQ(player->state, kPlStateInteract);
  partner->routine = 2;  // the partner is going
  // held_step would still answer 3 here. The result 1 and the call count staying at 2 show that
  // the partner's routine is looked at before the step is called.
  EXPECT_EQ(pl_st13_step(player), 1);
  EXPECT_EQ(player->state, kPlStIdle);
  EXPECT_EQ(g_held_calls, 2);
}

// The number 0x7777 was not handed out by pl_interact_routine_add here. Beginning still succeeds,
// and the first step finds no routine to run and returns the player to idle.
TEST_F(ShortStatesTest, InteractionWithoutAStepForItsRecordEndsWithOneReport) {
  GameObject* partner = add_target(2, 5, Vec4{0, 0, 50, 1}, 0);
  ASSERT_TRUE(pl_interact_begin(player, partner, 0x7777, false));
  EXPECT_EQ(pl_st13_step(player), 1);
  EXPECT_EQ(player->state, kPlStIdle);
}

TEST_F(ShortStatesTest, TraversePlacesThePlayerAndPlaysItsCyclesWithASmallBody) {
  // Starting from zero makes the 2 seen after the first step the traverse's own doing.
  b->invuln_timer = 0;
  player->position = Vec4{5, 7, 9, 1};
  player->flags |= kObjCameraTest;  // the player's own, kept after the traverse
  pl_knockback_start(player, 100.0f, -40.0f, 1024, 300.0f);  // 2 cycles
  ASSERT_EQ(player->state, kPlStateKnockback);
  CollisionBody* body = pl_actor(player)->body.get();
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->kind, kCollisionProbeSphere);
  ASSERT_FLOAT_EQ(body->radius, 50.0f);
  ASSERT_NE(collision_world_get(), nullptr);
  // Scripts whether the motion has ended, then runs one step, so each call stands for one frame.
  auto step = [&](bool ended) {
    motion_script(0, ended, 0);
    return pl_st16_step(player);
  };
  EXPECT_EQ(step(false), 0);
  EXPECT_EQ(b->invuln_timer, 2);
  EXPECT_EQ(player->parameter, 2);
  // The placement is checked after the second step. x, z and the yaw come from the start call,
  // while y stays at the player's own 7.
  EXPECT_EQ(step(false), 0);
  EXPECT_FLOAT_EQ(player->position.x, 100.0f);
  EXPECT_FLOAT_EQ(player->position.z, -40.0f);
  EXPECT_FLOAT_EQ(player->position.y, 7.0f);
  EXPECT_EQ(player->angles.y, 1024);
  EXPECT_EQ(pl_actor(player)->actor_flag_word & 0x7, 0x7u);
  EXPECT_EQ(player->flags & 0x204, 0x204);
  EXPECT_FLOAT_EQ(body->target_radius, 1.0f);
  // The step sets only the target radius. The world update moves the real radius towards it, so
  // the updates must run before the 1.0 can be read.
  for (int i = 0; i < 60; ++i) collision_radius_changes_update(collision_world_get());
  EXPECT_FLOAT_EQ(body->radius, 1.0f);
  ASSERT_EQ(g_motion_starts.size(), 1u);
  EXPECT_EQ(g_motion_starts[0], (MotionStart{70, 8, 0, 0x40840}));
  EXPECT_EQ(motion_get_speed(motion(), 0), 384);
  // Each end of a motion plays the next: 73 (first cycle), 74 (the last), then 76.
  int frames = 0;
  // The limit of 40 frames turns a traverse that never ends into a failed check instead of an
  // endless loop.
  while (player->state == kPlStateKnockback && frames < 40) {
    step(true);
    ++frames;
  }
  EXPECT_EQ(player->state, kPlStIdle);
  std::vector<uint32_t> played;
  for (const MotionStart& m : g_motion_starts) played.push_back(m.motion_id);
  EXPECT_EQ(played, (std::vector<uint32_t>{70, 73, 74, 76}));
  EXPECT_EQ(pl_actor(player)->actor_flag_word & 0x7, 0u);
  // Both bits of 0x204 were set during the traverse. Afterwards just the player's earlier flag is
  // left, so the end must not clear the whole mask.
  EXPECT_EQ(player->flags & 0x204, kObjCameraTest);
  EXPECT_FLOAT_EQ(body->target_radius, 50.0f) << "back over 32 frames";
}

// Types 0, 1 and 4 play a motion chosen by type and sub-state. Types 2 and 3 start none and end on
// the first step. Both ways out must leave the same cleanup behind.
TEST_F(ShortStatesTest, ShortRecoveryPlaysTheTypesMotionOrEndsAtOnce) {
  struct Case {
    uint8_t type, sub_state;
    bool plays;
    MotionStart start;
  } cases[] = {{0, 0, true, {0x166, 12, 0, 0}}, {0, 1, true, {0x16a, 12, 0, 0}},
               {4, 1, true, {0x16a, 12, 0, 0}}, {1, 1, true, {0x166, 8, 0, 0}},
               {2, 0, false, {}},               {3, 0, false, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.type) << " sub " << int(k.sub_state));
    g_motion_starts.clear();
    player->kind = k.type;
    // The sub-state is the second byte of the word: sub-state 1 gives 0x114, state 20 in the low
    // byte.
    pl_state_word_set(player, 20 | k.sub_state << 8);
    b->hit_state = 0x9;
    b->invuln_timer = 7;
    motion_script(0, false, 0);
    if (!k.plays) {
      EXPECT_EQ(pl_st20_step(player), 1);
      EXPECT_TRUE(g_motion_starts.empty());
    } else {
      EXPECT_EQ(pl_st20_step(player), 0);
      ASSERT_EQ(g_motion_starts.size(), 1u);
      EXPECT_EQ(g_motion_starts[0], k.start);
      // A blend weight of zero stands for a finished blend. The odd speed of 100 shows that the
      // next step really writes 256.
      motion_set_blend_weight(motion(), 0.0f, 0);
      motion_set_speed(motion(), 100, 0);
      EXPECT_EQ(pl_st20_step(player), 0);
      EXPECT_EQ(motion_get_speed(motion(), 0), 256) << "once the blend has settled";
      motion_script(30, true, 0);
      EXPECT_EQ(pl_st20_step(player), 1);
    }
    EXPECT_EQ(player->state, kPlStIdle);
    // From 0x9 the bit 0x8 is dropped and 0x1 is kept.
    EXPECT_EQ(b->hit_state, 0x1u);
    EXPECT_EQ(b->invuln_timer, 0);
  }
}

// The first step revives the gauge and starts the motion. After that the step counts events: both
// carry the same bit 0x1, so only their order tells the burst from the strike.
TEST_F(ShortStatesTest, StockSpecialRevivesBurstsAtTheFirstEventAndStrikesFromTheSecond) {
  b->weapon_kind = 3;
  b->player_flags = 0x100;
  b->special_gauge = 0;
  b->attack_pct = 2;
  // The player's part of kind 12 in a child slot, with one hit volume.
  auto* part = new (emu::console_static<PartObject>(1)) PartObject();
  ASSERT_NE(part, nullptr);
  part->alive = 1;
  part->class_id = 4;
  part->kind = 12;
  part->owner = player;
  player->children[1] = part;
  ASSERT_EQ(hit_volume_attach(part, 1), 0);
  HitVolume* v = part->hit_volumes[0].get();
  pl_state_word_set(player, kPlStStockSpecial);
  motion_script(0, false, 0);
  EXPECT_EQ(pl_st22_step(player), 0);
  EXPECT_EQ(b->special_gauge, 600);
  EXPECT_EQ(b->special_gauge_max, 600);
  EXPECT_EQ(b->player_flags & 0x100, 0u) << "revived without heal";
  EXPECT_EQ(b->attack_pct, 0);
  ASSERT_EQ(g_motion_starts.size(), 1u);
  EXPECT_EQ(g_motion_starts[0], (MotionStart{138, 0, 0, 0x40}));
  // Forgets the sounds made by the revival, so the next counts cover the events alone.
  pltest::g_calls = {};
  EXPECT_EQ(pl_st22_step(player), 0);
  EXPECT_TRUE(pltest::g_calls.sounds.empty());
  motion_script(5, false, 0x1);
  pl_st22_step(player);
  ASSERT_EQ(pltest::g_calls.sounds.size(), 1u);
  // The weapon kind selects a block of 256 ids: kind 3 gives 0x2000304.
  EXPECT_EQ(pltest::g_calls.sounds[0].id, 0x2000004u + 3 * 256);
  EXPECT_EQ(b->action_flags[0] & 0x40000000, 0u);
  motion_script(9, false, 0x1);
  pl_st22_step(player);
  EXPECT_NE(b->action_flags[0] & 0x40000000, 0u);
  EXPECT_FLOAT_EQ(v->start_radius, 200.0f);
  EXPECT_FLOAT_EQ(v->end_radius, 200.0f);
  EXPECT_EQ(b->invuln_timer, 2);
  // The end of the motion has to undo the strike: the action flag goes and the volume shrinks back
  // to radius 0, so it does not outlive the state.
  motion_script(20, true, 0);
  EXPECT_EQ(pl_st22_step(player), 1);
  EXPECT_EQ(player->state, kPlStIdle);
  EXPECT_EQ(b->action_flags[0] & 0x40000000, 0u);
  EXPECT_FLOAT_EQ(v->start_radius, 0.0f);
}

TEST_F(ShortStatesTest, StockRevivalWithHealGivesHitPointsAndTheFastRunDown) {
  pl_actor(player)->hp = 10;
  pl_actor(player)->hp_max = 1000;
  b->special_tick = 3;
  pl_stock_revive(player, 1);
  // The heal adds 256 to the 10 hit points, well below the maximum of 1000.
  EXPECT_EQ(pl_actor(player)->hp, 266);
  EXPECT_EQ(b->special_gauge, 600);
  EXPECT_EQ(b->special_tick, 0);
  // With heal both bits of 0x180 are set, whereas the stock special's revival without heal clears
  // 0x100.
  EXPECT_EQ(b->player_flags & 0x180, 0x180u);
  ASSERT_EQ(pltest::g_calls.sounds.size(), 1u);
  EXPECT_EQ(pltest::g_calls.sounds[0].id, 0x1900050fu);
}

}  // namespace
