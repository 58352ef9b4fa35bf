// Stage 7's rooms 0x70B-0x70D: the special enemy's hall with its four steps and the frozen wait
// before its third event, the flooding hall with its mask, sound swap and train, and the room of
// the pulsing planes.
#include <gtest/gtest.h>

#include "../a404/stage4b_fixture.h"
#include "class/c_pause.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_em17fx_pending.h"
#include "game/area/ascr_stage7.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

class EnemyHall : public areatest::FlagsClearedArea {
 protected:
  EnemyHall() : FlagsClearedArea({130, 331, 332, 333, 3072, 3073, 3075, 3076, 3077}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    em17fx_calls() = Em17fxCalls{};
    g_EffectManager.work.accumulator = 0;
  }
  void TearDown() override {
    g_EffectManager.work.accumulator = 0;
    if (enemy_) {
      obj_destroy(enemy_);
      obj_remove_marked_all();
    }
    FlagsClearedArea::TearDown();
  }
  void load_hall() {
    stage_models();
    enter(0x70b);
    load();
    enemy_ = obj_create(ObjectCreateParams{2, 0x17, 0, 1, 0, 0, 0});
    ASSERT_NE(enemy_, nullptr);
  }
  static uint32_t item_type() {
    const StageScene* scene = stage_scene();
    if (!scene || !scene->items) return ~0u;
    return emu::to_ptr<SceneEffectItem>(scene->items)->type;
  }
  static bool frozen() { return (state_word_b() & kBit30) != 0; }
  static constexpr uint32_t kBit30 = 0x40000000;
  GameObject* enemy_ = nullptr;
};

// The third event starts 61 passes after its conditions first hold, the world frozen all along,
// and never while the effect manager counted something this frame.
TEST_F(EnemyHall, TheThirdEventWaitsSixtyFrozenPasses) {
  enter(0x70b);
  load();
  flag(332);
  flag(3077);
  g_EffectManager.work.accumulator = 1;
  EXPECT_EQ(ascr_70b_accept_e2(), 0);
  EXPECT_FALSE(frozen());
  g_EffectManager.work.accumulator = 0;
  EXPECT_EQ(ascr_70b_accept_e2(), 0);
  EXPECT_TRUE(frozen());
  EXPECT_TRUE(pause_source(kPauseE) & kBit30);
  for (int i = 0; i < 60; ++i) ASSERT_EQ(ascr_70b_accept_e2(), 0) << i;
  EXPECT_TRUE(frozen());
  EXPECT_EQ(ascr_70b_accept_e2(), 1);
  EXPECT_FALSE(frozen());
  flag(333);  // the third phase done: it never starts again
  for (int i = 0; i < 70; ++i) ASSERT_EQ(ascr_70b_accept_e2(), 0);
  EXPECT_FALSE(frozen());
}

TEST_F(EnemyHall, BeforeTheFightTheShadowFollowsThePlayerAndFrame490MarksTheEnemy) {
  load_hall();
  ASSERT_EQ(g_AreaState.step, 1);
  struct Case {
    float z;
    uint32_t type;
  } cases[] = {{2938.0f, 4}, {2939.0f, 1}, {4000.0f, 1}};
  for (const Case& c : cases) {
    game_player().position.z = c.z;
    frame();
    EXPECT_EQ(item_type(), c.type) << c.z;
  }
  progress().event_frame = 490;
  frame();
  EXPECT_EQ(em17fx_calls().a1, 1u);
  EXPECT_EQ(em17fx_calls().b23, 1u);
  EXPECT_EQ(em17fx_calls().last, enemy_);
  EXPECT_TRUE(game_flag_test(3075));
  progress().event_frame = 491;
  flag(331);  // the fight begins: the marks are made already
  frame();
  EXPECT_EQ(g_AreaState.step, 2);
  EXPECT_EQ(em17fx_calls().a1, 1u);
  for (uint32_t slot = 0; slot < 2; ++slot) {
    for (uint32_t g : {1u, 2u, 5u}) EXPECT_TRUE(stage_group_shown(slot, g)) << slot << g;
    for (uint32_t g : {3u, 4u, 6u}) EXPECT_FALSE(stage_group_shown(slot, g)) << slot << g;
  }
}

TEST_F(EnemyHall, TheFightBeginningUnmarkedMarksTheEnemyOnce) {
  load_hall();
  flag(331);
  frame(2);
  EXPECT_EQ(g_AreaState.step, 2);
  EXPECT_EQ(em17fx_calls().a1, 1u);
  EXPECT_EQ(em17fx_calls().b23, 1u);
}

// Step 2 in the second event: its first call swaps groups 1 and 3 for 2 (the event player's
// counter starts at 1, so frame 0 is that first call), frame 133 swaps 2 for 3, frame 70 starts
// the enemy's effect and frame 348 lights the enemy and ends the fight steps.
TEST_F(EnemyHall, TheSecondEventSwitchesGroupsByItsFrames) {
  load_hall();
  flag(331);
  frame();
  ASSERT_EQ(g_AreaState.step, 2);
  event_runs(false);
  frame();
  EXPECT_TRUE(stage_group_shown(0, 2));
  EXPECT_FALSE(stage_group_shown(0, 3));
  EXPECT_FALSE(stage_group_shown(1, 2));
  EXPECT_TRUE(stage_group_shown(1, 3));
  event_runs(true);
  set_groups(0xff);
  progress().event_frame = 1;
  frame();
  for (uint32_t slot = 0; slot < 2; ++slot) {
    EXPECT_FALSE(stage_group_shown(slot, 1));
    EXPECT_TRUE(stage_group_shown(slot, 2));
    EXPECT_FALSE(stage_group_shown(slot, 3));
  }
  set_groups(0xff);
  progress().event_frame = 2;
  frame();
  EXPECT_TRUE(stage_group_shown(0, 1));  // once per event
  progress().event_frame = 70;
  frame();
  EXPECT_EQ(em17fx_calls().a7, 1u);
  progress().event_frame = 133;
  frame();
  EXPECT_FALSE(stage_group_shown(0, 2));
  EXPECT_TRUE(stage_group_shown(0, 3));
  EXPECT_EQ(enemy_->flags & 0x200, 0);
  progress().event_frame = 348;
  frame();
  EXPECT_EQ(g_AreaState.step, 3);
  EXPECT_EQ(enemy_->flags & 0x200, 0x200);
  event_runs(false);
}

}  // namespace
