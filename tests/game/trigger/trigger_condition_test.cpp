// Where and when a trigger's condition holds: the inside test at the edges and the height limit,
// the eight kinds for the runner and for the searches, the entry latch and object-bound regions.
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_motion.h"
#include "game/object/game_object.h"
#include "game/trigger/trigger_condition.h"
#include "trigger_world.h"

namespace trigtest {
namespace {

class TriggerCondition_ : public TriggerWorld {
 protected:
  void SetUp() override {
    TriggerWorld::SetUp();
    motion = emu::console_static<MotionController>(1);
    game_player().motion_links.motion_current = motion;
  }
  // One node of the record's type over the condition, through the list's own add.
  TriggerNode* node_with(const TriggerCondition& c, int32_t type = 2) {
    const uint32_t table = conditions({c});
    const TriggerRecord r = record(type, 1);
    return trigger_add(&g_MapTriggers, nullptr, copy(&r, sizeof r), table, 2);
  }
  void moving(float x, float z) {
    motion->root_step[0] = x;
    motion->root_step[2] = z;
  }
  MotionController* motion = nullptr;
};

TEST_F(TriggerCondition_, TheRegionHoldsOnItsEdgesAndWithinAHeightOf100) {
  struct Case {
    float x, y, z;
    bool inside;
  };
  const Case cases[] = {
      {50, 0, 50, true},       {100, 0, 50, true},     {0, 0, 0, true},  // on an edge or corner
      {100.01f, 0, 50, false}, {50, 0, -0.01f, false}, {50, 0, 100.5f, false},
      {50, 99.9f, 50, true},   {50, 100, 50, false},   {50, -99.9f, 50, true},
      {50, -100, 50, false},
  };
  const TriggerCondition c = square(1);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y << "," << k.z);
    EXPECT_EQ(trigger_region_holds(c, k.x, k.y, k.z, true), k.inside);
    TriggerNode* n = node_with(c);
    stand(k.x, k.y, k.z);
    EXPECT_EQ(trigger_condition_test(n, &game_player()), k.inside);
  }
  // Without the height test only the edges count.
  EXPECT_TRUE(trigger_region_holds(c, 50, 5000, 50, false));
}

// Player at (50, 0, 30) in the square; the condition angle is 0 (towards +z) unless a case says.
TEST_F(TriggerCondition_, EachKindAsksItsOwnQuestions) {
  struct Case {
    const char* what;
    uint8_t kind;
    int16_t angle, tolerance;
    int16_t yaw;
    bool act, exam;
    float mx, mz;  // movement of the current motion
    int32_t type;
    bool runner, search;
  };
  const Case cases[] = {
      {"0 never", 0, 0, 0, 0, true, true, 0, 1, 2, false, false},
      {"1 always", 1, 0, 0, 0, false, false, 0, 0, 2, true, true},
      {"2 may act", 2, 0, 0, 0, true, false, 0, 0, 2, true, true},
      {"2 may not act", 2, 0, 0, 0, false, false, 0, 0, 2, false, true},
      {"3 moving along, facing, examining", 3, 0, 100, 50, false, true, 0, 1, 2, true, true},
      {"3 not examining", 3, 0, 100, 50, false, false, 0, 1, 2, false, true},
      {"3 type 13 needs no examine", 3, 0, 100, 50, false, false, 0, 1, 13, true, true},
      {"3 standing still", 3, 0, 100, 50, false, true, 0, 0, 2, false, false},
      {"3 moving across", 3, 0, 100, 50, false, true, 1, 0, 2, false, false},
      {"3 facing away: only the runner's two-sided test", 3, 0, 100, 2000, false, true, 0, 1, 2,
       true, false},
      {"3 facing sideways", 3, 0, 100, 1024, false, true, 0, 1, 2, false, false},
      {"4 facing the angle", 4, 1024, 200, 1100, true, false, 0, 0, 2, true, true},
      {"4 outside the tolerance", 4, 1024, 200, 1224, true, false, 0, 0, 2, false, false},
      {"4 tolerance above a quarter turn", 4, 0, 3000, 1100, true, false, 0, 0, 2, false, false},
      {"4 may not act", 4, 1024, 200, 1100, false, false, 0, 0, 2, false, true},
      {"5 facing the centre", 5, 0, 0, 700, true, false, 0, 0, 2, true, true},
      {"5 centre beyond 768", 5, 0, 0, 800, true, false, 0, 0, 2, false, false},
      {"5 may not act", 5, 0, 0, 0, false, false, 0, 0, 2, false, true},
      {"6 entering, examining", 6, 0, 0, 0, false, true, 0, 0, 2, true, true},
      {"6 type 13 needs no examine in the runner", 6, 0, 0, 0, false, false, 0, 0, 13, true, false},
      {"7 entering, moving, facing away", 7, 0, 100, 2000, false, true, 0, 1, 2, true, true},
      {"7 entering, standing still", 7, 0, 100, 0, false, true, 0, 0, 2, false, false},
      {"8 unknown kind", 8, 0, 0, 0, true, true, 0, 1, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool search : {false, true}) {
      SetUp();
      stand(50, 0, 30, c.yaw);
      may_act(c.act);
      examine(c.exam);
      moving(c.mx, c.mz);
      TriggerNode* n = node_with(square(c.kind, c.angle, c.tolerance), c.type);
      const bool holds = search ? trigger_condition_test_find(n, &game_player())
                                : trigger_condition_test(n, &game_player());
      EXPECT_EQ(holds, search ? c.search : c.runner) << (search ? "search" : "runner");
    }
  }
}

TEST_F(TriggerCondition_, ADisabledConditionNeverHolds) {
  TriggerCondition c = square(1);
  c.enabled = 0;
  EXPECT_FALSE(trigger_condition_test(node_with(c), &game_player()));
}

// Kind 6 fires once on entry, and again only after the player has been outside (by an edge or
// by the height) and come back.
TEST_F(TriggerCondition_, TheEntryLatchFiresOncePerVisit) {
  struct Step {
    float x, y;
    bool fires;
  };
  const Step steps[] = {
      {50, 0, true},   {50, 0, false}, {60, 50, false},   // stays inside
      {150, 0, false},                                    // out by the edge
      {50, 0, true},   {50, 0, false}, {50, 100, false},  // out by the height
      {50, 99, true},
  };
  conditions({square(6)});
  trigger_list_register(&g_MapTriggers, records({record(2, 1)}));
  script().answer[2] = 1;
  examine(true);
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    stand(s.x, s.y, 50);
    script().calls.clear();
    EXPECT_EQ(trigger_list_run(&g_MapTriggers), s.fires ? 1 : 0);
  }
  // The latch is set even when the examine requirement then fails.
  trigger_list_register(&g_MapTriggers, records({record(2, 1)}));
  stand(200, 0, 50);
  trigger_list_run(&g_MapTriggers);
  examine(false);
  stand(50, 0, 50);
  EXPECT_EQ(trigger_list_run(&g_MapTriggers), 0);
  examine(true);
  EXPECT_EQ(trigger_list_run(&g_MapTriggers), 0);
}

TEST_F(TriggerCondition_, TheCentreIsWhereTheDiagonalsCross) {
  struct Case {
    const char* what;
    float corners[4][2];
    float x, z;
  };
  const Case cases[] = {
      {"square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 50, 50},
      {"kite", {{0, 0}, {100, -10}, {120, 120}, {-10, 100}}, 45, 45},
      {"first diagonal parallel to z", {{50, 0}, {100, 50}, {50, 100}, {0, 50}}, 50, 50},
      {"second diagonal parallel to z", {{0, 40}, {60, 0}, {120, 40}, {60, 80}}, 60, 40},
      {"folded flat", {{10, 10}, {10, 10}, {10, 10}, {10, 10}}, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TriggerCondition cond = square(5);
    std::memcpy(cond.corners, c.corners, sizeof cond.corners);
    float x = NAN, z = NAN;
    trigger_region_centre(cond, x, z);
    EXPECT_NEAR(x, c.x, 1e-3);
    EXPECT_NEAR(z, c.z, 1e-3);
  }
}

// Kind 5 over a diamond whose first diagonal has no slope: the player south of the centre faces
// it at yaw 0, not at yaw 1024.
TEST_F(TriggerCondition_, FacingTheCentreOfARegionWithAnUprightDiagonal) {
  TriggerCondition c = square(5);
  const float diamond[4][2] = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};
  std::memcpy(c.corners, diamond, sizeof diamond);
  may_act(true);
  TriggerNode* n = node_with(c);
  stand(50, 0, 20, 0);
  EXPECT_TRUE(trigger_condition_test(n, &game_player()));
  stand(50, 0, 20, 1024);
  EXPECT_FALSE(trigger_condition_test(n, &game_player()));
}

// An object-bound region follows its owner: corners in the owner's frame turned by its yaw and
// moved to its position, the height from corner 0's y.
TEST_F(TriggerCondition_, AnObjectBoundRegionTurnsWithItsOwner) {
  auto* owner = emu::console_static<ActorObject>(1);
  owner->class_id = 5;
  owner->position = Vec4{1000, 50, 2000, 1};
  auto* local = emu::console_static<Vec4>(4);
  // A box 40 wide (x) and 100 deep (z) in front of the owner, going round as the test wants.
  local[0] = Vec4{-20, 10, 0, 1};
  local[1] = Vec4{20, 10, 0, 1};
  local[2] = Vec4{20, 10, 100, 1};
  local[3] = Vec4{-20, 10, 100, 1};
  TriggerNode* n = trigger_add(&g_MapTriggers, owner, 0, 0, 0);
  trigger_attach(3, owner, emu::to_addr(local), 0);  // kind 2: may act
  may_act(true);

  struct Case {
    int16_t yaw;
    float want[4][2];  // world corners (x, z)
    float inside_x, inside_z, outside_x, outside_z;
  };
  const Case cases[] = {
      // Facing +z: the box lies north of the owner.
      {0, {{980, 2000}, {1020, 2000}, {1020, 2100}, {980, 2100}}, 1000, 2080, 1080, 2000},
      // A quarter turn (local +z becomes world +x): the box lies east.
      {1024, {{1000, 2020}, {1000, 1980}, {1100, 1980}, {1100, 2020}}, 1080, 2000, 1000, 2080},
      // 3072, a quarter turn the other way: the box lies west.
      {3072, {{1000, 1980}, {1000, 2020}, {900, 2020}, {900, 1980}}, 920, 2000, 1080, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    owner->angles.y = c.yaw;
    stand(c.inside_x, 60, c.inside_z, int16_t(c.yaw));
    EXPECT_TRUE(trigger_condition_test(n, &game_player()));
    const TriggerCondition& cond = *n->condition;
    EXPECT_FLOAT_EQ(cond.height, 60.0f);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(cond.corners[i][0], c.want[i][0], 1e-3) << i;
      EXPECT_NEAR(cond.corners[i][1], c.want[i][1], 1e-3) << i;
    }
    stand(c.outside_x, 60, c.outside_z, int16_t(c.yaw));
    EXPECT_FALSE(trigger_condition_test(n, &game_player()));
  }
  // Moving the owner moves the region.
  owner->angles.y = 0;
  owner->position = Vec4{0, 500, 0, 1};
  stand(0, 510, 50);
  EXPECT_TRUE(trigger_condition_test(n, &game_player()));
}

}  // namespace
}  // namespace trigtest
