// The stage-object kinds whose routines the enemy code keeps, run through the kind table.
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "game/object/object_manager.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::StageObjWorld;
using sotest::test_model;

constexpr uint32_t kPartHiddenBit = 0x8000000;

// An enemy's broken-off part: created in routine 0 as its breaker makes it, its first step runs
// the enemy code's init, its second throws the pieces off their bones, and it ends once every
// piece has dropped below the height it left from.
TEST_F(StageObjWorld, BrokenPartCarrierRunsTheEnemyCodesInitThenFliesItsPieces) {
  GameObject* o = obj_create(ObjectCreateParams{5, 0x44, 0, 1, 0, 0, 1});
  ASSERT_NE(o, nullptr);
  Model* m = test_model(14, 14);
  o->model = m;
  o->number = 1;  // the part of rows 2-13
  o->target_class = 3;
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].routine, kRoutineMain);
  EXPECT_EQ(f[0].flags & 0x6, 0x6);
  EXPECT_EQ(o->target_class, 0) << "no target";
  f = step(o, 1);
  EXPECT_EQ(model_joint(m, 5)->parent_matrix, emu::to_addr(&m->identity)) << "left its bone";
  EXPECT_NE(model_part(m, 0)->flags & kPartHiddenBit, 0u) << "the other part's rows hide";
  EXPECT_EQ(model_part(m, 5)->flags & kPartHiddenBit, 0u);
  f = step(o, 200);
  ASSERT_FALSE(f.back().alive) << "still flying after 200 frames";
  EXPECT_GT(f.size(), 10u);
  EXPECT_EQ(f[f.size() - 4].routine, kRoutineEnd);
}

}  // namespace
