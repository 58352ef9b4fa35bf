// The appearance window, the fall from a hiding place (with and without a floor under it) and
// the emerging of an event-held enemy.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "actions_fixture.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx13_common.h"
#include "game/flow/progress.h"
#include "game/object/object_services.h"

namespace {

using acttest::ActionSteps;
using acttest::FakeMotion;
using acttest::g_seams;

// A spawn mode of 0 passes at once, a placed enemy goes by its count, and an unplaced one is
// judged by distance, height and facing.
TEST_F(ActionSteps, TargetInWindowTestsCountThenDistanceHeightAndFacing) {
  FakeMotion motion({{0x0000, 4, {}, {}}});
  EnemyObject* e = make(&motion);
  Vec4* point = emu::console_static<Vec4>(1);
  ASSERT_NE(point, nullptr);
  struct Case {
    const char* name;
    uint8_t spawn_mode, placed;
    uint16_t count;
    EnemyWindow window;
    float hdist, dy;
    bool facing;  // the enemy faces the target
    int32_t answer;
  };
  // A window holds distance, height, near distance and count. With all four at 0 a target at 350
  // still passes and one at 400 fails. With distance 0x100 (256) and near distance 100, a target
  // at 350 fails even when faced, one at 200 passes only when faced, and one at 50 passes behind
  // the enemy's back.
  const Case cases[] = {
      {"no appearance distance", 0x00, 0, 0, {0x100, 10, 50, 0}, 5000, 900, false, 1},
      {"count reached", 0x30, 1, 600, {0, 0, 0, 600}, 5000, 0, false, 1},
      {"count not reached", 0x30, 1, 599, {0, 0, 0, 600}, 5000, 0, false, 0},
      {"count of an unplaced enemy", 0x30, 0, 600, {0, 0, 0, 600}, 5000, 0, false, 0},
      {"at the distance", 0x30, 0, 0, {0, 0, 0, 0}, 350, 0, false, 1},
      {"past the band", 0x30, 0, 0, {0, 0, 0, 0}, 400, 0, false, 0},
      {"height outside", 0x30, 0, 0, {0, 50, 0, 0}, 300, 60, true, 0},
      {"height inside", 0x30, 0, 0, {0, 50, 0, 0}, 300, 20, true, 1},
      {"beyond e with a near distance", 0x30, 0, 0, {0x100, 0, 100, 0}, 350, 0, true, 0},
      {"inside near, facing away", 0x30, 0, 0, {0x100, 0, 100, 0}, 50, 0, false, 1},
      {"between near and e, facing away", 0x30, 0, 0, {0x100, 0, 100, 0}, 200, 0, false, 0},
      {"between near and e, facing", 0x30, 0, 0, {0x100, 0, 100, 0}, 200, 0, true, 1},
  };
  // The rows share one enemy, so each pass writes every input again, the count included, because a
  // call can move it on.
  for (const Case& c : cases) {
    e->spawn_mode = c.spawn_mode;
    e->placed_flags = c.placed;
    e->window_count = c.count;
    e->target_hdist = c.hdist;
    *point = Vec4{0, e->position.y + c.dy, 0, 1};
    e->target_point = point;
    e->angles.y = 0;
    // Angles run 4096 to the turn, so 2048 against a yaw of 0 puts the target straight behind.
    e->target_angle = c.facing ? 0 : 2048;
    EXPECT_EQ(enemy_target_in_window(e, &c.window), c.answer) << c.name;
  }
}

TEST_F(ActionSteps, PlacedEnemyAppearsWhenItsCountIsReachedWhateverTheTarget) {
  FakeMotion motion({{0x0000, 4, {}, {}}});
  EnemyObject* e = make(&motion);
  e->spawn_mode = 0x50;
  e->placed_flags = 1;
  // The count alone must decide here, as there is no target point to take a height from.
  e->target_point = nullptr;
  const EnemyWindow w{0x100, 20, 0, 3};
  std::vector<int32_t> answers;
  for (int i = 0; i < 5; ++i) answers.push_back(enemy_target_in_window(e, &w));
  // The count is compared before it goes up: the calls meet 0, 1, 2 and 3 against the limit of 3,
  // so the fourth is the first to pass, and the fifth shows that the answer holds.
  EXPECT_EQ(answers, (std::vector<int32_t>{0, 0, 0, 1, 1}));
}

struct FallCase {
  const char* name;
  bool floor;
};

TEST_F(ActionSteps, Appear3LandsOnTheFloorOrIsRemovedWhenThereIsNone) {
  for (const FallCase c : {FallCase{"floor", true}, FallCase{"no floor", false}}) {
    seen.clear();
    g_seams = enemytest::Seams{};
    // The floor of the first pass would otherwise still be there to catch the enemy of the second.
    collision_world_reset();
    if (c.floor) flat_floor(0.0f);
    FakeMotion motion({{0x0000, 4, {}, {}}, {0x0001, 6, {}, {}}});
    EnemyObject* e = make(&motion);
    e->position = Vec4{1000, 600, 1000, 1};
    e->spawn_mode = 0;
    // The record is static because g_step keeps the lambda and reads the record again on later
    // frames. Its 2 and 1 come back below as think mode and sub mode, and the 1 after the two
    // sizes is the landing motion.
    static const ActAppear3 record{0, {2, 1, 0}, 0, 10, 20, 1, {0x300, 8}};
    run(
        e, [](GameObject* o) { return enemy_act_appear3(o, &record); }, 1);
    // Start, window, effect, 60 hidden frames, 22 slow frames, and the bound of 120.
    constexpr int32_t kBound = 3 + 60 + 22 + 120 + 2;
    int32_t frames = 1;
    bool body_attack = false;  // the falling body strikes, guarded, from its window on
    // With a floor the pass ends when busy drops; without one it ends only when the enemy leaves
    // the object list. The list is asked first, since a freed enemy's fields must not be read. The
    // 20 spare frames let a late removal show up as a failed bound.
    while (frames < kBound + 20 && listed(e) && (e->busy || !c.floor)) {
      frame();
      ++frames;
      // This has to be caught during the fall, because the landing puts both the attack and the
      // countdown back to 0.
      if (listed(e) && e->body_attack_on && e->countdown == 2) body_attack = true;
    }
    EXPECT_TRUE(body_attack);
    if (!c.floor) {
      EXPECT_FALSE(listed(e)) << "freed";
      EXPECT_LE(frames, kBound + 2);
      continue;
    }
    ASSERT_TRUE(listed(e));
    EXPECT_EQ(e->busy, 0);
    EXPECT_EQ(e->body_attack_on, 0) << "the landing ends the body attack";
    EXPECT_EQ(e->countdown, 0);
    EXPECT_EQ(e->position.y, 0.0f);
    // The set-up in act_init turned this bit on, so finding it clear shows that the step switched
    // the probe back on for the fall.
    EXPECT_EQ(e->coll_flags & 1u, 0u) << "the floor probe is on again";
    EXPECT_EQ(e->body_flags & 0x44u, 0u);
    EXPECT_EQ(e->think_mode, 2);
    EXPECT_EQ(e->think_sub, 1);
    EXPECT_EQ(seen.back().motion, 1u) << "the landing motion";
    EXPECT_GE(frames, 3 + 60 + 22) << "it fell from 600";
    // An enemy left in play would run the next pass's step as well and add its own rows to seen.
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(ActionSteps, EmergeShowsAfterSixtyFramesOrFinishesAtOnceWhenTheEventIsSkipped) {
  for (const bool skipped : {false, true}) {
    seen.clear();
    g_seams = enemytest::Seams{};
    FakeMotion motion({{0x0000, 90, {}, {}}});
    EnemyObject* e = make(&motion);
    e->flags &= uint16_t(~(kObjVisible | kObjCastsShadow));
    // Busy is raised by hand, so that a 0 after the skipped pass's single frame can only come from
    // the step ending itself.
    e->busy = 1;
    // A script status of 3 stands for the skipped event and 1 for a running one. Both ways out of
    // the pass set it back to 0, so that it doesn't leak into other tests.
    progress().script_status = skipped ? 3 : 1;
    static const ActAppear record{0, {0, 0, 0}, 0, 0, 40, 30, 50};
    run(
        e,
        [](GameObject* o) {
          enemy_act_emerge(o, &record);
          return 0;
        },
        1);
    if (skipped) {
      EXPECT_EQ(e->busy, 0);
      EXPECT_FALSE(e->flags & kObjVisible);
      EXPECT_EQ(g_seams.normal_draws.size(), 1u);
      EXPECT_TRUE(g_seams.emerge_draws.empty());
      progress().script_status = 0;
      continue;
    }
    // The frame inside run was the effect's. These 60 are frames 2 to 61, all hidden, and the
    // single frame after them, the 62nd, shows the enemy.
    frame(60);
    EXPECT_FALSE(e->flags & kObjVisible) << "hidden for 60 frames after the effect's";
    EXPECT_EQ(g_seams.emerge_draws.size(), 1u);
    frame();
    EXPECT_TRUE(e->flags & kObjVisible);
    EXPECT_EQ(e->busy, 1);
    // A hundred more frames are enough to outlast the motion's 90.
    frame(100);
    EXPECT_EQ(e->busy, 0) << "the motion's end";
    EXPECT_EQ(g_seams.normal_draws.size(), 1u);
    progress().script_status = 0;
  }
}

TEST_F(ActionSteps, AnEventHeldEnemyEmergesInThePassiveRoutineByItsKindsRecord) {
  FakeMotion motion({{0x0000, 90, {}, {}}});
  EnemyObject* e = make(&motion);
  e->flags &= uint16_t(~(kObjVisible | kObjCastsShadow));
  e->routine = kRoutinePassive;
  enemy_state_set(e, 0, 1, 1);
  // No step was given, so act_main has nothing to run and the emerging comes from the passive
  // routine itself. The count is the same as for the direct step: one frame for the effect and 60
  // hidden.
  frame(61);
  EXPECT_FALSE(e->flags & kObjVisible);
  EXPECT_EQ(g_seams.emerge_draws.size(), 1u);
  EXPECT_EQ(e->no_hit_frames, 1);
  frame();
  EXPECT_TRUE(e->flags & kObjVisible) << "shown after the hidden frames";
}

// Each appearance opens its gate where the enemy comes out: the first form stands it ahead of the
// enemy by the rise height, the second lays it flat just above the enemy (10), the third (the
// fall from a hiding place) stands it at the enemy itself. The two sizes of the record are
// height and width in that order for the second form only.
TEST_F(ActionSteps, EachAppearanceOpensItsGateAtItsOwnPlaceAndSize) {
  constexpr EffectId kGate = 0x010D0004;
  struct Case {
    const char* name;
    int form;
    Vec4 offset;
    int32_t flat;
    float height, width;
  };
  const Case cases[] = {
      {"first form", 1, {0, 0, 30, 0}, 0, 200, 100},
      {"second form", 2, {0, 10, 0, 0}, 1, 100, 200},
      {"third form", 3, {0, 0, 0, 0}, 0, 200, 100},
  };
  area_effects({0x04});
  for (const Case& c : cases) {
    collision_world_reset();
    flat_floor(0.0f);
    FakeMotion motion({{0x0000, 4, {}, {}}, {0x0001, 6, {}, {}}});
    EnemyObject* e = make(&motion);
    // The third form needs height to fall through, so it starts 300 above the floor, while the
    // other two start on it.
    const Vec4 at{1000, c.form == 3 ? 300.0f : 0.0f, 1000, 1};
    e->position = at;
    e->spawn_mode = 0;
    // Effect sizes 100 and 200; the rise of the first two forms 30.
    static const ActAppear record{1, {2, 1, 0}, 0, 0, 100, 200, 30};
    static const ActAppear3 record3{1, {2, 1, 0}, 0, 100, 200, 1, {0x300, 8}};
    switch (c.form) {
      case 1:
        run(e, [](GameObject* o) { return enemy_act_appear(o, &record); }, 1);
        break;
      case 2:
        run(e, [](GameObject* o) { return enemy_act_appear2(o, &record); }, 1);
        break;
      default:
        run(e, [](GameObject* o) { return enemy_act_appear3(o, &record3); }, 1);
        break;
    }
    // The gates of the cases before are still listed: the effects are not stepped here.
    std::vector<const EffectInstance*> before;
    // This list is taken after the first frame of the step, so the test relies on the gate opening
    // in a later one. A gate opened in that first frame would count as old and never be found.
    for (EffectInstance* f = g_EffectManager.active_head.get(); f; f = f->next.get())
      before.push_back(f);
    EffectInstance* gate = nullptr;
    Vec4 when{};  // the enemy's position when the gate opened
    for (int32_t n = 0; n < 10 && gate == nullptr; ++n) {
      // Read before the frame, this is where the enemy stood going into the frame that opened the
      // gate, whatever that frame then did to its position.
      when = e->position;
      frame();
      for (EffectInstance* f = g_EffectManager.active_head.get(); f; f = f->next.get())
        if (f->id == kGate && std::find(before.begin(), before.end(), f) == before.end())
          gate = f;
    }
    ASSERT_NE(gate, nullptr) << c.name;
    EXPECT_NEAR(gate->position.x, when.x + c.offset.x, 1e-3f) << c.name;
    EXPECT_NEAR(gate->position.y, when.y + c.offset.y, 1e-3f) << c.name;
    EXPECT_NEAR(gate->position.z, when.z + c.offset.z, 1e-3f) << c.name;
    const auto& g = fx13::fields<fx13::GateFields>(gate);
    EXPECT_EQ(g.lying_flat, c.flat) << c.name;
    EXPECT_EQ(g.height, c.height) << c.name;
    EXPECT_EQ(g.width, c.width) << c.name;
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
