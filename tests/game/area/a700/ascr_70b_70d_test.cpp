// Stage 7's rooms 0x70B-0x70D: the special enemy's hall with its four steps and the frozen wait
// before its third event, the flooding hall with its mask, sound swap and train, and the room of
// the pulsing planes.
#include <gtest/gtest.h>

#include "../a404/stage4b_fixture.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/gs/gs_registers.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_stage7.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "game/special/em17_fx.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "stage7_descriptions.h"

#include <cmath>
#include <cstring>

namespace {

class EnemyHall : public areatest::FlagsClearedArea {
 protected:
  EnemyHall() : FlagsClearedArea({130, 331, 332, 333, 3072, 3073, 3075, 3076, 3077}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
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
    for (uint8_t bank : {2, 5, 22}) effect_data(bank, 0);  // the enemy's effect sets'
    enter(0x70b);
    load();
    enemy_ = obj_create(ObjectCreateParams{2, 0x17, 0, 1, 0, 0, 0});
    ASSERT_NE(enemy_, nullptr);
  }
  static constexpr uint32_t kFrontMark = em17fx_id(2, 1), kRearMark = em17fx_id(5, 23);
  uint32_t marks() const { return effect_count(kFrontMark) + effect_count(kRearMark); }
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
  EXPECT_EQ(marks(), 1u + 1u);
  ASSERT_NE(first_effect(kFrontMark), nullptr);
  EXPECT_EQ(first_effect(kFrontMark)->owner.get(), enemy_);
  EXPECT_EQ(first_effect(kRearMark)->owner.get(), enemy_);
  EXPECT_TRUE(game_flag_test(3075));
  progress().event_frame = 491;
  flag(331);  // the fight begins: the marks are made already
  frame();
  EXPECT_EQ(g_AreaState.step, 2);
  EXPECT_EQ(marks(), 2u);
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
  EXPECT_EQ(effect_count(kFrontMark), 1u);
  EXPECT_EQ(effect_count(kRearMark), 1u);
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
  GameObject* ender = obj_create(ObjectCreateParams{5, 199, 0, 1, 0, 0, 0});
  ASSERT_NE(ender, nullptr);
  ender->routine = 1;
  ender->state = ender->sub_state = 3;
  event_runs(true);
  set_groups(0xff);
  progress().event_frame = 1;
  frame();
  EXPECT_EQ(ender->routine, 2);  // the class-5 ender ran
  EXPECT_EQ(ender->state, 0);
  EXPECT_EQ(ender->sub_state, 0);
  obj_destroy(ender);
  obj_remove_marked_all();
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
  EXPECT_EQ(effect_count(em17fx_id(2, 7)), 1u);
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

// The hall's last event effects: the first 25 descriptions after frame 394, the 27th at 420 and
// the 28th and 29th at 428.
TEST_F(EnemyHall, TheLastEventsEffectsComeInThreeSteps) {
  effect_data(9, 3);
  enter(0x70b);
  load();
  ASSERT_NE(areatest::area_descriptions(29), nullptr);
  auto event_effects = [] {
    uint32_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      n += ((e->id >> 16) & 0xff) == 3 && (e->category & 2);
    return n;
  };
  ControllerState s{1, 0, 0};
  struct Case {
    uint16_t to;
    uint32_t effects;
  } cases[] = {{394, 0}, {395, 25}, {419, 25}, {420, 26}, {427, 26}, {428, 28}, {440, 28}};
  uint16_t f = 1;
  for (const Case& c : cases) {
    for (; f <= c.to; ++f) {
      progress().event_frame = f;
      EFFECT_SET_E70BC(&s);
    }
    EXPECT_EQ(event_effects(), c.effects) << c.to;
  }
  // The 26th description is not among them.
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (((e->id >> 16) & 0xff) == 3 && (e->category & 2)) EXPECT_NE(e->position.x, 25.0f);
}

// ---- 0x70C: the flooding hall.

class FloodHall : public areatest::FlagsClearedArea {
 protected:
  FloodHall() : FlagsClearedArea({5, 518, 543, 3072, 3073}) {}
  void TearDown() override {
    pause_source_clear(kPauseV, kNoFlood);
    game_player().body = saved_body_;
    FlagsClearedArea::TearDown();
  }
  void load_hall() {
    stage_object_set(6, 47);
    stage_object_set(6, 52);
    enter(0x70c);
    load();
    saved_body_ = game_player().body;
    // The player's background body, following his position as the player code sets it up.
    auto* body = static_cast<CollisionBody*>(emu::console_static_bytes(sizeof(CollisionBody), 16));
    std::memset(body, 0, sizeof *body);
    body->position = emu::cptr<Vec4>(&game_player().position);
    game_player().body = body;
  }
  static void stand_at(float y) {
    game_player().position.y = y;
    game_player().hp = 100;
  }
  static constexpr uint32_t kNoFlood = 0x02000000;
  emu::cptr<CollisionBody> saved_body_;
};

TEST_F(FloodHall, TheLevelRisesOnlyWithFlag5AndTheWorldFreeAndStopsAt3010) {
  load_hall();
  EXPECT_EQ(g_AreaState.water_level, 1900.0f);
  stand_at(5000);  // high and dry
  frame();
  EXPECT_EQ(g_AreaState.water_level, 1900.0f);
  flag(5);
  frame(2);
  EXPECT_EQ(g_AreaState.water_level, 1901.0f);
  pause_source_set(kPauseV, kNoFlood);
  frame(3);
  EXPECT_EQ(g_AreaState.water_level, 1901.0f);
  pause_source_clear(kPauseV, kNoFlood);
  g_AreaState.water_level = 3009.0f;
  frame(2);
  EXPECT_EQ(g_AreaState.water_level, 3010.0f);
  frame(5);
  EXPECT_EQ(g_AreaState.water_level, 3010.0f);
}

// One point a frame while the water stands above the player's stored height, whether or not his
// head is under; none while the flood is held.
TEST_F(FloodHall, TheWaterHurtsThePlayerStandingBelowItsLevel) {
  load_hall();
  flag(5);
  struct Case {
    float below_level;  // level - player y after the frame's rise
    bool hurt;
  } cases[] = {{-10, false}, {50, true}, {200, true}};
  for (const Case& c : cases) {
    g_AreaState.water_level = 2000.0f;
    stand_at(2000.5f - c.below_level);
    frame();
    EXPECT_EQ(game_player().hp, c.hurt ? 99 : 100) << c.below_level;
  }
  pause_source_set(kPauseV, kNoFlood);
  stand_at(1000);
  frame();
  EXPECT_EQ(game_player().hp, 100);
}

// The head going under swaps the air's sound for the water's and deepens the sound core once;
// coming up swaps them back.
TEST_F(FloodHall, TheSoundSwapsOncePerCrossingOfTheWaterLine) {
  load_hall();
  flag(5);
  g_AreaState.water_level = 2000.0f;
  stand_at(2000.5f - 165);  // exactly at the line: under
  sound_manager().stop_count = 0;
  sounds.clear();
  frame(3);
  ASSERT_EQ(sound_manager().stop_count, 1u);
  EXPECT_EQ(sound_manager().stops[0].param, 0x70c0);
  EXPECT_EQ(sound_manager().small_block.header[4], 30u << 8);
  g_AreaState.water_level = 2000.0f;
  stand_at(2100);
  frame(3);
  ASSERT_EQ(sound_manager().stop_count, 2u);
  EXPECT_EQ(sound_manager().stops[1].param, 0x70c1);
  EXPECT_EQ(sound_manager().small_block.header[4], 100u << 8);
}

TEST_F(FloodHall, TheMaskHeightFollowsTheCameraAndIsClamped) {
  struct Case {
    float camera_y, level, tilt, h;
  } cases[] = {{2000, 2000, 0, -16},
               {2010, 2000, 0, 75 - 16},
               {2000, 1000, 0, 512},
               {1000, 2000, 0, -112},
               {2000, 2000, 0.25f, -16 - 224 * std::sin(256 * 2 * 3.14159265f / 4096)}};
  for (const Case& c : cases)
    EXPECT_NEAR(ascr_70c_mask_height(c.camera_y, c.level, c.tilt), c.h, 0.01f) << c.camera_y;
}

// The mask's ten register writes, in their order, in a chain linked at layer 14.
TEST_F(FloodHall, TheMaskIsLinkedAtLayer14WithItsTenWrites) {
  load_hall();
  sys_arena_select();  // the frame's packet memory and ordering table, as the frame starts them
  ot_begin_frame(0);
  const uint32_t empty = g_System.ot_tail[14];
  frame();
  const uint32_t tail = g_System.ot_tail[14];
  ASSERT_NE(tail, empty);
  // The chain's end tag closes a packet of the DMA tag, the GIF tag and ten A+D items.
  const auto* items = emu::to_ptr<const uint64_t>(tail - 10 * 16);
  const uint8_t want[] = {gsreg::kTest_1, gsreg::kZbuf_1, gsreg::kFrame_1, gsreg::kTex0_1,
                          gsreg::kRgbaq,  gsreg::kXyz3,   gsreg::kXyz2,    gsreg::kFrame_1,
                          gsreg::kTest_1, gsreg::kZbuf_1};
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(uint8_t(items[2 * i + 1]), want[i]) << i;
  EXPECT_EQ(items[0], 0x30002u);
  EXPECT_EQ(items[2], 0x3a000058u | uint64_t(1) << 32);
  EXPECT_EQ(items[4] >> 32, 0x00ffffffu);
  EXPECT_EQ(items[8], 0xfa008090u);
  EXPECT_EQ(items[10] & 0xffff, 0x7000u);
  EXPECT_EQ(items[12] & 0xffff, 0x9000u);
  // The two corners 0x200 apart in y (12.4 fixed point).
  EXPECT_EQ(((items[12] >> 16) & 0xffff) - ((items[10] >> 16) & 0xffff), 0x200u * 16);
  EXPECT_EQ(items[14] >> 32, 0xff000000u);
  EXPECT_EQ(items[16], 0x517fdu);
  EXPECT_EQ(items[18], 0x3a000058u);
}

class TrainRun : public FloodHall {
 protected:
  void run_to(uint32_t calls, uint16_t frame) {
    for (uint32_t i = 0; i < calls; ++i) {
      progress().event_frame = frame;
      T70CA_TRAIN_CONTROL(&state_);
    }
  }
  ControllerState state_{1, 0, 0};
};

TEST_F(TrainRun, NoMotionUntilRowZeroRanOutThenBothCarsGather) {
  load_hall();
  GameObject* first = obj_find(6, 47, 0);
  GameObject* second = obj_find(6, 52, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const float z1 = first->position.z, z2 = second->position.z;
  run_to(10, 100);  // the start and row 0's frames
  EXPECT_EQ(first->position.z, z1);
  EXPECT_EQ(ascr_70c_train().cars[0].state, 1);
  run_to(1, 100);
  EXPECT_FLOAT_EQ(ascr_70c_train().cars[0].speed, 0.0002f);
  EXPECT_FLOAT_EQ(ascr_70c_train().cars[1].travel, 0.0002f);
  EXPECT_GT(first->position.z, z1);
  EXPECT_GT(second->position.z, z2);
  run_to(1, 100);
  EXPECT_FLOAT_EQ(ascr_70c_train().cars[0].travel, 0.0006f);  // 0.0002 + 0.0004
  EXPECT_NEAR(first->position.z - z1, 0.0002f + 0.0006f, 2e-4f);
  // The first wheel turns by the travel over its radius each frame.
  EXPECT_NEAR(ascr_70c_train().cars[0].wheels[0], (0.0002f + 0.0006f) / 70 * 682.6f, 1e-4f);
  EXPECT_NEAR(ascr_70c_train().cars[0].wheels[2], (0.0002f + 0.0006f) / 90 * 682.6f, 1e-4f);
}

TEST_F(TrainRun, NothingMovesWithoutBothCars) {
  load_hall();
  GameObject* second = obj_find(6, 52, 0);
  ASSERT_NE(second, nullptr);
  obj_destroy(second);
  obj_remove_marked_all();
  GameObject* first = obj_find(6, 47, 0);
  const float z = first->position.z;
  run_to(100, 480);
  EXPECT_EQ(first->position.z, z);
  EXPECT_EQ(ascr_70c_train().cars[0].state, 0);
}

TEST_F(TrainRun, Frame480PutsTheSecondCarEvenAfterTheProfileEnded) {
  load_hall();
  GameObject* first = obj_find(6, 47, 0);
  GameObject* second = obj_find(6, 52, 0);
  run_to(1 + 10 + 10 + 150 + 10 + 100 + 2000, 100);
  EXPECT_EQ(ascr_70c_train().cars[0].state, 2);
  const float z1 = first->position.z;
  run_to(1, 100);
  EXPECT_EQ(first->position.z, z1);  // stopped
  run_to(1, 480);
  EXPECT_FLOAT_EQ(second->position.z, 2401.7f);
}

// The player runs out of the hall turning: 15 a frame up to 3700, then 7 a frame up to 3889.
TEST_F(FloodHall, TheRunTurnsThePlayerFastThenSlowThenHolds) {
  load_hall();
  CharacterObject& p = game_player();
  p.state = 0;
  ControllerState s{1, 0, 0};
  T70CA_BREN_CONTROL(&s);
  EXPECT_EQ(p.state, 1);
  EXPECT_EQ(p.position.z, 3006.0f);
  EXPECT_EQ(p.angles.y, 3076);
  struct Case {
    uint32_t calls;
    int16_t yaw;
  } cases[] = {{41, 3076 + 41 * 15}, {1, 3706}, {26, 3706 + 26 * 7}, {1, 3895}, {10, 3895}};
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < c.calls; ++i) T70CA_BREN_CONTROL(&s);
    EXPECT_EQ(p.angles.y, c.yaw);
  }
  p.state = 0;
}

// ---- 0x70D: the pulsing planes.

TEST(PulsingPlanes, TheFarCornerSwingsAndTheLightFadesWithTheFrameCounter) {
  SceneEffectItem items[2] = {};
  items[0].colour = items[1].colour = 0x11808080;
  struct Case {
    uint32_t counter;
    float z;
    uint32_t alpha;
  } cases[] = {{0, 2080, 64}, {8, 2336, 0},    {16, 2080, 0},
               {24, 1824, 0}, {256, 2080, 64}, {1, 2080 + 256 * std::sin(0.19634954f), 62}};
  for (const Case& c : cases) {
    ascr_70d_planes_pulse(items, c.counter);
    for (const SceneEffectItem& it : items) {
      EXPECT_NEAR(it.target[2], c.z, 0.01f) << c.counter;
      EXPECT_EQ(it.colour >> 24, c.alpha) << c.counter;
      EXPECT_EQ(it.colour & 0xffffff, 0x808080u);
    }
  }
}

}  // namespace
