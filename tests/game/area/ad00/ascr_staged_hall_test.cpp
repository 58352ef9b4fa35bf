// Stage D's areas 0xD07-0xD09 loaded and run as the program does: the stage object's turns in
// the stair and upper halls with their sounds, the upper hall's way down by the lift's state,
// and the lift hall's height, glow states, lowering with the enemy on it and raising with the
// player.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "../a404/stage4b_fixture.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_staged.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/stage/stage_model.h"
#include "sdk/vu0_math.h"

namespace {

// Covers areas 0xD07 to 0xD0A in two ways: load() and frame() for what the set-up leaves behind,
// and direct calls to a turn, acceptance or controller function. Before a controller call the test
// writes event_frame and script_status into the shared progress(). Flag 551 means the lift is down
// and has to be set before enter(), because the set-up chooses heights and glows by it. Live
// effects outlast a pass, so they are ended between cases and in TearDown.
class StageDHall : public areatest::FlagsClearedArea {
 protected:
  StageDHall() : FlagsClearedArea({551, 554, 3072, 3073, 3074, 3075, 3076, 3078}) {}
  void TearDown() override {
    progress().event_frame = 0;
    progress().script_status = 0;
    effect_end_category(0xffffffff);
    FlagsClearedArea::TearDown();
  }
  // Four group matrices in the first stage model, as the area file's model would carry them.
  void stage_groups() {
    stage_models();
    while_loading([] {
      if (StageModel* m = scr_slot_model(0)) {
        m->group_count = 4;
        m->group_matrices = emu::to_addr(emu::console_static<Mat4>(4));
      }
    });
  }
  static float group_y(uint32_t group) {
    const Mat4* m = scr_group_params(scr_slot_model(0), group);
    // NAN makes a missing group fail the comparison, whatever height was expected.
    return m ? m->row[3].y : NAN;
  }
  // The live glow states (family 3, kind 0, bank 4): their categories by x.
  static std::vector<std::pair<float, uint32_t>> states() {
    std::vector<std::pair<float, uint32_t>> out;
    // The mask keeps bytes 0 and 2 of the id and drops 1 and 3, so the entry does not matter:
    // 0x00030504 would match as 0x00030004 does. Instances with kEffectKillAfter are still linked
    // but already ending, so they are left out.
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if ((e->id & 0x00ff00ff) == 0x00030004 && !(e->flags & kEffectKillAfter))
        out.emplace_back(e->position.x, e->category);
    return out;
  }
};

using Turn = void (*)(GameObject*, int16_t, int16_t, int16_t, float, Mat4*);

TEST_F(StageDHall, D07AndD08TurnTheirGroupAboutTheirPointWithTheirSounds) {
  struct Case {
    uint16_t area;
    Turn turn;
    uint32_t group;
    Vec4 point;
  } cases[] = {
      {0xd07, ascr_d07_scr_matrix_set, 1, {-706.33f, 2047.13f, 5521.94f, 1}},
      {0xd08, ascr_d08_scr_matrix_set, 3, {-753.28f, 2228.44f, 5523.19f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    stage_groups();
    enter(c.area);
    load();
    sounds.clear();
    GameObject* object = emu::console_static<GameObject>(1);
    ASSERT_NE(object, nullptr);
    Mat4 out;
    // The first call has the object at rest, the second has it turning. Both give the kept sound,
    // so two are expected, while the turning sound is expected once.
    for (uint8_t turning : {0, 1}) {
      object->sub_state = turning;
      c.turn(object, 0, 0x400, 0, 1.0f, &out);
    }
    frame();
    uint32_t kept = 0, turned = 0;
    for (const areatest::SoundRow& r : sounds) {
      if (r.id != 0x2009e06 && r.id != 0x9e06) continue;
      EXPECT_EQ(r.position.x, c.point.x);
      EXPECT_EQ(r.position.z, c.point.z);
      kept += r.id == 0x2009e06 && (r.flags & 4) ? 1 : 0;
      turned += r.id == 0x9e06 ? 1 : 0;
    }
    EXPECT_EQ(kept, 2u);
    EXPECT_EQ(turned, 1u);
    const Mat4* g = scr_group_params(scr_slot_model(0), c.group);
    ASSERT_NE(g, nullptr);
    // For 0xD07 the point starts at x -606.33 and must come to x -706.33 with z 100 away from
    // 5521.94: a quarter turn about the given point, in either direction.
    Vec4 moved, off = {c.point.x + 100, c.point.y, c.point.z, 1};
    Vu0ApplyMatrix(moved, *g, off);
    EXPECT_NEAR(moved.x, c.point.x, 1e-2f);
    EXPECT_NEAR(std::fabs(moved.z - c.point.z), 100, 1e-2f);
  }
}

TEST_F(StageDHall, D08WayDownTakesTheLowerDoorOnlyWhileTheLiftIsDown) {
  struct Case {
    bool lowered, raised;
    int32_t door0, door3;
  } cases[] = {{false, false, 1, 0}, {true, false, 0, 1}, {true, true, 1, 0}, {false, true, 1, 0}};
  // Door 3 needs 551 set and 554 clear; the other three combinations lead to door 0, so exactly
  // one of the two accepts in each case.
  for (const Case& c : cases) {
    flag(551, c.lowered);
    flag(554, c.raised);
    EXPECT_EQ(ascr_d08_accept_exit_door0(), c.door0) << c.lowered << c.raised;
    EXPECT_EQ(ascr_d08_accept_exit_door3(), c.door3) << c.lowered << c.raised;
  }
}

TEST_F(StageDHall, D09EntersAtTheLiftsHeightWithItsOneGlowState) {
  effect_data(4, 0);
  for (bool lowered : {false, true}) {
    SCOPED_TRACE(lowered);
    stage_groups();
    // Set before enter() since the height is compared straight after load(), with no frame run in
    // between.
    flag(551, lowered);
    enter(0xd09);
    load();
    EXPECT_NEAR(group_y(1), lowered ? 0.0f : 1254.05f, 1e-3f);
    // Entry 0 placed, or entry 5 placed in the event's state category.
    const auto live = states();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].first, lowered ? 1700.0f : 1750.0f);
    EXPECT_EQ(live[0].second, lowered ? 1u : 0x101u);
    // Bit 0 goes once the lift is down, while bit 1 is there on both visits.
    EXPECT_EQ(progress().mask_b & 0x3, lowered ? 0x2 : 0x3);
    effect_end_category(0xffffffff);
  }
}

TEST_F(StageDHall, D09LowersTheLiftWithTheEnemyOnItAndMarksItDownAt391) {
  for (bool enemy : {true, false}) {
    SCOPED_TRACE(enemy);
    stage_groups();
    enter(0xd09);
    load();
    GameObject* o = enemy ? obj_create(ObjectCreateParams{2, 0x31, 0, 1, 0, 0, 0}) : nullptr;
    if (enemy) {
      ASSERT_NE(o, nullptr);
    }
    const float y0 = o ? o->position.y : 0;
    ControllerState s{1, 0, 0};
    progress().script_status = 1;
    for (uint16_t f = 1; f <= 400; ++f) {
      progress().event_frame = f;
      const float before = group_y(1);
      TD09A_ELEVATOR_CONTROL(&s);
      // 1254.05 over 360 calls is 3.48347 a call, so the lift reaches 0 at frame 360 and the calls
      // after that must not move it.
      EXPECT_NEAR(before - group_y(1), f <= 360 ? 3.4834726f : 0.0f, 1e-3f) << f;
      if (o) {
        // The enemy is compared with the lift's whole drop so far, not step by step, so a slow
        // drift between the two would show.
        EXPECT_NEAR(o->position.y - y0, group_y(1) - 1254.05f, 1e-2f) << f;
      }
      // The flag comes 30 frames after the last possible moving frame plus one: 360 moves, 361 to
      // 390 wait, 391 sets it.
      EXPECT_EQ(game_flag_test(3073), f >= 391) << f;
    }
    EXPECT_NEAR(group_y(1), 0.0f, 1e-2f);
    if (o) obj_destroy(o);
    // Cleared by hand, or the second pass, without an enemy, would find the flag already set at
    // frame 1.
    flag(3073, false);
  }
}

TEST_F(StageDHall, D09RaisesThePlayerUntilTheFlagStopsIt) {
  stage_groups();
  flag(551);
  enter(0xd09);
  load();
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  for (uint16_t f = 1; f <= 1000; ++f) {
    progress().event_frame = f;
    const float before = game_player().position.y;
    TD09B_ELEVATOR_CONTROL(&s);
    // The player stands for 121 calls, then rises. By frame 1000 that is 879 steps, about 3062
    // units and far beyond the lift's 1254.05: no height ends the rise, the flag below does.
    EXPECT_NEAR(game_player().position.y - before, f <= 121 ? 0.0f : 3.4834726f, 1e-2f) << f;
  }
  flag(3075);
  progress().event_frame = 1001;
  const float y = game_player().position.y;
  // The call that sees flag 3075 switches the controller off and makes no further step itself.
  TD09B_ELEVATOR_CONTROL(&s);
  EXPECT_EQ(s.active, 0);
  EXPECT_EQ(game_player().position.y, y);
}

TEST_F(StageDHall, D09GlowStatesStepDownOneAtATime) {
  effect_data(4, 0);
  enter(0xd09);
  load();
  // Ends the state that the load placed, so the one found below must come from the controller.
  effect_end_category(0xffffffff);
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  const struct {
    uint16_t frame;
    float x;
  } seen[] = {{1, 1750}, {3, 1750}, {4, 1740}, {34, 1730}, {64, 1720}, {94, 1710}, {124, 1700}};
  uint16_t f = 0;
  for (const auto& c : seen) {
    // f carries over from row to row and no frame is left out. The changes fall at 4, 34, 64, 94
    // and 124, each taking x down by 10, and a single live state means the old one ended as the
    // new one was made.
    while (f < c.frame) {
      progress().event_frame = ++f;
      TD09A_EFFECT_CONTROL(&s);
    }
    const auto live = states();
    ASSERT_EQ(live.size(), 1u) << c.frame;
    EXPECT_EQ(live[0].first, c.x) << c.frame;
    EXPECT_EQ(live[0].second, 0x102u);
  }
  // Status 3 is the skipped event: one call replaces the event's state, category 0x102, with a
  // placed one of category 1.
  progress().script_status = 3;
  TD09A_EFFECT_CONTROL(&s);
  const auto live = states();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0].second, 1u) << "skipped: the lowered state, placed";
}

TEST_F(StageDHall, D09AcceptanceOfItsQuestionsAndEvents) {
  EXPECT_EQ(ascr_d09_accept_asked(), 1);
  EXPECT_FALSE(game_flag_test(3073));
  flag(551);
  // Not a pure test: with 551 set this call also sets 3073, which is why both flags are cleared
  // again before going on.
  EXPECT_EQ(ascr_d09_accept_asked(), 1);
  EXPECT_TRUE(game_flag_test(3073)) << "asked again once the lift is down";
  flag(551, false);
  flag(3073, false);
  EXPECT_EQ(ascr_d09_accept_t0(), 0);
  flag(3072);
  EXPECT_EQ(ascr_d09_accept_asked(), 0);
  // Accepting sets 551, and that makes the second call refuse, so the event cannot start twice.
  EXPECT_EQ(ascr_d09_accept_t0(), 1);
  EXPECT_TRUE(game_flag_test(551));
  EXPECT_EQ(ascr_d09_accept_t0(), 0);
  EXPECT_EQ(ascr_d09_accept_question_up(), 1) << "asked";
  flag(3072, false);
  GameObject* guard = obj_create(ObjectCreateParams{2, 0x16, 0, 1, 0, 0, 0});
  ASSERT_NE(guard, nullptr);
  // With 3072 clear, the question up waits until no counted enemy is left. A guard of kind 0x16
  // does not hold it back; the 0x31 enemy does.
  EXPECT_EQ(ascr_d09_accept_enemy_left(), 0) << "kind 0x16 does not count";
  EXPECT_EQ(ascr_d09_accept_question_up(), 1);
  GameObject* enemy = obj_create(ObjectCreateParams{2, 0x31, 0, 1, 0, 0, 0});
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(ascr_d09_accept_enemy_left(), 1);
  EXPECT_EQ(ascr_d09_accept_question_up(), 0);
  obj_destroy(enemy);
  obj_destroy(guard);
}

}  // namespace

namespace {

TEST_F(StageDHall, D0aKeepsItsTwoLoopsAndItsQuestionsLeadToTheEvent) {
  enter(0xd0a);
  load();
  frame();
  uint32_t unplaced = 0, placed = 0, kept = 0;
  // Frame 0 holds the requests made while loading: one unplaced with 0x20, one placed with flags
  // 0. Frame 1 must then keep both, seen as flag 4 once bit 0 is masked off.
  for (const areatest::SoundRow& r : sounds) {
    if (r.frame == 0 && r.id == 0x1006080f && r.param == 0xd0a0 && (r.flags & 0x20)) ++unplaced;
    if (r.frame == 0 && r.id == 0x1106080f && r.param == 0xd0a1 && r.flags == 0 &&
        r.position.x == 3605 && r.range == 99990)
      ++placed;
    if (r.frame == 1 && (r.flags & ~1u) == 4) ++kept;
  }
  EXPECT_EQ(unplaced, 1u);
  EXPECT_EQ(placed, 1u);
  EXPECT_EQ(kept, 2u);
  EXPECT_EQ(triggers().size(), 8u);
  EXPECT_EQ(progress().mask_b & 0x1, 0x1);
  struct Case {
    bool asked, told, up, back;
    int32_t question_up, not_asked, t0;
  } cases[] = {
      {false, false, false, false, 0, 1, 0}, {false, true, false, false, 0, 0, 0},
      {true, false, false, false, 1, 0, 0},  {true, false, true, false, 0, 0, 1},
      {true, false, true, true, 0, 0, 0},
  };
  // The rows come down to three rules: the question up needs 3072 without 3075, the other question
  // needs both 3072 and 3073 clear, and the event needs 3075 without 3078.
  for (const Case& c : cases) {
    flag(3072, c.asked);
    flag(3073, c.told);
    flag(3075, c.up);
    flag(3078, c.back);
    SCOPED_TRACE(testing::Message() << c.asked << c.told << c.up << c.back);
    EXPECT_EQ(ascr_d0a_accept_question_up(), c.question_up);
    EXPECT_EQ(ascr_d0a_accept_not_asked(), c.not_asked);
    EXPECT_EQ(ascr_d0a_accept_t0(), c.t0);
  }
  flag(3078, false);
}

// 0xD0A's eight records in their order: the two ways out, the two questions, the 'T' event, the
// two callbacks and the message.
TEST_F(StageDHall, D0aRegistersItsTriggersInOrder) {
  enter(0xd0a);
  load();
  std::vector<std::pair<int32_t, uint16_t>> heads;
  for (const areatest::TriggerRow& t : triggers()) heads.push_back({t.type, t.first});
  // Comparing the whole list fixes the count and the order as well as each record's type and first
  // value.
  EXPECT_EQ(heads,
            (std::vector<std::pair<int32_t, uint16_t>>{
                {1, 0xd0b}, {1, 0xd09}, {18, 1}, {18, 0}, {5, 0}, {13, 0}, {13, 1}, {2, 2}}));
}

}  // namespace
